import QtQuick 2.15
import Ferlo 1.0

// The air group's ventilation units under its side bar while air is shown
// alone, by name: the chosen unit (the session's selectedVentUnit) is the
// one the scene shows in full with its pipes and label; "All units" shows
// every one. The choice belongs to this view: it goes with the panel, so no
// unit stays dimmed where the panel cannot be reached.
Rectangle {
    id: picker
    objectName: "ventUnitPicker"

    property QtObject group: null   // AirObject
    property real cell: 48
    readonly property bool holding: false
    // No unit chosen.
    readonly property int allUnits: -1

    readonly property QtObject settings: typeof sessionSettings !== "undefined" && sessionSettings ? sessionSettings : null
    readonly property int selected: settings ? settings.selectedVentUnit : allUnits
    readonly property var units: {
        var list = group ? group.ventilationUnits() : []
        list.sort(function(a, b) { return a.name.localeCompare(b.name) || a.devId - b.devId })
        return list
    }
    readonly property real padding: cell * 0.15

    function choose(devId) {
        if (settings)
            settings.selectedVentUnit = devId
    }

    implicitWidth: cell * 3.2
    height: column.height + 2 * padding
    radius: cell * 0.15
    color: "#2b3138"

    Component.onDestruction: choose(allUnits)

    // Nothing under the panel takes its taps.
    MouseArea { anchors.fill: parent }

    component Entry: Rectangle {
        id: entry
        property string text: ""
        property bool checked: false
        signal clicked()
        width: column.width
        height: picker.cell * 0.7
        radius: height * 0.2
        color: checked ? Shell.colour("air.inFlow", "#3d7bd9") : "transparent"
        border { color: Shell.colour("air.inFlow", "#3d7bd9"); width: 2 }
        Text {
            anchors { fill: parent; leftMargin: picker.padding; rightMargin: picker.padding }
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: entry.text
            // Lit, the skin's dark text reads on the light fill.
            color: entry.checked ? Shell.colour("sideTabAloneText", "black") : "#e8eaed"
            font.pixelSize: picker.cell * 0.3
        }
        MouseArea { anchors.fill: parent; onClicked: entry.clicked() }
    }

    Column {
        id: column
        x: picker.padding
        y: picker.padding
        width: picker.width - 2 * picker.padding
        spacing: picker.cell * 0.1

        Entry {
            objectName: "ventUnitAll"
            text: Shell.text("barAirAllUnits", "All units")
            checked: picker.selected === picker.allUnits
            onClicked: picker.choose(picker.allUnits)
        }
        Repeater {
            model: picker.units
            Entry {
                objectName: "ventUnit_" + index
                text: modelData.name
                checked: picker.selected === modelData.devId
                // A second tap on the chosen unit shows them all again.
                onClicked: picker.choose(checked ? picker.allUnits : modelData.devId)
            }
        }
    }
}
