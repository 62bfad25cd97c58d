import QtQuick 2.15

Row {
    id: check
    property alias text: label.text
    property bool checked: false
    spacing: 8

    Rectangle {
        width: 20; height: 20; radius: 3
        color: check.checked ? "#3d7bd9" : "#1d2126"
        border.color: "#3a424b"
        Text { anchors.centerIn: parent; text: check.checked ? "\u2713" : ""; color: "white" }
    }
    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        color: "#e8eaed"
        font.pixelSize: 14
        textFormat: Text.PlainText
    }
    MouseArea {
        width: check.width; height: check.height
        onClicked: check.checked = !check.checked
    }
}
