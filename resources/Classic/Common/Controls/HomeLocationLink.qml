import QtQuick 2.15
import Ferlo 1.0

// The shown location as the user's home, where the project opens the next
// time: a link that makes it so, or the words that say it is.
Text {
    id: link

    // The root UI control whose project and location the link follows.
    property var interfaceControl: null
    readonly property var project: interfaceControl ? interfaceControl.project : null
    readonly property bool atHome: project !== null && project.homeLocId === interfaceControl.currentLocId

    visible: project !== null
    text: atHome ? Shell.text("navigationAtHome", "Home location") : Shell.text("navigationSetHome", "Set as home")
    color: atHome ? "#9aa3ad" : "#78a6f0"
    font.pixelSize: 14

    MouseArea {
        anchors.fill: parent
        enabled: !link.atHome
        onClicked: if (typeof engine !== "undefined" && engine) engine.saveHomeLocation()
    }
}
