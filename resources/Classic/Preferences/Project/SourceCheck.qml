import QtQuick 2.15
import Ferlo 1.0

Item {
    id: check
    property alias text: label.text
    property bool checked: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Row {
        id: row
        spacing: 8
        Rectangle {
            width: 20; height: 20; radius: 3
            color: check.checked ? "#2f62ad" : "#1d2126"
            border.color: "#3a424b"
            Text { anchors.centerIn: parent; text: check.checked ? "\u2713" : ""; color: "white" }
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: 14
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: check.checked = !check.checked
    }
}
