import QtQuick 2.15
import Ferlo 1.0

// A manager of any other kind: its rows and its devices.
DefaultMgrCtrl {
    id: control
    objectName: "defaultManager"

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
