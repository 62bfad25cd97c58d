import QtQuick 2.15
import Ferlo 1.0

// The progress of a DALI bus operation and the devices it found: one row
// per device (number, address, types, gtin); a row whose device the bus
// state matched to a project provider is highlighted, and a tap on it asks
// for that provider's page (showDevice). The line's control fills it and
// names the operation in the caption. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "busProgressModalBar"

    property real progress: 0
    readonly property real shownProgress: Math.max(0, Math.min(100, progress))
    readonly property string progressText: Shell.text("barBusProgressLabel", "Bus progress: ")
                                           + Number(progress).toFixed(1) + "%"
    readonly property alias devices: rows

    signal showDevice(int devId)

    function appendDeviceInfo(idx, address, types, gtin, isDali2) {
        rows.append({ idx: Number(idx), address: String(address), types: String(types), gtin: String(gtin),
                      devId: -1, isDali2: !!isDali2 })
        list.positionViewAtEnd()
    }
    function updateDeviceInfo(address, devId, isDali2) {
        for (var i = 0; i < rows.count; ++i) {
            var row = rows.get(i)
            if (row.address === String(address) && row.isDali2 === !!isDali2)
                rows.setProperty(i, "devId", Number(devId))
        }
    }
    function deviceAt(index) {
        var row = rows.get(index)
        return { idx: row.idx, address: row.address, types: row.types, gtin: row.gtin, devId: row.devId,
                 isDali2: row.isDali2 }
    }
    // A tap on a row: only a matched device opens.
    function pick(index) {
        var row = rows.get(index)
        if (row && row.devId >= 0)
            showDevice(row.devId)
    }
    function clearDevices() { rows.clear() }

    onClosed: clearDevices()

    cellsWide: 16
    cellsHigh: 12

    ListModel { id: rows }

    Rectangle {
        id: strip
        objectName: "progressStrip"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: bar.cell * 0.7
        radius: height / 2
        color: Shell.colour("commonBar.centerModalBarBackground", "#000000")
        border { color: Shell.colour("window.accent", "#FF7300"); width: 1 }
        Rectangle {
            objectName: "progressFill"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: parent.width * bar.shownProgress / 100
            radius: parent.radius
            color: Shell.colour("window.accent", "#FF7300")
        }
        Text {
            objectName: "progressText"
            anchors.centerIn: parent
            text: bar.progressText
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
    }

    // Column widths as parts of the list's width.
    readonly property var columns: [0.12, 0.18, 0.3, 0.4]
    readonly property var captions: [Shell.text("barBusProgressNumber", "Number"),
        Shell.text("barBusProgressAddress", "Address"), Shell.text("barBusProgressTypes", "Types"),
        Shell.text("barBusProgressGtin", "Gtin")]

    Row {
        id: header
        objectName: "header"
        anchors { left: parent.left; right: parent.right; top: strip.bottom; topMargin: bar.cell * 0.3 }
        Repeater {
            model: bar.captions
            Text {
                width: header.width * bar.columns[index]
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: bar.cell * 0.35
            }
        }
    }

    ListView {
        id: list
        objectName: "devices"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom
                  topMargin: bar.cell * 0.15 }
        clip: true
        model: rows
        delegate: Rectangle {
            objectName: "device"
            readonly property bool matched: devId >= 0
            readonly property string deviceAddress: address
            readonly property bool deviceIsDali2: isDali2
            width: list.width
            height: bar.cell * 0.7
            // Outlined, not filled: the row keeps the caption colour it reads in.
            color: "transparent"
            border { color: Shell.colour("window.accent", "#FF7300"); width: matched ? 2 : 0 }
            opacity: matched ? 1 : 0.7
            enabled: matched
            Row {
                anchors.fill: parent
                Repeater {
                    // Texts from the bus: shown as they came, never styled.
                    model: [String(idx), address, types, gtin]
                    Text {
                        width: list.width * bar.columns[index]
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.35
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: bar.pick(index)
            }
        }
    }
}
