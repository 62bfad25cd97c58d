import QtQuick 2.15
import Ferlo 1.0

// A KNX device (dimmer, relay, motor, temperature sensor): its group
// addresses, its rows and the equipment it serves.
KnxPvdCtrl {
    id: control
    objectName: "knxProvider"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    }
}
