import QtQml 2.15

Base {
    locale: "en_EN"

    applicationTitle: "PAVIK connect"
    applicationModeConfigOn: "Configuration mode is on"
    applicationModeConfigOff: "Configuration mode is off"
    noProjectLoaded: "No project is open"
    noProjectHint: "Open a project from a file, the demo set, a cloud code or a broker"
    applicationPaused: "Paused"
    applicationPausedHint: "Press Pause to resume"
    version: "Version"
}
