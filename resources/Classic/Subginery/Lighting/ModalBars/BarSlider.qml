import QtQuick 2.15
import Ferlo 1.0

// A slider of the lamp bars: shows `value` (from..to) until the finger takes
// it, then follows the finger; `released(value)` comes only when the finger
// lifts at a value other than the shown one.
Item {
    id: slider

    property real from: 0
    property real to: 100
    property real value: 0
    property real stepSize: 1
    property bool vertical: false
    property color trackColor: "#505050"
    property var gradient: null
    property color handleColor: "white"
    property string label: ""

    readonly property bool dragging: area.pressed
    readonly property real shownValue: dragging ? dragValue : value
    property real dragValue: 0

    signal released(real value)

    implicitWidth: vertical ? 48 : 240
    implicitHeight: vertical ? 240 : 36

    function clampValue(v) {
        const low = Math.min(from, to)
        const high = Math.max(from, to)
        const stepped = stepSize > 0 ? Math.round((v - from) / stepSize) * stepSize + from : v
        return Math.max(low, Math.min(high, stepped))
    }
    // Position (0..1 along the travel, bottom or left first) of a value.
    function fraction(v) {
        return to === from ? 0 : (v - from) / (to - from)
    }
    function valueAt(x, y) {
        const f = vertical ? 1 - (y - handle.height / 2) / Math.max(1, height - handle.height)
                           : (x - handle.width / 2) / Math.max(1, width - handle.width)
        return clampValue(from + Math.max(0, Math.min(1, f)) * (to - from))
    }

    Rectangle {
        id: track
        objectName: "track"
        anchors.centerIn: parent
        width: slider.vertical ? 10 : parent.width
        height: slider.vertical ? parent.height : 10
        radius: 5
        color: slider.trackColor
        gradient: slider.gradient
    }
    Rectangle {
        id: handle
        objectName: "handle"
        width: 28
        height: 28
        radius: 14
        color: slider.handleColor
        border { color: "#202020"; width: 2 }
        x: slider.vertical ? (slider.width - width) / 2 : slider.fraction(slider.shownValue) * (slider.width - width)
        y: slider.vertical ? (1 - slider.fraction(slider.shownValue)) * (slider.height - height) : (slider.height - height) / 2
    }
    Text {
        visible: slider.label !== ""
        anchors { left: slider.vertical ? undefined : parent.left; bottom: parent.top
                  horizontalCenter: slider.vertical ? parent.horizontalCenter : undefined }
        text: slider.label
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: 12
    }
    MouseArea {
        id: area
        objectName: "sliderArea"
        anchors.fill: parent
        preventStealing: true
        onPressed: slider.dragValue = slider.valueAt(mouse.x, mouse.y)
        onPositionChanged: slider.dragValue = slider.valueAt(mouse.x, mouse.y)
        onReleased: {
            const v = slider.valueAt(mouse.x, mouse.y)
            slider.dragValue = v
            if (v !== slider.value)
                slider.released(v)
        }
    }
}
