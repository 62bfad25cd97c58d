import QtQuick 2.15
import QtQuick.Window 2.15
import Ferlo 1.0

// The event journal in a window of its own, opened from the journal's bar.
// The root control that makes it closes it with the project.
Window {
    id: window
    objectName: "historyWindow"
    title: Shell.text("journalTitle")
    // The bar's ground: the page's texts are chosen to read on it.
    color: Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
    width: 1280
    height: 800
    HistoryPage {
        anchors { fill: parent; margins: 12 }
        showMaximise: false
    }
}
