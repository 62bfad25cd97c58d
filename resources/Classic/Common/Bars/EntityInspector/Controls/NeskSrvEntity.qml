import QtQuick 2.15
import Ferlo 1.0

// A Nesk server: its rows, the description the server gives of itself (once
// it answered) and its managers.
NeskSrvCtrl {
    id: control
    objectName: "neskSrvEntity"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    // Shown by device pages; a server has no discovery mode.
    property bool discovery: false
    property bool discoveryIsValid: false
    property bool askDiscovery: false
    // The server's description object, set by the control.
    property var serverProp: undefined

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        membersCaption: Shell.text("barInspectorManagers", "Managers")
        infoFooter: Column {
            width: body.width
            visible: control.serverProp !== undefined
            topPadding: body.cell * 0.3
            Text {
                text: Shell.text("barInspectorNeskDescription", "Server description")
                textFormat: Text.PlainText
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: body.cell * 0.4
            }
            // The server's own texts: never markup.
            Text {
                objectName: "serverDescription"
                width: parent.width
                text: control.serverProp !== undefined ? JSON.stringify(control.serverProp, null, 1) : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: body.cell * 0.32
            }
        }
    }
}
