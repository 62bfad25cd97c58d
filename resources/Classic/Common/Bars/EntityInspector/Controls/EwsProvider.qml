import QtQuick 2.15
import Ferlo 1.0

// An Exchange room or equipment resource: its alias among the rows, the
// names the Exchange server resolved for it, and the equipment that books it.
EwsPvdCtrl {
    id: control
    objectName: "ewsProvider"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members
    // {"MailBox": {...}, "Contact": {...}} per resolved name; set once by the control.
    property var resolvedNames: []

    readonly property string resolvedCaption: Shell.text("barEntityPropertiesTabResolvedNamesTitle", "Resolved names")
    readonly property real cell: body.cell

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [control.resolvedCaption]
        membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    }

    InspectorTab {
        objectName: "resolvedNamesTab"
        anchors.fill: parent
        caption: control.resolvedCaption
        currentTab: control.currentTab
        cell: control.cell
        Repeater {
            model: control.resolvedNames
            Column {
                objectName: "resolvedName"
                width: parent ? parent.width : 0
                spacing: control.cell * 0.15
                EwsFieldsBox {
                    width: parent.width
                    cell: control.cell
                    title: "MailBox"
                    source: modelData.MailBox
                    lines: [["Name: ", "Name"], ["Email: ", "EmailAddress"], ["RoutingType: ", "RoutingType"],
                        ["MailboxType: ", "MailboxType"]]
                }
                EwsFieldsBox {
                    width: parent.width
                    cell: control.cell
                    title: "Contact"
                    source: modelData.Contact
                    lines: [["ContactSource: ", "ContactSource"], ["DirectoryId: ", "DirectoryId"]]
                }
            }
        }
    }
}
