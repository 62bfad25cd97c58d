import QtQuick 2.15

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

    caption: langText("barConfigLoginTitle", "Configuration")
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
            text: bar.langText("barConfigLoginPin", "Configuration pin")
            color: bar.skinColour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
        Rectangle {
            width: parent.width
            height: bar.cell
            radius: bar.cell * 0.1
            color: "#20FFFFFF"
            border { color: bar.wrongPin ? "#FF4040" : bar.skinColour("window.accent", "#FF7300"); width: 2 }
            TextInput {
                id: pin
                objectName: "pin"
                anchors { fill: parent; margins: bar.cell * 0.2 }
                verticalAlignment: TextInput.AlignVCenter
                echoMode: TextInput.Password
                color: bar.skinColour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                onTextEdited: bar.wrongPin = false
                onAccepted: bar.submit()
            }
        }
        Text {
            objectName: "wrongPin"
            visible: bar.wrongPin
            text: bar.langText("barConfigLoginWrongPin", "Wrong pin")
            color: "#FF4040"
            font.pixelSize: bar.cell * 0.35
        }
        Row {
            spacing: bar.cell * 0.6
            Text {
                objectName: "pinOkButton"
                text: bar.langText("barConfirmOk", "OK")
                color: bar.skinColour("window.accent", "#FF7300")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.submit() }
            }
            Text {
                objectName: "pinCancelButton"
                text: bar.langText("barConfirmCancel", "Cancel")
                color: bar.skinColour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.close() }
            }
        }
    }
}
