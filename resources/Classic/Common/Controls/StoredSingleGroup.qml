import QtQuick 2.15
import Ferlo 1.0

// One group of `count` (0 .. count-1) over one stored number, or none
// (`noneValue`, shown by the last cell). Tapping a cell edits value.
StoredChannelView {
    id: view

    property var storedChannel: null
    property int count: 16
    property int noneValue: 255
    property string noneText: "-"
    property int columns: 8
    property bool readOnly: false
    readonly property int selected: Number(value)
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    implicitWidth: columns * cell
    implicitHeight: grid.implicitHeight
    opacity: enabled ? 1 : 0.4

    Grid {
        id: grid
        columns: view.columns
        Repeater {
            model: view.count + 1
            Rectangle {
                readonly property int group: index < view.count ? index : view.noneValue
                objectName: "group_" + group
                width: view.cell
                height: view.cell
                radius: view.cell * 0.1
                color: group === view.selected ? "#2f62ad" : "transparent"
                border { width: 1; color: group === view.selected && view.changed ? "#f0b429" : "#4a525c" }
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: index < view.count ? String(index) : view.noneText
                    color: group === view.selected ? "white" : "#1f2328"
                    font.pixelSize: view.cell * 0.4
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !view.readOnly
                    onClicked: view.value = parent.group
                }
            }
        }
    }
}
