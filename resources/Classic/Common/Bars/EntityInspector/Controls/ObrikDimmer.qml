import QtQuick 2.15
import Ferlo 1.0

// An Obrik dimmer: its rows with the readings it reports, an empty profiles
// tab, and the equipment it drives. "Get" asks the device for its readings.
ObrikDimmerCtrl {
    id: control
    objectName: "obrikDimmer"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    // The bar's buttons for this page: {cmd, url, enabled, active, caption}.
    readonly property var actions: [
        { cmd: "Get", url: "", enabled: control.enabled, active: false,
          caption: Shell.text("barInspectorGet", "Get") }
    ]
    function doAction(cmd) {
        if (cmd === "Get")
            control.load()
    }

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [Shell.text("barEntityPropertiesTabProfilesTitle", "Profiles")]
        membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    }
}
