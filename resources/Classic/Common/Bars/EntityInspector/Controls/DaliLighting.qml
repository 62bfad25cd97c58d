import QtQuick 2.15

// A DALI light (dimmer, relay, tunable white, RGBWAF, emergency): its rows and
// the equipment it drives.
EntityPage {
    objectName: "daliLighting"
    membersCaption: langText("barInspectorEquipment", "Equipment")
}
