import QtQuick 2.15
import Ferlo 1.0

// A sortable table over a grid proxy: titled columns share the width by
// relative shares (the last one takes the rest), one row per proxy row. A
// column is never narrower than its samples (texts its cells must show
// whole) and, with titlesWhole, its title, while the width allows: the last
// column gives the room first, then the others by their shares. The page
// gives each cell's text and each row's colour and opacity; a tap on a
// title sorts by that column (a second tap reverses). Peer texts are plain.
Item {
    id: table

    property var model: null
    // [{ role: "TIMESTAMP", title: "...", share: 2.5, extra: false, samples: ["..."] }]
    property var columns: []
    property bool titlesWhole: false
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

    // Each cell's text has 6 pixels of margin on each side.
    function leastWidth(i) {
        var c = columns[i]
        var need = 0
        if (titlesWhole)
            need = Math.max(titleMetrics.advanceWidth(c.title + " \u25B2"), titleMetrics.advanceWidth(c.title + " \u25BC"))
        var samples = c.samples || []
        for (var k = 0; k < samples.length; ++k)
            need = Math.max(need, cellMetrics.advanceWidth(samples[k]))
        return need > 0 ? Math.ceil(need) + 13 : 0
    }
    readonly property var widths: {
        var n = columns.length
        var least = []
        var byShare = []
        for (var i = 0; i < n; ++i) {
            least.push(leastWidth(i))
            byShare.push(totalShares > 0 ? width * columns[i].share / totalShares : 0)
        }
        // The last column, which takes the rest, gives what the others lack
        // while it keeps its own least width.
        var lacking = 0
        for (i = 0; i < n - 1; ++i)
            lacking += Math.max(0, least[i] - byShare[i])
        if (n > 0 && byShare[n - 1] - lacking >= least[n - 1]) {
            var result = []
            for (i = 0; i < n; ++i)
                result.push(i < n - 1 ? Math.max(least[i], byShare[i]) : byShare[i] - lacking)
            return result
        }
        // Else the columns whose share falls short take their least width
        // and the others share the rest, until these all reach theirs.
        var fixed = []
        for (i = 0; i < n; ++i)
            fixed.push(false)
        var room = width
        var shares = totalShares
        for (var changed = true; changed;) {
            changed = false
            for (i = 0; i < n; ++i) {
                if (!fixed[i] && shares > 0 && room * columns[i].share / shares < least[i]) {
                    fixed[i] = true
                    room -= least[i]
                    shares -= columns[i].share
                    changed = true
                }
            }
        }
        // Too narrow for all of them: the shares alone.
        if (room < 0)
            return byShare
        var shared = []
        for (i = 0; i < n; ++i)
            shared.push(fixed[i] ? least[i] : shares > 0 ? room * columns[i].share / shares : 0)
        return shared
    }
    function columnX(i) {
        var x = 0
        for (var k = 0; k < i; ++k)
            x += widths[k]
        return x
    }
    function columnWidth(i) {
        if (i === columns.length - 1)
            return width - columnX(i)
        return widths[i] || 0
    }

    FontMetrics {
        id: titleMetrics
        font.pixelSize: 14
        font.bold: true
    }
    FontMetrics {
        id: cellMetrics
        font.pixelSize: 13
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
                    font: titleMetrics.font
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
                            font: cellMetrics.font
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
