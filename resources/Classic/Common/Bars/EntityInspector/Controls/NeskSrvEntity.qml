import QtQuick 2.15
import Ferlo 1.0

// A Nesk server: its rows and its managers.
EntityPage {
    objectName: "neskSrvEntity"
    membersCaption: Shell.text("barInspectorManagers", "Managers")
}
