import QtQuick 2.15
import Ferlo 1.0

// A device of any other kind: its rows and the equipment it serves.
EntityPage {
    objectName: "defaultProvider"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
