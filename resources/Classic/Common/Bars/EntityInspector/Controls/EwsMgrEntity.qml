import QtQuick 2.15
import Ferlo 1.0

// An Exchange manager: its connection rows, the members of its distribution
// group and its rooms and equipment.
EwsMgrCtrl {
    id: control
    objectName: "ewsMgrEntity"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members
    // A mailbox object per member; set once by the control.
    property var distributionGroup: []

    readonly property string groupCaption: Shell.text("barEntityPropertiesTabDistributionGroupTitle",
                                                      "Distribution Group")
    readonly property real cell: body.cell

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [control.groupCaption]
        membersCaption: Shell.text("barInspectorProviders", "Providers")
    }

    InspectorTab {
        objectName: "distributionGroupTab"
        anchors.fill: parent
        caption: control.groupCaption
        currentTab: control.currentTab
        cell: control.cell
        Repeater {
            model: control.distributionGroup
            EwsFieldsBox {
                objectName: "groupMember"
                width: parent ? parent.width : 0
                cell: control.cell
                title: "MailBox"
                source: modelData
                lines: [["Name: ", "Name"], ["Email: ", "EmailAddress"], ["RoutingType: ", "RoutingType"],
                    ["MailboxType: ", "MailboxType"]]
            }
        }
    }
}
