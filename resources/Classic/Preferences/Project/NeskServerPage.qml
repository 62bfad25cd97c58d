import QtQuick 2.15
import Ferlo 1.0

// Local servers (controllers over TCP). A server whose password is asked for
// at every load keeps none; its password goes straight to the load.
SourcePage {
    id: page
    objectName: "NeskServerPage"

    readonly property var servers: global ? global.serversRecent : []
    property string mode: ""        // "", "add", "edit"
    property int askRow: -1         // the row whose password is asked for
    property int loadingRow: -1     // the row last loaded
    property bool wrongPass: false

    function entryAt(row) { return row >= 0 && row < servers.length ? servers[row] : null }

    function load(row) {
        var entry = entryAt(row)
        if (!entry)
            return
        if (entry.checkPass) {
            askRow = row
            password.text = ""
            password.input.forceActiveFocus()
            return
        }
        start(row, "")
    }
    function submitPassword() {
        var typed = password.text
        password.text = ""
        start(askRow, typed)
    }
    function start(row, pass) {
        var entry = entryAt(row)
        askRow = -1
        wrongPass = false
        loadingRow = row
        global.currentServer = row
        list.selected = row
        global.setProjectServer(entry.ip, entry.port, pass, entry.checkPass === true)
    }

    // The server refused the password: none is kept for it any more, and it
    // is asked for again.
    function passError() {
        var entry = entryAt(loadingRow >= 0 ? loadingRow : global.currentServer)
        if (!entry)
            return
        global.changeServerProject(entry.ip, entry.port, entry.ip, entry.port, "", true)
        wrongPass = true
        load(global.currentServer >= 0 ? global.currentServer : 0)
    }

    function openEditor(newMode) {
        var entry = newMode === "edit" ? entryAt(list.selected) : null
        if (newMode === "edit" && !entry)
            return
        ip.text = entry ? entry.ip : ""
        port.text = entry ? String(entry.port) : "80"
        name.text = ""
        pass.text = ""
        pass.placeholder = entry && entry.hasPass ? Shell.text("projectSourcePasswordStored", "stored") : ""
        checkPass.checked = entry ? entry.checkPass === true : false
        mode = newMode
    }
    function accept() {
        var portNumber = parseInt(port.text, 10)
        if (ip.text.length === 0 || !(portNumber > 0 && portNumber < 65536))
            return
        if (mode === "add") {
            global.addServerProject(ip.text, portNumber, pass.text, name.text, checkPass.checked)
            list.selected = global.currentServer
            if (loadAfter.checked)
                start(global.currentServer, checkPass.checked ? pass.text : "")
        } else if (mode === "edit") {
            var entry = entryAt(list.selected)
            global.changeServerProject(entry.ip, entry.port, ip.text, portNumber, pass.text, checkPass.checked)
        }
        pass.text = ""
        mode = ""
    }
    function remove(row) {
        var entry = entryAt(row)
        if (!entry)
            return
        global.delServerProject(entry.ip, entry.port)
        list.selected = global.currentServer
    }

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        SourceList {
            id: list
            objectName: "serverList"
            width: parent.width
            height: parent.height - buttons.height - editor.height - prompt.height - 30
            model: page.servers
            selected: global ? global.currentServer : -1
            titleOf: function(entry) { return entry.name ? entry.name : entry.ip + ":" + entry.port }
            detailOf: function(entry) { return entry.ip + ":" + entry.port }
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

        // Add or edit a server.
        Flow {
            id: editor
            objectName: "serverEditor"
            width: parent.width
            spacing: 8
            visible: page.mode.length > 0
            height: visible ? implicitHeight : 0

            SourceField { id: ip; objectName: "ipField"; label: Shell.text("projectSourceHost", "Address") }
            SourceField { id: port; objectName: "portField"; width: 80; label: Shell.text("projectSourcePort", "Port"); validator: IntValidator { bottom: 1; top: 65535 } }
            SourceField { id: name; objectName: "nameField"; visible: page.mode === "add"; label: Shell.text("projectSourceName", "Name") }
            SourceField { id: pass; objectName: "passField"; label: Shell.text("projectSourcePassword", "Password"); echoMode: TextInput.Password }
            SourceCheck { id: checkPass; objectName: "checkPassCheck"; text: Shell.text("projectSourceCheckPass", "Ask for the password at every load") }
            SourceCheck { id: loadAfter; objectName: "loadAfterCheck"; visible: page.mode === "add"; text: Shell.text("projectSourceLoadAfterAdd", "Load after adding") }
            SourceButton { objectName: "okButton"; text: Shell.text("projectSourceOk", "OK"); onClicked: page.accept() }
            SourceButton { objectName: "cancelButton"; text: Shell.text("projectSourceCancel", "Cancel"); onClicked: { pass.text = ""; page.mode = "" } }
        }

        // The password of a server that keeps none.
        Row {
            id: prompt
            objectName: "passwordPrompt"
            spacing: 8
            visible: page.askRow >= 0
            height: visible ? implicitHeight : 0

            SourceField {
                id: password
                objectName: "passwordField"
                label: page.wrongPass ? Shell.text("projectSourcePasswordWrong", "Wrong password, enter it again")
                                      : Shell.text("projectSourcePassword", "Password")
                echoMode: TextInput.Password
                onAccepted: page.submitPassword()
            }
            SourceButton { objectName: "passwordOkButton"; anchors.bottom: parent.bottom; text: Shell.text("projectSourceLoad", "Load"); onClicked: page.submitPassword() }
            SourceButton { objectName: "passwordCancelButton"; anchors.bottom: parent.bottom; text: Shell.text("projectSourceCancel", "Cancel"); onClicked: { password.text = ""; page.askRow = -1 } }
        }
    }
}
