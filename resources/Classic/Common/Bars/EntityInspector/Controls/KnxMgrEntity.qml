import QtQuick 2.15

// A KNX line: its rows and the devices on it.
EntityPage {
    objectName: "knxMgrEntity"
    membersCaption: langText("barInspectorProviders", "Providers")
}
