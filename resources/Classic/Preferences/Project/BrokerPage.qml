import QtQuick 2.15
import Ferlo 1.0

// MQTT brokers that hold a project. Passwords stay in the credential store:
// the list only tells which entries have one.
SourcePage {
    id: page
    objectName: "BrokerPage"

    readonly property var brokers: global ? global.iotRecent : []
    property string mode: ""        // "", "add", "edit"

    function entryAt(row) { return row >= 0 && row < brokers.length ? brokers[row] : null }

    function load(row) {
        if (entryAt(row))
            global.setProjectBroker(row)
    }
    function openEditor(newMode) {
        var entry = newMode === "edit" ? entryAt(list.selected) : null
        if (newMode === "edit" && !entry)
            return
        host.text = entry ? entry.host : ""
        port.text = entry ? String(entry.port) : "1883"
        webport.text = entry ? String(entry.webport) : "80"
        user.text = entry ? entry.user : ""
        pass.text = ""
        pass.placeholder = entry && entry.hasPass ? Shell.text("projectSourcePasswordStored", "stored") : ""
        ssl.checked = entry ? entry.ssl === true : false
        mode = newMode
    }
    function accept() {
        var portNumber = parseInt(port.text, 10)
        var webportNumber = parseInt(webport.text, 10)
        if (host.text.length === 0 || !(portNumber > 0 && portNumber < 65536))
            return
        if (!(webportNumber > 0 && webportNumber < 65536))
            webportNumber = 80
        if (mode === "add") {
            global.addIotProject(host.text, portNumber, webportNumber, user.text, pass.text, ssl.checked)
            if (loadAfter.checked) {
                list.selected = global.currentIotProject
                load(list.selected)
            }
        } else if (mode === "edit") {
            var row = list.selected
            global.changeIotProject(row, host.text, portNumber, webportNumber, user.text, pass.text, ssl.checked)
            if (loadAfter.checked)
                load(row)
        }
        pass.text = ""
        mode = ""
    }
    function remove(row) {
        if (!entryAt(row))
            return
        global.delIotProject(row)
        list.selected = Math.min(row, brokers.length - 1)
    }

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        SourceList {
            id: list
            objectName: "brokerList"
            width: parent.width
            height: parent.height - buttons.height - editor.height - 20
            model: page.brokers
            selected: global ? global.currentIotProject : -1
            titleOf: function(entry) { return entry.name ? entry.name : entry.host + ":" + entry.port }
            detailOf: function(entry) { return (entry.ssl ? "mqtts://" : "mqtt://") + (entry.user ? entry.user + "@" : "") + entry.host + ":" + entry.port }
            emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
        }
        Row {
            id: buttons
            spacing: 8
            SourceButton { objectName: "loadButton"; text: Shell.text("projectSourceLoad", "Load"); active: !!page.entryAt(list.selected); onClicked: page.load(list.selected) }
            SourceButton { objectName: "addButton"; text: Shell.text("projectSourceAdd", "Add"); onClicked: page.openEditor("add") }
            SourceButton { objectName: "editButton"; text: Shell.text("projectSourceEdit", "Edit"); active: !!page.entryAt(list.selected); onClicked: page.openEditor("edit") }
            SourceButton { objectName: "deleteButton"; text: Shell.text("projectSourceDelete", "Delete"); active: !!page.entryAt(list.selected); onClicked: page.remove(list.selected) }
        }

        Flow {
            id: editor
            objectName: "brokerEditor"
            width: parent.width
            spacing: 8
            visible: page.mode.length > 0
            height: visible ? implicitHeight : 0

            SourceField { id: host; objectName: "hostField"; label: Shell.text("projectSourceHost", "Address") }
            SourceField { id: port; objectName: "portField"; width: 80; label: Shell.text("projectSourcePort", "Port"); validator: IntValidator { bottom: 1; top: 65535 } }
            SourceField { id: webport; objectName: "webportField"; width: 80; label: Shell.text("projectSourceWebPort", "Web port"); validator: IntValidator { bottom: 1; top: 65535 } }
            SourceField { id: user; objectName: "userField"; label: Shell.text("projectSourceUser", "User") }
            SourceField { id: pass; objectName: "passField"; label: Shell.text("projectSourcePassword", "Password"); echoMode: TextInput.Password }
            SourceCheck { id: ssl; objectName: "sslCheck"; text: Shell.text("projectSourceSsl", "TLS") }
            SourceCheck { id: loadAfter; objectName: "loadAfterCheck"; text: Shell.text("projectSourceLoadAfterAdd", "Load after saving") }
            SourceButton { objectName: "okButton"; text: Shell.text("projectSourceOk", "OK"); onClicked: page.accept() }
            SourceButton { objectName: "cancelButton"; text: Shell.text("projectSourceCancel", "Cancel"); onClicked: { pass.text = ""; page.mode = "" } }
        }
    }
}
