import QtQuick 2.15

// An Obrik dimmer: its rows and the equipment it drives.
EntityPage {
    objectName: "obrikDimmer"
    membersCaption: langText("barInspectorEquipment", "Equipment")
}
