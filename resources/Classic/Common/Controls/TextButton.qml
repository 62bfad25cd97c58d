import QtQuick 2.15

// A framed button with a text: the shell's plain button.
Rectangle {
    id: button

    property alias text: label.text
    property bool accent: false
    signal clicked()

    implicitWidth: label.implicitWidth + 40
    implicitHeight: 44
    radius: 6
    color: area.pressed ? "#3a424b" : accent ? "#2f62ad" : "#2b3138"
    border { color: accent ? "#2f62ad" : "#4a535d"; width: 1 }
    opacity: enabled ? 1 : 0.5

    Text {
        id: label
        anchors.centerIn: parent
        // A button narrower than its text cuts the text short.
        width: Math.max(0, Math.min(implicitWidth, button.width - 16))
        elide: Text.ElideRight
        color: "#e8eaed"
        font.pixelSize: 16
        textFormat: Text.PlainText
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
