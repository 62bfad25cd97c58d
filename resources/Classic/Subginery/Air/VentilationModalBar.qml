import QtQuick 2.15
import Ferlo 1.0

// The ventilation unit's bar, shown beside the unit while the scene shows
// its parts in full screen: switch, supply-air set-point, season, fan
// speed, schedule and remote flags and a failure reset, with the thermal
// mode, status and supply voltage the unit reports. A panel at the right
// edge without a backdrop, so the parts stay visible and can be operated.
ModalBar {
    id: bar

    parent: typeof dynBarsContainer !== "undefined" ? dynBarsContainer : null
    anchors.fill: parent
    visible: false
    z: 100

    property QtObject object: null     // VentilationUnitObject
    property QtObject control: null    // VentilationUnitControl
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 54

    property Animation openAnimation: SequentialAnimation {
        NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 250 }
        ScriptAction { script: bar.opened() }
    }
    property Animation closeAnimation: SequentialAnimation {
        NumberAnimation { target: panel; property: "opacity"; from: 1; to: 0; duration: 250 }
        ScriptAction { script: { bar.visible = false; bar.closed() } }
    }
    onClosed: destroyBar()
    Keys.onEscapePressed: close()

    function channel(name) {
        return object && object[name] ? object[name] : null
    }
    function validValue(name) {
        const c = channel(name)
        return c && c.state === StoreType.IsValid ? c.value : undefined
    }
    function write(name, value) {
        const c = channel(name)
        if (c)
            c.value = value
    }
    function textOf(keys, value) {
        return value !== undefined && keys[value] !== undefined ? Shell.text(keys[value], keys[value])
                                                               : Shell.text("barVentUnitUnknown", "-")
    }

    readonly property var thermalKeys: ({
        [ThermalMode.None]: "barVentUnitThermalNone", [ThermalMode.Ventilation]: "barVentUnitThermalVentilation",
        [ThermalMode.Heating]: "barVentUnitThermalHeating", [ThermalMode.Cooling]: "barVentUnitThermalCooling"
    })
    readonly property var statusKeys: ({
        [RunStatus.None]: "barVentUnitStatusNone", [RunStatus.Stopped]: "barVentUnitStatusStopped",
        [RunStatus.Working]: "barVentUnitStatusWorking", [RunStatus.Blocked]: "barVentUnitStatusBlocked"
    })

    component BarButton: Rectangle {
        id: button
        property string text: ""
        property bool checked: false
        signal clicked()
        width: bar.cell * 1.9
        height: bar.cell * 0.8
        radius: height * 0.2
        color: checked ? Shell.colour("air.inFlow", "#3d7bd9") : "#3a3a3a"
        Text {
            anchors.centerIn: parent
            text: button.text
            color: "white"
            font.pixelSize: bar.cell * 0.3
        }
        MouseArea { anchors.fill: parent; onClicked: button.clicked() }
    }
    component InfoLine: Row {
        property string caption: ""
        property string value: ""
        spacing: bar.cell * 0.2
        Text { text: parent.caption + ":"; color: panel.subtleInk; font.pixelSize: bar.cell * 0.3 }
        Text { objectName: "value"; text: parent.value; color: panel.ink; font.pixelSize: bar.cell * 0.3 }
    }

    Rectangle {
        id: panel
        objectName: "panel"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: bar.cell * 6.4
        opacity: 0
        color: Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
        // Texts stay legible on a light workspace as on a dark one.
        readonly property bool light: color.hslLightness > 0.5
        readonly property color ink: light ? "#1a1a1a" : "white"
        readonly property color subtleInk: light ? "#3c3c3c" : "#b0b0b0"
        MouseArea { anchors.fill: parent }

        Text {
            id: captionText
            objectName: "caption"
            anchors { left: parent.left; right: closeButton.left; top: parent.top; margins: bar.cell * 0.3 }
            text: bar.object ? bar.object.name : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Shell.colour("commonBar.centerModalBarText", "#FF7000")
            font.pixelSize: bar.cell * 0.45
        }
        Item {
            id: closeButton
            objectName: "closeButton"
            anchors { right: parent.right; top: parent.top; margins: bar.cell * 0.2 }
            width: bar.cell * 0.8
            height: width
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: parent.height * 0.6
            }
            MouseArea { anchors.fill: parent; onClicked: bar.close() }
        }

        Column {
            anchors { left: parent.left; right: parent.right; top: captionText.bottom; margins: bar.cell * 0.3 }
            spacing: bar.cell * 0.25

            Row {
                spacing: bar.cell * 0.2
                BarButton {
                    objectName: "onButton"
                    text: Shell.text("barVentUnitOn", "On")
                    checked: bar.validValue("on") === true
                    onClicked: bar.write("on", true)
                }
                BarButton {
                    objectName: "offButton"
                    text: Shell.text("barVentUnitOff", "Off")
                    checked: bar.validValue("on") === false
                    onClicked: bar.write("on", false)
                }
            }

            Row {
                spacing: bar.cell * 0.2
                Text {
                    text: Shell.text("barVentUnitTarget", "Supply air")
                    color: panel.subtleInk
                    font.pixelSize: bar.cell * 0.3
                    anchors.verticalCenter: parent.verticalCenter
                }
                BarButton {
                    objectName: "targetDown"
                    width: bar.cell * 0.8
                    text: "\u2212"
                    onClicked: if (bar.control && !isNaN(bar.control.targetCelsius()))
                                   bar.control.setTargetCelsius(bar.control.targetCelsius() - 0.5)
                }
                Text {
                    objectName: "targetText"
                    width: bar.cell * 1.4
                    horizontalAlignment: Text.AlignHCenter
                    anchors.verticalCenter: parent.verticalCenter
                    // Re-read whenever the channel reports.
                    text: {
                        const stamp = bar.channel("targetTemperature") ? bar.channel("targetTemperature").value : 0
                        const c = bar.control ? bar.control.targetCelsius() : NaN
                        return isNaN(c) ? Shell.text("barVentUnitUnknown", "-")
                                        : c.toLocaleString(Qt.locale(), "f", 1) + " \u00b0C"
                    }
                    color: panel.ink
                    font.pixelSize: bar.cell * 0.35
                }
                BarButton {
                    objectName: "targetUp"
                    width: bar.cell * 0.8
                    text: "+"
                    onClicked: if (bar.control && !isNaN(bar.control.targetCelsius()))
                                   bar.control.setTargetCelsius(bar.control.targetCelsius() + 0.5)
                }
            }

            Text { text: Shell.text("barVentUnitMode", "Season"); color: panel.subtleInk; font.pixelSize: bar.cell * 0.3 }
            Row {
                spacing: bar.cell * 0.15
                Repeater {
                    model: [
                        { mode: OperationMode.Auto, key: "barVentUnitModeAuto" },
                        { mode: OperationMode.Winter, key: "barVentUnitModeWinter" },
                        { mode: OperationMode.Summer, key: "barVentUnitModeSummer" }
                    ]
                    BarButton {
                        objectName: "mode" + modelData.mode
                        text: Shell.text(modelData.key, modelData.key)
                        checked: bar.validValue("operationMode") === modelData.mode
                        onClicked: bar.write("operationMode", modelData.mode)
                    }
                }
            }

            Text { text: Shell.text("barVentUnitFanSpeed", "Fan speed"); color: panel.subtleInk; font.pixelSize: bar.cell * 0.3 }
            Row {
                spacing: bar.cell * 0.15
                Repeater {
                    model: [
                        { speed: FanSpeed.Low, key: "barVentUnitFanLow" },
                        { speed: FanSpeed.Medium, key: "barVentUnitFanMedium" },
                        { speed: FanSpeed.High, key: "barVentUnitFanHigh" }
                    ]
                    BarButton {
                        objectName: "fanSpeed" + modelData.speed
                        text: Shell.text(modelData.key, modelData.key)
                        checked: bar.validValue("fanSpeed") === modelData.speed
                        onClicked: bar.write("fanSpeed", modelData.speed)
                    }
                }
            }

            Row {
                spacing: bar.cell * 0.2
                BarButton {
                    objectName: "scheduledButton"
                    width: bar.cell * 2.9
                    text: Shell.text("barVentUnitScheduled", "By schedule")
                    checked: bar.validValue("scheduled") === true
                    onClicked: bar.write("scheduled", !checked)
                }
                BarButton {
                    objectName: "remoteButton"
                    width: bar.cell * 2.9
                    text: Shell.text("barVentUnitRemote", "Remote control")
                    checked: bar.validValue("remote") === true
                    onClicked: bar.write("remote", !checked)
                }
            }

            InfoLine {
                objectName: "thermalModeLine"
                caption: Shell.text("barVentUnitThermalMode", "Thermal mode")
                value: bar.textOf(bar.thermalKeys, bar.validValue("thermalMode"))
            }
            InfoLine {
                objectName: "statusLine"
                caption: Shell.text("barVentUnitStatus", "Status")
                value: bar.textOf(bar.statusKeys, bar.validValue("status"))
            }
            InfoLine {
                objectName: "voltageLine"
                caption: Shell.text("barVentUnitVoltage", "Supply voltage")
                value: bar.validValue("noInputVoltage") === undefined ? Shell.text("barVentUnitUnknown", "-")
                       : bar.validValue("noInputVoltage") ? Shell.text("barVentUnitVoltageMissing", "Missing")
                                                           : Shell.text("barVentUnitVoltagePresent", "Present")
            }

            BarButton {
                objectName: "chartButton"
                width: bar.cell * 2.9
                text: Shell.text("barVentUnitCharts", "Charts")
                onClicked: if (bar.control)
                               bar.control.showGraphBar()
            }

            BarButton {
                objectName: "resetFailureButton"
                width: bar.cell * 3.2
                visible: bar.validValue("failure") === true
                color: Shell.colour("alarm.intruderSensorSign", "#c03030")
                text: Shell.text("barVentUnitResetFailure", "Reset failure")
                onClicked: bar.write("failure", false)
            }
        }
    }
}
