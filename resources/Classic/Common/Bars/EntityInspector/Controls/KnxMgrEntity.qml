import QtQuick 2.15
import Ferlo 1.0

// A KNX line: its rows and the devices on it.
EntityPage {
    objectName: "knxMgrEntity"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
