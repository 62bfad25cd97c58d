import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "CoworkingTime.js" as CoworkingTime

// A new booking: its subject, its period (moved in quarters of an hour) and
// its people, found in the directory (persons only) and added as required
// attendees; the account is the organizer. "Book" hands it to the resource
// and closes.
SelfDestroyingModalBar {
    id: bar
    objectName: "addInfoModalBar"

    property date start: new Date()
    property date end: new Date()
    // Found personas of the last search, persons only.
    property var found: []
    // Chosen people as members (name, email, image, imageType).
    property var members: []
    property var organizer: null
    readonly property bool busy: object !== null && object.busy
    readonly property bool periodValid: end > start

    caption: Shell.text("coworkingAddCaption", "New booking")
    cellsWide: 14
    cellsHigh: 10

    function shifted(time, minutes) {
        return new Date(time.getTime() + minutes * 60000)
    }
    function search() {
        if (!object || busy)
            return
        var people = object.findPeople(query.text)
        var persons = []
        for (var i = 0; i < people.length; ++i) {
            if (people[i] && people[i].type === "Person")
                persons.push(people[i])
            else if (people[i])
                people[i].detach()
        }
        found = persons
    }
    function addPerson(persona) {
        if (!object || !persona)
            return
        for (var i = 0; i < members.length; ++i) {
            if (members[i].email === persona.email)
                return
        }
        var member = object.makeMember(persona.name, persona.email)
        if (member === undefined || member === null)
            return
        var list = members.slice()
        list.push({"name": member.name, "email": member.email, "image": member.image, "imageType": member.imageType})
        members = list
    }
    function removeMember(index) {
        var list = members.slice()
        list.splice(index, 1)
        members = list
    }
    function book() {
        if (!object || busy || !periodValid)
            return
        var required = []
        for (var i = 0; i < members.length; ++i)
            required.push(members[i].email)
        // Through the account's calendar the room must be invited to see it.
        object.addMeeting(subject.text, start, end, object.usePrivateProcessing, required, [])
        close()
    }

    onOpened: if (object) organizer = object.getOrganizer()

    Column {
        id: form
        anchors { left: parent.left; top: parent.top; right: parent.horizontalCenter; rightMargin: bar.cell * 0.3 }
        spacing: bar.cell * 0.2

        Text {
            text: Shell.text("coworkingSubject", "Subject")
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.3
        }
        Rectangle {
            width: form.width
            height: bar.cell * 0.8
            color: "#30FFFFFF"
            radius: bar.cell * 0.08
            TextInput {
                id: subject
                objectName: "subjectInput"
                anchors { fill: parent; margins: bar.cell * 0.15 }
                color: "white"
                font.pixelSize: bar.cell * 0.35
                clip: true
            }
        }

        // The period, in quarters of an hour.
        Repeater {
            model: [{ key: "coworkingFrom", bound: "start" }, { key: "coworkingTo", bound: "end" }]
            Row {
                spacing: bar.cell * 0.2
                Text {
                    width: bar.cell * 1.2
                    anchors.verticalCenter: parent.verticalCenter
                    text: Shell.text(modelData.key, modelData.bound === "start" ? "From" : "To")
                    textFormat: Text.PlainText
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.3
                }
                CoworkingButton {
                    objectName: modelData.bound + "Earlier"
                    cell: bar.cell
                    width: bar.cell
                    text: "−15"
                    onClicked: bar[modelData.bound] = bar.shifted(bar[modelData.bound], -15)
                }
                Text {
                    objectName: modelData.bound + "Text"
                    width: bar.cell * 1.4
                    horizontalAlignment: Text.AlignHCenter
                    anchors.verticalCenter: parent.verticalCenter
                    text: CoworkingTime.text(bar.object, bar[modelData.bound])
                    textFormat: Text.PlainText
                    color: bar.periodValid ? Shell.colour("window.main", "#FFFFFF") : Shell.colour("badState", "#FF0009")
                    font.pixelSize: bar.cell * 0.4
                }
                CoworkingButton {
                    objectName: modelData.bound + "Later"
                    cell: bar.cell
                    width: bar.cell
                    text: "+15"
                    onClicked: bar[modelData.bound] = bar.shifted(bar[modelData.bound], 15)
                }
            }
        }

        Text {
            objectName: "organizerText"
            width: form.width
            text: Shell.text("coworkingOrganizer", "Organizer") + ": "
                  + (bar.organizer ? bar.organizer.name + " <" + bar.organizer.email + ">" : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.28
        }

        Text {
            text: Shell.text("coworkingMembers", "People")
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.3
        }
        Repeater {
            model: bar.members
            Text {
                width: form.width
                text: "✕  " + modelData.name + " <" + modelData.email + ">"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.28
                MouseArea { anchors.fill: parent; onClicked: bar.removeMember(index) }
            }
        }
    }

    // The directory search.
    Column {
        id: people
        anchors { left: parent.horizontalCenter; right: parent.right; top: parent.top; bottom: buttons.top }
        spacing: bar.cell * 0.2
        Row {
            spacing: bar.cell * 0.2
            Rectangle {
                width: people.width - searchButton.width - bar.cell * 0.2
                height: bar.cell * 0.8
                color: "#30FFFFFF"
                radius: bar.cell * 0.08
                TextInput {
                    id: query
                    objectName: "peopleQuery"
                    anchors { fill: parent; margins: bar.cell * 0.15 }
                    color: "white"
                    font.pixelSize: bar.cell * 0.35
                    clip: true
                    onAccepted: bar.search()
                }
            }
            CoworkingButton {
                id: searchButton
                objectName: "searchButton"
                cell: bar.cell
                enabled: !bar.busy
                text: Shell.text("coworkingSearch", "Find")
                onClicked: bar.search()
            }
        }
        Repeater {
            objectName: "foundPeople"
            model: bar.found
            Text {
                width: people.width
                text: modelData ? modelData.name + " <" + modelData.email + ">" : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.28
                MouseArea { anchors.fill: parent; enabled: !bar.busy; onClicked: bar.addPerson(modelData) }
            }
        }
    }

    Row {
        id: buttons
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        spacing: bar.cell * 0.5
        CoworkingButton {
            objectName: "bookButton"
            cell: bar.cell
            enabled: !bar.busy && bar.periodValid
            text: Shell.text("coworkingBook", "Book")
            onClicked: bar.book()
        }
        CoworkingButton {
            objectName: "cancelButton"
            cell: bar.cell
            text: Shell.text("barConfirmCancel", "Cancel")
            onClicked: bar.close()
        }
    }
}
