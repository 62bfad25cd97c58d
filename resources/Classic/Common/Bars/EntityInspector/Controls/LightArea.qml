import QtQuick 2.15
import QtCharts 2.3 as Charts
import Ferlo 1.0
import "../../../Controls"

// A lighting area: its regulation (tuning, occupancy and vacancy, target
// luminosity), its five stored profiles with the one made current, the
// presets of its push buttons, and a live chart of the measured luminosity
// and of presence. The control binds the editors held in the aliases below;
// a saved change shows once the controller has reported it.
LightAreaEqCtrl {
    id: control
    objectName: "lightArea"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members
    property bool discovery: false
    property bool discoveryIsValid: false
    property bool askDiscovery: false
    readonly property var actions: pageActions.list
    function doAction(cmd) { pageActions.run(cmd) }

    property alias onoff: onoffView
    property alias tuningType: tuningTypeView
    property alias occupancyAction: occupancyActionView
    property alias vacancyAction: vacancyActionView
    property alias occupancyLevel: occupancyLevelView
    property alias vacancyLevel: vacancyLevelView
    property alias targetLuminosity: targetLuminosityView
    property alias hysteresis: hysteresisView
    property alias tuningSpeed: tuningSpeedView
    // Typed as the base: an inline component's type is not known outside.
    readonly property StoredChannelView occupancyScene: occupancySceneView
    readonly property StoredChannelView vacancyScene: vacancySceneView
    property alias presence: presenceView
    property alias profiles: profilesView
    property alias buttons: buttonsView

    property alias xAxis: timeAxis
    property alias yAxis: luminosityAxis
    property alias lineSeries: lineSeriesItem
    property alias validSeries: validSeriesItem
    property alias invalidSeries: invalidSeriesItem
    property alias presenceSeries: presenceSeriesItem

    // Written by the control.
    property int curLuminocity: 0
    property string controlCurrentProfile: ""
    property var buttonsNames: []
    property var daliButtonsPresets: ({})

    readonly property string commonCaption: Shell.text("barEntityPropertiesTabCommonTitle", "Common")
    readonly property string profilesCaption: Shell.text("barEntityPropertiesTabProfilesTitle", "Profiles")
    readonly property string buttonsCaption: Shell.text("barEntityPropertiesTabButtonsTitle", "Buttons")
    readonly property string chartCaption: Shell.text("barEntityPropertiesTabChartTitle", "Chart")
    readonly property real cell: body.cell

    // The texts of the enumerations, in the order of their values.
    property var tuningTypeKeys: ["enumEngineryLightingAreaTuningTypeCombo", "enumEngineryLightingAreaTuningTypePresence",
        "enumEngineryLightingAreaTuningTypeLuminosity", "enumEngineryLightingAreaTuningTypeIdle"]
    property var occupancyActionKeys: ["bamEngineryLightingAreaOccupancyActionLastLevel",
        "bamEngineryLightingAreaOccupancyActionMaxLevel", "bamEngineryLightingAreaOccupancyActionLevel",
        "bamEngineryLightingAreaOccupancyActionScene"]
    property var vacancyActionKeys: ["bamEngineryLightingAreaVacancyActionMinLevel",
        "bamEngineryLightingAreaVacancyActionLevel", "bamEngineryLightingAreaVacancyActionScene",
        "bamEngineryLightingAreaVacancyActionOff"]
    // The same values as a profile keeps them (by name).
    readonly property var tuningTypeNames: ["Combo", "Presence", "Luminosity", "Idle"]
    readonly property var occupancyActionNames: ["LastLevel", "MaxLevel", "Level", "Scene"]
    readonly property var vacancyActionNames: ["MinLevel", "Level", "Scene", "Off"]
    readonly property var profileNames: ["Profile1", "Profile2", "Profile3", "Profile4", "Profile5"]

    function texts(keys) { return keys.map(function(key) { return Shell.text(key, key) }) }

    // The profile page shown, and the edits to the profiles.
    property string shownProfile: "Profile1"
    readonly property var shownProfileValues: {
        var all = profilesView.value
        return all && all[shownProfile] ? all[shownProfile] : ({})
    }
    function editProfile(member, value) {
        var all = JSON.parse(JSON.stringify(profilesView.value ? profilesView.value : {}))
        var profile = all[shownProfile] ? all[shownProfile] : {}
        profile[member] = value
        all[shownProfile] = profile
        profilesView.setValueFromJson(all)
    }
    // The buttons with one preset changed (the preset as the map's key).
    function editButtonPreset(index, preset) {
        var list = JSON.parse(JSON.stringify(buttonsView.value ? buttonsView.value : []))
        if (index < 0 || index >= list.length)
            return
        list[index].preset = preset
        buttonsView.setValueFromJsonArray(list)
    }
    function presetName(preset) {
        var name = daliButtonsPresets[String(preset)]
        return name !== undefined ? name : String(preset)
    }

    // A choice of one of 16 scenes over one stored number.
    component SceneGroup: StoredChannelView {
        id: sceneView
        property real cell: 32
        readonly property int selected: Number(value)
        implicitWidth: 8 * cell
        implicitHeight: sceneGrid.implicitHeight
        opacity: enabled ? 1 : 0.4
        Grid {
            id: sceneGrid
            columns: 8
            Repeater {
                model: 16
                Rectangle {
                    objectName: "scene_" + index
                    width: sceneView.cell
                    height: sceneView.cell
                    radius: sceneView.cell * 0.1
                    color: index === sceneView.selected ? "#2f62ad" : "transparent"
                    border { width: 1; color: index === sceneView.selected && sceneView.changed ? "#f0b429" : "#4a525c" }
                    Text {
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: String(index)
                        color: index === sceneView.selected ? "white" : "#1f2328"
                        font.pixelSize: sceneView.cell * 0.4
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: sceneView.value = index
                    }
                }
            }
        }
    }

    DaliPageActions {
        id: pageActions
        control: control
    }

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [control.commonCaption, control.profilesCaption, control.buttonsCaption, control.chartCaption]
        membersCaption: Shell.text("barInspectorProviders", "Providers")
    }

    InspectorTab {
        objectName: "commonTab"
        anchors.fill: parent
        caption: control.commonCaption
        currentTab: control.currentTab
        cell: control.cell
        Row {
            spacing: control.cell
            StoredCheckBox {
                id: onoffView; objectName: "onoff"; cell: control.cell * 0.8
                text: Shell.text("barLightAreaOn", "On")
            }
            StoredCheckBox {
                id: presenceView; objectName: "presence"; cell: control.cell * 0.8; readOnly: true
                text: Shell.text("barLightAreaPresence", "Presence")
            }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barLightAreaProfileTuningType", "Regulation")
            StoredSelectList { id: tuningTypeView; objectName: "tuningType"; options: control.texts(control.tuningTypeKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barLightAreaProfileOccupancyAction", "Occupancy action")
            StoredSelectList { id: occupancyActionView; objectName: "occupancyAction"; options: control.texts(control.occupancyActionKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLightAreaOccupancyLevel", "Occupancy level")
            valueText: Number(occupancyLevelView.value).toFixed(0) + " %"
            StoredSlider { id: occupancyLevelView; objectName: "occupancyLevel"; width: parent.width; from: 0; to: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLightAreaOccupancyScene", "Occupancy scene")
            SceneGroup { id: occupancySceneView; objectName: "occupancyScene"; cell: control.cell * 0.7 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barLightAreaProfileVacancyAction", "Vacancy action")
            StoredSelectList { id: vacancyActionView; objectName: "vacancyAction"; options: control.texts(control.vacancyActionKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLightAreaVacancyLevel", "Vacancy level")
            valueText: Number(vacancyLevelView.value).toFixed(0) + " %"
            StoredSlider { id: vacancyLevelView; objectName: "vacancyLevel"; width: parent.width; from: 0; to: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLightAreaVacancyScene", "Vacancy scene")
            SceneGroup { id: vacancySceneView; objectName: "vacancyScene"; cell: control.cell * 0.7 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barLightAreaTargetLuminosity", "Target luminosity")
            valueText: String(targetLuminosityView.value)
            StoredSlider { id: targetLuminosityView; objectName: "targetLuminosity"; width: parent.width; from: 0; to: 5000; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLightAreaHysteresis", "Hysteresis")
            valueText: String(hysteresisView.value)
            StoredSlider { id: hysteresisView; objectName: "hysteresis"; width: parent.width; from: 0; to: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLightAreaTuningSpeed", "Tuning speed")
            valueText: String(tuningSpeedView.value)
            StoredSlider { id: tuningSpeedView; objectName: "tuningSpeed"; width: parent.width; from: 0; to: 5000; stepSize: 100; cell: control.cell * 0.8 }
        }
    }

    // The stored profiles: one page each, edited as a whole.
    InspectorTab {
        objectName: "profilesTab"
        anchors.fill: parent
        caption: control.profilesCaption
        currentTab: control.currentTab
        cell: control.cell
        StoredChannelView { id: profilesView; objectName: "profiles"; visible: false }
        Row {
            spacing: control.cell * 0.3
            Repeater {
                model: control.profileNames
                Text {
                    objectName: "profileTab_" + modelData
                    textFormat: Text.PlainText
                    text: Shell.text("barInspectorLightAreaProfile", "Profile %1").arg(index + 1)
                          + (modelData === control.controlCurrentProfile ? " \u2713" : "")
                    color: modelData === control.shownProfile
                           ? Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
                           : Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: control.cell * 0.4
                    MouseArea { anchors.fill: parent; onClicked: control.shownProfile = modelData }
                }
            }
        }
        Row {
            spacing: control.cell * 0.5
            TextButton {
                objectName: "makeCurrentButton"
                text: Shell.text("barInspectorLightAreaMakeCurrent", "Make current")
                enabled: control.enabled && control.shownProfile !== control.controlCurrentProfile
                onClicked: control.saveCurrentProfile(control.shownProfile)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.shownProfile === control.controlCurrentProfile
                textFormat: Text.PlainText
                text: Shell.text("barInspectorLightAreaCurrentProfile", "Current profile")
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: control.cell * 0.38
            }
        }
        Repeater {
            model: [
                { member: "TuningType", key: "barLightAreaProfileTuningType", names: control.tuningTypeNames, texts: control.texts(control.tuningTypeKeys) },
                { member: "OccupancyAction", key: "barLightAreaProfileOccupancyAction", names: control.occupancyActionNames, texts: control.texts(control.occupancyActionKeys) },
                { member: "VacancyAction", key: "barLightAreaProfileVacancyAction", names: control.vacancyActionNames, texts: control.texts(control.vacancyActionKeys) }
            ]
            InspectorField {
                width: parent.width; cell: control.cell
                caption: Shell.text(modelData.key, modelData.key)
                StoredSelectList {
                    objectName: "profile" + modelData.member
                    ignoreChannel: true
                    options: modelData.texts
                    cell: control.cell * 0.8
                    readonly property int shown: modelData.names.indexOf(control.shownProfileValues[modelData.member])
                    onShownChanged: current = shown
                    Component.onCompleted: current = shown
                    onValueChanged: if (changed) control.editProfile(modelData.member, modelData.names[Number(value)])
                }
            }
        }
        Repeater {
            model: [
                { member: "OccupancyLevel", key: "barInspectorLightAreaOccupancyLevel", to: 100, step: 1 },
                { member: "OccupancyScene", key: "barInspectorLightAreaOccupancyScene", to: 15, step: 1 },
                { member: "VacancyLevel", key: "barInspectorLightAreaVacancyLevel", to: 100, step: 1 },
                { member: "VacancyScene", key: "barInspectorLightAreaVacancyScene", to: 15, step: 1 },
                { member: "TargetLuminosity", key: "barLightAreaProfileTargetLuminosity", to: 5000, step: 1 },
                { member: "Hysteresis", key: "barInspectorLightAreaHysteresis", to: 100, step: 1 },
                { member: "TuningSpeed", key: "barInspectorLightAreaTuningSpeed", to: 5000, step: 100 },
                { member: "HoldTime", key: "barLightAreaProfileHoldTime", to: 3600, step: 10 }
            ]
            InspectorField {
                width: parent.width; cell: control.cell
                caption: Shell.text(modelData.key, modelData.key)
                valueText: String(profileSlider.value)
                StoredSlider {
                    id: profileSlider
                    objectName: "profile" + modelData.member
                    width: parent.width
                    ignoreChannel: true
                    from: 0; to: modelData.to; stepSize: modelData.step
                    cell: control.cell * 0.8
                    readonly property var shown: Number(control.shownProfileValues[modelData.member] || 0)
                    onShownChanged: current = shown
                    Component.onCompleted: current = shown
                    onMoved: control.editProfile(modelData.member, value)
                }
            }
        }
    }

    // The area's push buttons, named from their devices, with their presets.
    InspectorTab {
        objectName: "buttonsTab"
        anchors.fill: parent
        caption: control.buttonsCaption
        currentTab: control.currentTab
        cell: control.cell
        StoredChannelView { id: buttonsView; objectName: "buttons"; visible: false }
        Repeater {
            model: buttonsView.value ? buttonsView.value : []
            Column {
                readonly property int buttonIndex: index
                readonly property var button: modelData
                width: parent.width
                spacing: control.cell * 0.15
                Text {
                    objectName: "buttonName_" + index
                    width: parent.width
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: Shell.text("barLightAreaButton", "Button") + " " + (index < control.buttonsNames.length ? control.buttonsNames[index] : "")
                          + ", " + Shell.text("barLightAreaPreset", "preset") + " " + control.presetName(modelData.preset)
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: control.cell * 0.4
                }
                Flow {
                    width: parent.width
                    spacing: control.cell * 0.2
                    Repeater {
                        model: Object.keys(control.daliButtonsPresets)
                        Rectangle {
                            readonly property bool chosen: String(button.preset) === modelData
                            objectName: "preset_" + buttonIndex + "_" + modelData
                            width: presetText.implicitWidth + control.cell * 0.4
                            height: control.cell * 0.7
                            radius: control.cell * 0.1
                            color: chosen ? "#2f62ad" : "transparent"
                            border { width: 1; color: "#4a525c" }
                            Text {
                                id: presetText
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: control.daliButtonsPresets[modelData]
                                color: chosen ? "white" : "#1f2328"
                                font.pixelSize: control.cell * 0.35
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: control.enabled
                                onClicked: control.editButtonPreset(buttonIndex, modelData)
                            }
                        }
                    }
                }
            }
        }
    }

    // Measured luminosity (the line every 500 ms, the points as reported:
    // green valid, red not) and presence, 180 s at a time.
    Item {
        objectName: "chartTab"
        anchors.fill: parent
        visible: control.currentTab === control.chartCaption

        Text {
            id: luminosityText
            objectName: "curLuminocity"
            anchors { left: parent.left; top: parent.top }
            textFormat: Text.PlainText
            text: Shell.text("barInspectorLightAreaLuminosity", "Luminosity: %1 lx").arg(control.curLuminocity)
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: control.cell * 0.4
        }
        Charts.ChartView {
            id: chart
            objectName: "luminosityChart"
            anchors { left: parent.left; right: parent.right; top: luminosityText.bottom; bottom: chartButtons.top }
            antialiasing: true
            animationOptions: Charts.ChartView.NoAnimation
            backgroundColor: "transparent"
            legend.visible: false
            margins { left: 0; right: 0; top: 0; bottom: 0 }

            Charts.DateTimeAxis {
                id: timeAxis
                format: "hh:mm:ss"
                tickCount: 3
                labelsColor: Shell.colour("window.controls", "#A0A0A0")
                gridLineColor: "#4a525c"
            }
            Charts.ValueAxis {
                id: luminosityAxis
                min: -0.5
                max: 12.5
                labelFormat: "%.0f"
                labelsColor: Shell.colour("window.controls", "#A0A0A0")
                gridLineColor: "#4a525c"
            }
            Charts.ValueAxis {
                id: presenceAxis
                min: 0
                max: 1
                visible: false
            }
            Charts.LineSeries {
                id: lineSeriesItem
                axisX: timeAxis
                axisY: luminosityAxis
                color: "#3d7bd9"
                width: 2
            }
            Charts.ScatterSeries {
                id: validSeriesItem
                axisX: timeAxis
                axisY: luminosityAxis
                color: "#2fbf4f"
                borderColor: "#2fbf4f"
                markerSize: control.cell * 0.15
            }
            Charts.ScatterSeries {
                id: invalidSeriesItem
                axisX: timeAxis
                axisY: luminosityAxis
                color: "#e0403a"
                borderColor: "#e0403a"
                markerSize: control.cell * 0.15
            }
            Charts.ScatterSeries {
                id: presenceSeriesItem
                axisX: timeAxis
                axisYRight: presenceAxis
                color: "#f0b429"
                borderColor: "#f0b429"
                markerShape: Charts.ScatterSeries.MarkerShapeRectangle
                markerSize: control.cell * 0.15
            }

            // Dragging moves the window by the share of the chart's width
            // the pointer travelled; the wheel by a tenth of it per notch.
            MouseArea {
                objectName: "chartArea"
                anchors.fill: parent
                property real pressX: 0
                onPressed: {
                    pressX = mouse.x
                    control.chartPressed()
                }
                onPositionChanged: if (pressed && chart.width > 0) control.chartMoved((pressX - mouse.x) / chart.width)
                onWheel: {
                    control.chartPressed()
                    control.chartMoved(-(wheel.angleDelta.y + wheel.angleDelta.x) / 1200)
                }
            }
        }
        Row {
            id: chartButtons
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            spacing: control.cell * 0.5
            TextButton {
                objectName: "chartToLeft"
                text: Shell.text("barInspectorLightAreaChartOldest", "Oldest")
                onClicked: control.chartToLeft()
            }
            TextButton {
                objectName: "chartToRight"
                text: Shell.text("barInspectorLightAreaChartNewest", "Newest")
                accent: !control.followChart
                onClicked: control.chartToRight()
            }
        }
    }
}
