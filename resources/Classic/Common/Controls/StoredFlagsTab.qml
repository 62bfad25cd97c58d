import QtQuick 2.15
import Ferlo 1.0

// The bits of one stored flag set: one line per entry of `flags`
// ({bit, text}), checked while the edited mask holds the bit; tapping a
// line toggles it unless read-only.
StoredChannelView {
    id: view

    property var storedChannel: null
    property var flags: []
    property bool readOnly: false
    readonly property int mask: Number(value)
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    implicitWidth: cell * 8
    implicitHeight: column.implicitHeight
    opacity: enabled ? 1 : 0.4

    Column {
        id: column
        width: parent.width
        Repeater {
            model: view.flags
            // The tap area covers the whole line, box and text alike.
            Item {
                objectName: "flag_" + modelData.bit
                width: column.width
                height: view.cell * 0.8
                Row {
                    anchors.fill: parent
                    spacing: view.cell * 0.3
                    Rectangle {
                        width: view.cell * 0.5
                        height: width
                        anchors.verticalCenter: parent.verticalCenter
                        radius: width * 0.15
                        color: (view.mask & modelData.bit) ? "#3d7bd9" : "transparent"
                        border { width: 2; color: view.changed ? "#f0b429" : "#4a525c" }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: modelData.text
                        color: "#1f2328"
                        font.pixelSize: view.cell * 0.4
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !view.readOnly
                    onClicked: view.value = view.mask ^ modelData.bit
                }
            }
        }
    }
}
