import QtQuick 2.15

// A titled list of choices for the journal's filter bar; a tap selects or
// deselects one. The page keeps the selection (values) and is told of taps.
Column {
    id: filterList

    property string title: ""
    property var values: []
    property var selected: []
    property var textOf: function (value) { return String(value) }
    signal toggled(var value)

    spacing: 4
    Text {
        text: filterList.title
        textFormat: Text.PlainText
        color: "#9aa3ad"
        font.pixelSize: 14
    }
    Rectangle {
        width: filterList.width
        height: filterList.height - 24
        color: "#1d2126"
        ListView {
            objectName: "choices"
            anchors { fill: parent; margins: 4 }
            clip: true
            model: filterList.values
            delegate: Rectangle {
                objectName: "choice" + index
                readonly property string text: filterList.textOf(modelData)
                readonly property bool chosen: filterList.selected.indexOf(modelData) >= 0
                width: ListView.view.width
                height: 30
                color: chosen ? "#2f62ad" : "transparent"
                radius: 4
                Text {
                    anchors { fill: parent; leftMargin: 6 }
                    verticalAlignment: Text.AlignVCenter
                    text: parent.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#e8eaed"
                    font.pixelSize: 13
                }
                MouseArea { anchors.fill: parent; onClicked: filterList.toggled(modelData) }
            }
        }
    }
}
