import QtQuick 2.15
import Ferlo 1.0

// The configurator's login: the project's configuration pin unlocks the
// inspector and the bus configuration. Closing it without a good pin leaves
// the configurator locked.
SelfDestroyingModalBar {
    id: bar
    objectName: "bamLoginModalBar"

    property bool wrongPin: false
    readonly property var configurator: typeof bamCfgManager !== "undefined" ? bamCfgManager : null

    function submit() {
        if (pin.text.length === 0) {
            pin.forceActiveFocus()
            return
        }
        if (configurator && configurator.unlock(pin.text)) {
            pin.text = ""
            bar.close()
            return
        }
        wrongPin = true
        pin.selectAll()
        pin.forceActiveFocus()
    }

    caption: Shell.text("barConfigLoginTitle", "Configuration")
    cellsWide: 8
    cellsHigh: 6
    onOpened: pin.forceActiveFocus()
    // Typing goes to the pin from the moment the bar shows, even before
    // its fade-in has ended and the field holds the focus.
    Keys.forwardTo: [pin]

    Column {
        anchors.fill: parent
        spacing: bar.cell * 0.2

        Text {
            objectName: "pinLabel"
            text: Shell.text("barConfigLoginPin", "Configuration pin")
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
        Rectangle {
            width: parent.width
            height: bar.cell
            radius: bar.cell * 0.1
            color: "#20FFFFFF"
            border { color: bar.wrongPin ? "#FF4040" : Shell.colour("window.accent", "#FF7300"); width: 2 }
            TextInput {
                id: pin
                objectName: "pin"
                anchors { fill: parent; margins: bar.cell * 0.2 }
                verticalAlignment: TextInput.AlignVCenter
                echoMode: TextInput.Password
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                onTextEdited: bar.wrongPin = false
                onAccepted: bar.submit()
            }
        }
        Text {
            objectName: "wrongPin"
            visible: bar.wrongPin
            text: Shell.text("barConfigLoginWrongPin", "Wrong pin")
            color: "#FF4040"
            font.pixelSize: bar.cell * 0.35
        }
        Row {
            // Anchored, so a mirrored layout puts the buttons on the right.
            anchors.left: parent.left
            spacing: bar.cell * 0.6
            Text {
                objectName: "pinOkButton"
                text: Shell.text("barConfirmOk", "OK")
                color: Shell.colour("window.accent", "#FF7300")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.submit() }
            }
            Text {
                objectName: "pinCancelButton"
                text: Shell.text("barConfirmCancel", "Cancel")
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.close() }
            }
        }
    }
}
