import QtQuick 2.15

// A horizontal slider of the lighting-area bar: value between from and to
// in steps of stepSize. Dragging shows the new value; released(value) tells
// where the finger lifted, only when that differs from where it went down.
// Writing value from outside (the device's state) moves the thumb unless
// the finger holds it.
Item {
    id: slider

    property real from: 0
    property real to: 100
    property real stepSize: 1
    property real value: 0
    property string units: ""
    readonly property bool pressed: area.pressed
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property real position: to > from ? Math.max(0, Math.min(1, (value - from) / (to - from))) : 0

    signal released(real value)

    function snap(v) {
        if (stepSize > 0)
            v = from + Math.round((v - from) / stepSize) * stepSize
        return Math.max(from, Math.min(to, v))
    }
    readonly property real trackWidth: Math.max(1, valueText.x - cell * 0.2)
    // The value under x of the track.
    function valueAt(x) {
        var fraction = Math.max(0, Math.min(1, (x - thumb.width / 2) / Math.max(1, trackWidth - thumb.width)))
        return snap(from + fraction * (to - from))
    }

    implicitWidth: cell * 5
    implicitHeight: cell
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors { left: parent.left; right: valueText.left; rightMargin: slider.cell * 0.2; verticalCenter: parent.verticalCenter }
        height: slider.cell * 0.12
        radius: height / 2
        color: "#4a525c"
        Rectangle {
            width: thumb.x + thumb.width / 2
            height: parent.height
            radius: parent.radius
            color: "#FF9900"
        }
    }
    Rectangle {
        id: thumb
        objectName: "thumb"
        width: slider.cell * 0.55
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        x: slider.position * (slider.trackWidth - width)
        color: "#e8eaed"
    }
    Text {
        id: valueText
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: slider.cell * 1.6
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: Math.round(slider.value) + slider.units
        color: "#e8eaed"
        font.pixelSize: slider.cell * 0.35
    }
    MouseArea {
        id: area
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: valueText.left }
        property real start: 0
        function edit(x) { slider.value = slider.valueAt(x) }
        onPressed: { start = slider.value; edit(mouse.x) }
        onPositionChanged: if (pressed) edit(mouse.x)
        onReleased: if (slider.value !== start) slider.released(slider.value)
    }
}
