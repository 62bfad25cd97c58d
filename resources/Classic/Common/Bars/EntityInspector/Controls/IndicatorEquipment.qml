import QtQuick 2.15
import Ferlo 1.0

// A generic indicator: its rows and providers, and a tab with the metrics
// the project describes, each with the value its controller last reported
// and the project's units. Values are JSON from the controller: texts as
// they are, anything else in its JSON form, all shown as plain text.
EntityPage {
    id: page
    objectName: "indicatorEquipment"
    membersCaption: Shell.text("barInspectorProviders", "Providers")

    readonly property string valuesCaption: Shell.text("barInspectorValues", "Values")
    readonly property QtObject object: typeof currentProject !== "undefined" && currentProject
                                       ? currentProject.engineryById(entityId) : null
    readonly property bool live: object !== null && object.metricsParams !== undefined
    extraPages: live ? [valuesCaption] : []

    // The reported entries by metric name.
    readonly property var reported: {
        var byName = {}
        var list = live && object.metrics.state !== StoreType.IsEmpty ? object.metrics.value : []
        for (var i = 0; i < list.length; ++i)
            byName[list[i].name] = list[i]
        return byName
    }
    readonly property var rows: {
        var made = []
        var params = live ? object.metricsParams : []
        for (var i = 0; i < params.length; ++i) {
            var entry = reported[params[i].name]
            made.push({ key: params[i].title !== "" ? params[i].title : params[i].name,
                        val: entry === undefined ? Shell.text("barInspectorNoValue", "No value")
                                                 : valueText(entry.value, params[i].units),
                        invalid: entry === undefined || entry.invalid })
        }
        return made
    }

    function valueText(value, units) {
        var text = typeof value === "string" ? value : JSON.stringify(value)
        return units !== "" ? text + " " + units : text
    }

    ListView {
        objectName: "metricRows"
        anchors.fill: parent
        clip: true
        visible: page.live && page.currentTab === page.valuesCaption
        model: page.rows
        delegate: Row {
            spacing: page.cell * 0.3
            Text {
                width: page.width * 0.4
                text: modelData.key
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
            }
            Text {
                objectName: "metricValue"
                width: page.width * 0.6 - page.cell * 0.3
                text: modelData.val
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: modelData.invalid ? Shell.colour("window.controls", "#A0A0A0")
                                         : Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: page.cell * 0.4
            }
        }
    }
}
