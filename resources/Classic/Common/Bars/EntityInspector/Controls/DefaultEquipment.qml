import QtQuick 2.15
import Ferlo 1.0

// A piece of equipment: its rows and the devices behind it.
EntityPage {
    objectName: "defaultEquipment"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
