import QtQuick 2.15
import Ferlo 1.0

// An Obrik manager: its rows and its devices.
EntityPage {
    objectName: "obrikMgrEntity"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
