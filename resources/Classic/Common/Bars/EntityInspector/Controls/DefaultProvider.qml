import QtQuick 2.15
import Ferlo 1.0

// A device of any other kind: its rows and the equipment it serves.
DefaultPvdCtrl {
    id: control
    objectName: "defaultProvider"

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
