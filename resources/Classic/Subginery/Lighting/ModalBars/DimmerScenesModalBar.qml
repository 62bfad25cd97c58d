import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "../../../Common/Controls"

// The scenes of a dynamic lamp on a half circle; a click plays one.
SelfDestroyingModalBar {
    id: bar
    objectName: "dimmerScenesModalBar"

    property QtObject control: null
    readonly property var scenes: object && object.scenes ? object.scenes : []
    readonly property bool on: object && object.on ? object.on.value === true : false
    readonly property bool indexValid: object && object.index ? object.index.state === StoreType.IsValid : false
    readonly property int currentIndex: object && object.index ? Number(object.index.value) : -1
    readonly property var current: {
        if (!indexValid)
            return null
        for (var i = 0; i < scenes.length; ++i)
            if (scenes[i].index === currentIndex)
                return scenes[i]
        return null
    }
    // Button i of n, counted with y pointing up so the half circle arcs over
    // the centre disc (left, top, right); a single scene sits on top.
    function angleOf(i) {
        const n = scenes.length
        return n > 1 ? -Math.PI * (1 + i / (n - 1)) : -Math.PI * 1.5
    }
    // Black or white, whichever reads better on colour c (relative
    // luminance above 0.179 favours black).
    function inkOn(c) {
        function linear(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b) > 0.179 ? "black" : "white"
    }
    function channelText(c) {
        return [c.r, c.g, c.b].map(function(v) { return Math.round(v * 255) }).join("|")
    }

    caption: object && object.name !== undefined ? object.name : ""
    cellsWide: 10
    cellsHigh: 7

    Item {
        id: dial
        anchors.fill: parent
        readonly property real radius: Math.min(width / 2, height) * 0.75
        readonly property point centre: Qt.point(width / 2, height * 0.85)

        Repeater {
            model: bar.scenes.length
            RoundFadingButton {
                objectName: "sceneButton" + index
                readonly property var scene: bar.scenes[index]
                width: bar.cell
                x: dial.centre.x + Math.cos(bar.angleOf(index)) * dial.radius - width / 2
                y: dial.centre.y - Math.sin(bar.angleOf(index)) * dial.radius - height / 2
                fill: scene.color
                colour: "white"
                ringWidth: bar.current && bar.current.index === scene.index ? 3 : 1
                onClicked: bar.object.index.value = scene.index
            }
        }
        // The pointer to the current scene.
        Rectangle {
            objectName: "pointer"
            visible: bar.current !== null
            x: dial.centre.x
            y: dial.centre.y - 1
            width: dial.radius - bar.cell * 0.6
            height: 2
            color: "white"
            transformOrigin: Item.Left
            rotation: {
                for (var i = 0; i < bar.scenes.length; ++i)
                    if (bar.current && bar.scenes[i].index === bar.current.index)
                        return -bar.angleOf(i) * 180 / Math.PI
                return 0
            }
            Behavior on rotation { NumberAnimation { duration: 500 } }
        }
        Rectangle {
            id: disc
            objectName: "centreDisc"
            width: bar.cell * 2.4; height: width; radius: width / 2
            x: dial.centre.x - width / 2
            y: dial.centre.y - height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: bar.current ? bar.current.color : "#303030" }
                GradientStop { position: 1; color: "#101010" }
            }
            // The gradient's colour at the middle, under the texts.
            readonly property color middle: bar.current
                ? Qt.rgba((bar.current.color.r + 0x10 / 255) / 2, (bar.current.color.g + 0x10 / 255) / 2,
                          (bar.current.color.b + 0x10 / 255) / 2, 1)
                : "#202020"
            Column {
                anchors.centerIn: parent
                Repeater {
                    model: bar.current ? [String(bar.currentIndex), bar.current.name, bar.channelText(bar.current.color)] : []
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: bar.inkOn(disc.middle)
                        font.pixelSize: bar.cell * 0.25
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "onOffButton"
        anchors { right: parent.right; top: parent.top }
        width: bar.cell * 1.6; height: bar.cell * 0.8; radius: height / 2
        color: bar.on ? Shell.colour("lighting.dynamicLightBorder", "#808080") : "#303030"
        Text {
            anchors.centerIn: parent
            text: bar.on ? Shell.text("barLightStateOn", "On") : Shell.text("barLightStateOff", "Off")
            // Dark ink on the light "on" fill.
            color: bar.on ? "black" : "white"
        }
        MouseArea { anchors.fill: parent; onClicked: bar.object.switchOn(true) }
    }
}
