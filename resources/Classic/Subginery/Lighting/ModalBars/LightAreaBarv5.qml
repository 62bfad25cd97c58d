import QtQuick 2.15
import Ferlo 1.0

// The bar of a lighting area while the area and its members are shown full
// screen: a panel at the right edge over the scene. The area control opens
// it with `control` (the LightingAreaControl), `object` (the area's live
// object) and `areaName`; it reads `dimSlider` (the dimmer for all lamps,
// whose value it keeps at the members' mean level) and follows closed().
// Everything else goes to the area object: every write is a command, and
// the controls show what the controller reports.
ModalBar {
    id: bar
    objectName: "lightAreaBarv5"

    parent: typeof dynBarsContainer !== "undefined" ? dynBarsContainer : null
    anchors.fill: parent
    visible: false
    z: 100

    // The area's lamps and sensors stay in reach on the scene beside the panel.
    readonly property bool sceneInput: true
    property QtObject control: null
    property QtObject object: null
    property string areaName: ""
    readonly property Item dimSlider: dimmer

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property var scene: typeof mnemo !== "undefined" ? mnemo : null
    readonly property var lightingState: typeof rootUI !== "undefined" && rootUI ? rootUI.subgStates[SubgineryType.Lighting] : null
    // The scene's background while the bar is open.
    readonly property color sceneBackground: "#202020"
    // The lighting layer shown before the bar took over.
    property int previousLayer: -1

    // Presence actions by value, then the DALI scenes 0 to 15 and the custom scene.
    readonly property var occupancyKeys: ["bamEngineryLightingAreaOccupancyActionLastLevel",
        "bamEngineryLightingAreaOccupancyActionMaxLevel", "bamEngineryLightingAreaOccupancyActionLevel",
        "bamEngineryLightingAreaOccupancyActionScene"]
    readonly property var vacancyKeys: ["bamEngineryLightingAreaVacancyActionMinLevel",
        "bamEngineryLightingAreaVacancyActionLevel", "bamEngineryLightingAreaVacancyActionScene",
        "bamEngineryLightingAreaVacancyActionOff"]
    readonly property int customScene: 255
    readonly property int occupancySceneAction: 3
    readonly property int vacancySceneAction: 2
    readonly property int occupancyLevelAction: 2
    readonly property int vacancyLevelAction: 1

    function channelValue(name) {
        return object && object[name] ? object[name].value : undefined
    }
    function number(name) {
        var v = Number(channelValue(name))
        return isNaN(v) ? 0 : v
    }
    function write(name, value) {
        if (object && object[name])
            object[name].value = value
    }

    // Tuning type from the two sensor buttons: both Combo, presence only
    // Presence, light only Luminosity, neither Idle.
    function tuningTypeOf(presence, light) {
        return presence ? (light ? 0 : 1) : (light ? 2 : 3)
    }
    readonly property int tuningType: number("tuningType")
    readonly property bool presenceTuning: tuningType === 0 || tuningType === 1
    readonly property bool lightTuning: tuningType === 0 || tuningType === 2
    function setTuning(presence, light) { write("tuningType", tuningTypeOf(presence, light)) }

    // The entries of an action list: the four actions, the DALI scenes, the custom scene.
    function actionEntries(occupancy) {
        var keys = occupancy ? occupancyKeys : vacancyKeys
        var list = []
        for (var i = 0; i < keys.length; ++i)
            list.push(Shell.text(keys[i], keys[i]))
        var scene = Shell.text(occupancy ? "bamEngineryLightingAreaOccupancyActionScene"
                                        : "bamEngineryLightingAreaVacancyActionScene", "Scene")
        for (var s = 0; s < 16; ++s)
            list.push(scene + " " + s)
        list.push(Shell.text("barLightAreaCustomScene", "Custom scene"))
        return list
    }
    // Writes what entry index of an action list stands for: an action, or
    // the scene action with its scene.
    function applyEntry(occupancy, index) {
        var prefix = occupancy ? "occupancy" : "vacancy"
        if (index < 4) {
            write(prefix + "Action", index)
            return
        }
        write(prefix + "Action", occupancy ? occupancySceneAction : vacancySceneAction)
        write(prefix + "Scene", index < 20 ? index - 4 : customScene)
    }
    function currentEntry(occupancy) {
        var prefix = occupancy ? "occupancy" : "vacancy"
        var action = number(prefix + "Action")
        if (action !== (occupancy ? occupancySceneAction : vacancySceneAction))
            return action
        var scene = number(prefix + "Scene")
        return scene < 16 ? scene + 4 : 20
    }
    function openActionList(occupancy) {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var list = rootUI.createBar("Classic/Subginery/Lighting/ModalBars/LightAreaActionList",
                                    {"entries": actionEntries(occupancy), "current": currentEntry(occupancy)})
        if (!list)
            return null
        list.selected.connect(function(index) { bar.applyEntry(occupancy, index) })
        list.open()
        return list
    }

    // A confirmation with the text; onAccepted runs when the user agrees,
    // and the chime says the command goes out.
    function confirm(text, onAccepted) {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var request = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar",
                                       {"message": text, "showReject": true})
        if (!request)
            return null
        request.done.connect(function(result) {
            if (!result)
                return
            if (typeof Audio !== "undefined" && Audio)
                Audio.playConfirm()
            onAccepted()
        })
        request.open()
        return request
    }
    function confirmDali(max) {
        var value = Math.round(dimmer.value)
        var text = Shell.text(max ? "barLightConfirmDaliMax" : "barLightConfirmDaliMin", "%1").arg(value)
        return confirm(text, function() {
            if (!control)
                return
            if (max)
                control.saveDaliMax(value)
            else
                control.saveDaliMin(value)
        })
    }
    // The apply button of a presence action: the scene is saved when the
    // action is a scene, else the dimmer's value becomes the action's level.
    function confirmApply(occupancy) {
        var prefix = occupancy ? "occupancy" : "vacancy"
        var sceneAction = occupancy ? occupancySceneAction : vacancySceneAction
        if (number(prefix + "Action") === sceneAction) {
            return confirm(Shell.text("barLightConfirmSceneLabel", "Save the scene?"), function() {
                if (!object)
                    return
                if (occupancy)
                    object.occupancySceneLoadSave(false)
                else
                    object.vacancySceneLoadSave(false)
            })
        }
        var level = Math.round(dimmer.value)
        return confirm(Shell.text("barLightConfirmLevel", "%1").arg(level), function() { write(prefix + "Level", level) })
    }
    function confirmSaveTarget() {
        var text = Shell.text("engineryLightingAreaSaveTarLum", "%1").arg(Math.round(number("luminosity")))
        return confirm(text, function() { if (object) object.saveCurrentLuminocity() })
    }

    // The chosen profile's parameters as the controller sent them, and their captions.
    readonly property var profileKeys: ["barLightAreaProfileTargetLuminosity", "barLightAreaProfileHoldTime",
        "barLightAreaProfileOccupancyAction", "barLightAreaProfileVacancyAction", "barLightAreaProfileTuningType"]
    property int shownProfile: number("currentProfile")
    readonly property var profileEntry: {
        var all = channelValue("profiles")
        var entry = all ? all["Profile" + (shownProfile + 1)] : undefined
        return entry !== undefined && entry !== null ? entry : ({})
    }
    function profileText(key) {
        var v = profileEntry[key]
        return v === undefined || v === null ? "-" : String(v)
    }
    function selectProfile(index) {
        shownProfile = index
        write("currentProfile", index)
    }

    // The scene's other layers step aside while the bar is open.
    function overlays() {
        var list = []
        var holder = scene ? scene.parent : null
        if (!holder)
            return list
        for (var i = 0; i < holder.children.length; ++i) {
            var name = holder.children[i].objectName
            if (name === "widgetsArea" || name === "leftBars" || name === "rightBars")
                list.push(holder.children[i])
        }
        return list
    }
    function setLayer(layer) {
        if (lightingState)
            lightingState.layer = layer
    }

    Component.onCompleted: {
        if (lightingState) {
            previousLayer = lightingState.layer
            lightingState.layer = SubgineryState.LightingControl
        }
        var items = overlays()
        for (var i = 0; i < items.length; ++i)
            items[i].opacity = 0
        if (scene)
            scene.backgroundColor = sceneBackground
    }
    onClosed: {
        if (lightingState && previousLayer >= 0)
            lightingState.layer = previousLayer
        var items = overlays()
        for (var i = 0; i < items.length; ++i)
            items[i].opacity = 1
        if (scene)
            scene.resetVigettingColor()
        destroyBar()
    }

    // The area stays paused while the bar is open.
    Timer {
        objectName: "pauseTimer"
        interval: 10000
        repeat: true
        running: bar.visible && bar.object !== null
        onTriggered: if (bar.object) bar.object.setPause(true)
    }

    property Animation openAnimation: SequentialAnimation {
        NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 200 }
        ScriptAction { script: bar.opened() }
    }
    property Animation closeAnimation: SequentialAnimation {
        NumberAnimation { target: panel; property: "opacity"; from: 1; to: 0; duration: 200 }
        ScriptAction { script: { bar.visible = false; bar.closed() } }
    }
    Keys.onEscapePressed: close()

    Connections {
        target: bar.object
        ignoreUnknownSignals: true
        function onValidChanged() {
            if (bar.object && !bar.object.valid && bar.visible)
                bar.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "panel"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: Math.min(parent.width * 0.45, bar.cell * 8)
        color: bar.sceneBackground
        opacity: 0
        MouseArea { anchors.fill: parent }

        Text {
            id: caption
            objectName: "caption"
            anchors { left: parent.left; right: inspectorButton.left; top: parent.top; margins: bar.cell * 0.3 }
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: Shell.text("barLightAreaCaption", "Lighting area") + (bar.areaName ? ": " + bar.areaName : "")
            color: "#FF7000"
            font.pixelSize: bar.cell * 0.45
        }
        Text {
            id: inspectorButton
            objectName: "inspectorButton"
            anchors { right: closeButton.left; rightMargin: bar.cell * 0.3; verticalCenter: caption.verticalCenter }
            // A plain "i" in a ring: the system fonts lack the circled letter.
            text: "i"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            width: bar.cell * 0.55
            height: width
            color: "#e8eaed"
            font { pixelSize: bar.cell * 0.4; bold: true; family: "serif" }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border { color: "#e8eaed"; width: 2 }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (bar.control) bar.control.openInspector()
            }
        }
        Text {
            id: closeButton
            objectName: "closeButton"
            anchors { right: parent.right; rightMargin: bar.cell * 0.3; verticalCenter: caption.verticalCenter }
            text: "\u2715"
            color: "#e8eaed"
            font.pixelSize: bar.cell * 0.5
            MouseArea { anchors.fill: parent; onClicked: bar.close() }
        }

        Flickable {
            anchors { left: parent.left; right: parent.right; top: caption.bottom; bottom: parent.bottom; margins: bar.cell * 0.3 }
            contentHeight: column.height
            clip: true

            Column {
                id: column
                width: parent.width
                spacing: bar.cell * 0.2

                // The area on or off, and which layer of the area shows.
                Row {
                    spacing: bar.cell * 0.3
                    LightAreaButton {
                        objectName: "onLever"
                        text: Shell.text("barLightAreaOn", "On")
                        checked: bar.channelValue("on") === true
                        onClicked: bar.write("on", !checked)
                    }
                    LightAreaButton {
                        objectName: "lampsLayerButton"
                        text: Shell.text("barLightAreaLamps", "Lamps")
                        checked: bar.lightingState ? bar.lightingState.layer === SubgineryState.LightingControl : false
                        onClicked: bar.setLayer(SubgineryState.LightingControl)
                    }
                    LightAreaButton {
                        objectName: "sensorsLayerButton"
                        text: Shell.text("barLightAreaSensors", "Sensors")
                        checked: bar.lightingState ? bar.lightingState.layer === SubgineryState.SensorsControl : false
                        onClicked: bar.setLayer(SubgineryState.SensorsControl)
                    }
                }

                // All dimmable lamps at once, and their DALI limits.
                Text {
                    textFormat: Text.PlainText
                    text: Shell.text("barLightAreaAllLamps", "All lamps")
                    color: "#9aa3ad"
                    font.pixelSize: bar.cell * 0.35
                }
                LightAreaSlider {
                    id: dimmer
                    objectName: "dimSlider"
                    width: column.width
                    from: 0; to: 100; stepSize: 1
                    units: "%"
                    onReleased: if (bar.control) bar.control.setDimValues(Math.round(value))
                }
                Row {
                    spacing: bar.cell * 0.3
                    LightAreaButton {
                        objectName: "daliMinButton"
                        text: Shell.text("barLightAreaDaliMin", "Save as DALI min")
                        onClicked: bar.confirmDali(false)
                    }
                    LightAreaButton {
                        objectName: "daliMaxButton"
                        text: Shell.text("barLightAreaDaliMax", "Save as DALI max")
                        onClicked: bar.confirmDali(true)
                    }
                }

                // Regulation: which sensors tune the light, how long presence holds.
                Row {
                    spacing: bar.cell * 0.3
                    LightAreaButton {
                        objectName: "presenceTuningButton"
                        text: Shell.text("barLightAreaPresence", "Presence")
                        checked: bar.presenceTuning
                        onClicked: bar.setTuning(!bar.presenceTuning, bar.lightTuning)
                    }
                    LightAreaButton {
                        objectName: "lightTuningButton"
                        text: Shell.text("barLightAreaLight", "Light sensor")
                        checked: bar.lightTuning
                        onClicked: bar.setTuning(bar.presenceTuning, !bar.lightTuning)
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    text: Shell.text("barLightAreaHoldTime", "Hold time")
                    color: "#9aa3ad"
                    font.pixelSize: bar.cell * 0.35
                }
                LightAreaSlider {
                    id: holdTimeSlider
                    objectName: "holdTimeSlider"
                    width: column.width
                    from: 0; to: 2540; stepSize: 10
                    units: " s"
                    Binding on value { value: bar.number("holdTime"); when: !holdTimeSlider.pressed }
                    onReleased: bar.write("holdTime", Math.round(value))
                }
                Text {
                    textFormat: Text.PlainText
                    text: Shell.text("barLightAreaTargetLuminosity", "Target luminosity") + " ("
                          + Math.round(bar.number("luminosity")) + " lx)"
                    color: "#9aa3ad"
                    font.pixelSize: bar.cell * 0.35
                }
                LightAreaSlider {
                    id: targetSlider
                    objectName: "targetSlider"
                    width: column.width
                    from: 0; to: 2000; stepSize: 10
                    units: " lx"
                    Binding on value { value: bar.number("tarLuminosity"); when: !targetSlider.pressed }
                    onReleased: bar.write("tarLuminosity", Math.round(value))
                }
                LightAreaButton {
                    objectName: "saveTargetButton"
                    text: Shell.text("barLightAreaSaveTarget", "Current luminosity as target")
                    onClicked: bar.confirmSaveTarget()
                }

                // Occupancy and vacancy: a tap tells the controller, a hold picks the action.
                Repeater {
                    model: [true, false]
                    Row {
                        spacing: bar.cell * 0.3
                        readonly property bool occupancy: modelData
                        LightAreaButton {
                            objectName: occupancy ? "occupancyButton" : "vacancyButton"
                            text: Shell.text(occupancy ? "barLightAreaOccupancy" : "barLightAreaVacancy",
                                               occupancy ? "Occupancy" : "Vacancy")
                            checked: occupancy ? bar.channelValue("presence") === true
                                               : bar.channelValue("presence") === false
                            onClicked: bar.write("presence", occupancy)
                            onPressAndHold: bar.openActionList(occupancy)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: bar.cell * 2.5
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: bar.actionEntries(occupancy)[bar.currentEntry(occupancy)] || ""
                            color: "#e8eaed"
                            font.pixelSize: bar.cell * 0.32
                        }
                        LightAreaButton {
                            objectName: occupancy ? "occupancyApplyButton" : "vacancyApplyButton"
                            text: Shell.text("barLightAreaApply", "Apply")
                            onClicked: bar.confirmApply(occupancy)
                        }
                    }
                }

                // Profiles: the chosen one's parameters as the controller sent them.
                Row {
                    spacing: bar.cell * 0.15
                    Repeater {
                        model: 5
                        LightAreaButton {
                            objectName: "profileButton" + (index + 1)
                            width: bar.cell * 0.9
                            text: String(index + 1)
                            checked: bar.shownProfile === index
                            onClicked: bar.selectProfile(index)
                        }
                    }
                }
                Repeater {
                    objectName: "profileLines"
                    model: ["TargetLuminosity", "HoldTime", "OccupancyAction", "VacancyAction", "TuningType"]
                    Text {
                        objectName: "profile" + modelData
                        textFormat: Text.PlainText
                        text: Shell.text(bar.profileKeys[index], modelData) + ": " + bar.profileText(modelData)
                        color: "#e8eaed"
                        font.pixelSize: bar.cell * 0.3
                    }
                }
                // The area's push buttons as the controller reports them.
                Repeater {
                    objectName: "buttonLines"
                    model: {
                        var list = bar.channelValue("buttons")
                        return list && list.length !== undefined ? list : []
                    }
                    Text {
                        objectName: "buttonLine"
                        textFormat: Text.PlainText
                        text: Shell.text("barLightAreaButton", "Button") + " " + modelData.index + ": "
                              + Shell.text("barLightAreaPreset", "preset") + " " + modelData.preset
                        color: "#e8eaed"
                        font.pixelSize: bar.cell * 0.3
                    }
                }
            }
        }
    }
}
