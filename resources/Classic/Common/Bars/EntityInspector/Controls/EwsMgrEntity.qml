import QtQuick 2.15
import Ferlo 1.0

// An Exchange manager: its rows and its rooms and equipment.
EntityPage {
    objectName: "ewsMgrEntity"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
