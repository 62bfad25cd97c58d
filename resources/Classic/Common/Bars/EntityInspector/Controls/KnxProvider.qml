import QtQuick 2.15

// A KNX device (dimmer, relay, motor, temperature sensor): its rows and the
// equipment it serves.
EntityPage {
    objectName: "knxProvider"
    membersCaption: langText("barInspectorEquipment", "Equipment")
}
