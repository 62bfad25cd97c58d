import QtQuick 2.15
import Ferlo 1.0

// Shown while a project loads: a turning indicator and, when the load may
// be interrupted, a cancel button. When the project asks for a user, it
// lists the logins (showAuth) and, for a user who has one, takes a password;
// a refused one is marked until the user types again or picks another.
SelfDestroyingModalBar {
    id: bar
    objectName: "loadingModalBar"

    property bool canInterrupt: false
    property bool wrongPass: false
    property var logins: []
    // Per login: whether a password must be typed.
    property var needsPassword: []
    property bool authShown: false
    property int selectedLogin: 0
    readonly property bool passwordNeeded: needsPassword.length > selectedLogin && needsPassword[selectedLogin] === true
    onSelectedLoginChanged: {
        wrongPass = false
        password.text = ""
        if (passwordNeeded)
            password.forceActiveFocus()
    }

    // The chosen login (its index in the list) and the typed password.
    signal passwordSelected(int index, string password)
    signal cancelPassword()
    signal cancelLoading()

    function showAuth(list, needs) {
        logins = list
        needsPassword = needs || []
        selectedLogin = 0
        wrongPass = false
        password.text = ""
        authShown = true
        if (passwordNeeded)
            password.forceActiveFocus()
    }
    // OK: a user who has a password must type it first; nothing is tried
    // (and nothing marked wrong) before that.
    function submit() {
        if (passwordNeeded && password.text.length === 0) {
            password.forceActiveFocus()
            return
        }
        passwordSelected(selectedLogin, passwordNeeded ? password.text : "")
    }
    function hideAuth() {
        authShown = false
        password.text = ""
    }

    showCloseButton: false
    caption: authShown ? Shell.text("barLoadingUser", "User") : Shell.text("barLoadingTitle", "Loading the project")
    cellsWide: 10
    cellsHigh: authShown ? 10 : 5

    Item {
        objectName: "progress"
        anchors.fill: parent
        visible: !bar.authShown

        Rectangle {
            id: spinner
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top }
            width: bar.cell * 1.2
            height: width
            radius: width / 2
            color: "transparent"
            border { color: Shell.colour("window.accent", "#FF7300"); width: bar.cell * 0.12 }
            Rectangle {
                width: parent.border.width * 1.6
                height: width
                radius: width / 2
                color: Shell.colour("window.main", "#FFFFFF")
                x: (parent.width - width) / 2
            }
            RotationAnimation on rotation {
                running: bar.visible && !bar.authShown
                from: 0; to: 360; duration: 1200; loops: Animation.Infinite
            }
        }

        Text {
            objectName: "cancelLoadingButton"
            visible: bar.canInterrupt
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            text: Shell.text("barLoadingCancel", "Cancel")
            color: Shell.colour("window.accent", "#FF7300")
            font.pixelSize: bar.cell * 0.45
            MouseArea { anchors.fill: parent; onClicked: bar.cancelLoading() }
        }
    }

    Column {
        objectName: "auth"
        anchors.fill: parent
        visible: bar.authShown
        spacing: bar.cell * 0.2

        ListView {
            objectName: "loginList"
            width: parent.width
            height: bar.cells(4)
            clip: true
            model: bar.logins
            delegate: Rectangle {
                width: ListView.view.width
                height: bar.cell * 0.9
                // Outlined, not filled: the login keeps the caption colour it reads in.
                color: "transparent"
                border { color: Shell.colour("window.accent", "#FF7300"); width: index === bar.selectedLogin ? 2 : 0 }
                Text {
                    anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: bar.cell * 0.2 }
                    text: modelData
                    textFormat: Text.PlainText
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.4
                }
                MouseArea { anchors.fill: parent; onClicked: bar.selectedLogin = index }
            }
        }

        Column {
            objectName: "passwordField"
            width: parent.width
            spacing: bar.cell * 0.1
            visible: bar.passwordNeeded
            Text {
                objectName: "passwordLabel"
                text: Shell.text("barLoadingPassword", "Password")
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.35
            }
            Rectangle {
                width: parent.width
                height: bar.cell
                radius: bar.cell * 0.1
                color: "#20FFFFFF"
                border { color: bar.wrongPass ? "#FF4040" : Shell.colour("window.accent", "#FF7300"); width: 2 }
                TextInput {
                    id: password
                    objectName: "password"
                    anchors { fill: parent; margins: bar.cell * 0.2 }
                    verticalAlignment: TextInput.AlignVCenter
                    echoMode: TextInput.Password
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.45
                    onTextEdited: bar.wrongPass = false
                    onAccepted: bar.submit()
                }
            }
        }

        Text {
            objectName: "wrongPassword"
            visible: bar.wrongPass
            text: Shell.text("barLoadingWrongPassword", "Wrong password")
            color: "#FF4040"
            font.pixelSize: bar.cell * 0.35
        }

        Row {
            // Anchored, so a mirrored layout puts the buttons on the right.
            anchors.left: parent.left
            spacing: bar.cell * 0.6
            Text {
                objectName: "passwordOkButton"
                text: Shell.text("barConfirmOk", "OK")
                color: Shell.colour("window.accent", "#FF7300")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.submit() }
            }
            Text {
                objectName: "passwordCancelButton"
                text: Shell.text("barConfirmCancel", "Cancel")
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.cancelPassword() }
            }
        }
    }
}
