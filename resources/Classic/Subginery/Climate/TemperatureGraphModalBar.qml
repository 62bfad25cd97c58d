import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "../../Common/Charts"

// A temperature sensor's history: one chart that the gadget which opened the
// bar fills once the bar has opened. Closing the bar releases the chart.
SelfDestroyingModalBar {
    id: bar
    objectName: "TemperatureGraphModalBar"

    readonly property alias chart: panel.chart

    caption: Shell.text("barTemperatureGraphTitle", "Temperature")
    cellsWide: 16
    cellsHigh: 10

    ChartPanel {
        id: panel
        objectName: "temperatureChartPanel"
        anchors.fill: parent
        // The reader's unit and precision once the gadget has handed over its assistant.
        readonly property var reader: {
            var list = panel.chart.assistants
            return list && list.length > 0 && list[0] ? list[0].chartDS() : null
        }
        units: reader ? reader.dataUnits : ""
        decimals: reader ? Math.max(reader.dataPrec, 0) : 1
    }
}
