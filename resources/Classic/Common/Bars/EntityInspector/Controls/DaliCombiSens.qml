import QtQuick 2.15
import Ferlo 1.0

// A combined DALI light and presence sensor: its rows and the equipment it
// serves.
EntityPage {
    objectName: "daliCombiSens"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
