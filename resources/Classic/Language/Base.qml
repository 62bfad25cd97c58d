import QtQml 2.15

// Every message key as a string property whose value is the key itself;
// language packs derive from this file and override the texts and the locale.
QtObject {
    property string locale: "en_EN"

    property string applicationTitle: "applicationTitle"
    property string applicationModeConfigOn: "applicationModeConfigOn"
    property string applicationModeConfigOff: "applicationModeConfigOff"
    property string noProjectLoaded: "noProjectLoaded"
    property string noProjectHint: "noProjectHint"
    property string applicationPaused: "applicationPaused"
    property string applicationPausedHint: "applicationPausedHint"
    property string version: "version"
}
