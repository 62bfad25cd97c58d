import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// The climate group of the shown location as one device: its temperature,
// its thermostats, heated floors and fans switched together, the common
// set-point, and the preset, mode, fan speed and louver position the project
// offers for the group. Only what the project configures shows; a row counts
// the group's members of its kind. A change shows once the controller has
// answered; a value the members disagree on reads "Mixed". The bar holds the
// group active while it shows it.
SelfDestroyingModalBar {
    id: bar
    objectName: "climateGroupModalBar"

    readonly property QtObject group: object && object instanceof ClimateObject ? object : null
    readonly property real rowHeight: cell * 0.9
    readonly property color captionColour: Shell.colour("window.controls", "#A0A0A0")
    readonly property color valueColour: Shell.colour("window.main", "#FFFFFF")
    readonly property color accent: Shell.colour("window.accent", "#FF7300")
    // Black or white, whichever reads on a lit button of the skin's accent.
    readonly property color litInk: {
        var c = Qt.tint("black", accent)
        return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 0.5 ? "black" : "white"
    }

    // The choices of each setting, in the order of their flags.
    readonly property var presetChoices: [
        {flag: Preset.Manual, key: "enumPresetManual"}, {flag: Preset.Auto, key: "enumPresetAuto"},
        {flag: Preset.Protection, key: "enumPresetProtection"}, {flag: Preset.Day, key: "enumPresetDay"},
        {flag: Preset.Night, key: "enumPresetNight"}, {flag: Preset.Standby, key: "enumPresetStandby"},
        {flag: Preset.Comfort, key: "enumPresetComfort"}, {flag: Preset.Timer, key: "enumPresetTimer"}]
    readonly property var modeChoices: [
        {flag: Mode.Manual, key: "enumModeManual"}, {flag: Mode.Auto, key: "enumModeAuto"},
        {flag: Mode.Cooling, key: "enumModeCooling"}, {flag: Mode.Heating, key: "enumModeHeating"},
        {flag: Mode.Drying, key: "enumModeDrying"}, {flag: Mode.Ventilation, key: "enumModeVentilation"},
        {flag: Mode.HeatPlus, key: "enumModeHeatPlus"}, {flag: Mode.Stop, key: "enumModeStop"}]
    readonly property var fanSpeedChoices: [
        {flag: FanSpeedMode.Manual, key: "enumFanSpeedModeManual"}, {flag: FanSpeedMode.Auto, key: "enumFanSpeedModeAuto"},
        {flag: FanSpeedMode.Low, key: "enumFanSpeedModeLow"}, {flag: FanSpeedMode.Medium, key: "enumFanSpeedModeMedium"},
        {flag: FanSpeedMode.High, key: "enumFanSpeedModeHigh"}, {flag: FanSpeedMode.Top, key: "enumFanSpeedModeTop"}]
    readonly property var louverChoices: [
        {flag: LouverMode.Manual, key: "enumLouverModeManual"}, {flag: LouverMode.Auto, key: "enumLouverModeAuto"},
        {flag: LouverMode.Horizontal, key: "enumLouverModeHorizontal"},
        {flag: LouverMode.Angle30, key: "enumLouverModeAngle30"}, {flag: LouverMode.Angle45, key: "enumLouverModeAngle45"},
        {flag: LouverMode.Angle60, key: "enumLouverModeAngle60"}, {flag: LouverMode.Vertical, key: "enumLouverModeVertical"}]

    // The choices whose flag the project's set holds.
    function offered(choices, flags) {
        var set = Number(flags)
        return choices.filter(function(choice) { return (set & choice.flag) !== 0 })
    }
    function countedCaption(key, fallback, members) {
        var text = Shell.text(key, fallback)
        return members && members.length > 0 ? text + " (" + members.length + ")" : text
    }

    property QtObject held: null
    function hold(group) {
        if (held === group)
            return
        if (held)
            held.deactivate()
        held = group
        if (held)
            held.activate()
    }
    onGroupChanged: hold(group)
    Component.onCompleted: hold(group)
    Component.onDestruction: hold(null)

    caption: object && object.name !== undefined ? object.name : ""
    cellsWide: 16
    cellsHigh: 11

    ThermostatSetpoint {
        id: setpoint
        device: bar.group
    }

    // A row's caption; the row's values follow it.
    component Caption: Text {
        width: bar.workspace.width * 0.3
        height: bar.rowHeight
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: bar.captionColour
        font.pixelSize: bar.cell * 0.35
    }
    // A group switch: on, off, mixed or unknown; a tap turns it to the other
    // side (a mixed or unknown group switches on).
    component GroupSwitch: Rectangle {
        property QtObject unit: null
        readonly property bool known: unit !== null && unit.state === StoreType.IsValid
        readonly property bool mixed: known && unit.isInconsistent
        readonly property bool on: known && !mixed && unit.value === true
        anchors.verticalCenter: parent.verticalCenter
        width: bar.cell * 2.2
        height: bar.cell * 0.7
        radius: height / 2
        color: on ? bar.accent : "transparent"
        border { color: bar.accent; width: 1 }
        Text {
            anchors.centerIn: parent
            text: !parent.known ? Shell.text("barInspectorNoValue", "No value")
                : parent.mixed ? Shell.text("barClimateMixed", "Mixed")
                : parent.on ? Shell.text("barInspectorSwitchedOn", "On") : Shell.text("barInspectorSwitchedOff", "Off")
            textFormat: Text.PlainText
            color: parent.on ? bar.litInk : bar.valueColour
            font.pixelSize: bar.cell * 0.3
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (parent.unit) parent.unit.value = !parent.on
        }
    }

    Column {
        objectName: "rows"
        anchors.fill: parent
        spacing: bar.cell * 0.15
        visible: bar.group !== null

        Row {
            objectName: "temperatureRow"
            visible: bar.group && bar.group.hasTemperatureSensors
            property string caption: bar.group ? bar.countedCaption("barClimateTemperature", "Temperature", bar.group.sensors) : ""
            spacing: bar.cell * 0.2
            Caption { text: parent.caption }
            Text {
                objectName: "temperatureValue"
                readonly property QtObject unit: bar.group ? bar.group.temperature : null
                anchors.verticalCenter: parent.verticalCenter
                text: unit && unit.state !== StoreType.IsEmpty
                      ? (Number(unit.value) / 100 - 273.15).toFixed(1) + " " + Shell.text("unitCelsius", "\u00B0C")
                      : Shell.text("barInspectorNoValue", "No value")
                textFormat: Text.PlainText
                color: unit && unit.state === StoreType.IsValid ? bar.valueColour : bar.captionColour
                font.pixelSize: bar.cell * 0.4
            }
        }
        Row {
            objectName: "thermostatsRow"
            visible: bar.group && bar.group.hasThermoregulators
            property string caption: bar.group ? bar.countedCaption("barClimateThermostats", "Thermostats", bar.group.thermoregulators) : ""
            spacing: bar.cell * 0.2
            Caption { text: parent.caption }
            GroupSwitch { objectName: "thermostatsSwitch"; unit: bar.group ? bar.group.trsOn : null }
        }
        Row {
            objectName: "heatedFloorsRow"
            visible: bar.group && bar.group.hasHeatedFloors
            property string caption: bar.group ? bar.countedCaption("barClimateHeatedFloors", "Heated floors", bar.group.heatedFloors) : ""
            spacing: bar.cell * 0.2
            Caption { text: parent.caption }
            GroupSwitch { objectName: "heatedFloorsSwitch"; unit: bar.group ? bar.group.hfsOn : null }
        }
        Row {
            objectName: "fansRow"
            visible: bar.group && bar.group.hasFans
            property string caption: bar.group ? bar.countedCaption("barClimateFans", "Fans", bar.group.fans) : ""
            spacing: bar.cell * 0.2
            Caption { text: parent.caption }
            GroupSwitch { objectName: "fansSwitch"; unit: bar.group ? bar.group.fansOn : null }
        }
        Row {
            objectName: "setpointRow"
            visible: setpoint.hasTarget
            property string caption: Shell.text("barInspectorTargetTemp", "Set-point")
            spacing: bar.cell * 0.2
            Caption { text: parent.caption }
            Repeater {
                model: [{name: "lowerButton", key: "barInspectorStepDown", fallback: "\u2212", lower: true},
                        {name: "targetValue"},
                        {name: "raiseButton", key: "barInspectorStepUp", fallback: "+", lower: false}]
                Text {
                    objectName: modelData.name
                    readonly property bool isValue: modelData.key === undefined
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: isValue || (modelData.lower ? setpoint.canLower : setpoint.canRaise)
                    opacity: enabled ? 1 : 0.3
                    text: !isValue ? Shell.text(modelData.key, modelData.fallback)
                        : setpoint.hasValue ? setpoint.celsius.toFixed(1) + " " + Shell.text("unitCelsius", "\u00B0C")
                        : Shell.text("barInspectorNoValue", "No value")
                    textFormat: Text.PlainText
                    color: !isValue || setpoint.valid ? bar.valueColour : bar.captionColour
                    font.pixelSize: bar.cell * (isValue ? 0.4 : 0.55)
                    MouseArea {
                        anchors { fill: parent; margins: -bar.cell * 0.15 }
                        enabled: !parent.isValue
                        onClicked: modelData.lower ? setpoint.lower() : setpoint.raise()
                    }
                }
            }
        }
        Repeater {
            model: bar.group && bar.group.hasThermoregulators ? [
                {name: "presetRow", key: "barClimatePreset", fallback: "Preset", unit: bar.group.preset,
                 choices: bar.offered(bar.presetChoices, bar.group.presets)},
                {name: "modeRow", key: "barClimateMode", fallback: "Mode", unit: bar.group.mode,
                 choices: bar.offered(bar.modeChoices, bar.group.modes)},
                {name: "fanSpeedRow", key: "barClimateFanSpeed", fallback: "Fan speed", unit: bar.group.fsMode,
                 choices: bar.offered(bar.fanSpeedChoices, bar.group.fanSpeeds)},
                {name: "louverRow", key: "barClimateLouvers", fallback: "Louvers", unit: bar.group.lvMode,
                 choices: bar.offered(bar.louverChoices, bar.group.louverModes)}] : []
            // One button per offered choice; the group's present one is lit.
            Row {
                id: choiceRow
                objectName: modelData.name
                visible: modelData.choices.length > 0
                property string caption: Shell.text(modelData.key, modelData.fallback)
                readonly property QtObject unit: modelData.unit
                readonly property bool known: unit !== null && unit.state === StoreType.IsValid && !unit.isInconsistent
                spacing: bar.cell * 0.2
                Caption { text: parent.caption }
                Repeater {
                    model: modelData.choices
                    Rectangle {
                        objectName: modelData.key
                        readonly property bool lit: choiceRow.known && Number(choiceRow.unit.value) === modelData.flag
                        anchors.verticalCenter: parent.verticalCenter
                        width: choiceLabel.implicitWidth + bar.cell * 0.4
                        height: bar.cell * 0.7
                        radius: height * 0.2
                        color: lit ? bar.accent : "transparent"
                        border { color: bar.accent; width: 1 }
                        Text {
                            id: choiceLabel
                            anchors.centerIn: parent
                            text: Shell.text(modelData.key)
                            textFormat: Text.PlainText
                            color: parent.lit ? bar.litInk : bar.valueColour
                            font.pixelSize: bar.cell * 0.3
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: choiceRow.unit.value = modelData.flag
                        }
                    }
                }
            }
        }
    }
}
