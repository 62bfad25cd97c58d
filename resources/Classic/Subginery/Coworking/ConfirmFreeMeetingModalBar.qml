import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "CoworkingTime.js" as CoworkingTime

// Asks before a booking is freed; "Free" releases it, in its organizer's
// name where the booking allows that.
SelfDestroyingModalBar {
    id: bar
    objectName: "confirmFreeMeetingModalBar"

    property QtObject event: null
    readonly property bool busy: object !== null && object.busy

    caption: Shell.text("coworkingFreeCaption", "Free the booking")
    cellsWide: 10
    cellsHigh: 5

    function release() {
        if (!object || !event || busy)
            return
        object.releaseMeeting(event.uid, event.enableImpersonatingEdit)
        close()
    }

    // The booking went meanwhile.
    onEventChanged: if (!event && visible) close()

    Text {
        objectName: "message"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top }
        text: bar.event ? Shell.text("coworkingFreeQuestion", "Free this booking?") + "\n"
                          + CoworkingTime.periodText(bar.object, bar.event.start, bar.event.end)
                          + "  " + bar.event.subject : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: bar.cell * 0.4
    }
    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        spacing: bar.cell * 0.5
        CoworkingButton {
            objectName: "freeButton"
            cell: bar.cell
            enabled: !bar.busy && bar.event !== null
            text: Shell.text("coworkingFree", "Free")
            onClicked: bar.release()
        }
        CoworkingButton {
            objectName: "cancelButton"
            cell: bar.cell
            text: Shell.text("barConfirmCancel", "Cancel")
            onClicked: bar.close()
        }
    }
}
