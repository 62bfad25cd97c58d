import QtQuick 2.15

Rectangle {
    id: button
    property alias text: label.text
    property bool active: true
    signal clicked()

    width: Math.max(88, label.implicitWidth + 24)
    height: 32
    radius: 4
    color: area.pressed ? "#24508f" : "#2f62ad"
    opacity: active ? 1 : 0.4

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 14
        textFormat: Text.PlainText
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.active
        onClicked: button.clicked()
    }
}
