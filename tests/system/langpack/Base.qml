import QtQml 2.15

QtObject {
    property string locale: "en_EN"
    property string pack: "Base"
    property string applicationModeConfigOn: "applicationModeConfigOn"
    property string applicationModeConfigOff: "applicationModeConfigOff"
}
