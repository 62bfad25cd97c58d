import QtQuick 2.15
import Ferlo 1.0

// A check box over one stored value: shows the edit (value), marks it while
// it differs from the device's value, and greys out while the value is not
// valid and synchronised. storedChannel binds it to a channel.
StoredChannelView {
    id: view

    property var storedChannel: null
    property string text: ""
    // Shows the value only: no edits.
    property bool readOnly: false
    readonly property bool checked: !!view.value
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    signal toggled(bool checked)

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    implicitWidth: box.width + label.implicitWidth + cell * 0.3
    implicitHeight: cell
    opacity: enabled ? 1 : 0.4

    Rectangle {
        id: box
        objectName: "box"
        width: view.cell * 0.7
        height: width
        anchors.verticalCenter: parent.verticalCenter
        radius: width * 0.15
        color: view.checked ? "#2f62ad" : "transparent"
        border { width: 2; color: view.changed ? "#f0b429" : "#4a525c" }
        Text {
            anchors.centerIn: parent
            visible: view.checked
            text: "\u2713"
            color: "white"
            font.pixelSize: parent.height * 0.8
        }
    }
    Text {
        id: label
        anchors { left: box.right; leftMargin: view.cell * 0.3; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        text: view.text
        color: "#1f2328"
        font.pixelSize: view.cell * 0.45
    }
    MouseArea {
        anchors.fill: parent
        enabled: !view.readOnly
        onClicked: {
            view.value = !view.checked
            view.toggled(view.checked)
        }
    }
}
