import QtQuick 2.15
import Ferlo 1.0

// A Tolvex server: its rows and its managers.
TolvexSrvCtrl {
    id: control
    objectName: "tolvexSrvEntity"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    // Shown by device pages; a server has no discovery mode.
    property bool discovery: false
    property bool discoveryIsValid: false
    property bool askDiscovery: false

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        membersCaption: Shell.text("barInspectorManagers", "Managers")
    }
}
