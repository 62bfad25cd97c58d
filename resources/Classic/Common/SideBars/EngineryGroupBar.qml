import QtQuick 2.15
import Ferlo 1.0

// The side bar of one subginery kind: shown while the kind has something in
// the current location; one cell wide collapsed, two cells and a gap
// expanded, three cells and two gaps alone (monopoly). A tap toggles
// between expanded and alone; a swipe across its edges steps the state.
EngineryGroup {
    id: bar

    // The root UI control's sixteen states; the main page binds them.
    property var subgStates: null
    readonly property var subgState: subgStates && subginery >= 0 && subginery < 16 ? subgStates[subginery] : null
    readonly property int kindState: subgState ? subgState.state : SubgineryState.EXPANDED
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    // The kinds' names (the texts of their expanded state), by SubgineryType.
    readonly property var titleKeys: ["barLightingEventExpanded", "barAccessEventExpanded",
        "barMultiroomEventExpanded", "barWaterEventExpanded", "barClimateEventExpanded", "barHandlingEventExpanded",
        "barAlarmEventExpanded", "barMechanicsEventExpanded", "barCoworkingEventExpanded", "barAirEventExpanded",
        "barShadingEventExpanded", "barGenericsEventExpanded", "barHeatingEventExpanded", "barCoolingEventExpanded",
        "barElectricityEventExpanded", "barGasEventExpanded"]

    function cellsWide(n) {
        return typeof ui !== "undefined" && ui ? ui.size(n) : n * cell
    }
    function title() {
        return subginery >= 0 && subginery < titleKeys.length ? Shell.text(titleKeys[subginery]) : ""
    }

    // The user's right over the shown location's subginery (Editor while no
    // user service has handed rights), followed as it changes: the session
    // refuses its group commands below Editor and its history below
    // Reviewer, so the buttons that send them are greyed or gone.
    readonly property int groupRight: subgShell !== null && subgShell.commandRight !== undefined
                                      ? subgShell.commandRight : AccessRights.Editor
    readonly property bool mayCommand: groupRight >= AccessRights.Editor

    // Kinds whose subginery keeps a chart (lighting: its power) get a chart
    // button once the bar is wider than one cell.
    readonly property bool hasChart: subgShell !== null && typeof subgShell.assistant === "function"
                                     && kindState !== SubgineryState.COLLAPSED && groupRight >= AccessRights.Reviewer

    // The shared chart bar over the subginery's own assistant.
    function openChart() {
        if (!hasChart || typeof rootUI === "undefined" || !rootUI)
            return null
        var chartBar = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/DynamicGraphsModalBar",
                                        {"captionPrefix": title(), "captionSuffix": ""})
        if (!chartBar)
            return null
        chartBar.chartDSOwners = [subgShell.assistant(chartBar)]
        chartBar.open()
        return chartBar
    }

    // Kinds whose group has a bar of its own: the climate group as one
    // device (the bar's object), what the project's coworking books.
    readonly property string groupBarName: subgShell === null || kindState === SubgineryState.COLLAPSED ? ""
        : subginery === SubgineryType.Climate && subgShell instanceof ClimateObject
          ? "Classic/Subginery/Climate/ClimateGroupModalBar"
        : subginery === SubgineryType.Coworking ? "Classic/Subginery/Coworking/CoworkingRoomsModalBar" : ""
    function openGroupBar() {
        if (groupBarName === "" || typeof rootUI === "undefined" || !rootUI)
            return null
        var groupBar = rootUI.createBar(groupBarName,
                                        subginery === SubgineryType.Coworking ? {} : {"object": subgShell})
        if (groupBar)
            groupBar.open()
        return groupBar
    }

    visible: active
    // Wider than its cells where the caption needs it: the caption is
    // measured in the language shown, buttons on the face included.
    width: kindState === SubgineryState.COLLAPSED
           ? cellsWide(1)
           : Math.max(cellsWide(kindState + 1), Math.ceil(titleMetrics.advanceWidth + cell * 0.3 + buttonsWidth),
                      sidePanel.item ? sidePanel.item.implicitWidth : 0)
    // The tab is one cell high; the group's panel hangs below it.
    height: cell + (sidePanel.item ? sidePanel.item.height + cell * 0.1 : 0)

    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: bar.title()
    }

    Rectangle {
        objectName: "face"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: bar.cell
        radius: bar.cell * 0.15
        color: bar.kindState === SubgineryState.MONOPOLY ? Shell.colour("sideTabAlone", "#3d7bd9") : "#2b3138"
        // Alone it carries buttons whose captions must read on it: no scene
        // shows through.
        opacity: bar.kindState === SubgineryState.COLLAPSED ? 0.6 : bar.kindState === SubgineryState.MONOPOLY ? 1 : 0.9
    }
    // Room the buttons on the face take from the title.
    readonly property real buttonsWidth: (chartButton.visible ? chartButton.width + bar.cell * 0.15 : 0)
                                         + (groupButton.visible ? groupButton.width + bar.cell * 0.15 : 0)
                                         + (alarmGuard.item && alarmGuard.item.visible ? alarmGuard.width + bar.cell * 0.15 : 0)
                                         + (mechanicsButton.item && mechanicsButton.item.visible ? mechanicsButton.width + bar.cell * 0.15 : 0)
    Text {
        id: titleText
        objectName: "title"
        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            margins: bar.cell * 0.1
            leftMargin: bar.cell * 0.1 + (bar.side === EngineryGroup.Left ? 0 : bar.buttonsWidth)
            rightMargin: bar.cell * 0.1 + (bar.side === EngineryGroup.Left ? bar.buttonsWidth : 0)
        }
        height: bar.cell * 0.8
        horizontalAlignment: bar.side === EngineryGroup.Left ? Text.AlignLeft : Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: bar.kindState === SubgineryState.COLLAPSED ? bar.title().charAt(0) : bar.title()
        // The face alone is the skin's light blue: the skin's dark text reads on it.
        color: bar.kindState === SubgineryState.MONOPOLY ? Shell.colour("sideTabAloneText", "black") : "#e8eaed"
        font.pixelSize: bar.cell * 0.3
    }
    Rectangle {
        id: chartButton
        objectName: "chartButton"
        visible: bar.hasChart
        z: 1
        width: bar.cell * 0.7
        height: width
        radius: width * 0.2
        y: (bar.cell - height) / 2
        x: bar.side === EngineryGroup.Left ? bar.width - width - bar.cell * 0.15 : bar.cell * 0.15
        color: "#2f62ad"
        Text {
            anchors.centerIn: parent
            text: "\u223F"
            color: "#e8eaed"
            font.pixelSize: parent.height * 0.6
        }
        MouseArea {
            anchors.fill: parent
            onClicked: bar.openChart()
        }
    }
    Rectangle {
        id: groupButton
        objectName: "groupButton"
        visible: bar.groupBarName !== ""
        z: 1
        width: bar.cell * 0.7
        height: width
        radius: width * 0.2
        y: (bar.cell - height) / 2
        readonly property real besideChart: chartButton.visible ? chartButton.width + bar.cell * 0.15 : 0
        x: bar.side === EngineryGroup.Left ? bar.width - width - bar.cell * 0.15 - besideChart
                                            : bar.cell * 0.15 + besideChart
        color: "#2f62ad"
        Text {
            anchors.centerIn: parent
            text: "\u2261"
            color: "#e8eaed"
            font.pixelSize: parent.height * 0.6
        }
        MouseArea {
            anchors.fill: parent
            onClicked: bar.openGroupBar()
        }
    }
    // The alarm group's arm and disarm buttons while it is shown alone.
    Loader {
        id: alarmGuard
        objectName: "alarmGuard"
        z: 1
        active: bar.subginery === SubgineryType.Alarm && bar.kindState === SubgineryState.MONOPOLY && bar.subgShell !== null
        y: (bar.cell - height) / 2
        x: bar.side === EngineryGroup.Left ? bar.width - width - bar.cell * 0.15 : bar.cell * 0.15
        source: "qrc:/Classic/Subginery/Alarm/AlarmGuardButtons.qml"
        enabled: bar.mayCommand
        opacity: enabled ? 1 : 0.4
        onLoaded: {
            item.cell = Qt.binding(function() { return bar.cell })
            item.group = Qt.binding(function() { return bar.subgShell })
        }
    }
    // The mechanics group's button: held, the lever over the group; a click stops it.
    Loader {
        id: mechanicsButton
        objectName: "mechanicsButton"
        z: 1
        active: bar.subginery === SubgineryType.Mechanics && bar.kindState !== SubgineryState.COLLAPSED && bar.subgShell !== null
        y: (bar.cell - height) / 2
        x: bar.side === EngineryGroup.Left ? bar.width - width - bar.cell * 0.15 : bar.cell * 0.15
        source: "qrc:/Classic/Subginery/Shading/MechanicsSideBar.qml"
        enabled: bar.mayCommand
        opacity: enabled ? 1 : 0.4
        onLoaded: item.object = Qt.binding(function() { return bar.subgShell })
    }
    MouseArea {
        objectName: "tapArea"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: bar.cell
        // A swipe that changed the state is no tap.
        property int pressedState: -1
        onPressed: pressedState = bar.kindState
        onClicked: {
            if (!bar.subgState || pressedState !== bar.kindState)
                return
            bar.subgState.changeState(bar.kindState === SubgineryState.MONOPOLY ? SubgineryState.EXPANDED
                                                                                 : SubgineryState.MONOPOLY)
        }
    }

    // The group's own panel under the tab while the kind is shown alone:
    // the lighting group's functions, the air group's unit picker, the
    // shading group's groups.
    readonly property var panelSources: ({
        [SubgineryType.Lighting]: "qrc:/Classic/Subginery/Lighting/LightingSideBar.qml",
        [SubgineryType.Air]: "qrc:/Classic/Subginery/Air/VentUnitPicker.qml",
        [SubgineryType.Shading]: "qrc:/Classic/Subginery/Shading/ShadingSideBar.qml"
    })
    // A finger on a slider of the panel is no swipe of the bar.
    ignoreSwap: sidePanel.item !== null && sidePanel.item.holding === true
    Loader {
        id: sidePanel
        objectName: "sidePanel"
        z: 1
        y: bar.cell * 1.1
        width: bar.width
        active: bar.kindState === SubgineryState.MONOPOLY && bar.subgShell !== null
                && bar.panelSources[bar.subginery] !== undefined
        source: active ? bar.panelSources[bar.subginery] : ""
        onLoaded: {
            item.cell = Qt.binding(function() { return bar.cell })
            item.group = Qt.binding(function() { return bar.subgShell })
        }
    }
}
