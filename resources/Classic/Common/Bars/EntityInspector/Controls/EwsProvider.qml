import QtQuick 2.15
import Ferlo 1.0

// An Exchange room or equipment resource: its rows and the equipment that
// books it.
EntityPage {
    objectName: "ewsProvider"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
