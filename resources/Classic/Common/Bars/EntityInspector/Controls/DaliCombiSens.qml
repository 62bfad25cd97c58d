import QtQuick 2.15
import Ferlo 1.0
import "../../../Controls"

// A combined DALI sensor working on a group of gear: the target group, and
// the light sensor's mode, tuning speed and luminosities or the presence
// sensor's delay, sensitivity and target level, with a test of that level.
DaliCombiSensCtrl {
    id: control
    objectName: "daliCombiSens"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members
    property bool discovery: false
    property bool discoveryIsValid: false
    property bool askDiscovery: false
    readonly property var actions: pageActions.list
    function doAction(cmd) { pageActions.run(cmd) }

    property alias tarGroups: tarGroupsView
    property alias mode: modeView
    property alias tuningSpeed: tuningSpeedView
    property alias tarLuminosity: tarLuminosityView
    property alias curLuminosity: curLuminosityView
    property alias delay: delayView
    property alias sensitivity: sensitivityView
    property alias tarBrightness: tarBrightnessView

    readonly property string settingsCaption: Shell.text("barEntityPropertiesTabSettingsTitle", "Settings")
    readonly property real cell: body.cell
    property var modeKeys: ["barEntityPropertyProviderDaliCombiSensModeThreshold",
        "barEntityPropertyProviderDaliCombiSensModeConstant"]
    readonly property var tuningSpeeds: ["10", "5", "4", "2", "1", "1/2", "1/3", "1/5"]
    readonly property var delays: ["0.5", "1", "2", "5", "10", "15", "30", "60"]

    function texts(keys) { return keys.map(function(key) { return Shell.text(key, key) }) }

    DaliPageActions {
        id: pageActions
        control: control
    }

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [control.settingsCaption]
        membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    }

    InspectorTab {
        objectName: "settingsTab"
        anchors.fill: parent
        caption: control.settingsCaption
        currentTab: control.currentTab
        cell: control.cell
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barInspectorLabelGroup", "Group")
            StoredSingleGroup {
                id: tarGroupsView; objectName: "tarGroups"; count: 16; cell: control.cell * 0.7
                noneText: Shell.text("barInspectorDaliNoGroup", "None")
            }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCLCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensModeLabel", "Mode")
            StoredSelectList { id: modeView; objectName: "mode"; options: control.texts(control.modeKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCLCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensTuningSpeedLabel", "TuningSpeed, Hz")
            StoredSelectList { id: tuningSpeedView; objectName: "tuningSpeed"; options: control.tuningSpeeds; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCLCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensTargetLuminosityLabel", "TargetLuminosity")
            valueText: String(tarLuminosityView.value)
            StoredSlider { id: tarLuminosityView; objectName: "tarLuminosity"; width: parent.width; from: 0; to: 1023; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCLCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensCurrentLuminosityLabel", "CurrentLuminosity")
            valueText: String(curLuminosityView.value)
            StoredSlider { id: curLuminosityView; objectName: "curLuminosity"; width: parent.width; from: 0; to: 1023; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCPCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensDelayLabel", "Delay, min")
            StoredSelectList { id: delayView; objectName: "delay"; options: control.delays; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCPCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensSensitivityLabel", "Sensitivity")
            valueText: String(sensitivityView.value)
            StoredSlider { id: sensitivityView; objectName: "sensitivity"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isCPCtrl
            caption: Shell.text("barEntityPropertyProviderDaliCombiSensTargetLevelLabel", "TargetLevel")
            valueText: String(tarBrightnessView.value)
            StoredSlider { id: tarBrightnessView; objectName: "tarBrightness"; width: parent.width; from: 1; to: 254; cell: control.cell * 0.8 }
        }
        Text {
            objectName: "testTarget"
            visible: control.isCPCtrl
            enabled: control.enabled && !tarBrightnessView.changed
            opacity: enabled ? 1 : 0.4
            textFormat: Text.PlainText
            text: Shell.text("barEntityPropertyProviderDaliCombiSensTestTargetLabel", "TestTarget")
            color: "#3d7bd9"
            font.pixelSize: control.cell * 0.45
            MouseArea { anchors.fill: parent; onClicked: control.testBrightnessCP() }
        }
    }
}
