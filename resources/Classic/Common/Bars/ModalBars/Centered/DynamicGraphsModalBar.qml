import QtQuick 2.15
import Ferlo 1.0
import "../../../Charts"

// The chart bar the equipment controls open: one swipe page per assistant
// of `chartDSOwners`, each a chart of the assistant's values (and, for a
// power reading, its reference curve with the baseline switch and the
// energy saved). The caption is captionPrefix, a space and captionSuffix.
// Closing the bar releases the charts, which stops and deletes the assistants.
CenteredModalBar {
    id: bar
    objectName: "dynamicGraphsModalBar"

    property string captionPrefix: ""
    property string captionSuffix: ""
    // ChartAssistant objects; the bar's charts own them from here on.
    property var chartDSOwners: []
    readonly property int currentIndex: pages.count > 0 ? Math.round(flick.contentX / Math.max(flick.width, 1)) : 0
    readonly property var palette: ["#e53935", "#1e88e5", "#43a047", "#fdd835", "#8e24aa", "#fb8c00", "#00acc1",
        "#d81b60"]

    caption: captionSuffix !== "" ? captionPrefix + " " + captionSuffix : captionPrefix
    cellsWide: 16
    cellsHigh: 10

    // Swipes to the page of assistant i.
    function showGraphByIndex(i) {
        if (i < 0 || i >= pages.count)
            return
        flick.contentX = i * flick.width
    }
    function chartAt(i) {
        var page = pages.itemAt(i)
        return page ? page.chart : null
    }
    function releaseAll() {
        for (var i = 0; i < pages.count; ++i) {
            var page = pages.itemAt(i)
            if (page)
                page.chart.release()
        }
    }

    onClosed: {
        releaseAll()
        destroyBar()
    }

    ChartExport {
        id: exporter
        onEmpty: {
            if (typeof rootUI === "undefined" || !rootUI)
                return
            var notice = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar",
                                          {"message": Shell.text("chartExportEmpty")})
            if (notice)
                notice.open()
        }
    }

    Flickable {
        id: flick
        objectName: "pages"
        anchors.fill: parent
        contentWidth: pageRow.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        interactive: pages.count > 1
        onMovementEnded: bar.showGraphByIndex(Math.round(contentX / Math.max(width, 1)))

        Row {
            id: pageRow
            height: flick.height
            Repeater {
                id: pages
                model: bar.chartDSOwners ? bar.chartDSOwners.length : 0

                Item {
                    id: page
                    objectName: "graphPage_" + index
                    width: flick.width
                    height: flick.height
                    readonly property QtObject assistant: bar.chartDSOwners[index]
                    readonly property QtObject reader: assistant ? assistant.chartDS() : null
                    readonly property bool power: reader !== null && reader.hasBaseline
                    readonly property color colour: bar.palette[index % bar.palette.length]
                    readonly property alias chart: panel.chart
                    property real consumed: 0
                    property real full: 0
                    property int baselineType: 0

                    Connections {
                        target: page.assistant
                        ignoreUnknownSignals: true
                        function onEconomy(consumed, full) {
                            page.consumed = consumed
                            page.full = full
                        }
                    }

                    Text {
                        id: pageCaption
                        objectName: "pageCaption"
                        anchors { left: parent.left; top: parent.top; right: tools.left }
                        text: page.assistant ? page.assistant.name : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.35
                    }

                    Row {
                        id: tools
                        anchors { right: parent.right; top: parent.top }
                        spacing: bar.cell * 0.2

                        Text {
                            objectName: "economy"
                            visible: page.power && page.full !== 0
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: Shell.text("chartEconomy").arg(Math.round(page.consumed))
                                  .arg(Math.round((1 - page.consumed / page.full) * 100))
                            color: Shell.colour("window.main", "#FFFFFF")
                            font.pixelSize: bar.cell * 0.3
                        }
                        Repeater {
                            model: page.power ? 2 : 0
                            Rectangle {
                                objectName: "baseline_" + index
                                width: bar.cell * 1.6
                                height: bar.cell * 0.55
                                radius: height * 0.2
                                color: page.baselineType === index ? "#3d7bd9" : "#2b3138"
                                Text {
                                    anchors.centerIn: parent
                                    text: Shell.text(index === 0 ? "chartBaselineType0" : "chartBaselineType1")
                                    textFormat: Text.PlainText
                                    color: Shell.colour("window.main", "#FFFFFF")
                                    font.pixelSize: bar.cell * 0.25
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: {
                                        page.reader.setBaselineType(page.chart, index)
                                        page.baselineType = page.reader.getBaselineType(page.chart)
                                    }
                                }
                            }
                        }
                        Rectangle {
                            objectName: "exportButton"
                            width: bar.cell * 1.6
                            height: bar.cell * 0.55
                            radius: height * 0.2
                            color: exporter.waiting ? "#555555" : "#2b3138"
                            Text {
                                anchors.centerIn: parent
                                text: Shell.text("chartExport")
                                textFormat: Text.PlainText
                                color: Shell.colour("window.main", "#FFFFFF")
                                font.pixelSize: bar.cell * 0.25
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: !exporter.waiting
                                onClicked: exporter.request(page.assistant, page.chart.fvd, page.chart.lvd)
                            }
                        }
                    }

                    ChartPanel {
                        id: panel
                        anchors { left: parent.left; right: parent.right; top: pageCaption.bottom; bottom: parent.bottom }
                        anchors.topMargin: bar.cell * 0.2
                        units: page.reader ? page.reader.dataUnits : ""
                        decimals: page.reader ? Math.max(page.reader.dataPrec, 0) : 1
                    }

                    Component.onCompleted: {
                        if (!page.assistant)
                            return
                        panel.chart.assistants = [page.assistant]
                        if (page.power)
                            panel.chart.show(0, Channel.UPPER, Qt.lighter(page.colour, 1.6))
                        panel.chart.show(0, Channel.AVERAGE, page.colour)
                    }
                }
            }
        }
    }
}
