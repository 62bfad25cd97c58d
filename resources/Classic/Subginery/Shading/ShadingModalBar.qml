import QtQuick 2.15
import QtQuick.Window 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// The bar a long press on a blind, curtain or shutter opens: the closing
// position on the slider and, for a blind, the slat angle on the disk's
// rim. Each release that changes a value sends it once; closing after a
// change keeps the values shown as the kind's preset, which a tap on the
// preset loads back into the bar (loading sends nothing).
SelfDestroyingModalBar {
    id: bar
    objectName: "shadingModalBar"

    // The control that opened the bar; the bar does not use it.
    property QtObject control: null
    // The user has sent a position or an angle from the bar.
    property bool changed: false
    // Only blinds turn their slats.
    readonly property bool useRotation: object !== null && object instanceof ShBlindObject
    // What the bar shows: the closing level in percent and the slat angle in degrees.
    property int level: 0
    property int angle: 0

    // The session settings' property that keeps the kind's preset.
    readonly property string presetName: useRotation ? "blindPreset"
                                       : object instanceof ShCurtainObject ? "curtainPreset"
                                       : object instanceof ShShutterObject ? "shutterPreset" : ""
    readonly property var preset: presetName !== "" && settings() ? settings()[presetName] : ({})
    readonly property bool hasPreset: preset !== null && typeof preset === "object" && Object.keys(preset).length > 0

    caption: Shell.text("barShadingCaption", "SHADING")
    cellsWide: 12
    cellsHigh: 8

    function settings() {
        return typeof sessionSettings !== "undefined" && sessionSettings ? sessionSettings : null
    }
    // The window's conversions between channel hundredths and whole numbers.
    function rawToVal(raw) {
        const window = bar.Window.window
        return window && window.rawToVal ? window.rawToVal(raw) : 0
    }
    function valToRaw(value) {
        const window = bar.Window.window
        return window && window.valToRaw ? window.valToRaw(value) : 0
    }
    function angleText(value) {
        return (value > 0 ? "+" : "") + value + "\u00B0"
    }
    // The slat angle of a finger at (dx, dy) from the disk's centre, y downwards.
    function angleAt(dx, dy) {
        const length = Math.sqrt(dx * dx + dy * dy)
        if (length === 0)
            return angle
        if (dy / length > 0)
            return Math.round(Math.acos(dx / length) * 180 / Math.PI - 90)
        return dx < 0 ? 90 : -90
    }

    function setLevel(value) {
        level = value
        changed = true
        object.positionLevel.value = valToRaw(value)
    }
    function releaseAngle() {
        if (!useRotation || angle === rawToVal(object.positionAngle.value))
            return
        changed = true
        object.positionAngle.value = valToRaw(angle)
    }
    function loadPreset() {
        if (!hasPreset)
            return
        if (preset.opening !== undefined)
            level = preset.opening
        if (useRotation && preset.rotation !== undefined)
            angle = preset.rotation
    }
    function storePreset() {
        const s = settings()
        if (!s || presetName === "")
            return
        s[presetName] = useRotation ? { "rotation": angle, "opening": level } : { "opening": level }
    }

    // The object's values as they stand: read as soon as the bar has its
    // object and window, so that it never shows 0 while it opens (an
    // opening can take long on a busy machine), and again once open.
    function readObject() {
        if (!object || !bar.Window.window)
            return
        level = rawToVal(object.positionLevel.value)
        if (useRotation)
            angle = rawToVal(object.positionAngle.value)
    }
    Component.onCompleted: readObject()
    Window.onWindowChanged: readObject()
    onObjectChanged: readObject()
    onOpened: readObject()
    onClosed: {
        if (changed)
            storePreset()
        changed = false
    }

    LightDimmer {
        id: slider
        objectName: "positionSlider"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: bar.cell
        topValue: 0
        bottomValue: 100
        value: bar.level
        handleColor: Shell.colour("shading.main", "#4A90D9")
        onReleased: bar.setLevel(value)
    }

    // The preset of the kind, above the disk.
    Rectangle {
        id: presetButton
        objectName: "preset"
        visible: bar.hasPreset
        anchors { top: parent.top; horizontalCenter: disk.horizontalCenter }
        width: bar.cell * 2.6
        height: bar.cell * 0.8
        radius: height / 2
        color: "#303030"
        border { color: Shell.colour("shading.main", "#4A90D9"); width: 1 }
        Text {
            objectName: "presetText"
            anchors.centerIn: parent
            text: !bar.hasPreset ? "" : (bar.preset.opening !== undefined ? bar.preset.opening + "%" : "")
                  + (bar.useRotation && bar.preset.rotation !== undefined ? " " + bar.angleText(bar.preset.rotation) : "")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: bar.cell * 0.3
        }
        MouseArea { anchors.fill: parent; onClicked: bar.loadPreset() }
    }

    // The closing position, and for a blind the slats with their handle.
    Item {
        id: disk
        objectName: "disk"
        readonly property real size: Math.min(parent.height - bar.cell, parent.width - bar.cell * 6)
        anchors { top: parent.top; topMargin: bar.cell; left: slider.right; leftMargin: bar.cell * 1.5 }
        width: size
        height: size
        scale: slider.pressed ? 1.1 : 1.0
        Behavior on scale { NumberAnimation { duration: 500 } }

        Rectangle {
            objectName: "diskFill"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border { color: Shell.colour("shading.main", "#4A90D9"); width: 2 }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Shell.colour("shading.main", "#4A90D9")
                opacity: bar.level / 100 * (bar.useRotation ? Math.abs(bar.angle / 90) : 1)
            }
        }
        // The slats, turned by the angle.
        Repeater {
            model: bar.useRotation ? 5 : 0
            Rectangle {
                width: disk.width * 0.6
                height: rotationArea.pressed ? disk.width * 0.05 : disk.width * 0.015
                Behavior on height { NumberAnimation { duration: 500 } }
                x: (disk.width - width) / 2
                y: disk.height * (0.25 + index * 0.125) - height / 2
                rotation: -bar.angle
                color: "#C0FFFFFF"
            }
        }
        Column {
            anchors.centerIn: parent
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Shell.text("barShadingClosePosition", "Closing position")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: bar.cell * 0.25
            }
            Text {
                objectName: "levelText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: bar.level + "%"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: bar.cell * 0.6
            }
        }
        // The handle sits on the rim at the angle plus 90 degrees: 0 below
        // the centre, -90 to the right, +90 to the left.
        Rectangle {
            id: rotationHandle
            objectName: "rotationHandle"
            visible: bar.useRotation
            readonly property real radians: (bar.angle + 90) * Math.PI / 180
            width: bar.cell * 0.7
            height: width
            radius: width / 2
            x: disk.width / 2 + Math.cos(radians) * disk.width / 2 - width / 2
            y: disk.height / 2 + Math.sin(radians) * disk.height / 2 - height / 2
            color: Shell.colour("shading.shutterCtrlBorder", "#A0A0A0")
            border { color: "white"; width: 2 }
            MouseArea {
                id: rotationArea
                objectName: "rotationArea"
                anchors.fill: parent
                preventStealing: true
                function follow(mouse) {
                    const p = mapToItem(disk, mouse.x, mouse.y)
                    bar.angle = bar.angleAt(p.x - disk.width / 2, p.y - disk.height / 2)
                }
                onPositionChanged: follow(mouse)
                onReleased: bar.releaseAngle()
            }
        }
    }

    // The slat angle of a blind.
    Column {
        objectName: "angleColumn"
        visible: bar.useRotation
        anchors { left: disk.right; leftMargin: bar.cell * 0.8; verticalCenter: disk.verticalCenter }
        spacing: bar.cell * 0.1
        Text {
            text: Shell.text("barShadingLamellaeAngle", "Slat angle")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: bar.cell * 0.25
        }
        Text {
            objectName: "angleText"
            text: bar.angleText(bar.angle)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: bar.cell * 0.5
        }
    }

    // The device inspector.
    Rectangle {
        objectName: "settingsButton"
        anchors { right: parent.right; bottom: parent.bottom }
        width: bar.cell
        height: bar.cell
        radius: bar.cell / 2
        color: Shell.colour("shading.main", "#4A90D9")
        Text { anchors.centerIn: parent; text: "\u2699"; color: "white"; font.pixelSize: bar.cell * 0.5 }
        MouseArea {
            anchors.fill: parent
            onClicked: if (typeof engine !== "undefined" && engine && bar.object) engine.openInspectorBar(bar.object.devId)
        }
    }
}
