import QtQuick 2.15

// A Nesk server: its rows and its managers.
EntityPage {
    objectName: "neskSrvEntity"
    membersCaption: langText("barInspectorManagers", "Managers")
}
