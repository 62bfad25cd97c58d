import QtQuick 2.15
import Ferlo 1.0

// A slider over one numeric stored value between from and to, in steps of
// stepSize (0: any value). Dragging or tapping edits value; the track is
// outlined while the edit differs from the device's value.
StoredChannelView {
    id: view

    property var storedChannel: null
    property real from: 0
    property real to: 100
    property real stepSize: 1
    // Shows the value only: no edits.
    property bool readOnly: false
    readonly property real position: to > from ? Math.max(0, Math.min(1, (Number(value) - from) / (to - from))) : 0
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    signal moved(real value)

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    // The value at an x of the item, snapped to the step and kept in range.
    function valueAt(x) {
        var fraction = Math.max(0, Math.min(1, (x - handle.width / 2) / (width - handle.width)))
        var v = from + fraction * (to - from)
        if (stepSize > 0)
            v = from + Math.round((v - from) / stepSize) * stepSize
        return Math.max(from, Math.min(to, v))
    }

    implicitWidth: cell * 6
    implicitHeight: cell
    opacity: enabled ? 1 : 0.4

    Rectangle {
        objectName: "track"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        height: view.cell * 0.15
        radius: height / 2
        color: "#4a525c"
        border { width: view.changed ? 1 : 0; color: "#f0b429" }
        Rectangle {
            width: handle.x + handle.width / 2
            height: parent.height
            radius: parent.radius
            color: "#3d7bd9"
        }
    }
    Rectangle {
        id: handle
        objectName: "handle"
        width: view.cell * 0.6
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        x: view.position * (view.width - width)
        color: "#e8eaed"
        // The skin's shading of slider thumbs; the plain colour without one.
        gradient: Shell.colour("sliderCtrlThumbGradient", null)
    }
    MouseArea {
        anchors.fill: parent
        enabled: !view.readOnly
        function edit(x) {
            view.value = view.valueAt(x)
            view.moved(Number(view.value))
        }
        onPressed: edit(mouse.x)
        onPositionChanged: if (pressed) edit(mouse.x)
    }
}
