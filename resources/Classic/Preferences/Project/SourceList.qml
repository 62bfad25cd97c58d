import QtQuick 2.15
import Ferlo 1.0

// A recent list: one row per entry with a title and a detail line; the
// selected row is highlighted. Texts come from the settings or the network:
// shown as plain text.
ListView {
    id: list
    property int selected: -1
    property var titleOf: function(entry) { return String(entry) }
    property var detailOf: function(entry) { return "" }
    property string emptyText: ""
    signal picked(int row)

    clip: true
    spacing: 4
    currentIndex: selected

    delegate: Rectangle {
        objectName: "row" + index
        width: ListView.view.width
        height: 44
        radius: 4
        color: index === list.selected ? "#2f62ad" : "#323940"
        Column {
            anchors { left: parent.left; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
            Text {
                width: parent.width
                text: list.titleOf(modelData)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#e8eaed"
                font.pixelSize: 14
            }
            Text {
                width: parent.width
                text: list.detailOf(modelData)
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: index === list.selected ? "#dde6f5" : "#9aa3ad"
                font.pixelSize: 11
                visible: text.length > 0
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { list.selected = index; list.picked(index) }
        }
    }

    Text {
        anchors.centerIn: parent
        visible: list.count === 0
        text: list.emptyText
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: 14
    }
}
