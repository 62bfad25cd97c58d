import QtQuick 2.15

// A caption and rows of title ... value units, each value in its row's
// colour. A click anywhere on the content emits clicked(). Plain text
// throughout.
Label {
    id: label

    signal clicked()

    readonly property real inset: typeof ui !== "undefined" && ui ? ui.i : 4
    property real fontSize: typeof ui !== "undefined" && ui ? ui.fsn : 20
    property color color: mainColour
    property var value: ({"caption": "Caption", "properties": []})

    contentItem: MouseArea {
        id: content
        // The widest title-plus-value and the widest units of any row.
        property real rowsWidth: 0
        property real unitsWidth: 0
        readonly property real innerWidth: Math.max(caption.contentWidth, rowsWidth) + unitsWidth
        width: innerWidth
        height: column.height
        clip: true
        onClicked: label.clicked()

        function measureRows() {
            var widest = 0
            var units = 0
            for (var i = 0; i < rows.count; ++i) {
                var row = rows.itemAt(i)
                if (row) {
                    widest = Math.max(widest, row.needed)
                    units = Math.max(units, row.unitsNeeded)
                }
            }
            rowsWidth = widest + label.cell
            unitsWidth = units + label.inset
        }

        Column {
            id: column
            width: content.width

            Text {
                id: caption
                objectName: "caption"
                font.pixelSize: label.fontSize
                font.bold: true
                color: label.color
                textFormat: Text.PlainText
                text: label.value && label.value.caption !== undefined ? label.value.caption : ""
                visible: text !== ""
            }
            Repeater {
                id: rows
                model: label.value && label.value.properties ? label.value.properties : []
                onItemAdded: content.measureRows()
                onItemRemoved: content.measureRows()

                Item {
                    objectName: "row"
                    readonly property real needed: rowTitle.contentWidth + rowValue.contentWidth
                    readonly property real unitsNeeded: rowUnits.contentWidth
                    readonly property string valueText: rowValue.text
                    readonly property color valueColour: rowValue.color
                    width: column.width
                    height: rowTitle.height
                    onNeededChanged: content.measureRows()
                    onUnitsNeededChanged: content.measureRows()

                    Text {
                        id: rowTitle
                        anchors.left: parent.left
                        font.pixelSize: label.fontSize * 0.75
                        color: label.mainColour
                        textFormat: Text.PlainText
                        text: modelData.title !== undefined ? modelData.title : ""
                    }
                    Text {
                        anchors.left: rowTitle.right
                        anchors.right: rowValue.left
                        clip: true
                        font.pixelSize: label.fontSize * 0.75
                        color: label.mainColour
                        textFormat: Text.PlainText
                        text: " " + ".".repeat(55)
                    }
                    Text {
                        id: rowValue
                        anchors.right: parent.right
                        anchors.rightMargin: content.unitsWidth
                        font.pixelSize: label.fontSize * 0.75
                        color: modelData.color !== undefined && modelData.color !== null ? modelData.color : label.mainColour
                        textFormat: Text.PlainText
                        text: " " + (modelData.value !== undefined && modelData.value !== null ? modelData.value : "")
                    }
                    Text {
                        id: rowUnits
                        anchors.left: rowValue.right
                        anchors.leftMargin: label.inset
                        font.pixelSize: label.fontSize * 0.75
                        color: label.mainColour
                        textFormat: Text.PlainText
                        text: modelData.units !== undefined ? modelData.units : ""
                    }
                }
            }
        }
    }
}
