import QtQuick 2.15
import Ferlo 1.0
import ".."

// The user service ended the operator's session: the operator's password,
// asked again, logs on anew with the same service and login
// (`auth`.tryProlong). prolonged() once that worked; cancelled() when the bar
// closes without it. The password is never shown and not kept here. Gone
// once closed.
//
// The log-on waits for the service in an event loop of its own, with
// submit() on the stack, and so does what the page runs on prolonged(): a
// close meanwhile would let that loop delete the bar under it, and Escape
// passed on would close the page below. While busy the bar is not closable
// (no close button, Cancel and Escape do nothing) and says that it waits.
SelfDestroyingModalBar {
    id: bar
    objectName: "passwordModalBar"

    // The session's AuthData.
    property QtObject auth: null
    property string error: ""
    // A log-on, or what follows a good one, is on the stack.
    property bool busy: false
    property bool done: false

    signal prolonged()
    signal cancelled()

    function submit() {
        if (busy || done || !auth)
            return
        if (password.text.length === 0) {
            password.forceActiveFocus()
            return
        }
        var typed = password.text
        password.text = ""
        // The log-on waits for the service; a second tap meanwhile does nothing.
        busy = true
        var result = auth.tryProlong(typed)
        if (result === 0) {
            done = true
            // The page repeats its request here, waiting as well.
            bar.prolonged()
            busy = false
            bar.close()
            return
        }
        busy = false
        // The service refuses a wrong password as unauthorised or forbidden.
        error = result === 204 || result === 201 ? Shell.text("barPasswordWrong", "Wrong password")
              : result > 0 ? Shell.text("projectSourceErrorStatus", "Error, status %1").arg(result)
              : Shell.text("projectSourceErrorReply", "The answer could not be read")
        password.forceActiveFocus()
    }

    caption: Shell.text("barPasswordTitle", "Session ended")
    closable: !busy
    cellsWide: 9
    cellsHigh: 5
    onOpened: password.forceActiveFocus()
    onClosed: if (!done) cancelled()
    Keys.forwardTo: [password]

    Column {
        anchors.fill: parent
        spacing: bar.cell * 0.2

        Text {
            objectName: "prompt"
            width: parent.width
            text: Shell.text("barPasswordPrompt", "The user service ended the session. Enter the password of %1 again.").arg(bar.auth ? bar.auth.login : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
        Rectangle {
            width: parent.width
            height: bar.cell
            radius: bar.cell * 0.1
            color: "#20FFFFFF"
            border { color: bar.error.length > 0 ? Shell.colour("badState", "#FF6B6B") : Shell.colour("window.accent", "#FF7300"); width: 2 }
            TextInput {
                id: password
                objectName: "password"
                anchors { fill: parent; margins: bar.cell * 0.2 }
                verticalAlignment: TextInput.AlignVCenter
                echoMode: TextInput.Password
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                onTextEdited: bar.error = ""
                onAccepted: bar.submit()
            }
        }
        Text {
            objectName: "error"
            visible: bar.error.length > 0 && !bar.busy
            text: bar.error
            textFormat: Text.PlainText
            color: Shell.colour("badState", "#FF6B6B")
            font.pixelSize: bar.cell * 0.35
        }
        Text {
            objectName: "waiting"
            visible: bar.busy
            text: Shell.text("barPasswordWaiting", "Waiting for the user service…")
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
        Row {
            anchors.left: parent.left
            spacing: bar.cell * 0.6
            Text {
                objectName: "okButton"
                text: Shell.text("barConfirmOk", "OK")
                color: Shell.colour("window.accent", "#FF7300")
                opacity: bar.busy ? 0.4 : 1
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.submit() }
            }
            Text {
                objectName: "cancelButton"
                text: Shell.text("barConfirmCancel", "Cancel")
                color: Shell.colour("window.main", "#FFFFFF")
                opacity: bar.busy ? 0.4 : 1
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; enabled: bar.closable; onClicked: bar.close() }
            }
        }
    }
}
