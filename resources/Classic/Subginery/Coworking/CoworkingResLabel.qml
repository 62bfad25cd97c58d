import QtQuick 2.15
import Ferlo 1.0
import "qrc:/Classic/Common/Labels"
import "CoworkingTime.js" as CoworkingTime

// A meeting room's booking clock: the next twelve hours on a dial read on
// the scheduler's clock, each booking not cancelled an arc in its status
// colour, the hand at the time now (re-read from the room on every poll). The label control hands over
// the room and hides the clock while the room is not valid.
Label {
    id: label

    property bool contentVisible: false
    property date currentDate: new Date()
    property QtObject cwObject: null
    readonly property real size: cell + (typeof ui !== "undefined" && ui ? ui.i : 4)

    function refresh() {
        if (cwObject)
            currentDate = cwObject.currentLocalDateTime()
        clock.requestPaint()
    }
    // The arcs within twelve hours from now: {from, to, status}, in hours on the dial.
    function arcs() {
        var out = []
        if (!cwObject)
            return out
        var list = cwObject.events
        var now = currentDate.getTime()
        var limit = now + 12 * 3600000
        for (var i = 0; list && i < list.length; ++i) {
            var e = list[i]
            if (!e || e.isCancelled)
                continue
            var from = Math.max(e.start.getTime(), now)
            var to = Math.min(e.end.getTime(), limit)
            if (to <= from)
                continue
            out.push({ "from": from, "to": to,
                       "status": e.resourceLFBStatus !== "Unknown" ? e.resourceLFBStatus : e.personalLFBStatus })
        }
        return out
    }
    function angleOf(ms) {
        var halfDay = 12 * CoworkingTime.hourMs
        var wall = CoworkingTime.wallOf(cwObject, new Date(ms))
        return ((wall % halfDay) + halfDay) % halfDay / halfDay * 2 * Math.PI - Math.PI / 2
    }
    function statusColour(status) {
        if (status === "Free")
            return Shell.colour("coworking.meetingRoomFree", "#25B182")
        if (status === "Tentative")
            return Shell.colour("coworking.meetingRoomTentative", "#E0B000")
        if (status === "Busy" || status === "OOF" || status === "WorkingElsewhere")
            return Shell.colour("coworking.meetingRoomBusy", "#D03030")
        if (status === "NoData")
            return Shell.colour("coworking.meetingRoomNoData", "#808080")
        return Shell.colour("coworking.meetingRoomUnknown", "#6060A0")
    }

    onCwObjectChanged: refresh()
    Connections {
        target: label.cwObject
        function onTickChanged() { label.refresh() }
        function onEventsChanged() { label.refresh() }
    }

    contentItem: Item {
        width: label.size
        height: label.size
        Canvas {
            id: clock
            objectName: "bookingClock"
            anchors.fill: parent
            visible: label.contentVisible
            layer.enabled: true
            layer.samples: 4
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var c = width / 2
                var r = c - 3
                ctx.lineWidth = 2
                ctx.strokeStyle = label.mainColour
                ctx.beginPath()
                ctx.arc(c, c, r, 0, 2 * Math.PI)
                ctx.stroke()
                var list = label.arcs()
                ctx.lineWidth = Math.max(3, r * 0.3)
                for (var i = 0; i < list.length; ++i) {
                    ctx.strokeStyle = label.statusColour(list[i].status)
                    ctx.beginPath()
                    ctx.arc(c, c, r * 0.75, label.angleOf(list[i].from), label.angleOf(list[i].to))
                    ctx.stroke()
                }
                var hand = label.angleOf(label.currentDate.getTime())
                ctx.lineWidth = 2
                ctx.strokeStyle = label.mainColour
                ctx.beginPath()
                ctx.moveTo(c, c)
                ctx.lineTo(c + Math.cos(hand) * r * 0.9, c + Math.sin(hand) * r * 0.9)
                ctx.stroke()
            }
        }
    }
}
