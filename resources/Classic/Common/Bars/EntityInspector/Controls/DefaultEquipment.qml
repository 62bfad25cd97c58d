import QtQuick 2.15
import Ferlo 1.0

// A piece of equipment: its rows and the devices behind it.
DefaultEqCtrl {
    id: control
    objectName: "defaultEquipment"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        membersCaption: Shell.text("barInspectorProviders", "Providers")
    }
}
