import QtQuick 2.15
import Ferlo 1.0

// A captioned one-line text field.
Column {
    id: field
    property alias label: caption.text
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias placeholder: hint.text
    property alias input: input
    // The caption stands on the bar's workspace: the skin's caption colour.
    property alias captionColour: caption.color
    signal accepted()

    width: 200
    spacing: 2

    Text {
        id: caption
        objectName: "caption"
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: 12
        visible: text.length > 0
    }
    Rectangle {
        width: field.width
        height: 30
        radius: 3
        color: "#1d2126"
        border.color: input.activeFocus ? "#3d7bd9" : "#3a424b"

        TextInput {
            id: input
            anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
            verticalAlignment: TextInput.AlignVCenter
            color: "#e8eaed"
            font.pixelSize: 14
            clip: true
            selectByMouse: true
            onAccepted: field.accepted()
        }
        Text {
            id: hint
            anchors { fill: input }
            verticalAlignment: Text.AlignVCenter
            color: "#8a939c"
            font.pixelSize: 14
            visible: input.text.length === 0
        }
    }
}
