import QtQuick 2.15
import Ferlo 1.0

// The project: the loaded archive's header as rows, and its servers.
ProjectCtrl {
    id: control
    objectName: "projectEntity"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        membersCaption: Shell.text("barInspectorServers", "Servers")
    }
}
