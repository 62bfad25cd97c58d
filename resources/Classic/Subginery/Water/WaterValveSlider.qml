import QtQuick 2.15
import Ferlo 1.0

// The opening slider a held finger opens on a water valve. `cursor` starts
// as the press point in the parent's coordinates (where the slider places
// its handle); the control then feeds the finger through cursorMoved in the
// slider's own coordinates and reads `curVal` when the finger lifts.
Item {
    id: slider
    objectName: "waterValveSlider"

    property point cursor: Qt.point(0, 0)
    property int curVal: 0
    property int min: 0
    property int max: 100
    property bool changed: false

    readonly property real thumbSize: 40
    readonly property real thumbRadius: thumbSize / 2
    readonly property real travel: height - thumbSize

    width: 60
    height: 300
    z: 1000

    function fractionOf(value) {
        return max > min ? Math.max(0, Math.min(1, (value - min) / (max - min))) : 0
    }

    // The finger's height within the slider as a value: top is max.
    function cursorMoved(point) {
        const fraction = Math.max(0, Math.min(1, 1 - (point.y - thumbRadius) / travel))
        const value = Math.round(min + fraction * (max - min))
        if (Math.abs(value - curVal) >= 1)
            changed = true
        curVal = value
    }

    Component.onCompleted: {
        x = cursor.x - width / 2
        y = cursor.y - thumbRadius - (1 - fractionOf(curVal)) * travel
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 8
        height: parent.height
        radius: 4
        color: "#80000000"
    }
    Rectangle {
        objectName: "thumb"
        width: slider.thumbSize
        height: slider.thumbSize
        radius: slider.thumbRadius
        anchors.horizontalCenter: parent.horizontalCenter
        y: (1 - slider.fractionOf(slider.curVal)) * slider.travel
        color: Shell.colour("air.inFlow", "#FF3399FF")
        Text {
            anchors.centerIn: parent
            text: slider.curVal + "%"
            font.pixelSize: 14
            color: "white"
        }
    }
}
