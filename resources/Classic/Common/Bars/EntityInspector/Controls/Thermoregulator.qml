import QtQuick 2.15
import Ferlo 1.0

// A thermoregulator: its rows, the devices behind it, and its state as the
// controller reports it, with the switch and the set-point to change. A
// change shows once the controller has answered.
EntityPage {
    id: page
    objectName: "thermoregulator"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
    readonly property string stateCaption: Shell.text("barInspectorState", "State")
    extraPages: [stateCaption]

    // The live object (null for another kind or without a project).
    readonly property QtObject device: {
        var shell = typeof currentProject !== "undefined" && currentProject ? currentProject.engineryById(entityId)
                                                                           : null
        return shell && shell instanceof ThermoregulatorObject ? shell : null
    }
    readonly property QtObject onUnit: device ? device.on : null

    // A glyph that steps the set-point; dimmed where the range ends.
    component StepButton: Text {
        signal step()
        opacity: enabled ? 1 : 0.3
        textFormat: Text.PlainText
        color: page.skinColour("window.main", "#FFFFFF")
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
            Text {
                width: page.width * 0.4
                text: Shell.text("barInspectorSwitch", "Switch")
                textFormat: Text.PlainText
                color: page.skinColour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
            }
            Text {
                objectName: "onValue"
                text: !page.onUnit || page.onUnit.state === StoreType.IsEmpty
                      ? Shell.text("barInspectorNoValue", "-")
                      : (page.onUnit.value ? Shell.text("barInspectorSwitchedOn", "On")
                                           : Shell.text("barInspectorSwitchedOff", "Off"))
                textFormat: Text.PlainText
                color: page.onUnit && page.onUnit.state === StoreType.IsValid ? page.skinColour("window.main", "#FFFFFF")
                                                                              : page.skinColour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
                MouseArea {
                    objectName: "onToggle"
                    anchors.fill: parent
                    enabled: page.onUnit !== null
                    onClicked: page.onUnit.value = !page.onUnit.value
                }
            }
        }

        Row {
            spacing: page.cell * 0.3
            Text {
                width: page.width * 0.4
                text: Shell.text("barInspectorTargetTemp", "Set-point")
                textFormat: Text.PlainText
                color: page.skinColour("window.controls", "#A0A0A0")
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
                                        : Shell.text("barInspectorNoValue", "-")
                textFormat: Text.PlainText
                color: setpoint.valid ? page.skinColour("window.main", "#FFFFFF")
                                      : page.skinColour("window.controls", "#A0A0A0")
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
