import QtQml 2.15

Base {
    locale: "en_GB"
    pack: "EN"
    applicationModeConfigOn: "Configuration mode on"
    applicationModeConfigOff: "Configuration mode off"
}
