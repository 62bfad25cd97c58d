import QtQuick 2.15
import Ferlo 1.0

// Equipment with one on/off state (a generic button, a scenario): its rows,
// the devices behind it, and the state as the device reports it. A click
// asks for the other state; the shown one changes only when the device
// answers. A scenario is switched by its own command; a button shows
// the project's captions of its states.
EntityPage {
    id: page
    objectName: "switchEquipment"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
    readonly property string stateCaption: Shell.text("barInspectorState", "State")

    readonly property QtObject device: typeof currentProject !== "undefined" && currentProject
                                       ? currentProject.engineryById(entityId) : null
    readonly property QtObject onUnit: device && device.on !== undefined ? device.on : null
    extraPages: onUnit ? [stateCaption] : []

    // A generic button's own caption of the state where the project gives one.
    function stateTitle(on) {
        var params = device instanceof ButtonObject ? (on ? device.onParams : device.offParams) : null
        if (params && params.title !== "")
            return params.title
        return on ? Shell.text("barInspectorSwitchedOn", "On") : Shell.text("barInspectorSwitchedOff", "Off")
    }
    function toggle() {
        if (device instanceof ScenarioObject)
            device.switchState()
        else
            onUnit.value = !(onUnit.state === StoreType.IsValid && onUnit.value)
    }

    Row {
        objectName: "stateRows"
        spacing: page.cell * 0.3
        visible: page.onUnit !== null && page.currentTab === page.stateCaption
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
                  : page.stateTitle(page.onUnit.value)
            textFormat: Text.PlainText
            color: page.onUnit && page.onUnit.state === StoreType.IsValid ? Shell.colour("window.main", "#FFFFFF")
                                                                          : Shell.colour("window.controls", "#A0A0A0")
            font.pixelSize: page.cell * 0.4
            MouseArea {
                objectName: "onToggle"
                anchors.fill: parent
                anchors.margins: -page.cell * 0.15
                enabled: page.onUnit !== null
                onClicked: page.toggle()
            }
        }
    }
}
