import QtQuick 2.15

// A DALI manager (also Vantoro and Ostrel gateways): its rows and the devices
// on its bus.
EntityPage {
    objectName: "daliMgrEntity"
    membersCaption: langText("barInspectorProviders", "Providers")
}
