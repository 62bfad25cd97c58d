import QtQuick 2.15
import Ferlo 1.0
import Classic.Subginery.Lighting 1.0

// The bar of an RGB lamp: a slider per channel (0..10000), the level of a
// simple lamp, and the common lamp bar.
LightBaseModalBar {
    id: bar
    objectName: "rgbDimmerModalBar"

    readonly property bool on: object && object.on ? object.on.value === true : false
    readonly property bool simple: object ? object.isSimple === true : false
    readonly property int level: object && object.level ? Number(object.level.value) || 0 : 0
    readonly property var channels: {
        const c = object && object.color ? object.color.value : null
        return c ? [c.r, c.g, c.b] : [0, 0, 0]
    }
    // The channel sliders' captions.
    readonly property var channelKeys: ["barLightRed", "barLightGreen", "barLightBlue"]
    readonly property int largest: Math.max(channels[0], channels[1], channels[2])

    function channelText(values) {
        return values.map(function(v) { return Math.round(v * 255 / 10000) }).join("|")
    }
    // HSV saturation of the colour, in percent.
    function saturation(r, g, b) {
        const high = Math.max(r, g, b)
        return high > 0 ? Math.round((high - Math.min(r, g, b)) * 100 / high) : 0
    }
    function sendColour(r, g, b) {
        object.setColor(Qt.rgba(r / 10000, g / 10000, b / 10000, 1))
        presetDirty = true
    }

    presetName: simple ? "rgbsPreset" : "rgbPreset"
    diskColor: on ? Qt.rgba(channels[0] / 10000, channels[1] / 10000, channels[2] / 10000, simple ? level / 100 : 1) : "black"
    diskText: simple ? (level > 0 ? level + "%" : offText()) : (largest > 0 ? Math.round(largest / 100) + "%" : offText())
    diskSubText: Shell.text("barLightRGBColor", "RGB color") + " " + channelText(channels) + "\n"
                 + Shell.text("barLightSaturation", "saturation") + " " + saturation(channels[0], channels[1], channels[2]) + "%"

    function kindPreset() {
        const preset = { captionColor: String(diskColor), red: channels[0], green: channels[1], blue: channels[2] }
        if (simple) {
            preset.captionText = level + "%"
            preset.level = level
        } else {
            preset.captionText = Math.round(largest / 100) + "%"
        }
        return preset
    }
    function applyKindPreset(preset) {
        if (preset.red === undefined)
            return
        object.setColor(Qt.rgba(preset.red / 10000, preset.green / 10000, preset.blue / 10000, 1))
        if (simple && preset.level !== undefined)
            object.setLevel(preset.level, true)
    }

    Column {
        anchors.fill: bar.kindArea
        spacing: bar.cell * 0.4
        Repeater {
            model: ["red", "green", "blue"]
            BarSlider {
                objectName: modelData + "Slider"
                width: parent.width
                to: 10000
                label: Shell.text(bar.channelKeys[index])
                handleColor: modelData
                value: bar.channels[index]
                onReleased: {
                    const c = bar.channels.slice()
                    c[index] = value
                    bar.sendColour(c[0], c[1], c[2])
                }
            }
        }
        BarSlider {
            objectName: "levelSlider"
            visible: bar.simple
            width: parent.width
            value: bar.level
            onReleased: { bar.object.setLevel(value, true); bar.presetDirty = true }
        }
    }
}
