import QtQuick 2.15
import Ferlo 1.0

// A KNX device (dimmer, relay, motor, temperature sensor): its rows and the
// equipment it serves.
EntityPage {
    objectName: "knxProvider"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
