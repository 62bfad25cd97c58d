import QtQuick 2.15
import Classic.Subginery.Lighting 1.0

// The bar of a tunable-white lamp: its colour temperature (cold at the
// bottom, warm at the top), its level, and the common lamp bar.
LightBaseModalBar {
    id: bar
    objectName: "twDimmerModalBar"

    readonly property bool on: object && object.on ? object.on.value === true : false
    readonly property int level: object && object.level ? Number(object.level.value) || 0 : 0
    readonly property int temperature: object && object.temperature ? Number(object.temperature.value) || 0 : 0
    readonly property int coolest: object ? object.coolestColor : 6500
    readonly property int warmest: object ? object.warmestColor : 2700
    readonly property color handleColour: control ? control.rgbColor(temperatureSlider.shownValue) : "white"

    presetName: "twPreset"
    diskColor: Qt.darker(handleColour, 100 / Math.max(level, 1))
    diskText: level > 0 ? level + "%" : offText()
    diskSubText: Math.round(temperature / 100) * 100 + "K"

    function kindPreset() {
        return { captionText: level + "%", captionColor: String(diskColor), color: temperature, level: level }
    }
    function applyKindPreset(preset) {
        if (preset.color !== undefined)
            object.temperature.value = preset.color
        if (preset.level !== undefined)
            object.setLevel(preset.level, true)
    }

    Row {
        anchors.fill: bar.kindArea
        spacing: bar.cell
        Column {
            height: parent.height
            Text { text: bar.warmest + "K"; color: "white"; font.pixelSize: bar.cell * 0.25 }
            BarSlider {
                id: temperatureSlider
                objectName: "temperatureSlider"
                vertical: true
                width: bar.cell
                height: parent.height - bar.cell
                from: bar.coolest
                to: bar.warmest
                value: bar.temperature
                handleColor: bar.handleColour
                gradient: Gradient {
                    GradientStop { position: 0; color: bar.control ? bar.control.rgbColor(bar.warmest) : "orange" }
                    GradientStop { position: 0.5; color: "white" }
                    GradientStop { position: 1; color: bar.control ? bar.control.rgbColor(bar.coolest) : "lightblue" }
                }
                onReleased: { bar.object.temperature.value = Math.round(value / 100) * 100; bar.presetDirty = true }
            }
            Text { text: bar.coolest + "K"; color: "white"; font.pixelSize: bar.cell * 0.25 }
        }
        BarSlider {
            objectName: "levelSlider"
            vertical: true
            width: bar.cell
            height: parent.height
            handleColor: bar.paletteColour("twLightBorder")
            value: bar.level
            onReleased: { bar.object.setLevel(value, true); bar.presetDirty = true }
        }
    }
}
