import QtQuick 2.15
import Ferlo 1.0

// A small temperature chart over the scene, titled `title`; a tap asks for
// the temperature chart bar. Fades with the visibility of the climate layer.
Item {
    id: gadget
    objectName: "chartWidget"

    // Placement, set by the widgets area.
    property int xOffset: 0
    property int yOffset: 0
    property int corner: 0
    property int group: 0

    property string title: Shell.text("widgetTemperatureTitle", "Temperature")
    readonly property alias chart: chart
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property var climateState: typeof rootUI !== "undefined" && rootUI && rootUI.subgStates
                                        ? rootUI.subgStates[SubgineryType.Climate] || null : null

    signal clicked()

    width: cell * 4
    height: cell * 2
    opacity: climateState && !climateState.visible ? 0 : 1
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 500 } }

    Rectangle {
        anchors.fill: parent
        color: "#B0202428"
        radius: gadget.cell * 0.1
    }

    Text {
        id: caption
        objectName: "chartWidgetTitle"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: gadget.cell * 0.08 }
        text: gadget.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#FFFFFF"
        font.pixelSize: gadget.cell * 0.28
    }

    QuorChartV {
        id: chart
        objectName: "chart"
        anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom }
        anchors.margins: gadget.cell * 0.08
        clip: true
        interval: QuorCharts.Day
        lineColor: "#555555"
    }

    MouseArea {
        objectName: "chartWidgetTap"
        anchors.fill: parent
        onClicked: gadget.clicked()
    }
}
