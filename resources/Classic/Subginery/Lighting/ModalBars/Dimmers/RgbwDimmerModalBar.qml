import QtQuick 2.15
import Ferlo 1.0
import Classic.Subginery.Lighting 1.0

// The bar of an RGBW lamp: a slider per channel, white included (0..10000),
// the level of a simple lamp, and the common lamp bar.
LightBaseModalBar {
    id: bar
    objectName: "rgbwDimmerModalBar"

    readonly property bool on: object && object.on ? object.on.value === true : false
    readonly property bool simple: object ? object.isSimple === true : false
    readonly property int level: object && object.level ? Number(object.level.value) || 0 : 0
    readonly property var channels: {
        const c = object && object.color ? object.color.value : null
        return c ? [c.r, c.g, c.b, c.w] : [0, 0, 0, 0]
    }
    // The channel sliders' captions.
    readonly property var channelKeys: ["barLightRed", "barLightGreen", "barLightBlue", "barLightWhite"]
    readonly property int largest: Math.max(channels[0], channels[1], channels[2], channels[3])

    function channelText(values) {
        return values.map(function(v) { return Math.round(v * 255 / 10000) }).join("|")
    }
    function saturation(r, g, b) {
        const high = Math.max(r, g, b)
        return high > 0 ? Math.round((high - Math.min(r, g, b)) * 100 / high) : 0
    }
    // The white channel goes out on the 0..255 scale.
    function sendColour(c) {
        object.setColorAndWhite(Qt.rgba(c[0] / 10000, c[1] / 10000, c[2] / 10000, 1), Math.floor(c[3] / 39.2156862745098))
        presetDirty = true
    }

    presetName: simple ? "rgbwsPreset" : "rgbwPreset"
    diskColor: on ? Qt.lighter(Qt.rgba(channels[0] / 10000, channels[1] / 10000, channels[2] / 10000,
                                       simple ? level / 100 : 1), channels[3] / 10000 + 0.5)
                  : "black"
    diskText: simple ? (level > 0 ? level + "%" : offText()) : (largest > 0 ? Math.round(largest / 100) + "%" : offText())
    diskSubText: Shell.text("barLightRGBWColor", "RGBW color") + " " + channelText(channels) + "\n"
                 + Shell.text("barLightSaturation", "saturation") + " " + saturation(channels[0], channels[1], channels[2]) + "%"

    function kindPreset() {
        const preset = { captionColor: String(diskColor), red: channels[0], green: channels[1], blue: channels[2],
                         white: channels[3] }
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
        sendColour([preset.red, preset.green, preset.blue, preset.white || 0])
        if (simple && preset.level !== undefined)
            object.setLevel(preset.level, true)
    }

    Column {
        anchors.fill: bar.kindArea
        spacing: bar.cell * 0.3
        Repeater {
            model: ["red", "green", "blue", "white"]
            BarSlider {
                objectName: modelData + "Slider"
                width: parent.width
                to: 10000
                label: Shell.text(bar.channelKeys[index])
                handleColor: modelData
                gradient: index === 3 ? whiteRamp : null
                value: bar.channels[index]
                onReleased: {
                    const c = bar.channels.slice()
                    c[index] = value
                    bar.sendColour(c)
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
    Gradient {
        id: whiteRamp
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "black" }
        GradientStop { position: 1; color: "white" }
    }
}
