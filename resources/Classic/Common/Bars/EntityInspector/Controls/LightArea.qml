import QtQuick 2.15
import Ferlo 1.0

// A lighting area: its rows and the devices behind it.
EntityPage {
    objectName: "lightArea"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
