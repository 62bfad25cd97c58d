import QtQuick 2.15
import Ferlo 1.0

// Membership in `count` groups over an indexed list of flags: a cell per
// group, checked while its edited flag is set; tapping toggles it. info(i)
// gives the device's and the edited flag of group i.
IdxValChannelView {
    id: view

    property var storedChannel: null
    property int count: 16
    property int columns: 8
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    implicitWidth: columns * cell
    implicitHeight: grid.implicitHeight
    opacity: enabled ? 1 : 0.4

    Grid {
        id: grid
        columns: view.columns
        Repeater {
            model: view.count
            Rectangle {
                // Re-read whenever the edit changes.
                readonly property var state: { view.value; return view.info(index) }
                readonly property bool checked: !!state.val
                objectName: "group_" + index
                width: view.cell
                height: view.cell
                radius: view.cell * 0.1
                color: checked ? "#2f62ad" : "transparent"
                border { width: 1; color: (!!state.cur) !== checked ? "#f0b429" : "#4a525c" }
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: String(index)
                    color: parent.checked ? "white" : "#1f2328"
                    font.pixelSize: view.cell * 0.4
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.setEntry(index, !parent.checked)
                }
            }
        }
    }
}
