import QtQuick 2.15
import QtQuick.Window 2.15
import Ferlo 1.0
import "Common/Bars"
import "Common/Controls"
import "Common/SideBars"

// The main window. The centre area (where the scene and the centre bars live)
// hides while the application is paused. A running project shows the
// building; where the scene cannot draw it (no OpenGL, 3D switched off, a
// location without a view) its outline instead. While a load runs the page
// says so; without a project it offers every way to open one. The window
// keeps its own title ("PAVIK connect", with the project's name once one is
// shown). Its texts come from the language pack (Shell.text); a right-to-left
// language mirrors the layout.
FerloWindow {
    id: root
    objectName: "mainWindow"
    visible: true
    width: 1280
    height: 800
    color: "#1d2126"

    readonly property bool paused: typeof pApplication !== "undefined" && pApplication ? pApplication.isPaused : false
    readonly property bool hasProject: typeof currentProject !== "undefined" && currentProject !== null
    readonly property bool hasLogic: typeof logic !== "undefined" && logic !== null
    readonly property bool projectActive: hasProject && hasLogic && logic.projectStatus === ProjectStatus.Active
    // A load runs, or the first one has not begun yet (the session has not
    // looked at its source).
    readonly property bool loading: hasLogic && (logic.loading || logic.projectInfo.type === undefined)
    // The building cannot be drawn here: the outline stands in for it.
    readonly property bool sceneFallback: projectActive && (!mnemo.canDraw
        || (typeof ClientSettings !== "undefined" && ClientSettings !== null && !ClientSettings.start3D))
    // A bar shown over the page takes the input the scene would get,
    // unless it leaves the scene to the user (sceneInput).
    readonly property bool modalBarShown: {
        for (var i = 0; i < dynBarsContainer.children.length; ++i)
            if (dynBarsContainer.children[i].visible && !dynBarsContainer.children[i].sceneInput)
                return true
        return findServerLoader.active
    }

    // Escape: the topmost bar the user may close goes; without one the page
    // goes up a location. A bar that must stay for now keeps Escape: the
    // bars under it may hold the code it waits in.
    onBackPressed: {
        for (var i = dynBarsContainer.children.length - 1; i >= 0; --i) {
            var bar = dynBarsContainer.children[i]
            if (!bar.visible || bar.close === undefined)
                continue
            if (bar.closable === false)
                return
            if (bar.showCloseButton !== false) {
                bar.close()
                return
            }
        }
        if (findServerLoader.active) {
            findServerLoader.active = false
            return
        }
        mainInterface.navigationBack()
    }

    // The layout grid follows the window.
    onWidthChanged: if (typeof ui !== "undefined" && ui) ui.settingsChanged()
    onHeightChanged: if (typeof ui !== "undefined" && ui) ui.settingsChanged()

    // The preferences, on the project page of a kind of source ("cloud",
    // "broker", ...), or on their first page.
    function openPreferences(sourceKind) {
        var bar = mainInterface.createPreferencesBar(sourceKind ? "projectSettings" : "")
        if (!bar)
            return
        if (sourceKind && bar.page && bar.page.showPage)
            bar.page.showPage(sourceKind)
        bar.open()
    }
    // Channel values in hundredths and the whole numbers bars show (bars
    // reach these through their window): halves round upwards, a value that
    // is no number reads 0.
    function rawToVal(raw) {
        var value = Math.floor(Number(raw) / 100 + 0.5)
        return isFinite(value) ? value : 0
    }
    function valToRaw(value) {
        return Math.round(Number(value) * 100)
    }
    // An equipment chip of the outline: the equipment's own bar, else its
    // inspector page.
    function openEquipment(devId) {
        var control = mnemo.findControl(devId)
        if (control && control.openEquipmentBar())
            return
        if (typeof engine !== "undefined" && engine)
            engine.openInspectorBar(devId)
    }

    Rectangle {
        id: header
        objectName: "header"
        // Right-to-left languages see the shell mirrored.
        LayoutMirroring.enabled: Shell.rightToLeft
        LayoutMirroring.childrenInherit: true
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        color: "#2b3138"

        // A narrow header gives way in turn: the title and the location's
        // name are cut short to a floor, then the version goes, then the two
        // are cut further.
        readonly property real middleWidth: labelsControls.visible ? labelsControls.width + 2 * 24 : 24
        readonly property real leftFixed: (returnButton.visible ? 16 + returnButton.width : 0)
                                          + (backButton.visible ? 16 + backButton.width : 0)
                                          + (locationName.visible ? 16 : 0)
                                          + (homeLocationLink.visible ? 16 + homeLocationLink.width : 0)
        readonly property real namesRoom: width - 2 * 16 - leftFixed - middleWidth - rightRow.width
        readonly property real titleFloor: Math.min(titleText.implicitWidth, 180)
        readonly property real locationFloor: locationName.visible ? Math.min(locationName.implicitWidth, 120) : 0
        readonly property bool versionShown: namesRoom - titleFloor - locationFloor - versionText.implicitWidth - 24 >= 0
        // What the title and the location's name share.
        readonly property real namesWidth: namesRoom - (versionShown ? versionText.implicitWidth + 24 : 0)
        // The free span between the side rows, wherever mirroring puts them.
        readonly property real gapStart: (Shell.rightToLeft ? rightRow.x + rightRow.width : leftRow.x + leftRow.width) + 24
        readonly property real gapEnd: (Shell.rightToLeft ? leftRow.x : rightRow.x) - 24

        Row {
            id: leftRow
            objectName: "headerLeft"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 16
            // Shown while a portal's project is open: back to the project
            // it left, where the portal was used. Hidden while a load runs,
            // which would refuse it.
            TextButton {
                id: returnButton
                objectName: "returnButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasLogic && logic.canReturn && !logic.loading
                implicitHeight: 32
                text: "\u00ab " + Shell.text("navigationPreviousProject", "Previous project")
                onClicked: logic.gotoPrevious()
            }
            Text {
                id: titleText
                objectName: "titleText"
                anchors.verticalCenter: parent.verticalCenter
                // What the location's name leaves, but never cut to nothing.
                width: Math.min(implicitWidth, Math.max(60, header.namesWidth - header.locationFloor))
                elide: Text.ElideRight
                // The project's title comes from its archive: never markup.
                text: root.title
                textFormat: Text.PlainText
                color: "#e8eaed"
                font.pixelSize: 20
            }
            // Where the building is shown, and the way up.
            TextButton {
                id: backButton
                objectName: "backButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasProject && mainInterface.canGoBack
                implicitHeight: 32
                text: "\u2039 " + Shell.text("navigationBack", "Back")
                onClicked: mainInterface.navigationBack()
            }
            Text {
                id: locationName
                objectName: "locationName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(40, header.namesWidth - titleText.width))
                elide: Text.ElideRight
                visible: root.hasProject
                text: mainInterface.currentLocName
                textFormat: Text.PlainText
                color: "#9aa3ad"
                font.pixelSize: 16
            }
            // The shown location as the user's home, where the project opens.
            HomeLocationLink {
                id: homeLocationLink
                objectName: "homeLocationLink"
                anchors.verticalCenter: parent.verticalCenter
                interfaceControl: mainInterface
            }
        }
        // The labels over the scene, and while lighting is shown alone the
        // line the labels of its page show (a tap steps to the next).
        Row {
            id: labelsControls
            objectName: "labelsControls"
            readonly property bool hasSettings: typeof ClientSettings !== "undefined" && ClientSettings !== null
            readonly property bool labelsOn: hasSettings ? ClientSettings.showLabels : false
            readonly property var lighting: mainInterface.subgStates ? mainInterface.subgStates[SubgineryType.Lighting] || null : null
            // The names of each lighting page's label lines, by the value of
            // the setting that picks them.
            readonly property var lampKeys: ["enumLightFilterBrightness", "enumLightFilterName", "enumLightFilterAddress",
                "enumLightFilterDaliPhysicalMinLevel", "enumLightFilterDaliMinMaxLevels", "enumLightFilterDaliPowerOnLevel",
                "enumLightFilterDaliSystemFailureLevel", "enumLightFilterDaliGroups", "enumLightFilterDaliFadeTime",
                "enumLightFilterDaliFadeRate", "enumLightFilterColorTMP", "enumLightFilterEmergency"]
            readonly property var areaKeys: ["enumLightAreaFilterState", "enumLightAreaFilterName",
                "enumLightAreaFilterTuningType", "enumLightAreaFilterPresenceActions",
                "enumLightAreaFilterTargetLuminocity", "enumLightAreaFilterHysteresis", "enumLightAreaFilterTuningSpeed"]
            readonly property var sensorKeys: ["enumLightSensFilterAddress", "enumLightSensFilterName",
                "enumLightSensFilterGroups", "enumLightSensFilterState", "enumLightSensFilterHoldTime"]
            // The page shown picks its line as its labels do: the lamps above
            // the areas' layer, the sensors below it.
            readonly property var lines: !lighting || lighting.layer > SubgineryState.LightingAreas
                                         ? {"setting": "lightFilter", "keys": lampKeys}
                                         : lighting.layer < SubgineryState.LightingAreas
                                           ? {"setting": "lightSensFilter", "keys": sensorKeys}
                                           : {"setting": "lightAreaFilter", "keys": areaKeys}
            // Centred, unless that would put it over a side row.
            x: Math.max(header.gapStart, Math.min((header.width - width) / 2, header.gapEnd - width))
            anchors.verticalCenter: parent.verticalCenter
            spacing: 24
            visible: root.hasProject && hasSettings
            Text {
                objectName: "labelsButton"
                text: parent.labelsOn ? Shell.text("labelsHide", "Hide labels") : Shell.text("labelsShow", "Show labels")
                color: "#78a6f0"
                font.pixelSize: 14
                MouseArea { anchors.fill: parent; onClicked: ClientSettings.showLabels = !ClientSettings.showLabels }
            }
            Text {
                objectName: "lightFilterButton"
                readonly property var lines: parent.lines
                readonly property int filter: parent.hasSettings ? ClientSettings[lines.setting] : 0
                // A value the button does not step through (the lamps'
                // Unknown) is named as such, and a tap starts over.
                readonly property bool known: filter >= 0 && filter < lines.keys.length
                visible: parent.labelsOn && !!parent.lighting && parent.lighting.state === SubgineryState.MONOPOLY
                text: Shell.text(known ? lines.keys[filter] : "enumLightFilterUnknown")
                color: "#e8eaed"
                font.pixelSize: 14
                MouseArea {
                    anchors.fill: parent
                    onClicked: ClientSettings[parent.lines.setting] = parent.known ? (parent.filter + 1) % parent.lines.keys.length : 0
                }
            }
        }
        Row {
            id: rightRow
            objectName: "headerRight"
            anchors {
                right: parent.right
                rightMargin: header.versionShown ? 16 + versionText.implicitWidth + 24 : 16
                verticalCenter: parent.verticalCenter
            }
            spacing: 24
            // How the running project's connection stands.
            Row {
                objectName: "connectionState"
                readonly property int state: root.hasLogic ? logic.connectionState : ConnectionState.None
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                visible: state !== ConnectionState.None
                readonly property color tone: state === ConnectionState.Connected ? "#5cb85c"
                                            : state === ConnectionState.Lost ? "#f0b429"
                                            : state === ConnectionState.Failed ? "#ff7a72" : "#9aa3ad"
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10; height: 10; radius: 5
                    color: parent.tone
                }
                Text {
                    objectName: "connectionStateText"
                    text: parent.state === ConnectionState.Connected ? Shell.text("connectionConnected", "Connected")
                        : parent.state === ConnectionState.Lost ? Shell.text("connectionLost", "Connection lost, retrying")
                        : parent.state === ConnectionState.Failed ? Shell.text("connectionFailed", "Not loaded")
                        : Shell.text("connectionConnecting", "Connecting")
                    color: parent.tone
                    font.pixelSize: 14
                }
            }
            // The journal and the alarms map of the running project; the
            // bars leave the away timer running.
            Repeater {
                model: [{ name: "journalButton", key: "journalOpen", bar: "Classic/Common/History/HistoryTopBar" },
                    { name: "alarmsMapButton", key: "alarmsMapOpen", bar: "Classic/Common/AlarmsMap/AlarmsMapTopBar" }]
                Text {
                    objectName: modelData.name
                    visible: root.projectActive
                    text: Shell.text(modelData.key)
                    color: "#78a6f0"
                    font.pixelSize: 14
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            var bar = mainInterface.createBar(modelData.bar)
                            if (!bar)
                                return
                            bar.setLockAwayProcessor(false)
                            bar.open()
                        }
                    }
                }
            }
            Text {
                objectName: "findServerButton"
                text: Shell.text("findServer", "Find a server")
                color: "#78a6f0"
                font.pixelSize: 14
                MouseArea { anchors.fill: parent; onClicked: findServerLoader.active = true }
            }
            Text {
                objectName: "preferencesButton"
                text: Shell.text("preferencesTitle", "Preferences")
                color: "#78a6f0"
                font.pixelSize: 14
                MouseArea { anchors.fill: parent; onClicked: root.openPreferences("") }
            }
        }
        Text {
            id: versionText
            objectName: "versionText"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            visible: header.versionShown
            text: typeof ferloVersion !== "undefined" ? ferloVersion : ""
            color: "#9aa3ad"
            font.pixelSize: 12
        }
    }

    Item {
        id: centreBarsContainer
        objectName: "centreBarsContainer"
        LayoutMirroring.enabled: Shell.rightToLeft
        LayoutMirroring.childrenInherit: true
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
            // A tap on a control of the building (or a mark picked by two
            // fingers) clicks like a button.
            onPlayTouch: if (typeof Audio !== "undefined" && Audio) Audio.playTouch()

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
        // scene is drawn in and above the status bar, which would cover the
        // bottom corners. The status bar lies in the root interface, which
        // starts above the header: its top is moved into this container.
        WidgetsArea {
            id: widgetsArea
            objectName: "widgetsArea"
            // The lowest edge of the shown gadgets in the top right corner,
            // which the alert bars keep clear of (0 without one).
            readonly property real rightTopBottom: {
                var bottom = 0
                for (var i = 0; i < children.length; ++i) {
                    var gadget = children[i]
                    if (gadget.visible && gadget.corner === 2) // RightTop
                        bottom = Math.max(bottom, gadget.y + gadget.height)
                }
                return visible ? bottom : 0
            }
            x: mnemo.x + mnemo.virtualView.x
            y: mnemo.y + mnemo.virtualView.y
            width: mnemo.virtualView.width
            height: Math.max(0, Math.min(mnemo.virtualView.height,
                                         (statusBar.visible && statusBar.width > 0
                                          ? statusBar.y + mainInterface.y - centreBarsContainer.y
                                          : centreBarsContainer.height)
                                         - y))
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
            id: rightBars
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

        // While a load runs: what the user waits for (the loading bar shows
        // over it, with its user list when the project asks for one).
        Column {
            objectName: "loadingState"
            anchors.centerIn: parent
            spacing: 12
            visible: !root.hasProject && root.loading

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Shell.text("projectLoading", "Opening the project")
                color: "#e8eaed"
                font.pixelSize: 26
            }
        }

        Column {
            objectName: "emptyProjectState"
            anchors.centerIn: parent
            spacing: 12
            visible: !root.hasProject && !root.loading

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
                text: Shell.text("noProjectLoaded", "No project is open")
                color: "#e8eaed"
                font.pixelSize: 26
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Shell.text("noProjectHint", "")
                color: "#9aa3ad"
                font.pixelSize: 16
            }
            // Every way to open a project, as the hint names them.
            Flow {
                objectName: "projectSourceButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(centreBarsContainer.width - 48, 900)
                spacing: 12
                TextButton {
                    objectName: "openFileButton"
                    accent: true
                    text: Shell.text("openProjectFile", "Open a file")
                    onClicked: projectFileDialog.open()
                }
                TextButton {
                    objectName: "openDemoButton"
                    text: Shell.text("openDemoProject", "Demo building")
                    onClicked: if (typeof Global !== "undefined" && Global) Global.setProjectEmbedded(Global.projectEmbedded())
                }
                TextButton {
                    objectName: "openCloudButton"
                    text: Shell.text("openCloudCode", "Cloud code")
                    onClicked: root.openPreferences("cloud")
                }
                TextButton {
                    objectName: "openBrokerButton"
                    text: Shell.text("openBroker", "Broker")
                    onClicked: root.openPreferences("broker")
                }
                TextButton {
                    objectName: "findServerPageButton"
                    text: Shell.text("findServer", "Find a server")
                    onClicked: findServerLoader.active = true
                }
            }
        }

        // Where the building cannot be drawn: the running project as a list
        // whose equipment opens its bar or inspector page.
        Loader {
            id: outlineLoader
            objectName: "outlineLoader"
            anchors.fill: parent
            active: root.sceneFallback
            source: "qrc:/Classic/Common/ProjectOutline.qml"
            onLoaded: item.outline = logic.outline()
            Connections {
                target: outlineLoader.item
                ignoreUnknownSignals: true
                function onEquipmentChosen(devId) { root.openEquipment(devId) }
            }
        }
    }

    // Picks a project archive. The dialog, and the dialogs module with the
    // widgets it brings, are made when first asked for, not before the
    // window's first frame.
    Loader {
        id: projectFileDialog
        objectName: "projectFileDialog"
        active: false
        source: "qrc:/Classic/Common/ProjectFileDialog.qml"
        function open() {
            active = true
            if (item)
                item.open()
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
        LayoutMirroring.enabled: Shell.rightToLeft
        LayoutMirroring.childrenInherit: true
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
        LayoutMirroring.enabled: Shell.rightToLeft
        LayoutMirroring.childrenInherit: true
        anchors.centerIn: parent
        spacing: 8
        visible: root.paused

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Shell.text("applicationPaused", "Paused")
            color: "#f0b429"
            font.pixelSize: 32
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Shell.text("applicationPausedHint", "")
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
        LayoutMirroring.enabled: Shell.rightToLeft
        LayoutMirroring.childrenInherit: true
        anchors.fill: parent

        // Alarms and events of the live equipment, at the right edge beside
        // the right side bars and below the top right gadgets (never over
        // either); the alert controllers fill them.
        Column {
            objectName: "alertBars"
            anchors {
                right: parent.right
                top: parent.top
                margins: 8
                topMargin: widgetsArea.rightTopBottom > 0
                           ? Math.max(56, centreBarsContainer.y + widgetsArea.y + widgetsArea.rightTopBottom + 8) : 56
                rightMargin: 8 + (rightBars.visible && rightBars.width > 0
                                  ? root.rightMargin + rightBars.width + rightBars.spacing : 0)
            }
            spacing: 8

            AlarmsBar { id: alarmsBar }
            // Which events the events bar lists: all, or only the alarmed ones.
            Text {
                id: eventsFilterSelector
                objectName: "eventsFilterSelector"
                property bool alarmedOnly: false
                visible: eventsBar.count > 0 && !eventsBar.hidden
                anchors.right: parent.right
                text: Shell.text(alarmedOnly ? "barEventsFilterAlarmed" : "barEventsFilterAll",
                                alarmedOnly ? "Alarmed only" : "All events")
                color: "#9aa3ad"
                font.pixelSize: 12
                MouseArea { anchors.fill: parent; onClicked: parent.alarmedOnly = !parent.alarmedOnly }
            }
            EventsBar { id: eventsBar; alarmedOnly: eventsFilterSelector.alarmedOnly }
        }

        // The status bar, below the modal bars: the shown location's buttons
        // (scenarios, portals, dashboards), in a demo the demo button, the
        // web interface and the kept error messages. Hidden while the
        // hardware configuration is logged in.
        Row {
            id: statusBar
            objectName: "statusBar"
            readonly property var location: mainInterface.project
                ? mainInterface.project.location(mainInterface.currentLocId) : null
            readonly property bool configuring: typeof bamCfgManager !== "undefined" && bamCfgManager !== null
                && bamCfgManager.logged
            anchors { left: parent.left; bottom: parent.bottom; leftMargin: root.leftMargin + 16; bottomMargin: 16 }
            spacing: 8
            visible: root.hasProject && !configuring
            Repeater {
                objectName: "statusBarButtons"
                model: statusBar.location ? statusBar.location.engineries : []
                StatusButton {
                    objectName: "statusButton_" + index
                    control: modelData
                }
            }
            StatusButton {
                objectName: "demoModeButton"
                visible: demoMode.readyToDemo
                control: demoMode
            }
            DemoModeControl {
                id: demoMode
                objectName: "demoModeControl"
            }
            // The installation's web interface, for a broker's project.
            WebInterfaceButton {
                objectName: "webInterfaceButton"
            }
            // The critical messages the program kept: shown once there is
            // one, outlined while some are unseen; a tap lists them.
            StatusButton {
                objectName: "logButton"
                readonly property QtObject container: typeof logContainer !== "undefined" ? logContainer : null
                visible: !!container && !container.empty
                icon: "Warning.svg"
                iconColours: "fill=badState;stroke=" + tone
                text: Shell.text("statusBarLog", "Errors")
                outlined: !!container && container.changed
                onClicked: {
                    var bar = mainInterface.createBar("Classic/Common/Bars/LogModalBar")
                    if (bar)
                        bar.open()
                }
            }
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
