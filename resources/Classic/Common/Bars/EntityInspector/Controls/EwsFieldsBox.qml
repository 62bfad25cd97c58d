import QtQuick 2.15
import Ferlo 1.0

// A titled box of "caption: value" lines over one object of an Exchange
// answer ("MailBox", "Contact"). Names and addresses come from the server:
// shown as plain text; a member the server did not give is empty.
Rectangle {
    id: box

    property string title: ""
    property var source: ({})
    // [caption, member] pairs.
    property var lines: []
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 54

    implicitHeight: column.implicitHeight + cell * 0.3
    color: "transparent"
    border.color: Shell.colour("window.controls", "#A0A0A0")
    border.width: 1
    radius: cell * 0.1

    Column {
        id: column
        x: box.cell * 0.15
        y: box.cell * 0.15
        width: box.width - box.cell * 0.3
        spacing: box.cell * 0.05

        Text {
            objectName: "boxTitle"
            text: box.title
            textFormat: Text.PlainText
            color: Shell.colour("window.controls", "#A0A0A0")
            font.pixelSize: box.cell * 0.35
        }
        Repeater {
            model: box.lines
            Text {
                objectName: "boxLine"
                width: column.width
                readonly property var value: box.source ? box.source[modelData[1]] : undefined
                text: modelData[0] + (value === undefined || value === null ? "" : value)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: box.cell * 0.35
            }
        }
    }
}
