import QtQuick 2.15
import Ferlo 1.0

// The levels of `count` scenes over an indexed list of levels, as bars
// from 0 to 254; 255 (not part of the scene) shows as `maskText`. Dragging
// a bar edits its level; tapping its caption toggles the mask. info(i)
// gives the device's and the edited level of scene i.
IdxValChannelView {
    id: view

    property var storedChannel: null
    property int count: 16
    property int maskValue: 255
    property string maskText: "MASK"
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    implicitWidth: count * cell
    implicitHeight: cell * 5
    opacity: enabled ? 1 : 0.4

    Row {
        anchors.fill: parent
        Repeater {
            model: view.count
            Item {
                readonly property var state: { view.value; return view.info(index) }
                readonly property int level: state.val === undefined ? 0 : Number(state.val)
                readonly property bool masked: level === view.maskValue
                objectName: "scene_" + index
                width: view.cell
                height: view.height
                Rectangle {
                    id: track
                    anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; bottom: caption.top }
                    width: view.cell * 0.4
                    color: "#4a525c"
                    border { width: Number(parent.state.cur) !== parent.level ? 1 : 0; color: "#f0b429" }
                    Rectangle {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: parent.parent.masked ? 0 : parent.height * parent.parent.level / 254
                        color: "#3d7bd9"
                    }
                    MouseArea {
                        anchors.fill: parent
                        function edit(y) {
                            var level = Math.round((1 - Math.max(0, Math.min(1, y / height))) * 254)
                            view.setEntry(index, level)
                        }
                        onPressed: edit(mouse.y)
                        onPositionChanged: if (pressed) edit(mouse.y)
                    }
                }
                Text {
                    id: caption
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                    textFormat: Text.PlainText
                    text: parent.masked ? view.maskText : String(parent.level)
                    color: "#e8eaed"
                    font.pixelSize: view.cell * 0.3
                    MouseArea {
                        anchors.fill: parent
                        onClicked: view.setEntry(index, parent.parent.masked ? 0 : view.maskValue)
                    }
                }
            }
        }
    }
}
