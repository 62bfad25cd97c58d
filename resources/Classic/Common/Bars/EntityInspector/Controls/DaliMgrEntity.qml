import QtQuick 2.15
import Ferlo 1.0

// A DALI manager (also Vantoro and Ostrel gateways): its rows and the devices
// on its bus.
EntityPage {
    objectName: "daliMgrEntity"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
}
