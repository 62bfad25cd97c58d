import QtQuick 2.15
import Ferlo 1.0

// An Obrik dimmer: its rows and the equipment it drives.
EntityPage {
    objectName: "obrikDimmer"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
