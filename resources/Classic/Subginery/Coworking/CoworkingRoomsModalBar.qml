import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// Everything the project books, wherever it stands: its meeting rooms, then
// its workplaces, each by name. A tap opens the resource's booking bar.
// The list is the project's own (its coworking subginery names the caption),
// not that of the shown location.
SelfDestroyingModalBar {
    id: bar
    objectName: "coworkingRoomsModalBar"

    readonly property QtObject entities: typeof rootUI !== "undefined" && rootUI && rootUI.project
                                         ? rootUI.project.entities : null
    // The project's coworking subginery, if it has one.
    readonly property QtObject coworking: {
        var groups = entities ? entities.subgineryObjects : []
        for (var i = 0; i < groups.length; ++i)
            if (groups[i] && groups[i].type === SubgineryType.Coworking)
                return groups[i]
        return null
    }
    readonly property var resources: {
        if (!coworking)
            return []
        var all = entities.engineryObjects
        var rooms = [], desks = []
        for (var i = 0; i < all.length; ++i) {
            if (!all[i])
                continue
            if (all[i].type === EngineryType.MeetingRoom)
                rooms.push(all[i])
            else if (all[i].type === EngineryType.Workplace)
                desks.push(all[i])
        }
        return rooms.concat(desks)
    }

    function book(resource) {
        var booking = rootUI.createBar("Classic/Subginery/Coworking/CoworkingResModalBar", {"object": resource})
        if (booking)
            booking.open()
    }

    caption: coworking ? coworking.name : Shell.text("barCoworkingRoomsTitle", "Rooms and desks")
    cellsWide: 10
    cellsHigh: 9

    Text {
        objectName: "empty"
        visible: bar.resources.length === 0
        text: Shell.text("barCoworkingRoomsEmpty", "Nothing to book")
        textFormat: Text.PlainText
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: bar.cell * 0.35
    }
    ListView {
        objectName: "resourceList"
        anchors.fill: parent
        clip: true
        spacing: bar.cell * 0.1
        model: bar.resources
        delegate: Rectangle {
            objectName: "resource_" + modelData.devId
            width: ListView.view.width
            height: bar.cell * 0.9
            radius: bar.cell * 0.1
            color: area.pressed ? Shell.colour("inspectorBarSelected", "#fd38ff") : "transparent"
            border { color: Shell.colour("commonBar.preferencesBarSectionDivider", "#666666"); width: 1 }
            Text {
                anchors { left: parent.left; leftMargin: bar.cell * 0.2; right: kind.left; verticalCenter: parent.verticalCenter }
                text: modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.35
            }
            Text {
                id: kind
                anchors { right: parent.right; rightMargin: bar.cell * 0.2; verticalCenter: parent.verticalCenter }
                text: modelData.type === EngineryType.MeetingRoom ? Shell.text("barCoworkingMeetingRoom", "Meeting room")
                                                                  : Shell.text("barCoworkingWorkplace", "Workplace")
                textFormat: Text.PlainText
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: bar.cell * 0.3
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: bar.book(modelData)
            }
        }
    }
}
