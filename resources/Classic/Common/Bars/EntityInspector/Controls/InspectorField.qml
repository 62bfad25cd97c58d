import QtQuick 2.15
import Ferlo 1.0

// One editor of an inspector page under its caption; `valueText` (the edit
// as the user reads it) follows the caption.
Column {
    id: field

    property string caption: ""
    property string valueText: ""
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 54
    default property alias editor: holder.data

    spacing: cell * 0.1

    Text {
        objectName: "caption"
        width: field.width
        textFormat: Text.PlainText
        text: field.valueText !== "" ? field.caption + ": " + field.valueText : field.caption
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: field.cell * 0.38
        elide: Text.ElideRight
    }
    Item {
        id: holder
        width: field.width
        height: childrenRect.height
    }
}
