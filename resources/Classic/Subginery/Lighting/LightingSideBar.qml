import QtQuick 2.15
import Ferlo 1.0
import Classic.Subginery.Lighting 1.0

// The lighting group's own functions under its side bar while lighting is
// shown alone: the scene's page (the group's lamps, its lighting areas or
// its sensors), all lamps on or off and the group level, the two scenes (a
// tap recalls one; saving stores the present lighting once the user agrees),
// the light-sensor and presence-sensor regulation, and the table of the
// emergency units. A part shows only where the group has that kind; a button
// is lit while the controller reports its state. Commands go to the group's
// channels; nothing here changes until the controller answers.
Rectangle {
    id: panel
    objectName: "lightingSideBar"

    property QtObject group: null   // LightingObject
    property real cell: 48
    // A finger on the level slider: the side bar must not take it for a swipe.
    readonly property bool holding: level.pressed

    readonly property real padding: cell * 0.15
    readonly property real innerWidth: width - 2 * padding
    readonly property real halfWidth: (innerWidth - column.spacing) / 2

    implicitWidth: cell * 5
    height: column.height + 2 * padding
    radius: cell * 0.15
    color: "#2b3138"

    // Lighting's layer is the page the scene shows.
    readonly property QtObject lightingState: typeof rootUI !== "undefined" && rootUI
                                              ? rootUI.subgStates[SubgineryType.Lighting] : null
    readonly property int shownLayer: lightingState ? lightingState.layer : SubgineryState.LightingControl
    // The switch's pages; an adjustment page counts as its control page.
    readonly property var pages: [
        {"name": "lampsPage", "key": "barLightingPageLamps", "layer": SubgineryState.LightingControl},
        {"name": "areasPage", "key": "barLightingPageAreas", "layer": SubgineryState.LightingAreas},
        {"name": "sensorsPage", "key": "barLightingPageSensors", "layer": SubgineryState.SensorsControl}
    ]
    readonly property int page: shownLayer > SubgineryState.LightingAreas ? SubgineryState.LightingControl
                                : shownLayer < SubgineryState.LightingAreas ? SubgineryState.SensorsControl
                                : SubgineryState.LightingAreas
    // A page is offered where the group has its kind, and while it shows, so
    // that the user can always leave it.
    function offers(layer) {
        if (layer === page)
            return true
        if (!group)
            return false
        if (layer === SubgineryState.LightingControl)
            return group.hasLights === true || group.hasEmergencyUnits === true
        if (layer === SubgineryState.LightingAreas)
            return group.hasLightingAreas === true
        return group.hasLightSensors === true || group.hasPresenceSensors === true
    }
    readonly property int offered: pages.filter(function(p) { return offers(p.layer) }).length
    function showPage(layer) {
        if (lightingState)
            lightingState.layer = layer
    }

    function channel(name) {
        return group && group[name] ? group[name] : null
    }
    function lit(name) {
        const c = channel(name)
        return c !== null && c.state === StoreType.IsValid && c.value === true
    }
    function command(name, value) {
        const c = channel(name)
        if (c)
            c.value = value
    }
    // Saving a scene overwrites it: the user agrees first (the chime says
    // so); then false to the scene's channel stores the present lighting as
    // that scene.
    function confirmSaveScene(scene) {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var request = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar",
                                       {"message": Shell.text(scene.confirmKey), "showReject": true})
        if (!request)
            return null
        request.done.connect(function(result) {
            if (!result)
                return
            if (typeof Audio !== "undefined" && Audio)
                Audio.playConfirm()
            panel.command(scene.unit, false)
        })
        request.open()
        return request
    }
    function openEmergencyUnits() {
        if (typeof rootUI === "undefined" || !rootUI || !group)
            return null
        var table = rootUI.createBar("Classic/Subginery/Lighting/ModalBars/EmergencyUnitsModalBar", {"group": group})
        if (table)
            table.open()
        return table
    }

    // Nothing under the panel takes its taps.
    MouseArea { anchors.fill: parent }

    // A caption and the on and off buttons of one of the group's switches.
    component SwitchPair: Column {
        property string name: ""
        property string captionKey: ""
        property string unitOn: ""
        property string unitOff: ""
        spacing: panel.padding
        Text {
            text: Shell.text(parent.captionKey)
            textFormat: Text.PlainText
            color: "#9aa3ad"
            font.pixelSize: panel.cell * 0.32
        }
        Row {
            spacing: column.spacing
            LightAreaButton {
                objectName: name + "On"
                width: panel.halfWidth
                text: Shell.text("barLightingOn", "On")
                checked: panel.lit(unitOn)
                onClicked: panel.command(unitOn, true)
            }
            LightAreaButton {
                objectName: name + "Off"
                width: panel.halfWidth
                text: Shell.text("barLightingOff", "Off")
                checked: panel.lit(unitOff)
                onClicked: panel.command(unitOff, true)
            }
        }
    }

    Column {
        id: column
        x: panel.padding
        y: panel.padding
        width: panel.innerWidth
        spacing: panel.cell * 0.1

        // Nothing to switch where the group has one kind of page.
        Row {
            objectName: "pages"
            visible: panel.offered > 1
            spacing: column.spacing
            Repeater {
                model: panel.pages
                LightAreaButton {
                    objectName: modelData.name
                    visible: panel.offers(modelData.layer)
                    width: (column.width - column.spacing * (panel.offered - 1)) / Math.max(1, panel.offered)
                    text: Shell.text(modelData.key)
                    checked: panel.page === modelData.layer
                    onClicked: panel.showPage(modelData.layer)
                }
            }
        }
        SwitchPair {
            objectName: "lamps"
            visible: panel.group !== null && panel.group.hasLights === true
            name: "lamps"
            captionKey: "barLightingLamps"
            unitOn: "on"
            unitOff: "off"
        }
        Text {
            visible: level.visible
            text: Shell.text("barLightingLevel", "Group level")
            textFormat: Text.PlainText
            color: "#9aa3ad"
            font.pixelSize: panel.cell * 0.32
        }
        LightAreaSlider {
            id: level
            objectName: "groupLevel"
            visible: panel.group !== null && panel.group.hasLights === true
            width: column.width
            from: 0; to: 100; stepSize: 1
            units: "%"
            // The controller's level, unless the finger holds the thumb.
            readonly property real reported: panel.channel("level") ? Number(panel.channel("level").value) || 0 : 0
            onReportedChanged: if (!pressed) value = reported
            Component.onCompleted: value = reported
            onReleased: panel.command("level", Math.round(value))
        }
        Repeater {
            model: panel.group !== null && panel.group.hasLights === true ? [
                {"name": "scene1", "unit": "scene1On", "key": "barLightingScene1",
                 "confirmKey": "barLightingSaveScene1Confirm"},
                {"name": "scene2", "unit": "scene2On", "key": "barLightingScene2",
                 "confirmKey": "barLightingSaveScene2Confirm"}
            ] : []
            Row {
                spacing: column.spacing
                LightAreaButton {
                    objectName: modelData.name + "Recall"
                    width: panel.halfWidth
                    text: Shell.text(modelData.key)
                    checked: panel.lit(modelData.unit)
                    onClicked: panel.command(modelData.unit, true)
                }
                LightAreaButton {
                    objectName: modelData.name + "Save"
                    width: panel.halfWidth
                    text: Shell.text("barLightingSaveScene", "Save")
                    onClicked: panel.confirmSaveScene(modelData)
                }
            }
        }
        SwitchPair {
            objectName: "lightSensors"
            visible: panel.group !== null && panel.group.hasLightSensors === true
            name: "lightSensors"
            captionKey: "barLightingLightSensors"
            unitOn: "lssOn"
            unitOff: "lssOff"
        }
        SwitchPair {
            objectName: "presenceSensors"
            visible: panel.group !== null && panel.group.hasPresenceSensors === true
            name: "presenceSensors"
            captionKey: "barLightingPresenceSensors"
            unitOn: "pssOn"
            unitOff: "pssOff"
        }
        LightAreaButton {
            objectName: "emergencyUnitsButton"
            visible: panel.group !== null && panel.group.hasEmergencyUnits === true
            width: column.width
            text: Shell.text("barLightingEmergencyUnits", "Emergency units")
            onClicked: panel.openEmergencyUnits()
        }
    }
}
