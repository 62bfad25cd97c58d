import QtQuick 2.15
import QtQuick.Window 2.15
import Ferlo 1.0

// The shading group's panel under its side bar while shading is shown
// alone: the groups its members' names form (SubgineryComposer), each under
// a caption. A numbered group's general blind, curtain or shutter is its
// group button, its single members follow sorted by name; a kind's
// ungrouped members come last. Every entry shows the position and travel
// its device reports, and its buttons open, stop and close that device
// (the group button: the general one, through which the controller moves
// the group); a tap on the name opens the device's shading bar, or its
// inspector page for the older classes, which take no position. Nothing
// here changes until the device answers.
Rectangle {
    id: panel
    objectName: "shadingSideBar"

    property QtObject group: null   // ShadingObject
    property real cell: 48
    readonly property bool holding: false

    readonly property real padding: cell * 0.15
    readonly property real buttonSize: cell * 0.7
    // The list scrolls where it would run past the window's bottom.
    property real maxListHeight: cell * 8

    readonly property QtObject project: typeof rootUI !== "undefined" && rootUI ? rootUI.project : null
    // The group's members as the composer groups them, each id turned into
    // its object; singles sorted by name.
    readonly property var sections: {
        if (!group || !project)
            return []
        var composed = SubgineryComposer.buildShadingGroupsIds(group)
        var result = []
        for (var i = 0; i < composed.length; ++i) {
            var each = composed[i]
            var singles = []
            var ids = each.singles || []
            for (var j = 0; j < ids.length; ++j) {
                var single = project.engineryById(ids[j])
                if (single)
                    singles.push(single)
                else
                    console.warn("shading panel: no enginery", ids[j], "in the project")
            }
            singles.sort(function(a, b) { return a.name.localeCompare(b.name) || a.devId - b.devId })
            var general = each.general !== undefined ? project.engineryById(each.general) : null
            if (each.general !== undefined && !general)
                console.warn("shading panel: no enginery", each.general, "in the project")
            var kind = general ? general.type : singles.length > 0 ? singles[0].type : -1
            result.push({"index": each.index, "general": general, "singles": singles,
                         "caption": each.index !== undefined ? Shell.text("barShadingGroup", "Group %1").arg(each.index)
                                                             : ungroupedCaption(kind)})
        }
        return result
    }

    function ungroupedCaption(kind) {
        if (kind === EngineryType.Blind)
            return Shell.text("barShadingBlinds", "Blinds")
        if (kind === EngineryType.Curtain)
            return Shell.text("barShadingCurtains", "Curtains")
        if (kind === EngineryType.Shutter)
            return Shell.text("barShadingShutters", "Shutters")
        return Shell.text("barShadingUngrouped", "Not grouped")
    }
    // A grouped device's name without its group mark: the caption says the group.
    function shownName(device, grouped) {
        var name = device ? device.name : ""
        var mark = grouped ? name.lastIndexOf("#") : -1
        var shown = mark > 0 ? name.substring(0, mark).trim() : ""
        return shown !== "" ? shown : name
    }
    // The window's conversion of channel hundredths into whole numbers.
    function rawToVal(raw) {
        var window = panel.Window.window
        return window && window.rawToVal ? window.rawToVal(raw) : 0
    }
    // Where the device takes a position, its shading bar; else its inspector page.
    function openDevice(device) {
        if (!device || typeof rootUI === "undefined" || !rootUI)
            return null
        if (device.positionLevel === undefined) {
            if (typeof engine !== "undefined" && engine)
                engine.openInspectorBar(device.devId)
            return null
        }
        var bar = rootUI.createBar("Classic/Subginery/Shading/ShadingModalBar", {"object": device})
        if (bar)
            bar.open()
        return bar
    }
    function fitToWindow() {
        var window = panel.Window.window
        if (!window)
            return
        var top = list.mapToItem(null, 0, 0).y
        maxListHeight = Math.max(cell * 2, window.height - top - padding - cell * 1.5)
    }

    implicitWidth: cell * 5.5
    height: list.height + 2 * padding
    radius: cell * 0.15
    color: "#2b3138"

    Component.onCompleted: Qt.callLater(fitToWindow)
    onVisibleChanged: if (visible) Qt.callLater(fitToWindow)
    Connections {
        target: panel.Window.window
        function onHeightChanged() { panel.fitToWindow() }
    }

    // Nothing under the panel takes its taps.
    MouseArea { anchors.fill: parent }

    // A round button that sends one command; lit while the device reports
    // the travel it starts.
    component DriveButton: Rectangle {
        id: button
        property string glyph: ""
        property bool checked: false
        signal clicked()
        width: panel.buttonSize
        height: width
        radius: width / 2
        color: checked ? Shell.colour("shading.main", "#77DD77") : "transparent"
        border { color: Shell.colour("shading.main", "#77DD77"); width: 2 }
        opacity: enabled ? 1 : 0.4
        Text {
            anchors.centerIn: parent
            text: button.glyph
            color: button.checked ? Shell.colour("sideTabAloneText", "black") : "#e8eaed"
            font.pixelSize: button.height * 0.45
        }
        MouseArea {
            objectName: "area"
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    // One blind, curtain or shutter: its name and what it reports, and the
    // buttons that drive it. The group button is framed and filled.
    component Entry: Rectangle {
        id: entry
        property QtObject device: null
        property string text: ""
        property bool general: false
        readonly property int devId: device ? device.devId : -1

        // The newer classes report the travel as a state and the level in
        // hundredths; the older ones a boolean per way and a whole level.
        readonly property bool speaksItems: device !== null && device.positionLevel !== undefined
        function valid(channel) { return channel && channel.state === StoreType.IsValid }
        readonly property bool opening: speaksItems
                                        ? valid(device.motion) && Number(device.motion.value) === MotionShadingState.Opening
                                        : device !== null && valid(device.isOpening) && device.isOpening.value === true
        readonly property bool closing: speaksItems
                                        ? valid(device.motion) && Number(device.motion.value) === MotionShadingState.Closing
                                        : device !== null && valid(device.isClosing) && device.isClosing.value === true
        readonly property var level: {
            var channel = device ? (speaksItems ? device.positionLevel : device.closenessLevel) : null
            if (!valid(channel))
                return undefined
            return speaksItems ? panel.rawToVal(channel.value) : Number(channel.value)
        }
        readonly property string stateText: opening ? Shell.text("barShadingOpening", "Opening")
                                          : closing ? Shell.text("barShadingClosing", "Closing")
                                          : level !== undefined ? level + "%" : ""
        // Below Editor the session refuses the commands; the right follows
        // the user's rights while the panel is shown.
        readonly property bool mayCommand: device !== null && (device.commandRight === undefined
                                                               || device.commandRight >= AccessRights.Editor)

        width: parent ? parent.width : 0
        height: panel.cell * 0.9
        radius: panel.cell * 0.12
        color: general ? "#3a424b" : "transparent"
        border { color: general ? Shell.colour("shading.main", "#77DD77") : "transparent"; width: 2 }

        MouseArea {
            objectName: "nameArea"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: drive.left }
            onClicked: panel.openDevice(entry.device)
        }
        Column {
            anchors { left: parent.left; right: drive.left; leftMargin: panel.padding; rightMargin: panel.padding
                      verticalCenter: parent.verticalCenter }
            Text {
                objectName: "name"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: entry.text
                color: "#e8eaed"
                font.pixelSize: panel.cell * 0.3
                font.bold: entry.general
            }
            Text {
                objectName: "state"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: entry.stateText
                color: "#9aa3ad"
                font.pixelSize: panel.cell * 0.24
            }
        }
        Row {
            id: drive
            anchors { right: parent.right; rightMargin: panel.padding; verticalCenter: parent.verticalCenter }
            spacing: panel.cell * 0.1
            enabled: entry.mayCommand
            DriveButton {
                objectName: "openButton"
                glyph: "\u25B2"
                checked: entry.opening
                onClicked: entry.device.open()
            }
            DriveButton {
                objectName: "stopButton"
                glyph: "\u25A0"
                onClicked: entry.device.stop()
            }
            DriveButton {
                objectName: "closeButton"
                glyph: "\u25BC"
                checked: entry.closing
                onClicked: entry.device.close()
            }
        }
    }

    Flickable {
        id: list
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
        height: Math.min(column.height, panel.maxListHeight)
        contentHeight: column.height
        interactive: contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: list.width
            spacing: panel.cell * 0.1

            Repeater {
                model: panel.sections
                Column {
                    id: section
                    objectName: "shadingSection_" + index
                    readonly property var content: modelData
                    readonly property bool numbered: content.index !== undefined
                    width: column.width
                    spacing: panel.cell * 0.08
                    Text {
                        objectName: "caption"
                        text: section.content.caption
                        textFormat: Text.PlainText
                        color: "#9aa3ad"
                        font.pixelSize: panel.cell * 0.28
                    }
                    Entry {
                        objectName: "groupButton"
                        visible: section.content.general !== null
                        general: true
                        device: section.content.general
                        text: panel.shownName(section.content.general, true)
                    }
                    Repeater {
                        model: section.content.singles
                        Item {
                            width: column.width
                            height: single.height
                            Entry {
                                id: single
                                objectName: "single_" + index
                                x: panel.cell * 0.3
                                width: parent.width - x
                                device: modelData
                                text: panel.shownName(modelData, section.numbered)
                            }
                        }
                    }
                }
            }
        }
    }
}
