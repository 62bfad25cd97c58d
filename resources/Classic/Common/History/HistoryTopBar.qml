import QtQuick 2.15
import QtQuick.Window 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// The event journal as a bar over the page; its maximise button moves the
// journal into a window of its own and closes the bar. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "historyTopBar"

    readonly property alias page: page

    caption: Shell.text("journalTitle")
    // The grid's columns share the width: all the window's grid leaves
    // beside a cell of margin on each side, never under 22 cells.
    cellsWide: typeof ui !== "undefined" && ui ? Math.max(22, ui.xCells - 2) : 22
    cellsHigh: 14

    HistoryPage {
        id: page
        anchors.fill: parent
        onMaximiseRequested: {
            var window = windowComponent.createObject(null)
            if (window)
                window.showMaximized()
            bar.close()
        }
    }

    // Destroyed when closed or when the shown project changes.
    Component {
        id: windowComponent
        Window {
            id: window
            objectName: "historyWindow"
            title: Shell.text("journalTitle")
            // The bar's ground: the page's texts are chosen to read on it.
            color: Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
            width: 1280
            height: 800
            readonly property QtObject project: typeof currentProject !== "undefined" ? currentProject : null
            onProjectChanged: window.destroy()
            onClosing: window.destroy()
            HistoryPage {
                anchors { fill: parent; margins: 12 }
                showMaximise: false
            }
        }
    }
}
