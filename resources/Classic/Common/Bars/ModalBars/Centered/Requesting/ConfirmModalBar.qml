import QtQuick 2.15
import Ferlo 1.0
import ".."

// A message with an OK button and, when asked for, a cancel button; gone
// once closed. accepted() or rejected() tells which button closed it; OK
// also emits done(true), on which the load controller ends its wait.
// The text is `message` (the load controller's option) or `text`.
SelfDestroyingModalBar {
    id: bar
    objectName: "confirmModalBar"

    property string message: ""
    property string text: message
    property bool closing: false
    property bool showReject: false
    // Only for texts of the language pack that mark words up; anything
    // else (names, device data) stays plain.
    property bool richText: false
    property string acceptText: Shell.text("barConfirmOk", "OK")
    property string rejectText: Shell.text("barConfirmCancel", "Cancel")

    signal accepted()
    signal rejected()
    signal done(var result)

    onBeforeClose: closing = true

    cellsWide: 10
    cellsHigh: 5

    Text {
        objectName: "message"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top }
        text: bar.text
        textFormat: bar.richText ? Text.StyledText : Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: bar.cell * 0.4
        // A long message (a load naming many sections) shrinks to stay
        // within the bar rather than run under its buttons.
        fontSizeMode: Text.Fit
        minimumPixelSize: bar.cell * 0.25
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        spacing: bar.cell * 0.5

        Repeater {
            model: bar.showReject ? ["accept", "reject"] : ["accept"]
            Rectangle {
                objectName: modelData + "Button"
                width: bar.cells(3)
                height: bar.cell
                radius: height / 2
                color: "transparent"
                border { color: Shell.colour("window.accent", "#FF7300"); width: 2 }
                Text {
                    anchors.centerIn: parent
                    text: modelData === "accept" ? bar.acceptText : bar.rejectText
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.4
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (bar.closing)
                            return
                        if (modelData === "accept") {
                            bar.accepted()
                            bar.done(true)
                        } else {
                            bar.rejected()
                        }
                        // A receiver of done may have closed it already.
                        if (!bar.closing)
                            bar.close()
                    }
                }
            }
        }
    }
}
