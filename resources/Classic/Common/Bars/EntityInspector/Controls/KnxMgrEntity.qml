import QtQuick 2.15
import Ferlo 1.0

// A KNX line: its bus topic and poll rate, its rows and the devices on it.
KnxMgrCtrl {
    id: control
    objectName: "knxMgrEntity"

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
