import QtQuick 2.15

// The project: its id and its servers.
EntityPage {
    objectName: "projectEntity"
    membersCaption: langText("barInspectorServers", "Servers")
}
