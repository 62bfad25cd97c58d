import QtQuick 2.15

// An Obrik manager: its rows and its devices.
EntityPage {
    objectName: "obrikMgrEntity"
    membersCaption: langText("barInspectorProviders", "Providers")
}
