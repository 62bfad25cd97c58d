import QtQuick 2.15

// An Exchange manager: its rows and its rooms and equipment.
EntityPage {
    objectName: "ewsMgrEntity"
    membersCaption: langText("barInspectorProviders", "Providers")
}
