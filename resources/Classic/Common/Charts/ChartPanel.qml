import QtQuick 2.15
import Ferlo 1.0

// One chart with its four axes, the selection marker and the interval
// buttons (Hour to Year, and the last seven days as a custom range). The
// owner hands the chart its assistants and shows their channels through
// `chart`.
Item {
    id: panel

    readonly property alias chart: chart
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    property color textColor: Shell.colour("window.main", "#FFFFFF")
    property color gridColor: "#555555"
    // The unit written after the probed value.
    property string units: ""
    property int decimals: 1

    readonly property var intervalKeys: ["chartIntervalHour", "chartIntervalDay", "chartIntervalWeek",
        "chartIntervalMonth", "chartIntervalYear"]

    function customRange(days) {
        var end = new Date()
        var start = new Date(end.getTime() - (days - 1) * 86400000)
        chart.setInterval(start, end)
    }

    // Captions of the days, months or years above the chart.
    XAxisTop {
        id: topAxis
        objectName: "topAxis"
        anchors { left: chart.left; right: chart.right; top: parent.top }
        height: panel.cell * 0.5
        Repeater {
            model: topAxis.points
            Text {
                x: modelData.pos - width / 2
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.label
                textFormat: Text.PlainText
                color: panel.textColor
                font.pixelSize: panel.cell * 0.3
            }
        }
    }

    YAxisLeft {
        id: leftAxis
        objectName: "leftAxis"
        anchors { left: parent.left; top: chart.top; bottom: chart.bottom }
        width: panel.cell * 1.2
        Repeater {
            model: leftAxis.points
            Text {
                anchors.right: parent.right
                anchors.rightMargin: panel.cell * 0.1
                y: modelData.pos - height / 2
                text: modelData.label
                textFormat: Text.PlainText
                color: panel.textColor
                font.pixelSize: panel.cell * 0.25
            }
        }
    }

    YPercentAxis {
        id: rightAxis
        objectName: "rightAxis"
        anchors { right: parent.right; top: chart.top; bottom: chart.bottom }
        width: panel.cell * 0.8
        Repeater {
            model: rightAxis.points
            Text {
                x: panel.cell * 0.1
                y: modelData.pos - height / 2
                text: modelData.label
                textFormat: Text.PlainText
                color: panel.textColor
                font.pixelSize: panel.cell * 0.25
            }
        }
    }

    QuorChartV {
        id: chart
        objectName: "chart"
        anchors {
            left: leftAxis.right; right: rightAxis.left; top: topAxis.bottom; bottom: bottomAxis.top
        }
        useGestures: true
        clip: true
        lineColor: panel.gridColor
        topAxis: topAxis
        bottomAxis: bottomAxis
        leftAxis: leftAxis
        rightAxis: rightAxis

        // The probed time and value.
        Rectangle {
            objectName: "selectionMarker"
            visible: chart.graphs.length > 0
            // On whole pixels: the newest point creeps on by a fraction of one
            // with each value, which would draw a frame for the same picture.
            x: Math.round(chart.selection.x * chart.width)
            width: 1
            height: chart.height
            color: panel.textColor
            opacity: 0.7
        }
    }

    XAxisBottom {
        id: bottomAxis
        objectName: "bottomAxis"
        anchors { left: chart.left; right: chart.right; bottom: selector.top }
        height: panel.cell * 0.5
        Repeater {
            model: bottomAxis.points
            Text {
                x: modelData.pos - width / 2
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.label
                textFormat: Text.PlainText
                color: panel.textColor
                font.pixelSize: panel.cell * 0.25
            }
        }
    }

    // Dragging along this strip moves the selection.
    MouseArea {
        id: selector
        objectName: "selector"
        anchors { left: chart.left; right: chart.right; bottom: buttons.top }
        height: panel.cell * 0.4
        onPressed: chart.selectX(mouse.x / width)
        onPositionChanged: chart.selectX(mouse.x / width)
        Rectangle { anchors.fill: parent; color: "#30ffffff"; radius: height / 2 }
        Text {
            objectName: "selectionText"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: chart.selection.valid
                  ? Qt.formatDateTime(chart.selection.dt, "dd.MM hh:mm") + "  "
                    + Number(chart.graphs.length > 0 ? chart.graphs[chart.graphs.length - 1].selection.val : 0).toFixed(panel.decimals)
                    + (panel.units ? " " + panel.units : "")
                  : ""
            color: panel.textColor
            font.pixelSize: panel.cell * 0.25
        }
    }

    Row {
        id: buttons
        objectName: "intervalButtons"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        spacing: panel.cell * 0.1
        Repeater {
            model: panel.intervalKeys.length + 1
            Rectangle {
                readonly property bool custom: index === panel.intervalKeys.length
                readonly property bool current: custom ? chart.interval === QuorCharts.Custom
                                                       : chart.interval === index + 1
                objectName: custom ? "intervalCustom" : "interval_" + (index + 1)
                width: panel.cell * 1.4
                height: panel.cell * 0.6
                radius: height * 0.2
                color: current ? "#3d7bd9" : "#2b3138"
                Text {
                    anchors.centerIn: parent
                    text: Shell.text(parent.custom ? "chartIntervalCustom" : panel.intervalKeys[index])
                    textFormat: Text.PlainText
                    color: panel.textColor
                    font.pixelSize: panel.cell * 0.25
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (parent.custom)
                            panel.customRange(7)
                        else
                            chart.interval = index + 1
                    }
                }
            }
        }
    }
}
