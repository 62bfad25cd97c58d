import QtQuick 2.15

// An Exchange room or equipment resource: its rows and the equipment that
// books it.
EntityPage {
    objectName: "ewsProvider"
    membersCaption: langText("barInspectorEquipment", "Equipment")
}
