import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// A list to pick one entry from (the presence actions and scenes of the
// lighting-area bar); a pick emits selected(index) and closes the bar,
// which is gone once closed. current marks the entry in force.
SelfDestroyingModalBar {
    id: bar
    objectName: "lightAreaActionList"

    property var entries: []
    property int current: -1

    signal selected(int index)

    cellsWide: 8
    cellsHigh: 10

    ListView {
        objectName: "entries"
        anchors.fill: parent
        clip: true
        model: bar.entries
        delegate: Rectangle {
            width: ListView.view.width
            height: bar.cell
            color: index === bar.current ? "#3d7bd9" : "transparent"
            Text {
                anchors { left: parent.left; leftMargin: bar.cell * 0.3; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: modelData
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.4
            }
            MouseArea {
                anchors.fill: parent
                onClicked: bar.pick(index)
            }
        }
    }

    function pick(index) {
        if (index < 0 || index >= entries.length)
            return
        selected(index)
        close()
    }
}
