import QtQuick 2.15
import Ferlo 1.0

// The bar of a switching lamp: the common lamp bar with an on/off disk.
LightBaseModalBar {
    id: bar
    objectName: "switchingLightModalBar"

    readonly property bool on: object && object.on ? object.on.value === true : false

    presetName: "swPreset"
    diskColor: on ? paletteColour("switchingLightFill") : "black"
    diskText: on ? Shell.text("barLightStateOn", "On") : offText()

    function kindPreset() {
        return { captionText: diskText, captionColor: String(diskColor), isOn: on }
    }
    function applyKindPreset(preset) {
        if (preset.isOn !== undefined)
            object.on.value = preset.isOn
    }
}
