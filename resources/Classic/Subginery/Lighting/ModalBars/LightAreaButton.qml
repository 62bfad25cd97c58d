import QtQuick 2.15

// A rounded button of the lighting-area bar; checked fills it.
Rectangle {
    id: button

    property string text: ""
    property bool checked: false
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48

    signal clicked()
    signal pressAndHold()

    implicitWidth: Math.max(cell * 1.6, label.implicitWidth + cell * 0.6)
    implicitHeight: cell * 0.8
    radius: height / 2
    color: checked ? "#FF9900" : "transparent"
    border { color: "#FF9900"; width: 2 }
    opacity: enabled ? 1 : 0.4

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: button.text
        color: button.checked ? "#202020" : "#e8eaed"
        font.pixelSize: button.cell * 0.32
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
        onPressAndHold: button.pressAndHold()
    }
}
