import QtQuick 2.15
import Ferlo 1.0

// A manager of any other kind: its rows and its devices.
EntityPage {
    objectName: "defaultManager"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
