import QtQuick 2.15
import Ferlo 1.0

// One row of a tree control: the caption (plain text: scan data is never
// markup), a marker while a parent is collapsed, and a line along the
// children while it is expanded. The children live in `items`, below the
// row; the control lays them out.
TreeItem {
    id: item

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 24
    // The skin's mark of the inspector bars' current row.
    readonly property color selectedColour: Shell.colour("inspectorBarSelected", "#fd38ff")
    // The rows lie on the bar's workspace; the current one on its mark, which
    // is light in every skin, so its text is dark.
    readonly property color textColour: selected ? Shell.colour("application.system1", "#111213")
                                                 : Shell.colour("window.main", "#FFFFFF")

    height: cell

    property Item items: Item {
        parent: item
        y: item.height
    }

    // The whole row, so that a click anywhere on it hits the item.
    Rectangle {
        objectName: "row"
        width: item.width
        height: Math.max(item.height, caption.height)
        radius: item.cell * 0.1
        color: item.selected ? item.selectedColour : "transparent"
    }
    Text {
        objectName: "marker"
        x: 0
        width: item.cell * 0.6
        height: item.height
        visible: !item.isLeaf && item.collapsed
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // Collapsed: the arrow points at the hidden children's side.
        text: "\u25B6"
        color: item.textColour
        font.pixelSize: item.cell * 0.35
    }
    Text {
        id: caption
        objectName: "caption"
        x: item.cell * 0.6
        width: item.width - x
        height: Math.max(item.height, implicitHeight)
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        text: item.caption
        color: item.textColour
        font.pixelSize: item.cell * 0.45
    }
    Rectangle {
        objectName: "childrenLine"
        visible: !item.isLeaf && !item.collapsed
        x: item.cell * 0.3
        y: item.height
        width: 1
        height: item.items.height
        color: Shell.colour("divider", "#424242")
    }
}
