import QtQuick 2.15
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
            // Made by the root control: the window outlives this bar.
            var window = rootUI.createWindow("Classic/Common/History/HistoryWindow")
            if (window)
                window.showMaximized()
            bar.close()
        }
    }
}
