import QtQuick 2.15
import Ferlo 1.0

// A DALI-2 input device (light or presence sensor, push button): its rows and
// the equipment it serves.
EntityPage {
    objectName: "dali2Instance"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
