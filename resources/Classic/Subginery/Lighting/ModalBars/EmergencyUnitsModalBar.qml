import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// The emergency units of a lighting group as a table: charge, mode and the
// last function and duration tests, each with its button. Start writes true
// to the test's record, Stop (while the unit runs that test) false; the row
// changes when the unit reports.
SelfDestroyingModalBar {
    id: bar
    objectName: "emergencyUnitsModalBar"

    // The lighting group (LightingObject): not the bar's object, whose
    // validity would close the bar while a lamp is still unknown.
    property QtObject group: null
    readonly property var units: {
        var list = []
        if (group && group.emergencyUnits)
            for (var i = 0; i < group.emergencyUnits.length; ++i)
                list.push(group.emergencyUnits[i])
        return list
    }

    caption: Shell.text("barEmergencyUnitsCaption", "Emergency units")
    cellsWide: 16
    cellsHigh: Math.min(10, 3 + units.length)

    EmergencyTexts { id: texts }

    // Column widths in cells: name, charge, mode, function test, duration test.
    readonly property var columnCells: [3.0, 1.6, 2.6, 4.2, 4.2]
    function columnWidth(i) {
        return bar.cell * columnCells[i]
    }
    // The two tests: the mode a running one shows and its record.
    readonly property var tests: [
        {"name": "functionTest", "mode": EmergencyMode.FunctionTest, "record": "lastFunctionTestInfo",
         "key": "barEmergencyUnitsFunctionTest"},
        {"name": "durationTest", "mode": EmergencyMode.DurationTest, "record": "lastDurationTestInfo",
         "key": "barEmergencyUnitsDurationTest"}
    ]

    component Cell: Text {
        property int column: 0
        width: bar.columnWidth(column)
        height: bar.cell
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: bar.cell * 0.3
    }

    // A test's button in the skin's bar colours: lit while the test runs.
    component TestButton: Rectangle {
        id: button
        property string text: ""
        property bool checked: false
        signal clicked()
        radius: height / 2
        color: checked ? Shell.colour("window.accent", "#FF7300") : "transparent"
        border { color: Shell.colour("window.accent", "#FF7300"); width: 2 }
        Text {
            anchors.centerIn: parent
            text: button.text
            textFormat: Text.PlainText
            // Lit, the workspace's own colour reads on the accent.
            color: button.checked ? Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
                                  : Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.3
        }
        MouseArea { anchors.fill: parent; onClicked: button.clicked() }
    }

    Column {
        anchors.fill: parent
        spacing: bar.cell * 0.1

        Row {
            objectName: "header"
            Repeater {
                model: ["barEmergencyUnitsName", "barEmergencyUnitsCharge", "barEmergencyUnitsMode",
                        "barEmergencyUnitsFunctionTest", "barEmergencyUnitsDurationTest"]
                Cell {
                    column: index
                    text: Shell.text(modelData)
                    color: Shell.colour("commonBar.centerModalBarText", "#FF7000")
                }
            }
        }
        ListView {
            objectName: "unitRows"
            width: parent.width
            height: parent.height - y
            clip: true
            model: bar.units
            delegate: Row {
                id: row
                objectName: "unitRow_" + index
                readonly property QtObject unit: modelData
                readonly property int mode: unit && unit.mode ? Number(unit.mode.value) : EmergencyMode.Unknown
                Cell {
                    objectName: "name"
                    column: 0
                    text: row.unit ? row.unit.name : ""
                }
                Cell {
                    objectName: "charge"
                    column: 1
                    text: texts.charge(row.unit && row.unit.chargeLevel ? row.unit.chargeLevel.value : undefined)
                }
                Cell {
                    objectName: "mode"
                    column: 2
                    text: texts.mode(row.mode)
                }
                Repeater {
                    model: bar.tests
                    Item {
                        readonly property var test: modelData
                        readonly property var channel: row.unit ? row.unit[test.record] : null
                        readonly property bool running: row.mode === test.mode
                        width: bar.columnWidth(3 + index)
                        height: bar.cell
                        Cell {
                            objectName: parent.test.name + "Record"
                            column: 3 + index
                            width: parent.width - button.width - bar.cell * 0.2
                            text: parent.channel ? texts.record(parent.channel.value) : ""
                            maximumLineCount: 2
                            font.pixelSize: bar.cell * 0.25
                        }
                        TestButton {
                            id: button
                            objectName: parent.test.name + "Button"
                            anchors { right: parent.right; rightMargin: bar.cell * 0.1; verticalCenter: parent.verticalCenter }
                            width: bar.cell * 1.2
                            height: bar.cell * 0.6
                            checked: parent.running
                            text: parent.running ? Shell.text("barEmergencyTestStop", "Stop")
                                                 : Shell.text("barEmergencyTestStart", "Start")
                            onClicked: if (parent.channel) parent.channel.value = !parent.running
                        }
                    }
                }
            }
        }
    }
}
