import QtQuick 2.15
import Ferlo 1.0

// A DALI light (dimmer, relay, tunable white, RGBWAF, emergency): its rows and
// the equipment it drives.
EntityPage {
    objectName: "daliLighting"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
}
