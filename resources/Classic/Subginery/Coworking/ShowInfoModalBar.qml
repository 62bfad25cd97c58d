import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "CoworkingTime.js" as CoworkingTime

// The details of a booking: subject, period, organizer and people with
// their photos (asked of Exchange when the bar opens). Who may edit it can
// move it or its end by a quarter of an hour, end it now or free it.
SelfDestroyingModalBar {
    id: bar
    objectName: "showInfoModalBar"

    property QtObject event: null
    readonly property bool busy: object !== null && object.busy
    readonly property bool editable: event !== null && event.editMode === CoworkingEditMode.Editor
    // Changes offered to an editor: minutes added to the start and to the end
    // (null: that bound stays).
    property var changeKeys: [
        { key: "coworkingEarlier", startBy: -15, endBy: -15 },
        { key: "coworkingLater", startBy: 15, endBy: 15 },
        { key: "coworkingShorter", startBy: null, endBy: -15 },
        { key: "coworkingLonger", startBy: null, endBy: 15 }
    ]

    caption: event ? event.subject : ""
    cellsWide: 14
    cellsHigh: 10

    function photo(member) {
        return member && member.image ? "data:" + member.imageType + ";base64," + member.image : ""
    }
    function listOf(sequence) {
        var out = []
        if (!sequence)
            return out
        for (var i = 0; i < sequence.length; ++i)
            out.push(sequence[i])
        return out
    }
    // An invalid date leaves that bound as it is.
    function change(startBy, endBy) {
        if (!object || !event || busy)
            return
        var start = startBy === null ? new Date(NaN) : new Date(event.start.getTime() + startBy * 60000)
        var end = endBy === null ? new Date(NaN) : new Date(event.end.getTime() + endBy * 60000)
        object.changeMeeting(event.uid, start, end, event.enableImpersonatingEdit)
    }
    function endNow() {
        if (object && event && !busy)
            object.changeMeeting(event.uid, new Date(NaN), object.currentLocalDateTime(), event.enableImpersonatingEdit)
    }
    function askFree() {
        if (!object || !event || typeof rootUI === "undefined" || !rootUI)
            return
        var confirm = rootUI.createBar("Classic/Subginery/Coworking/ConfirmFreeMeetingModalBar",
                                       {"object": object, "event": event})
        if (confirm)
            confirm.open()
    }

    onOpened: if (object && event) object.fillMembers(event.uid, true, false)
    onEventChanged: if (!event && visible) close()

    Row {
        id: head
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: bar.cell * 0.3
        Image {
            objectName: "organizerPhoto"
            width: bar.cell * 1.2
            height: width
            fillMode: Image.PreserveAspectFit
            source: bar.event && bar.event.organizer ? bar.photo(bar.event.organizer) : ""
            visible: source != ""
        }
        Column {
            Text {
                objectName: "periodText"
                text: bar.event ? CoworkingTime.periodText(bar.object, bar.event.start, bar.event.end) : ""
                textFormat: Text.PlainText
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
            }
            Text {
                objectName: "organizerText"
                text: bar.event && bar.event.organizer
                      ? Shell.text("coworkingOrganizer", "Organizer") + ": " + bar.event.organizer.name
                        + " <" + bar.event.organizer.email + ">" : ""
                textFormat: Text.PlainText
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.3
            }
        }
    }

    ListView {
        id: people
        objectName: "members"
        anchors { left: parent.left; right: parent.right; top: head.bottom; bottom: buttons.top; margins: bar.cell * 0.2 }
        clip: true
        spacing: bar.cell * 0.1
        model: bar.event ? bar.listOf(bar.event.required).concat(bar.listOf(bar.event.optional)) : []
        delegate: Row {
            spacing: bar.cell * 0.2
            Image {
                width: bar.cell * 0.7
                height: width
                fillMode: Image.PreserveAspectFit
                source: bar.photo(modelData)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.name + " <" + modelData.email + ">"
                textFormat: Text.PlainText
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.3
            }
        }
    }

    // Six buttons do not fit one line of the bar in every language: they wrap.
    Flow {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: bar.cell * 0.2
        visible: bar.editable
        Repeater {
            model: bar.changeKeys
            CoworkingButton {
                objectName: modelData.key + "Button"
                cell: bar.cell
                enabled: !bar.busy
                text: Shell.text(modelData.key, modelData.key)
                onClicked: bar.change(modelData.startBy, modelData.endBy)
            }
        }
        CoworkingButton {
            objectName: "endNowButton"
            cell: bar.cell
            enabled: !bar.busy && bar.event !== null && bar.event.start < new Date() && new Date() < bar.event.end
            text: Shell.text("coworkingEndNow", "End now")
            onClicked: bar.endNow()
        }
        CoworkingButton {
            objectName: "freeButton"
            cell: bar.cell
            enabled: !bar.busy
            text: Shell.text("coworkingFree", "Free")
            onClicked: bar.askFree()
        }
    }
}
