import QtQuick 2.15
import Classic.Subginery.Lighting 1.0

// The bar of a dimming lamp: its level, and the common lamp bar.
LightBaseModalBar {
    id: bar
    objectName: "dimmerModalBar"

    readonly property bool on: object && object.on ? object.on.value === true : false
    readonly property int level: object && object.level ? Number(object.level.value) || 0 : 0

    presetName: "dimmerPreset"
    diskText: on && level > 0 ? level + "%" : offText()
    diskColor: on && level > 0 ? Qt.darker(paletteColour("dimmingLightFill"), 100 / Math.max(level, 1)) : "black"

    function kindPreset() {
        return { level: level, captionText: level + "%", captionColor: String(diskColor) }
    }
    function applyKindPreset(preset) {
        if (preset.level !== undefined)
            object.setLevel(preset.level, true)
    }

    BarSlider {
        objectName: "levelSlider"
        vertical: true
        anchors { top: bar.kindArea.top; bottom: bar.kindArea.bottom; horizontalCenter: bar.kindArea.horizontalCenter }
        width: bar.cell
        handleColor: bar.paletteColour("dimmingLightFill")
        value: bar.level
        onReleased: { bar.object.setLevel(value, true); bar.presetDirty = true }
    }
}
