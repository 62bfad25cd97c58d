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
            Row {
                objectName: "flag_" + modelData.bit
                spacing: view.cell * 0.3
                height: view.cell * 0.8
                Rectangle {
                    width: view.cell * 0.5
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                    radius: width * 0.15
                    color: (view.mask & modelData.bit) ? "#3d7bd9" : "transparent"
                    border { width: 2; color: view.changed ? "#f0b429" : "#9aa3ad" }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: modelData.text
                    color: "#e8eaed"
                    font.pixelSize: view.cell * 0.4
                }
                MouseArea {
                    width: view.width
                    height: parent.height
                    enabled: !view.readOnly
                    onClicked: view.value = view.mask ^ modelData.bit
                }
            }
        }
    }
}
