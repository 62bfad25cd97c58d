import QtQuick 2.15
import Ferlo 1.0

// A sortable table over a grid proxy: titled columns share the width by
// relative shares (the last one takes the rest), one row per proxy row. The
// page gives each cell's text and each row's colour and opacity; a tap on a
// title sorts by that column (a second tap reverses). Peer texts are plain.
Item {
    id: table

    property var model: null
    // [{ role: "TIMESTAMP", title: "...", share: 2.5, extra: false }]
    property var columns: []
    property int sortColumn: 0
    property int sortOrder: Qt.AscendingOrder
    property var cellText: function (row, column, value) { return value === undefined || value === null ? "" : String(value) }
    property var rowColor: function (row) { return row % 2 ? "#404040" : "#202020" }
    property var rowOpacity: function (row) { return 1 }
    // Shown in the cells of a column marked extra, with its "row" set.
    property Component cellExtra: null
    property real rowHeight: 34
    // Said in place of the rows while there are none.
    property string emptyText: ""
    readonly property bool atTop: list.atYBeginning
    readonly property alias view: list
    readonly property real totalShares: {
        var total = 0
        for (var i = 0; i < columns.length; ++i)
            total += columns[i].share
        return total
    }

    signal sortRequested(int column, int order)

    function columnX(i) {
        var shares = 0
        for (var k = 0; k < i; ++k)
            shares += columns[k].share
        return totalShares > 0 ? width * shares / totalShares : 0
    }
    function columnWidth(i) {
        if (i === columns.length - 1)
            return width - columnX(i)
        return totalShares > 0 ? width * columns[i].share / totalShares : 0
    }

    Row {
        id: header
        objectName: "gridHeader"
        width: parent.width
        height: table.rowHeight
        Repeater {
            model: table.columns
            Rectangle {
                width: table.columnWidth(index)
                height: header.height
                color: "#2b3138"
                border { color: "#1d2126"; width: 1 }
                Text {
                    anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
                    verticalAlignment: Text.AlignVCenter
                    text: modelData.title + (table.sortColumn === index
                                             ? (table.sortOrder === Qt.AscendingOrder ? " \u25B2" : " \u25BC") : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#e8eaed"
                    font.pixelSize: 14
                    font.bold: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        var order = table.sortColumn === index && table.sortOrder === Qt.AscendingOrder
                                    ? Qt.DescendingOrder : Qt.AscendingOrder
                        table.sortColumn = index
                        table.sortOrder = order
                        table.sortRequested(index, order)
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "gridRows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: table.model
        delegate: Rectangle {
            id: rowItem
            readonly property int rowIndex: index
            readonly property var rowData: model
            width: list.width
            height: table.rowHeight
            color: table.rowColor(index)
            opacity: table.rowOpacity(index)
            Row {
                anchors.fill: parent
                Repeater {
                    model: table.columns
                    Item {
                        width: table.columnWidth(index)
                        height: rowItem.height
                        Text {
                            anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
                            // A shown extra (a row's button) stands for the cell's text.
                            visible: !(extra.item && extra.item.visible)
                            verticalAlignment: Text.AlignVCenter
                            text: table.cellText(rowItem.rowIndex, index, rowItem.rowData[modelData.role])
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            // Dark text on the light status colours of a row.
                            color: 0.299 * rowItem.color.r + 0.587 * rowItem.color.g + 0.114 * rowItem.color.b > 0.5
                                   ? "#202124" : "#e8eaed"
                            font.pixelSize: 13
                        }
                        Loader {
                            id: extra
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 4 }
                            active: !!modelData.extra && table.cellExtra !== null
                            sourceComponent: table.cellExtra
                            onLoaded: item.row = Qt.binding(function () { return rowItem.rowIndex })
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "gridEmpty"
        anchors { left: list.left; right: list.right; top: list.top; topMargin: table.rowHeight }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: list.count === 0 && text !== ""
        text: table.emptyText
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: 16
    }
}
