import QtQuick 2.15
import Ferlo 1.0

// A caption, an optional name line and rows of name ... value, each value
// coloured by its row's state ("good", "bad", anything else plain). Plain
// text throughout.
Label {
    id: label

    readonly property color goodColour: Shell.colour("goodState", "#00AE06")
    readonly property color badColour: Shell.colour("badState", "#FF0009")
    property color capColor: mainColour
    property real paramFontSize: halfC * 0.75
    property var value: ({"caption": "Caption", "name": "Device name", "properties": []})

    contentItem: Item {
        id: content
        // The widest name-plus-value of any row.
        property real rowsWidth: 0
        width: Math.max(caption.contentWidth, name.contentWidth, rowsWidth + 2 * label.halfC)
        height: column.height
        clip: true

        function measureRows() {
            var widest = 0
            for (var i = 0; i < rows.count; ++i) {
                var row = rows.itemAt(i)
                if (row)
                    widest = Math.max(widest, row.needed)
            }
            rowsWidth = widest
        }

        Column {
            id: column
            width: content.width

            Text {
                id: caption
                objectName: "caption"
                font.pixelSize: label.halfC
                font.bold: true
                color: label.capColor
                textFormat: Text.PlainText
                text: label.value && label.value.caption !== undefined ? label.value.caption : ""
            }
            Text {
                id: name
                objectName: "name"
                font.pixelSize: label.paramFontSize
                color: label.capColor
                textFormat: Text.PlainText
                text: label.value && label.value.name !== undefined ? label.value.name : ""
                visible: text !== ""
            }
            Repeater {
                id: rows
                model: label.value && label.value.properties ? label.value.properties : []
                onItemAdded: content.measureRows()
                onItemRemoved: content.measureRows()

                Item {
                    objectName: "row"
                    readonly property real needed: rowName.contentWidth + rowValue.contentWidth
                    readonly property string valueText: rowValue.text
                    readonly property color valueColour: rowValue.color
                    width: column.width
                    height: rowName.height
                    onNeededChanged: content.measureRows()

                    Text {
                        id: rowName
                        anchors.left: parent.left
                        font.pixelSize: label.paramFontSize
                        color: label.mainColour
                        textFormat: Text.PlainText
                        text: modelData.name !== undefined ? modelData.name : ""
                    }
                    Text {
                        anchors.left: rowName.right
                        anchors.right: rowValue.left
                        clip: true
                        font.pixelSize: label.paramFontSize
                        color: label.mainColour
                        textFormat: Text.PlainText
                        text: " " + ".".repeat(80)
                    }
                    Text {
                        id: rowValue
                        anchors.right: parent.right
                        font.pixelSize: label.paramFontSize
                        textFormat: Text.PlainText
                        text: " " + (modelData.value !== undefined ? modelData.value : "")
                        color: modelData.state === "good" ? label.goodColour
                             : modelData.state === "bad" ? label.badColour : label.mainColour
                    }
                }
            }
        }
    }
}
