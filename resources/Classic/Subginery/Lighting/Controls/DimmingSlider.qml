import QtQuick 2.15

// The level slider a long press on a lamp opens under the finger. The lamp
// control reads only `changed` and `curVal` when the finger lifts. `cursor`
// starts as the press point in the parent's coordinates (where the slider
// places itself); the control then feeds the finger in the slider's own.
Item {
    id: slider

    property var dimmer: null
    property point cursor: Qt.point(0, 0)
    property var curVal: 0
    property bool changed: false
    property var values: []

    readonly property real thumbSize: 40
    readonly property real thumbRadius: thumbSize / 2

    width: 60
    height: 300
    z: 1000

    function limit(name, fallback) {
        return dimmer && dimmer[name] !== undefined && dimmer[name] > 0 ? dimmer[name] : fallback
    }

    function buildValues() {
        const count = Math.max(2, limit("positionCount", 101))
        const lower = dimmer && dimmer.lowerLimit !== undefined ? dimmer.lowerLimit : 0
        const upper = limit("upperLimit", 100)
        const list = []
        if (lower === 0) {
            for (let i = 0; i < count; ++i)
                list.push(Math.floor(upper * i / (count - 1)))
        } else {
            list.push(0, lower)
            for (let i = 2; i < count; ++i)
                list.push(Math.floor(lower + (i - 1) * (upper - lower) / (count - 2)))
        }
        return list
    }

    function nearest(target) {
        let best = values.length ? values[0] : 0
        for (let i = 1; i < values.length; ++i) {
            if (Math.abs(values[i] - target) < Math.abs(best - target))
                best = values[i]
        }
        return best
    }

    // Where the thumb sits for a value, as a fraction of the travel.
    function progressOf(value) {
        const top = values.length ? values[values.length - 1] : 100
        return top > 0 ? Math.min(1, value / 100) : 0
    }

    onCursorChanged: {
        if (!values.length)
            return
        const travel = height - thumbSize
        let progress = 1 - (cursor.y - thumbRadius) / travel
        progress = Math.max(0, Math.min(1, progress))
        const value = nearest(progress * 100)
        if (Math.abs(value - curVal) >= 1)
            changed = true
        curVal = value
    }

    Component.onCompleted: {
        values = buildValues()
        const upper = limit("upperLimit", 100)
        const on = dimmer && dimmer.on ? dimmer.on.value === true : false
        const level = dimmer && dimmer.level ? Number(dimmer.level.value) || 0 : 0
        curVal = on ? Math.max(0, Math.min(upper, level)) : 0
        // Thumb under the press point.
        const travel = height - thumbSize
        x = cursor.x - width / 2
        y = cursor.y - thumbRadius - (1 - progressOf(curVal)) * travel
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 8
        height: parent.height
        radius: 4
        color: "#80000000"
    }
    Rectangle {
        id: thumb
        width: slider.thumbSize
        height: slider.thumbSize
        radius: slider.thumbRadius
        anchors.horizontalCenter: parent.horizontalCenter
        y: (1 - slider.progressOf(slider.curVal)) * (slider.height - slider.thumbSize)
        color: "#FFFF9900"
        Text {
            anchors.centerIn: parent
            text: slider.curVal
            font.pixelSize: 14
        }
    }
}
