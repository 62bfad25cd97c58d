import QtQuick 2.15

// A Tolvex server: its rows and its managers.
EntityPage {
    objectName: "tolvexSrvEntity"
    membersCaption: langText("barInspectorManagers", "Managers")
}
