import QtQuick 2.15
import Ferlo 1.0

// The actions of a DALI device page: "Get" asks the device for its values,
// "Discovery" switches its identification, enabled only while the mode is
// known and no switch is pending, active while the device identifies.
QtObject {
    id: actions

    property Item control: null
    readonly property bool discoveryEnabled: !!control && !control.askDiscovery && control.enabled
                                             && control.discoveryIsValid
    readonly property var list: [
        { cmd: "Get", url: "", enabled: !!control && control.enabled, active: false,
          caption: Shell.text("barInspectorGet", "Get") },
        { cmd: "Discovery", url: "", enabled: discoveryEnabled,
          active: !!control && control.discovery && control.discoveryIsValid,
          caption: Shell.text("barInspectorDaliDiscovery", "Discovery") }
    ]

    function run(cmd) {
        if (!control)
            return
        if (cmd === "Get")
            control.load()
        else if (cmd === "Discovery" && discoveryEnabled)
            control.setDiscovery(!control.discovery)
    }
}
