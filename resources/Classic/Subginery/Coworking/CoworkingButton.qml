import QtQuick 2.15
import Ferlo 1.0

// A rounded text button of the booking bars; it takes no tap while disabled.
Rectangle {
    id: button

    property alias text: label.text
    property real cell: 54
    signal clicked()

    width: Math.max(label.implicitWidth + cell * 0.6, cell * 2)
    height: cell * 0.8
    radius: height / 2
    color: "transparent"
    opacity: enabled ? 1.0 : 0.4
    border { color: Shell.colour("coworking.main", "#25B182"); width: 2 }

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: button.cell * 0.32
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
