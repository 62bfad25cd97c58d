import QtQuick 2.15
import Ferlo 1.0

// A Tolvex server: its rows and its managers.
EntityPage {
    objectName: "tolvexSrvEntity"
    membersCaption: Shell.text("barInspectorManagers", "Managers")
}
