import QtQuick 2.15
import Ferlo 1.0

// A climate group: its rows, its equipment, and the group's state as the
// controller reports it: its thermoregulators switched together and the
// common set-point. A change shows once the controller has answered; a
// value the members disagree on shows dimmed. The page holds the group
// active while it shows it, wherever the scene is.
EntityPage {
    id: page
    objectName: "climateGroup"
    membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    readonly property string stateCaption: Shell.text("barInspectorState", "State")
    extraPages: [stateCaption]

    readonly property QtObject device: {
        var group = typeof currentProject !== "undefined" && currentProject ? currentProject.subgineryById(entityId)
                                                                           : null
        return group && group instanceof ClimateObject ? group : null
    }
    readonly property QtObject onUnit: device && device.hasThermoregulators ? device.trsOn : null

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
    onDeviceChanged: hold(device)
    Component.onCompleted: hold(device)
    Component.onDestruction: hold(null)

    component StepButton: Text {
        signal step()
        opacity: enabled ? 1 : 0.3
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: page.cell * 0.55
        MouseArea {
            anchors.fill: parent
            anchors.margins: -page.cell * 0.15
            onClicked: parent.step()
        }
    }

    ThermostatSetpoint {
        id: setpoint
        device: page.device
    }

    Column {
        objectName: "stateRows"
        anchors.fill: parent
        spacing: page.cell * 0.3
        visible: page.currentTab === page.stateCaption

        Row {
            spacing: page.cell * 0.3
            visible: page.onUnit !== null
            Text {
                width: page.width * 0.4
                text: Shell.text("barInspectorSwitch", "Switch")
                textFormat: Text.PlainText
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
            }
            Text {
                objectName: "onValue"
                text: !page.onUnit || page.onUnit.state === StoreType.IsEmpty
                      ? Shell.text("barInspectorNoValue", "No value")
                      : (page.onUnit.value ? Shell.text("barInspectorSwitchedOn", "On")
                                           : Shell.text("barInspectorSwitchedOff", "Off"))
                textFormat: Text.PlainText
                color: page.onUnit && page.onUnit.state === StoreType.IsValid ? Shell.colour("window.main", "#FFFFFF")
                                                                              : Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
                MouseArea {
                    objectName: "onToggle"
                    anchors.fill: parent
                    enabled: page.onUnit !== null
                    onClicked: page.onUnit.value = !(page.onUnit.state === StoreType.IsValid && page.onUnit.value)
                }
            }
        }

        Row {
            spacing: page.cell * 0.3
            visible: setpoint.hasTarget
            Text {
                width: page.width * 0.4
                text: Shell.text("barInspectorTargetTemp", "Set-point")
                textFormat: Text.PlainText
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
            }
            StepButton {
                objectName: "lowerButton"
                text: Shell.text("barInspectorStepDown", "\u2212")
                enabled: setpoint.canLower
                onStep: setpoint.lower()
            }
            Text {
                objectName: "targetValue"
                text: setpoint.hasValue ? setpoint.celsius.toFixed(1) + " " + Shell.text("unitCelsius", "\u00B0C")
                                        : Shell.text("barInspectorNoValue", "No value")
                textFormat: Text.PlainText
                color: setpoint.valid ? Shell.colour("window.main", "#FFFFFF")
                                      : Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
            }
            StepButton {
                objectName: "raiseButton"
                text: Shell.text("barInspectorStepUp", "+")
                enabled: setpoint.canRaise
                onStep: setpoint.raise()
            }
        }
    }
}
