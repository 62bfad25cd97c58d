import QtQuick 2.15

// A manager of any other kind: its rows and its devices.
EntityPage {
    objectName: "defaultManager"
    membersCaption: langText("barInspectorProviders", "Providers")
}
