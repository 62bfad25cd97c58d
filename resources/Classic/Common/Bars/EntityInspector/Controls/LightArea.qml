import QtQuick 2.15

// A lighting area: its rows and the devices behind it.
EntityPage {
    objectName: "lightArea"
    membersCaption: langText("barInspectorProviders", "Providers")
}
