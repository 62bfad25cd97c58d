import QtQuick 2.15
import Ferlo 1.0
import "../../../Controls"

// DALI control gear: its rows, levels, scenes, groups and fades, and the
// emergency, tunable-white or colour settings of the kinds that have them.
// The control binds the editors held in the aliases below; a saved change
// shows once the device has reported it.
DaliLightingCtrl {
    id: control
    objectName: "daliLighting"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members
    property bool discovery: false
    property bool discoveryIsValid: false
    property bool askDiscovery: false
    readonly property var actions: pageActions.list
    function doAction(cmd) { pageActions.run(cmd) }

    property alias groups: groupsView
    property alias fadeTime: fadeTimeView
    property alias fadeRate: fadeRateView
    property alias curLevel: curLevelView
    property alias minLevel: minLevelView
    property alias maxLevel: maxLevelView
    property alias dimmingCurve: dimmingCurveView
    property alias powerOnLevel: powerOnLevelView
    property alias sysFailLevel: sysFailLevelView
    property alias minPhLevel: minPhLevelView
    property alias scenes: scenesView
    property alias chargeLevel: chargeLevelView
    property alias emergencyMode: emergencyModeView
    property alias emergencyLevel: emergencyLevelView
    property alias emergencyMinLevel: emergencyMinLevelView
    property alias emergencyMaxLevel: emergencyMaxLevelView
    property alias daysBetweenFunctionTest: daysBetweenFunctionTestView
    property alias weeksBetweenDurationTest: weeksBetweenDurationTestView
    property alias emergencyStatus: emergencyStatusView
    property alias hardwiredSettings: hardwiredSettingsView
    property alias failureStatus: failureStatusView
    property alias durationTestResult: durationTestResultView
    property alias ratedDuration: ratedDurationView
    property alias untilNextFunctionTest: untilNextFunctionTestView
    property alias untilNextDurationTest: untilNextDurationTestView
    property alias curTmp: curTmpView
    property alias warmestTmp: warmestTmpView
    property alias coolestTmp: coolestTmpView
    property alias channelsCount: channelsCountView

    readonly property string commonCaption: Shell.text("barEntityPropertiesTabCommonTitle", "Common")
    readonly property string levelsCaption: Shell.text("barEntityPropertiesTabLevelsTitle", "Levels")
    readonly property string scenesCaption: Shell.text("barEntityPropertiesTabScenesTitle", "Scenes")
    readonly property string emergencyCaption: Shell.text("barEntityPropertiesTabEmergencyLightTitle", "Emergency light")
    readonly property string temperatureCaption: Shell.text("barEntityPropertiesTabTemperatureTitle", "Temperature")
    readonly property string colorCaption: Shell.text("barEntityPropertiesTabColorTitle", "Color")
    readonly property string maskText: Shell.text("barInspectorDaliMask", "MASK")
    readonly property real cell: body.cell

    property var fadeTimeKeys: ["enumProviderDaliLightingFadeTime0", "enumProviderDaliLightingFadeTime7",
        "enumProviderDaliLightingFadeTime10", "enumProviderDaliLightingFadeTime14",
        "enumProviderDaliLightingFadeTime20", "enumProviderDaliLightingFadeTime28",
        "enumProviderDaliLightingFadeTime40", "enumProviderDaliLightingFadeTime57",
        "enumProviderDaliLightingFadeTime80", "enumProviderDaliLightingFadeTime113",
        "enumProviderDaliLightingFadeTime160", "enumProviderDaliLightingFadeTime226",
        "enumProviderDaliLightingFadeTime320", "enumProviderDaliLightingFadeTime453",
        "enumProviderDaliLightingFadeTime640", "enumProviderDaliLightingFadeTime905"]
    property var fadeRateKeys: ["enumProviderDaliLightingFadeRate28", "enumProviderDaliLightingFadeRate40",
        "enumProviderDaliLightingFadeRate56", "enumProviderDaliLightingFadeRate79",
        "enumProviderDaliLightingFadeRate112", "enumProviderDaliLightingFadeRate158",
        "enumProviderDaliLightingFadeRate224", "enumProviderDaliLightingFadeRate316",
        "enumProviderDaliLightingFadeRate447", "enumProviderDaliLightingFadeRate633",
        "enumProviderDaliLightingFadeRate894", "enumProviderDaliLightingFadeRate1270",
        "enumProviderDaliLightingFadeRate1790", "enumProviderDaliLightingFadeRate2530",
        "enumProviderDaliLightingFadeRate3580"]
    property var curveKeys: ["barEntityPropertyProviderDaliLightingDimmingCurveLogarithmic",
        "barEntityPropertyProviderDaliLightingDimmingCurveLinear"]
    property var emergencyModeKeys: ["barEntityPropertyProviderDaliEmergencyModeRest",
        "barEntityPropertyProviderDaliEmergencyModeNormal", "barEntityPropertyProviderDaliEmergencyModeEmergency",
        "barEntityPropertyProviderDaliEmergencyModeExtendedEmergency",
        "barEntityPropertyProviderDaliEmergencyModeFunctionTest",
        "barEntityPropertyProviderDaliEmergencyModeDurationTest"]
    property var emergencyStatusKeys: ["barEntityPropertyProviderDaliEmergencyStatusInhibit",
        "barEntityPropertyProviderDaliEmergencyStatusFunctionTestDone",
        "barEntityPropertyProviderDaliEmergencyStatusDurationTestDone",
        "barEntityPropertyProviderDaliEmergencyStatusBatteryCharged",
        "barEntityPropertyProviderDaliEmergencyStatusFunctionTestPending",
        "barEntityPropertyProviderDaliEmergencyStatusDurationTestPending",
        "barEntityPropertyProviderDaliEmergencyStatusIdentification",
        "barEntityPropertyProviderDaliEmergencyStatusPhysicallySelected"]
    property var hardwiredKeys: ["barEntityPropertyProviderDaliEmergencyHardwiredInhibit",
        "barEntityPropertyProviderDaliEmergencyHardwiredSwitchOn"]
    property var failureKeys: ["barEntityPropertyProviderDaliEmergencyFailureCircuit",
        "barEntityPropertyProviderDaliEmergencyFailureBatteryDuration",
        "barEntityPropertyProviderDaliEmergencyFailureBattery",
        "barEntityPropertyProviderDaliEmergencyFailureLamp",
        "barEntityPropertyProviderDaliEmergencyFailureFunctionTestDelay",
        "barEntityPropertyProviderDaliEmergencyFailureDurationTestDelay",
        "barEntityPropertyProviderDaliEmergencyFailureFunctionTest",
        "barEntityPropertyProviderDaliEmergencyFailureDurationTest"]

    function texts(keys) { return keys.map(function(key) { return Shell.text(key, key) }) }
    // Bit i of the list is 1 << i.
    function bits(keys) { return keys.map(function(key, i) { return { bit: 1 << i, text: Shell.text(key, key) } }) }
    // A level as the eye sees it through the dimming curve, in percent.
    function levelText(level) {
        level = Number(level)
        if (level === 255)
            return control.maskText
        if (level <= 0)
            return "0"
        var percent = Number(dimmingCurveView.value) === 1 ? level * 100 / 254
                                                            : Math.pow(10, (level - 1) / 253 * 3 - 1)
        return (percent >= 100 ? "100" : percent.toFixed(3)) + " %"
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
        extraPages: [control.commonCaption, control.levelsCaption, control.scenesCaption]
                    .concat(control.isELCtrl ? [control.emergencyCaption] : [])
                    .concat(control.isTWCtrl ? [control.temperatureCaption] : [])
                    .concat(control.isRGBWAFCtrl ? [control.colorCaption] : [])
        membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    }

    InspectorTab {
        objectName: "commonTab"
        anchors.fill: parent
        caption: control.commonCaption
        currentTab: control.currentTab
        cell: control.cell
        StoredMultiGroup {
            id: groupsView
            objectName: "groups"
            count: 16
            cell: control.cell * 0.8
        }
        InspectorField {
            width: parent.width
            cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingFadeTimeLabel", "barEntityPropertyProviderDaliLightingFadeTimeLabel")
            StoredSelectList { id: fadeTimeView; objectName: "fadeTime"; options: control.texts(control.fadeTimeKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width
            cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingFadeRateLabel", "barEntityPropertyProviderDaliLightingFadeRateLabel")
            StoredSelectList { id: fadeRateView; objectName: "fadeRate"; options: control.texts(control.fadeRateKeys); cell: control.cell * 0.8 }
        }
    }

    InspectorTab {
        objectName: "levelsTab"
        anchors.fill: parent
        caption: control.levelsCaption
        currentTab: control.currentTab
        cell: control.cell
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingCurrentLevelLabel", "barEntityPropertyProviderDaliLightingCurrentLevelLabel")
            valueText: control.levelText(curLevelView.value)
            StoredSlider { id: curLevelView; objectName: "curLevel"; width: parent.width; from: 0; to: 254; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingMinLevelLabel", "barEntityPropertyProviderDaliLightingMinLevelLabel")
            valueText: control.levelText(minLevelView.value)
            StoredSlider { id: minLevelView; objectName: "minLevel"; width: parent.width; from: 0; to: 254; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingMaxLevelLabel", "barEntityPropertyProviderDaliLightingMaxLevelLabel")
            valueText: control.levelText(maxLevelView.value)
            StoredSlider { id: maxLevelView; objectName: "maxLevel"; width: parent.width; from: 0; to: 254; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingDimmingCurveLabel", "barEntityPropertyProviderDaliLightingDimmingCurveLabel")
            StoredSelectList { id: dimmingCurveView; objectName: "dimmingCurve"; options: control.texts(control.curveKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingPowerLevelLabel", "barEntityPropertyProviderDaliLightingPowerLevelLabel")
            valueText: control.levelText(powerOnLevelView.value)
            StoredSlider { id: powerOnLevelView; objectName: "powerOnLevel"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingSysFailLevelLabel", "barEntityPropertyProviderDaliLightingSysFailLevelLabel")
            valueText: control.levelText(sysFailLevelView.value)
            StoredSlider { id: sysFailLevelView; objectName: "sysFailLevel"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliLightingPhMinLevelLabel", "barEntityPropertyProviderDaliLightingPhMinLevelLabel")
            valueText: control.levelText(minPhLevelView.value)
            StoredSlider { id: minPhLevelView; objectName: "minPhLevel"; width: parent.width; from: 0; to: 254; readOnly: true; cell: control.cell * 0.8 }
        }
    }

    InspectorTab {
        objectName: "scenesTab"
        anchors.fill: parent
        caption: control.scenesCaption
        currentTab: control.currentTab
        cell: control.cell
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLabelScenes", "barInspectorLabelScenes")
            StoredScenesEQ { id: scenesView; objectName: "scenes"; count: 16; maskText: control.maskText; cell: control.cell * 0.7 }
        }
    }

    InspectorTab {
        objectName: "emergencyTab"
        anchors.fill: parent
        caption: control.isELCtrl ? control.emergencyCaption : ""
        currentTab: control.currentTab
        cell: control.cell
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyEmergencyLevel", "barEntityPropertyProviderDaliEmergencyEmergencyLevel")
            valueText: String(emergencyLevelView.value)
            StoredSlider {
                id: emergencyLevelView; objectName: "emergencyLevel"; width: parent.width; cell: control.cell * 0.8
                from: Number(emergencyMinLevelView.value); to: Number(emergencyMaxLevelView.value)
                readOnly: Number(emergencyMinLevelView.value) === 255 || Number(emergencyMaxLevelView.value) === 255
            }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyDaysBetweenFunctionTest", "barEntityPropertyProviderDaliEmergencyDaysBetweenFunctionTest")
            valueText: String(daysBetweenFunctionTestView.value)
            StoredSlider { id: daysBetweenFunctionTestView; objectName: "daysBetweenFunctionTest"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyWeeksBetweenDurationTest", "barEntityPropertyProviderDaliEmergencyWeeksBetweenDurationTest")
            valueText: String(weeksBetweenDurationTestView.value)
            StoredSlider { id: weeksBetweenDurationTestView; objectName: "weeksBetweenDurationTest"; width: parent.width; from: 0; to: 97; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyChargeLevel", "barEntityPropertyProviderDaliEmergencyChargeLevel")
            valueText: String(chargeLevelView.value)
            StoredSlider { id: chargeLevelView; objectName: "chargeLevel"; width: parent.width; from: 0; to: 254; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyEmergencyMode", "barEntityPropertyProviderDaliEmergencyEmergencyMode")
            StoredSelectList { id: emergencyModeView; objectName: "emergencyMode"; readOnly: true; options: control.texts(control.emergencyModeKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyEmergencyMinLevel", "barEntityPropertyProviderDaliEmergencyEmergencyMinLevel")
            valueText: String(emergencyMinLevelView.value)
            StoredSlider { id: emergencyMinLevelView; objectName: "emergencyMinLevel"; width: parent.width; from: 0; to: 255; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyEmergencyMaxLevel", "barEntityPropertyProviderDaliEmergencyEmergencyMaxLevel")
            valueText: String(emergencyMaxLevelView.value)
            StoredSlider { id: emergencyMaxLevelView; objectName: "emergencyMaxLevel"; width: parent.width; from: 0; to: 255; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyEmergencyStatus", "barEntityPropertyProviderDaliEmergencyEmergencyStatus")
            StoredFlagsTab { id: emergencyStatusView; objectName: "emergencyStatus"; width: parent.width; readOnly: true; flags: control.bits(control.emergencyStatusKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyHardwiredSettings", "barEntityPropertyProviderDaliEmergencyHardwiredSettings")
            StoredFlagsTab { id: hardwiredSettingsView; objectName: "hardwiredSettings"; width: parent.width; readOnly: true; flags: control.bits(control.hardwiredKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyFailureStatus", "barEntityPropertyProviderDaliEmergencyFailureStatus")
            StoredFlagsTab { id: failureStatusView; objectName: "failureStatus"; width: parent.width; readOnly: true; flags: control.bits(control.failureKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyDurationTestResult", "barEntityPropertyProviderDaliEmergencyDurationTestResult")
            valueText: String(durationTestResultView.value)
            StoredSlider { id: durationTestResultView; objectName: "durationTestResult"; width: parent.width; from: 0; to: 510; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyRatedDuration", "barEntityPropertyProviderDaliEmergencyRatedDuration")
            valueText: String(ratedDurationView.value)
            StoredSlider { id: ratedDurationView; objectName: "ratedDuration"; width: parent.width; from: 0; to: 1020; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyUntilNextFunctionTest", "barEntityPropertyProviderDaliEmergencyUntilNextFunctionTest")
            valueText: String(untilNextFunctionTestView.value)
            StoredSlider { id: untilNextFunctionTestView; objectName: "untilNextFunctionTest"; width: parent.width; from: 0; to: 65535; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliEmergencyUntilNextDurationTest", "barEntityPropertyProviderDaliEmergencyUntilNextDurationTest")
            valueText: String(untilNextDurationTestView.value)
            StoredSlider { id: untilNextDurationTestView; objectName: "untilNextDurationTest"; width: parent.width; from: 0; to: 65535; readOnly: true; cell: control.cell * 0.8 }
        }
    }

    InspectorTab {
        objectName: "temperatureTab"
        anchors.fill: parent
        caption: control.isTWCtrl ? control.temperatureCaption : ""
        currentTab: control.currentTab
        cell: control.cell
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliTunableCurrentTmp", "barEntityPropertyProviderDaliTunableCurrentTmp")
            valueText: String(curTmpView.value)
            StoredSlider { id: curTmpView; objectName: "curTmp"; width: parent.width; from: 2000; to: 7000; stepSize: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliTunableWarmestTmp", "barEntityPropertyProviderDaliTunableWarmestTmp")
            valueText: String(warmestTmpView.value)
            StoredSlider { id: warmestTmpView; objectName: "warmestTmp"; width: parent.width; from: 2000; to: 7000; stepSize: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliTunableCoolestTmp", "barEntityPropertyProviderDaliTunableCoolestTmp")
            valueText: String(coolestTmpView.value)
            StoredSlider { id: coolestTmpView; objectName: "coolestTmp"; width: parent.width; from: 2000; to: 7000; stepSize: 100; cell: control.cell * 0.8 }
        }
    }

    InspectorTab {
        objectName: "colorTab"
        anchors.fill: parent
        caption: control.isRGBWAFCtrl ? control.colorCaption : ""
        currentTab: control.currentTab
        cell: control.cell
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDaliRgbwafChannelsCount", "barEntityPropertyProviderDaliRgbwafChannelsCount")
            valueText: String(channelsCountView.value)
            StoredSlider { id: channelsCountView; objectName: "channelsCount"; width: parent.width; from: 0; to: 6; readOnly: true; cell: control.cell * 0.8 }
        }
    }
}
