import QtQuick 2.15
import Ferlo 1.0
import "../../../Controls"

// One instance of a DALI-2 input device (light or presence sensor, push
// button): the device's operation mode and groups, the instance's groups,
// enable, event scheme, priority and filter, and the times of its kind.
Dali2InstanceCtrl {
    id: control
    objectName: "dali2Instance"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members
    property bool discovery: false
    property bool discoveryIsValid: false
    property bool askDiscovery: false
    readonly property var actions: pageActions.list
    function doAction(cmd) { pageActions.run(cmd) }

    property alias operationMode: operationModeView
    property alias groupsGrid: groupsGridView
    property alias groups0: groups0View
    property alias groups1: groups1View
    property alias groups2: groups2View
    property alias resolution: resolutionView
    property alias enabledCheckBox: enabledView
    property alias eventScheme: eventSchemeView
    property alias eventPriority: eventPriorityView
    property alias eventFilter: eventFilterView
    property alias currentPresence: currentPresenceView
    property alias currentLuminocity: currentLuminocityView
    property alias lastEvent: lastEventView
    property alias deadTime: deadTimeView
    property alias reportTime: reportTimeView
    property alias holdTime: holdTimeView
    property alias hysteresis: hysteresisView
    property alias hysteresisMin: hysteresisMinView
    property alias shortTime: shortTimeView
    property alias shortTimeMin: shortTimeMinView
    property alias doubleTime: doubleTimeView
    property alias doubleTimeMin: doubleTimeMinView
    property alias repeatTime: repeatTimeView
    property alias stuckTime: stuckTimeView

    readonly property string commonCaption: Shell.text("barEntityPropertiesTabCommonTitle", "Common")
    readonly property string instanceCaption: Shell.text("barEntityPropertiesTabInstanceTitle", "Instance")
    readonly property real cell: body.cell
    // Which group editor the common tab shows: -1 the device's, else an instance list.
    property int groupList: -1

    property var schemeKeys: ["barEntityPropertyProviderDali2InstanceSchemeTypeNumber",
        "barEntityPropertyProviderDali2InstanceSchemeAddressType",
        "barEntityPropertyProviderDali2InstanceSchemeAddressNumber",
        "barEntityPropertyProviderDali2InstanceSchemeDeviceGroupType",
        "barEntityPropertyProviderDali2InstanceSchemeInstanceGroupType"]
    property var buttonEventKeys: ["barEntityPropertyProviderDali2InstanceButtonReleased",
        "barEntityPropertyProviderDali2InstanceButtonPressed",
        "barEntityPropertyProviderDali2InstanceButtonShortPress",
        "barEntityPropertyProviderDali2InstanceButtonDoublePress",
        "barEntityPropertyProviderDali2InstanceButtonLongPressStart",
        "barEntityPropertyProviderDali2InstanceButtonLongPressRepeat",
        "barEntityPropertyProviderDali2InstanceButtonLongPressStop",
        "barEntityPropertyProviderDali2InstanceButtonStuckFree"]
    property var lightFilterKeys: ["barEntityPropertyProviderDali2InstanceFilterIlluminance"]
    property var presenceFilterKeys: ["barEntityPropertyProviderDali2InstanceFilterOccupied",
        "barEntityPropertyProviderDali2InstanceFilterVacant", "barEntityPropertyProviderDali2InstanceFilterRepeat",
        "barEntityPropertyProviderDali2InstanceFilterMovement", "barEntityPropertyProviderDali2InstanceFilterNoMovement"]

    function texts(keys) { return keys.map(function(key) { return Shell.text(key, key) }) }
    function bits(keys) { return keys.map(function(key, i) { return { bit: 1 << i, text: Shell.text(key, key) } }) }

    DaliPageActions {
        id: pageActions
        control: control
    }

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [control.commonCaption, control.instanceCaption]
        membersCaption: Shell.text("barInspectorEquipment", "Equipment")
    }

    InspectorTab {
        objectName: "commonTab"
        anchors.fill: parent
        caption: control.commonCaption
        currentTab: control.currentTab
        cell: control.cell
        Row {
            spacing: control.cell * 0.3
            Repeater {
                model: [Shell.text("barEntityPropertyProviderDali2InstanceGroupsLabel", "Groups"), "0", "1", "2"]
                Text {
                    objectName: "groupList_" + index
                    textFormat: Text.PlainText
                    text: modelData
                    color: control.groupList === index - 1 ? "#f0b429" : "#1f2328"
                    font.pixelSize: control.cell * 0.4
                    MouseArea { anchors.fill: parent; onClicked: control.groupList = index - 1 }
                }
            }
        }
        StoredMultiGroup { id: groupsGridView; objectName: "groupsGrid"; count: 32; visible: control.groupList === -1; cell: control.cell * 0.7 }
        StoredSingleGroup { id: groups0View; objectName: "groups0"; count: 32; visible: control.groupList === 0; cell: control.cell * 0.7 }
        StoredSingleGroup { id: groups1View; objectName: "groups1"; count: 32; visible: control.groupList === 1; cell: control.cell * 0.7 }
        StoredSingleGroup { id: groups2View; objectName: "groups2"; count: 32; visible: control.groupList === 2; cell: control.cell * 0.7 }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDali2InstanceOperationModeLabel", "Operation Mode")
            valueText: String(operationModeView.value)
            StoredSlider { id: operationModeView; objectName: "operationMode"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDali2InstanceResolutionLabel", "Resolution")
            valueText: String(resolutionView.value)
            StoredSlider { id: resolutionView; objectName: "resolution"; width: parent.width; from: 0; to: 255; readOnly: true; cell: control.cell * 0.8 }
        }
    }

    InspectorTab {
        objectName: "instanceTab"
        anchors.fill: parent
        caption: control.instanceCaption
        currentTab: control.currentTab
        cell: control.cell
        StoredCheckBox {
            id: enabledView; objectName: "enabledCheckBox"; cell: control.cell * 0.8
            text: Shell.text("barEntityPropertyProviderDali2InstanceEnabledLabel", "Enabled")
        }
        StoredCheckBox {
            id: currentPresenceView; objectName: "currentPresence"; visible: control.isPSCtrl; readOnly: true
            cell: control.cell * 0.8
            text: Shell.text("barEntityPropertyProviderDali2InstancePresenceLabel", "Presence")
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isLSCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceLuminosityLabel", "Luminosity")
            valueText: String(currentLuminocityView.value)
            StoredSlider { id: currentLuminocityView; objectName: "currentLuminocity"; width: parent.width; from: 0; to: 65535; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceLastEventLabel", "Last Event")
            StoredSelectList { id: lastEventView; objectName: "lastEvent"; readOnly: true; options: control.texts(control.buttonEventKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDali2InstanceEventSchemeLabel", "Event Scheme")
            StoredSelectList { id: eventSchemeView; objectName: "eventScheme"; width: parent.width; options: control.texts(control.schemeKeys); cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDali2InstanceEventPriorityLabel", "Event Priority")
            valueText: String(eventPriorityView.value)
            StoredSlider { id: eventPriorityView; objectName: "eventPriority"; width: parent.width; from: 2; to: 5; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isLSCtrl || control.isPSCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceDeadTimeLabel", "Dead Time, s")
            valueText: String(deadTimeView.value)
            StoredSlider { id: deadTimeView; objectName: "deadTime"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isLSCtrl || control.isPSCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceReportTimeLabel", "Report Time, s")
            valueText: String(reportTimeView.value)
            StoredSlider { id: reportTimeView; objectName: "reportTime"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPSCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceHoldTimeLabel", "Hold Time, s")
            valueText: String(holdTimeView.value)
            StoredSlider { id: holdTimeView; objectName: "holdTime"; width: parent.width; from: 0; to: 254; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isLSCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceHysteresisLabel", "Hysteresis, %")
            valueText: String(hysteresisView.value)
            StoredSlider { id: hysteresisView; objectName: "hysteresis"; width: parent.width; from: 0; to: 25; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isLSCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceHysteresisMinLabel", "Hysteresis Min")
            valueText: String(hysteresisMinView.value)
            StoredSlider { id: hysteresisMinView; objectName: "hysteresisMin"; width: parent.width; from: 0; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceShortTimeMinLabel", "Short Time Min")
            valueText: String(shortTimeMinView.value)
            StoredSlider { id: shortTimeMinView; objectName: "shortTimeMin"; width: parent.width; from: 0; to: 255; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceShortTimeLabel", "Short Time")
            valueText: String(shortTimeView.value)
            StoredSlider { id: shortTimeView; objectName: "shortTime"; width: parent.width; from: 10; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceDoubleTimeMinLabel", "Double Time Min")
            valueText: String(doubleTimeMinView.value)
            StoredSlider { id: doubleTimeMinView; objectName: "doubleTimeMin"; width: parent.width; from: 0; to: 255; readOnly: true; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceDoubleTimeLabel", "Double Time")
            valueText: String(doubleTimeView.value)
            StoredSlider { id: doubleTimeView; objectName: "doubleTime"; width: parent.width; from: 10; to: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceRepeatTimeLabel", "Repeat Time")
            valueText: String(repeatTimeView.value)
            StoredSlider { id: repeatTimeView; objectName: "repeatTime"; width: parent.width; from: 5; to: 100; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell; visible: control.isPBCtrl
            caption: Shell.text("barEntityPropertyProviderDali2InstanceStuckTimeLabel", "Stuck Time")
            valueText: String(stuckTimeView.value)
            StoredSlider { id: stuckTimeView; objectName: "stuckTime"; width: parent.width; from: 5; to: 255; cell: control.cell * 0.8 }
        }
        InspectorField {
            width: parent.width; cell: control.cell
            caption: Shell.text("barEntityPropertyProviderDali2InstanceEventFilterLabel", "Event Filter")
            StoredFlagsTab {
                id: eventFilterView; objectName: "eventFilter"; width: parent.width; cell: control.cell * 0.8
                flags: control.isLSCtrl ? control.bits(control.lightFilterKeys)
                                        : control.isPSCtrl ? control.bits(control.presenceFilterKeys)
                                                           : control.bits(control.buttonEventKeys)
            }
        }
    }
}
