import QtQuick 2.15
import Ferlo 1.0

// The project: its id and its servers.
EntityPage {
    objectName: "projectEntity"
    membersCaption: Shell.text("barInspectorServers", "Servers")
}
