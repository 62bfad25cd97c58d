import QtQuick 2.15
import Ferlo 1.0

// The devices of a line's last stored bus scan (`scanData`, the scan data
// object): one row per device with its address and gtin, DALI-2 devices
// after DALI-1 ones. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "bamScanInfoModalBar"

    property var scanData: ({})
    readonly property var devices: {
        var list = []
        var data = scanData || {}
        var add = function(devices, dali2) {
            for (var i = 0; devices && i < devices.length; ++i)
                list.push({ address: String(devices[i].address), gtin: devices[i].gtin ? String(devices[i].gtin) : "",
                            dali2: dali2 })
        }
        add(data.devices, false)
        add(data.devices2, true)
        return list
    }

    caption: Shell.text("barBamScanInfoTitle", "Last bus scan")
    cellsWide: 12
    cellsHigh: 10

    Text {
        objectName: "empty"
        anchors.centerIn: parent
        visible: bar.devices.length === 0
        text: Shell.text("barBamScanInfoEmpty", "No scan stored")
        textFormat: Text.PlainText
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: bar.cell * 0.4
    }
    ListView {
        objectName: "devices"
        anchors.fill: parent
        clip: true
        model: bar.devices
        delegate: Row {
            spacing: bar.cell * 0.3
            Repeater {
                model: [Shell.text("barBusProgressAddress", "Address") + " " + modelData.address
                        + (modelData.dali2 ? " " + Shell.text("barEntityInspectorLabelDali2", "Dali2") : ""), modelData.gtin]
                Text {
                    width: bar.cells(5)
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.38
                }
            }
        }
    }
}
