import QtQuick 2.15
import Ferlo 1.0
import "../../Common/Controls"

// The lighting configuration panel of one DALI line (`entityId`): a scan of
// the whole bus and the reading of its state, and the mode of the
// configuration: by short address (binding), with the device there made to
// blink, or by group. The address and group live in the configurator; the
// expanders follow its mode, read again after every switch.
DaliMgrCtrl {
    id: control
    objectName: "daliManagerConfig"

    readonly property var configurator: typeof bamCfgManager !== "undefined" ? bamCfgManager : null
    readonly property bool hasDali: typeof rootUI !== "undefined" && rootUI && rootUI.project
                                    && rootUI.project.entities ? rootUI.project.entities.hasDali : false
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48

    implicitWidth: cell * 7
    implicitHeight: column.implicitHeight

    // The mode switches between type and none.
    function toggleMode(type) {
        if (!configurator)
            return
        configurator.setConfigType(configurator.configType() === type ? BamConfigurator.UNDEFINED : type)
        control.expanderStatesChanged()
    }
    // The number keyboard for the address or group; the value it confirms
    // goes to the control.
    function typeValue(isGroup) {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var keyboard = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/Keyboards/PortKeyboardModalBar",
                                        { "valMax": isGroup ? 15 : 63, "data": isGroup ? control.daliGroup : control.daliAddress })
        if (!keyboard)
            return null
        keyboard.accepted.connect(function(value) {
            if (isGroup)
                control.daliGroup = value
            else
                control.daliAddress = value
        })
        keyboard.open()
        return keyboard
    }

    Rectangle {
        objectName: "background"
        anchors { fill: column; margins: -control.cell * 0.15 }
        radius: control.cell * 0.1
        color: Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
        opacity: 0.9
    }

    Column {
        id: column
        width: control.width
        spacing: control.cell * 0.15

        Row {
            objectName: "busActions"
            spacing: control.cell * 0.15
            visible: control.hasDali
            TextButton {
                objectName: "scan"
                text: Shell.text("barEntityInspectorLabelScan", "Scan")
                onClicked: control.busSave(0, 0, false)
            }
            TextButton {
                objectName: "load"
                text: Shell.text("barEntityInspectorLabelGet", "Get")
                onClicked: control.busGet()
            }
        }
        Row {
            objectName: "modes"
            spacing: control.cell * 0.15
            TextButton {
                objectName: "binding"
                text: Shell.text("daliConfigBinding", "Binding")
                accent: control.daliAddressES === "expanded"
                onClicked: control.toggleMode(BamConfigurator.CHANNEL)
            }
            TextButton {
                objectName: "groups"
                text: Shell.text("daliConfigGroups", "Groups")
                accent: control.daliGroupES === "expanded"
                onClicked: control.toggleMode(BamConfigurator.GROUP)
            }
        }

        // One expander: left edge one less, right edge one more, the middle
        // types the value.
        Component {
            id: expanderBody
            Row {
                property bool isGroup: false
                property int current: 0
                spacing: control.cell * 0.1
                TextButton {
                    objectName: "decrement"
                    text: "\u2212"
                    onClicked: isGroup ? control.daliGroup = control.daliGroup - 1
                                       : control.daliAddress = control.daliAddress - 1
                }
                TextButton {
                    objectName: "value"
                    width: control.cell * 3
                    text: Shell.text(isGroup ? "daliConfigGroup" : "daliConfigAddress") + " " + current
                    onClicked: control.typeValue(isGroup)
                }
                TextButton {
                    objectName: "increment"
                    text: "+"
                    onClicked: isGroup ? control.daliGroup = control.daliGroup + 1
                                       : control.daliAddress = control.daliAddress + 1
                }
            }
        }

        Row {
            objectName: "addressExpander"
            visible: control.daliAddressES === "expanded"
            spacing: control.cell * 0.1
            Loader {
                sourceComponent: expanderBody
                onLoaded: {
                    item.isGroup = false
                    item.current = Qt.binding(function() { return control.daliAddress })
                }
            }
            TextButton {
                objectName: "blink"
                text: Shell.text("daliConfigBlink", "Blink")
                accent: control.discovery
                onClicked: control.discovery = !control.discovery
            }
        }
        Loader {
            objectName: "groupExpander"
            visible: control.daliGroupES === "expanded"
            sourceComponent: expanderBody
            onLoaded: {
                item.isGroup = true
                item.current = Qt.binding(function() { return control.daliGroup })
            }
        }
    }
}
