import QtQuick 2.15

// A device of any other kind: its rows and the equipment it serves.
EntityPage {
    objectName: "defaultProvider"
    membersCaption: langText("barInspectorEquipment", "Equipment")
}
