import QtQuick 2.15
import QtQuick.Window 2.15
import Ferlo 1.0
import "Common/Bars"
import "Common/Controls"
import "Common/SideBars"

// The main window. The centre area (where the scene and the centre bars live)
// hides while the application is paused; without a project it shows the
// empty-project state. The window keeps its own title ("PAVIK connect", with
// the project's name once one is shown).
FerloWindow {
    id: root
    objectName: "mainWindow"
    visible: true
    width: 1280
    height: 800
    color: "#1d2126"

    readonly property bool paused: typeof pApplication !== "undefined" && pApplication ? pApplication.isPaused : false
    readonly property bool hasProject: typeof currentProject !== "undefined" && currentProject !== null
    readonly property bool projectActive: hasProject && typeof logic !== "undefined" && logic !== null
                                          && logic.projectStatus === ProjectStatus.Active
    // A bar shown over the page takes the input the scene would get,
    // unless it leaves the scene to the user (sceneInput).
    readonly property bool modalBarShown: {
        for (var i = 0; i < dynBarsContainer.children.length; ++i)
            if (dynBarsContainer.children[i].visible && !dynBarsContainer.children[i].sceneInput)
                return true
        return findServerLoader.active
    }

    // The layout grid follows the window.
    onWidthChanged: if (typeof ui !== "undefined" && ui) ui.settingsChanged()
    onHeightChanged: if (typeof ui !== "undefined" && ui) ui.settingsChanged()

    // The loaded language pack's text of a key; the fallback before a pack exists.
    function text(key, fallback) {
        if (typeof Langpack !== "undefined" && Langpack && Langpack[key] !== undefined)
            return Langpack[key]
        return fallback
    }

    Rectangle {
        id: header
        objectName: "header"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        color: "#2b3138"

        Text {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: root.title
            color: "#e8eaed"
            font.pixelSize: 20
        }
        // The labels over the scene, and while lighting is shown alone the
        // line its lamp labels show (a tap steps to the next).
        Row {
            objectName: "labelsControls"
            readonly property bool labelsOn: typeof ClientSettings !== "undefined" && ClientSettings ? ClientSettings.showLabels : false
            readonly property var lighting: mainInterface.subgStates ? mainInterface.subgStates[SubgineryType.Lighting] || null : null
            readonly property var filterKeys: ["Brightness", "Name", "Address", "DaliPhysicalMinLevel", "DaliMinMaxLevels",
                "DaliPowerOnLevel", "DaliSystemFailureLevel", "DaliGroups", "DaliFadeTime", "DaliFadeRate", "ColorTMP", "Emergency"]
            anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter }
            spacing: 24
            visible: root.hasProject && typeof ClientSettings !== "undefined" && ClientSettings !== null
            Text {
                objectName: "labelsButton"
                text: parent.labelsOn ? root.text("labelsHide", "Hide labels") : root.text("labelsShow", "Show labels")
                color: "#3d7bd9"
                font.pixelSize: 14
                MouseArea { anchors.fill: parent; onClicked: ClientSettings.showLabels = !ClientSettings.showLabels }
            }
            Text {
                objectName: "lightFilterButton"
                readonly property int filter: typeof ClientSettings !== "undefined" && ClientSettings ? ClientSettings.lightFilter : 0
                visible: parent.labelsOn && !!parent.lighting && parent.lighting.state === SubgineryState.MONOPOLY
                text: {
                    var key = parent.filterKeys[filter] || ""
                    return root.text("enumLightFilter" + key, key)
                }
                color: "#e8eaed"
                font.pixelSize: 14
                MouseArea {
                    anchors.fill: parent
                    onClicked: ClientSettings.lightFilter = (parent.filter + 1) % parent.parent.filterKeys.length
                }
            }
        }
        Text {
            objectName: "findServerButton"
            anchors { right: versionText.left; rightMargin: 24; verticalCenter: parent.verticalCenter }
            text: root.text("findServer", "Find a server")
            color: "#3d7bd9"
            font.pixelSize: 14
            MouseArea { anchors.fill: parent; onClicked: findServerLoader.active = true }
        }
        Text {
            id: versionText
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: typeof ferloVersion !== "undefined" ? ferloVersion : ""
            color: "#9aa3ad"
            font.pixelSize: 12
        }
    }

    Item {
        id: centreBarsContainer
        objectName: "centreBarsContainer"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        visible: !root.paused

        // The building of the shown project, between the window's safe margins.
        Mnemo {
            id: mnemo
            objectName: "Mnemo"
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            visible: project !== null
            project: mainInterface.project
            innerBounds: Qt.vector4d(root.leftMargin, 0, width - root.rightMargin, 0)
            Behavior on ctrlsOpacity { NumberAnimation { duration: 200 } }
            Behavior on vigettingColor { ColorAnimation { duration: 300 } }
            Behavior on backgroundColor { ColorAnimation { duration: 300 } }

            // Taps, holds, drags, swipes and pinches on the building; the
            // input itself is enabled while the scene has a project.
            Item {
                anchors.fill: parent
                visible: typeof ClientSettings === "undefined" || !ClientSettings || ClientSettings.start3D
                enabled: !mnemo.animated && !root.modalBarShown
                MnemoInputArea {
                    objectName: "mnemoInputArea"
                    anchors.fill: parent
                }
            }
            // The balloons over the equipment, hidden while labels are off.
            LabelsArea {
                objectName: "LabelsArea"
                anchors.fill: parent
                visible: typeof ClientSettings !== "undefined" && ClientSettings ? ClientSettings.showLabels : false
            }
        }

        // The widgets of the current view, over the part of the page the
        // scene is drawn in.
        WidgetsArea {
            objectName: "widgetsArea"
            x: mnemo.x + mnemo.virtualView.x
            y: mnemo.y + mnemo.virtualView.y
            width: mnemo.virtualView.width
            height: mnemo.virtualView.height
            viewport: mnemo.virtualView
            visible: mnemo.visible
        }

        // The subginery side bars: lighting, access, mechanics, shading,
        // handling, alarm, electricity and gas on the left, the rest on the right.
        Column {
            objectName: "leftBars"
            anchors { left: parent.left; top: parent.top; leftMargin: root.leftMargin; topMargin: typeof ui !== "undefined" && ui ? ui.i : 4 }
            spacing: typeof ui !== "undefined" && ui ? ui.i : 4
            visible: root.hasProject
            Repeater {
                model: [SubgineryType.Lighting, SubgineryType.Access, SubgineryType.Mechanics, SubgineryType.Shading,
                    SubgineryType.Handling, SubgineryType.Alarm, SubgineryType.Electricity, SubgineryType.Gas]
                EngineryGroupBar {
                    subginery: modelData
                    side: EngineryGroup.Left
                    subgStates: mainInterface.subgStates
                }
            }
        }
        Column {
            objectName: "rightBars"
            anchors { right: parent.right; top: parent.top; rightMargin: root.rightMargin; topMargin: typeof ui !== "undefined" && ui ? ui.i : 4 }
            spacing: typeof ui !== "undefined" && ui ? ui.i : 4
            visible: root.hasProject
            Repeater {
                model: [SubgineryType.Climate, SubgineryType.Air, SubgineryType.Water, SubgineryType.Multiroom,
                    SubgineryType.Coworking, SubgineryType.Generics, SubgineryType.Cooling, SubgineryType.Heating]
                EngineryGroupBar {
                    anchors.right: parent.right
                    subginery: modelData
                    side: EngineryGroup.Right
                    subgStates: mainInterface.subgStates
                }
            }
        }

        Column {
            objectName: "emptyProjectState"
            anchors.centerIn: parent
            spacing: 12
            visible: !root.hasProject

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96; height: 96; radius: 48
                color: "#3d7bd9"
                Rectangle {
                    anchors.centerIn: parent
                    width: 44; height: 36
                    color: "transparent"
                    border { color: "white"; width: 4 }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.text("noProjectLoaded", "No project is open")
                color: "#e8eaed"
                font.pixelSize: 26
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.text("noProjectHint", "")
                color: "#9aa3ad"
                font.pixelSize: 16
            }
        }

        // The running project, as a list until the scene draws it.
        Loader {
            objectName: "outlineLoader"
            anchors.fill: parent
            active: root.projectActive
            source: "qrc:/Classic/Common/ProjectOutline.qml"
            onLoaded: item.outline = logic.outline()
        }
    }

    // A server found on the network becomes the project source. A listed
    // server keeps its entry (and stored password); a new one is added.
    function chooseServer(address, port, projectName) {
        if (typeof Global === "undefined" || !Global)
            return
        var list = Global.serversRecent
        var row = -1
        for (var i = 0; i < list.length && row < 0; ++i)
            if (list[i].ip === address && list[i].port === port)
                row = i
        if (row < 0)
            Global.addServerProject(address, port, "", projectName, false)
        else
            Global.currentServer = row
        Global.setProjectServer(address, port, "", row >= 0 && list[row].checkPass === true)
    }

    // The find-server bar exists only while it is shown, so nothing probes
    // the network unasked.
    Loader {
        id: findServerLoader
        anchors.centerIn: parent
        active: false
        source: "qrc:/Classic/Common/Bars/ModalBars/Centered/Requesting/FindServerModalBar.qml"
        Connections {
            target: findServerLoader.item
            function onClosed() { findServerLoader.active = false }
            function onServerChosen(address, port, projectName) {
                findServerLoader.active = false
                root.chooseServer(address, port, projectName)
            }
        }
    }

    Column {
        objectName: "pausedState"
        anchors.centerIn: parent
        spacing: 8
        visible: root.paused

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.text("applicationPaused", "Paused")
            color: "#f0b429"
            font.pixelSize: 32
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.text("applicationPausedHint", "")
            color: "#9aa3ad"
            font.pixelSize: 16
        }
    }

    // The interface's own layer over the window: bars created by name
    // ("rootUI".createBar) appear in its container, short messages in its
    // message bar.
    RootUIControl {
        id: mainInterface
        objectName: "rootUI"
        anchors.fill: parent

        // Alarms and events of the live equipment, at the right edge; the
        // alert controllers fill them.
        Column {
            objectName: "alertBars"
            anchors { right: parent.right; top: parent.top; margins: 8; topMargin: 56 }
            spacing: 8

            AlarmsBar { id: alarmsBar }
            // Which events the events bar lists: all, or only the alarmed ones.
            Text {
                id: eventsFilterSelector
                objectName: "eventsFilterSelector"
                property bool alarmedOnly: false
                visible: eventsBar.count > 0 && !eventsBar.hidden
                anchors.right: parent.right
                text: root.text(alarmedOnly ? "barEventsFilterAlarmed" : "barEventsFilterAll",
                                alarmedOnly ? "Alarmed only" : "All events")
                color: "#9aa3ad"
                font.pixelSize: 12
                MouseArea { anchors.fill: parent; onClicked: parent.alarmedOnly = !parent.alarmedOnly }
            }
            EventsBar { id: eventsBar; alarmedOnly: eventsFilterSelector.alarmedOnly }
        }

        // Modal bars created by name appear here ("dynBarsContainer").
        Item {
            id: dynBarsContainer
            objectName: "CenterBarContainer"
            anchors.fill: parent
        }
        MessageBar { id: messageBar }
        onShowMessage: messageBar.showMessage(text, colour)
    }

    // The swipe hints over everything; controls move it to each gesture.
    SwipeDirCtrl {}
}
