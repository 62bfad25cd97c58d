import QtQuick 2.15
import Ferlo 1.0

// The list behind the events and alarms bars: one row per (object, funit),
// newest first, alarmed rows ahead of the others. The alert controller calls
// addRawMessage, addKeyMessage, deleteMessage and clear; adding a row that
// exists replaces it. A tap on a row opens it: the page goes to where its
// equipment is. A row's accept button acknowledges its message (the
// object's acceptMessage); the row stays until the controller deletes it.
Item {
    id: bar

    property string caption: ""
    property color accent: "#FF5A5A"
    // Rows whose isAlarmed is false are left out while set.
    property bool alarmedOnly: false
    property bool hidden: false
    property var rows: []
    readonly property int count: rows.length
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48

    visible: count > 0 && !hidden
    width: cell * 7
    height: Math.min(list.contentHeight, cell * 6) + header.height

    function indexOf(object, funit) {
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].object === object && rows[i].funit === funit)
                return i
        return -1
    }
    function insert(row) {
        var next = rows.slice()
        var old = indexOf(row.object, row.funit)
        if (old >= 0)
            next.splice(old, 1)
        var at = 0
        if (!row.isAlarmed)
            while (at < next.length && next[at].isAlarmed)
                ++at
        next.splice(at, 0, row)
        rows = next
    }
    function addRawMessage(object, funit, isAlarmed, msgRaw, date, eventDate) {
        insert({ object: object, funit: funit, isAlarmed: isAlarmed, text: msgRaw, key: "", date: date,
                 eventDate: eventDate })
    }
    function addKeyMessage(object, funit, isAlarmed, msgKey, date, eventDate) {
        insert({ object: object, funit: funit, isAlarmed: isAlarmed, text: "", key: msgKey, date: date,
                 eventDate: eventDate })
    }
    function deleteMessage(object, funit) {
        var at = indexOf(object, funit)
        if (at < 0)
            return
        var next = rows.slice()
        next.splice(at, 1)
        rows = next
    }
    function clear() {
        rows = []
    }
    // The row at an index as the bar shows it (for the pages and tests).
    function rowAt(index) {
        return rows[index]
    }
    // A tapped row: its node marks the message opened, then the page shows
    // where the message's equipment is (a part drawn only with its owner,
    // where the owner is), with every subginery back to expanded so that no
    // side tab chosen before hides it. A door phone's scene control answers
    // its call.
    function openRow(row) {
        var node = row.object
        if (!node)
            return
        node.setNavigated(row.funit)
        var entity = node.entity
        if (!entity)
            return
        if (typeof entity.messageAccepted === "function")
            entity.messageAccepted()
        if (typeof rootUI === "undefined" || !rootUI || !rootUI.project)
            return
        var states = rootUI.subgStates
        for (var i = 0; i < states.length; ++i)
            if (states[i] && states[i].state !== SubgineryState.EXPANDED)
                states[i].changeState(SubgineryState.EXPANDED)
        var location = rootUI.project.locationIdWithActiveControl(entity.devId)
        if (location <= 0 && entity.devOwnerId > 0)
            location = rootUI.project.locationIdWithActiveControl(entity.devOwnerId)
        if (location > 0)
            rootUI.currentLocId = location
    }

    Rectangle {
        anchors.fill: parent
        radius: bar.cell * 0.1
        // Nearly opaque: the captions read over a light scene too.
        color: "#F0181818"
        border { color: bar.accent; width: 1 }
    }

    Text {
        id: header
        objectName: "caption"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: bar.cell * 0.15 }
        height: bar.cell * 0.6
        text: bar.caption + " (" + bar.count + ")"
        color: bar.accent
        font.pixelSize: bar.cell * 0.35
        verticalAlignment: Text.AlignVCenter
    }

    ListView {
        id: list
        objectName: "rows"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: bar.rows.filter(function(row) { return !bar.alarmedOnly || row.isAlarmed })
        delegate: Item {
            width: ListView.view.width
            height: bar.cell * 0.8
            MouseArea {
                objectName: "rowOpen"
                anchors { left: parent.left; right: accept.left; top: parent.top; bottom: parent.bottom }
                onClicked: bar.openRow(modelData)
            }
            Text {
                objectName: "message"
                anchors { left: parent.left; right: accept.left; verticalCenter: parent.verticalCenter
                          leftMargin: bar.cell * 0.15 }
                text: (modelData.key !== "" ? Shell.text(modelData.key) : modelData.text)
                      + (modelData.object && modelData.object.entity ? " \u2014 " + modelData.object.entity.name : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: modelData.isAlarmed ? bar.accent : "#EEEEEE"
                font.pixelSize: bar.cell * 0.3
            }
            Text {
                id: accept
                objectName: "acceptButton"
                anchors { right: parent.right; rightMargin: bar.cell * 0.15; verticalCenter: parent.verticalCenter }
                visible: modelData.isAlarmed
                text: Shell.text("barAlertsAccept")
                color: bar.accent
                font.pixelSize: bar.cell * 0.3
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (modelData.object) modelData.object.acceptMessage(modelData.funit)
                }
            }
        }
    }
}
