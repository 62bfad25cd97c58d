import QtQuick 2.15

// A combined DALI light and presence sensor: its rows and the equipment it
// serves.
EntityPage {
    objectName: "daliCombiSens"
    membersCaption: langText("barInspectorEquipment", "Equipment")
}
