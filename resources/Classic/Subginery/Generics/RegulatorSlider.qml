import QtQuick 2.15

// The level slider a held finger on a regulator opens under it. The
// control calls open() with the press point (in the parent's coordinates),
// then writes `cursor` in the slider's own coordinates on every move and
// reads `value` when the finger lifts. The range is the regulator's where
// it gives one, 0 to 100 otherwise; the value snaps to the step.
Item {
    id: slider
    objectName: "regulatorSlider"

    property var regulator: null
    property point cursor: Qt.point(0, 0)
    property real value: 0
    property real from: 0
    property real to: 100
    property real stepSize: 0
    property int decimals: 0

    readonly property real handleSize: 40
    readonly property real progress: to > from ? Math.max(0, Math.min(1, (value - from) / (to - from))) : 0

    width: 60
    height: 300
    z: 1000
    visible: false

    function isNumber(x) {
        return typeof x === "number" && !isNaN(x)
    }

    // A value within the range, on the step counted from the lower end.
    function snapped(v) {
        v = Math.max(from, Math.min(to, v))
        if (stepSize > 0)
            v = Math.min(to, from + Math.round((v - from) / stepSize) * stepSize)
        return v
    }

    function open(point) {
        var params = regulator ? regulator.params : null
        if (params) {
            if (isNumber(params.max))
                to = params.max
            if (isNumber(params.min))
                from = params.min
            if (isNumber(params.step))
                stepSize = params.step
            if (isNumber(params.precision))
                decimals = Math.max(0, params.precision)
        }
        var level = regulator && regulator.level ? Number(regulator.level.value) : NaN
        value = snapped(isNumber(level) ? level : from)
        // The handle's centre under the point, the slider centred on it.
        x = point.x - width / 2
        y = point.y - (1 - progress) * height
        visible = true
    }

    onCursorChanged: {
        var p = Math.max(0, Math.min(1, 1 - cursor.y / height))
        value = snapped(from + p * (to - from))
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 8
        height: parent.height
        radius: 4
        color: "#80000000"
    }
    Text {
        objectName: "upper"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.top; bottomMargin: 4 }
        text: slider.to.toFixed(slider.decimals)
        color: "#FFFFFF"
        style: Text.Outline
        font.pixelSize: 14
    }
    Text {
        objectName: "lower"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.bottom; topMargin: 4 }
        text: slider.from.toFixed(slider.decimals)
        color: "#FFFFFF"
        style: Text.Outline
        font.pixelSize: 14
    }
    Rectangle {
        id: handle
        objectName: "handle"
        width: slider.handleSize
        height: slider.handleSize
        radius: width / 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: (1 - slider.progress) * slider.height - height / 2
        color: "#FFFF9900"
        Text {
            objectName: "valueText"
            anchors { left: parent.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
            text: slider.value.toFixed(slider.decimals)
            color: "#FFFFFF"
            style: Text.Outline
            font.pixelSize: 16
            font.bold: true
        }
    }
}
