import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "CoworkingTime.js" as CoworkingTime

// The booking bar of a meeting room or workplace: today's bookings on a
// time line with a marker at the time now (re-read on every poll), the day
// and its hours those of the scheduler's clock, its zone named above. A tap on
// free time proposes a booking from there (never before now), "Book now"
// one from now; a tap on a booking shows its details. The resource does the
// work on a later pass of its event loop; while it is busy the bar books
// nothing.
SelfDestroyingModalBar {
    id: bar
    objectName: "coworkingResModalBar"

    // The time now, as the resource last told it.
    property date now: new Date()
    readonly property var events: listOf(object ? object.events : null)
    readonly property bool busy: object !== null && object.busy
    // Midnight of today on the scheduler's clock, as a wall time.
    readonly property real dayStart: CoworkingTime.dayStartOf(CoworkingTime.wallOf(object, now))
    readonly property real hourHeight: cell * 1.2
    // A new booking's default length.
    readonly property int slotMinutes: 30

    caption: object ? object.displayName : ""
    cellsWide: 14
    cellsHigh: 10

    // A sequence from C++ as a plain array.
    function listOf(sequence) {
        var out = []
        if (!sequence)
            return out
        for (var i = 0; i < sequence.length; ++i)
            out.push(sequence[i])
        return out
    }
    function refreshNow() {
        if (object)
            now = object.currentLocalDateTime()
    }
    function yOf(time) {
        return (CoworkingTime.wallOf(object, time) - dayStart) / CoworkingTime.hourMs * hourHeight
    }
    function timeAt(y) {
        return CoworkingTime.timeOf(object, dayStart + y / hourHeight * CoworkingTime.hourMs)
    }
    // The start of the half hour at y.
    function halfHourAt(y) {
        var half = CoworkingTime.hourMs / 2
        return CoworkingTime.timeOf(object, dayStart + Math.floor(y / hourHeight * 2) * half)
    }
    // The first booking that is not cancelled and covers time; null if none.
    function bookingAt(time) {
        for (var i = 0; i < events.length; ++i) {
            var e = events[i]
            if (e && !e.isCancelled && e.start <= time && time < e.end)
                return e
        }
        return null
    }
    // A slot from time, or from now when time has passed, up to the next booking.
    function proposeFrom(time) {
        if (busy || !object)
            return null
        var start = time < now ? new Date(now.getTime()) : time
        var end = new Date(start.getTime() + slotMinutes * 60000)
        for (var i = 0; i < events.length; ++i) {
            var e = events[i]
            if (e && !e.isCancelled && e.start > start && e.start < end)
                end = new Date(e.start.getTime())
        }
        return openSub("AddInfoModalBar", {"object": object, "start": start, "end": end})
    }
    function openSub(name, options) {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var sub = rootUI.createBar("Classic/Subginery/Coworking/" + name, options)
        if (sub)
            sub.open()
        return sub
    }
    function statusColour(status) {
        if (status === "Free")
            return Shell.colour("coworking.barStatusFree", "#25B182")
        if (status === "Tentative")
            return Shell.colour("coworking.barStatusTentative", "#E0B000")
        if (status === "Busy" || status === "OOF" || status === "WorkingElsewhere")
            return Shell.colour("coworking.barStatusBusy", "#D03030")
        if (status === "NoData")
            return Shell.colour("coworking.barStatusNoData", "#808080")
        return Shell.colour("coworking.barStatusUnknown", "#6060A0")
    }

    onOpened: {
        refreshNow()
        timeline.contentY = Math.max(0, Math.min(yOf(now) - hourHeight, timeline.contentHeight - timeline.height))
    }
    Component.onCompleted: refreshNow()

    Connections {
        target: bar.object
        function onTickChanged() { bar.refreshNow() }
    }

    Text {
        id: zone
        objectName: "timeZone"
        anchors { left: parent.left; top: parent.top }
        text: bar.object ? String(bar.object.timeZoneWindowsId()) : ""
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        opacity: 0.6
        font.pixelSize: bar.cell * 0.28
    }
    Text {
        objectName: "busyText"
        anchors { right: parent.right; top: parent.top }
        visible: bar.busy
        text: Shell.text("coworkingBusy", "Exchange is working…")
        textFormat: Text.PlainText
        color: Shell.colour("window.accent", "#FF7300")
        font.pixelSize: bar.cell * 0.28
    }

    Flickable {
        id: timeline
        objectName: "timeline"
        anchors { left: parent.left; right: parent.right; top: zone.bottom; bottom: buttons.top; margins: bar.cell * 0.1 }
        contentHeight: bar.hourHeight * 24
        clip: true

        // Free time: a tap proposes a booking from the half hour tapped.
        MouseArea {
            objectName: "freeArea"
            width: timeline.width
            height: timeline.contentHeight
            enabled: !bar.busy
            onClicked: {
                if (!bar.bookingAt(bar.timeAt(mouse.y)))
                    bar.proposeFrom(bar.halfHourAt(mouse.y))
            }
        }

        Repeater {
            model: 24
            Item {
                y: index * bar.hourHeight
                width: timeline.width
                height: bar.hourHeight
                Rectangle { width: parent.width; height: 1; color: "#40FFFFFF" }
                Text {
                    x: bar.cell * 0.1
                    y: bar.cell * 0.05
                    text: (index < 10 ? "0" : "") + index + ":00"
                    textFormat: Text.PlainText
                    color: Shell.colour("window.main", "#FFFFFF")
                    opacity: 0.7
                    font.pixelSize: bar.cell * 0.28
                }
            }
        }

        Repeater {
            objectName: "bookings"
            model: bar.events
            Rectangle {
                readonly property QtObject event: modelData
                objectName: "booking_" + (event ? event.uid : "")
                visible: event !== null
                x: bar.cell * 1.4
                width: timeline.width - x - bar.cell * 0.1
                y: event ? bar.yOf(event.start) : 0
                height: event ? Math.max(bar.cell * 0.3, bar.yOf(event.end) - y) : 0
                radius: bar.cell * 0.08
                color: event ? bar.statusColour(event.resourceLFBStatus !== "Unknown" ? event.resourceLFBStatus
                                                                                       : event.personalLFBStatus)
                             : "transparent"
                opacity: event && event.isCancelled ? 0.35 : 0.85
                Text {
                    objectName: "bookingText"
                    anchors { fill: parent; margins: bar.cell * 0.08 }
                    text: event ? CoworkingTime.periodText(bar.object, event.start, event.end) + "  " + event.subject
                                : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: bar.cell * 0.3
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.openSub("ShowInfoModalBar", {"object": bar.object, "event": parent.event})
                }
            }
        }

        // The time now.
        Rectangle {
            objectName: "nowMarker"
            y: bar.yOf(bar.now)
            width: timeline.width
            height: 2
            color: Shell.colour("window.accent", "#FF7300")
        }
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        spacing: bar.cell * 0.5
        CoworkingButton {
            objectName: "bookNowButton"
            cell: bar.cell
            enabled: !bar.busy && bar.bookingAt(bar.now) === null
            text: Shell.text("coworkingBookNow", "Book now")
            onClicked: bar.proposeFrom(bar.now)
        }
    }
}
