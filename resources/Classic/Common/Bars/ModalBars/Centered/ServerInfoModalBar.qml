import QtQuick 2.15
import Ferlo 1.0

// What a server found on the network says of itself (its discovery reply's
// "info"), as a tree of keys and values. The texts come from the network:
// the tree's rows show them as plain text. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "serverInfoModalBar"

    property var info: ({})

    caption: Shell.text("barServerInfoTitle", "Server information")
    cellsWide: 12
    cellsHigh: 10

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: tree.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        TreeControl {
            id: tree
            objectName: "infoTree"
            width: scroll.width
            Component.onCompleted: buildFromJson(bar.info || {})
        }
        MouseArea {
            width: tree.width
            height: tree.height
            onClicked: tree.clicked(mouse.x, mouse.y)
        }
    }
}
