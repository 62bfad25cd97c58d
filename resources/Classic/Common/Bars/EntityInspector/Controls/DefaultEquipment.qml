import QtQuick 2.15

// A piece of equipment: its rows and the devices behind it.
EntityPage {
    objectName: "defaultEquipment"
    membersCaption: langText("barInspectorProviders", "Providers")
}
