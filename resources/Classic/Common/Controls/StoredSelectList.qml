import QtQuick 2.15
import Ferlo 1.0

// A choice of one of `options` (texts, in the order of the values 0, 1, ...)
// over one stored value. Tapping opens the list; tapping an entry edits
// value. Outlined while the edit differs from the device's value.
StoredChannelView {
    id: view

    property var storedChannel: null
    property var options: []
    property bool readOnly: false
    property bool open: false
    readonly property int index: Number(value)
    readonly property string currentText: index >= 0 && index < options.length ? options[index] : ""
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 32

    onStoredChannelChanged: view.setChannel(view.storedChannel)

    implicitWidth: cell * 6
    implicitHeight: cell
    opacity: enabled ? 1 : 0.4
    z: open ? 10 : 0

    Rectangle {
        objectName: "frame"
        anchors.fill: parent
        color: "transparent"
        radius: view.cell * 0.1
        border { width: view.changed ? 2 : 1; color: view.changed ? "#f0b429" : "#4a525c" }
        Text {
            objectName: "currentText"
            anchors { fill: parent; leftMargin: view.cell * 0.2 }
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: view.currentText
            color: "#1f2328"
            font.pixelSize: view.cell * 0.45
            elide: Text.ElideRight
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: !view.readOnly
        onClicked: view.open = !view.open
    }
    Rectangle {
        objectName: "optionList"
        visible: view.open
        anchors { left: parent.left; right: parent.right; top: parent.bottom }
        height: Math.min(view.options.length, 8) * view.cell
        color: "#2b3038"
        border { width: 1; color: "#9aa3ad" }
        ListView {
            anchors.fill: parent
            clip: true
            model: view.options
            delegate: Text {
                objectName: "option_" + index
                width: ListView.view.width
                height: view.cell
                leftPadding: view.cell * 0.2
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: modelData
                color: index === view.index ? "#f0b429" : "#e8eaed"
                font.pixelSize: view.cell * 0.45
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        view.value = index
                        view.open = false
                    }
                }
            }
        }
    }
}
