import QtQuick 2.15
import Ferlo 1.0
import "Project"

// The Exchange accounts of the settings: add, edit, delete, make one the
// active account, and check one against its server (when its password
// expires). Passwords are typed, never shown: an edit with an empty
// password field keeps the stored one.
CoworkingConfigurator {
    id: page
    objectName: "CoworkingPage"
    implicitWidth: 640
    implicitHeight: 480

    readonly property var settings: typeof ClientSettings !== "undefined" ? ClientSettings : null
    readonly property var accounts: settings ? settings.ewsAccounts : []
    readonly property string activeAccount: settings ? settings.ewsCurrentAccount : ""
    property string mode: ""        // "", "add", "edit"

    function entryAt(row) { return row >= 0 && row < accounts.length ? accounts[row] : null }
    function nameOf(entry) { return entry.login + "@" + entry.domain }

    function openEditor(newMode) {
        var entry = newMode === "edit" ? entryAt(list.selected) : null
        if (newMode === "edit" && !entry)
            return
        login.text = entry ? entry.login : ""
        host.text = entry ? entry.host : ""
        domain.text = entry ? entry.domain : ""
        pass.text = ""
        pass.placeholder = entry && entry.hasPassword ? Shell.text("projectSourcePasswordStored", "stored") : ""
        impersonate.checked = entry ? entry.impersonate === true : false
        mode = newMode
    }
    function accept() {
        if (!settings || login.text.length === 0 || host.text.length === 0)
            return
        if (mode === "add") {
            settings.addEWSAccount(login.text, pass.text, impersonate.checked, host.text, domain.text)
            list.selected = 0
        } else if (mode === "edit") {
            var entry = entryAt(list.selected)
            page.changeAccount(entry.login, entry.domain, login.text, pass.text, impersonate.checked, host.text,
                               domain.text)
        }
        pass.text = ""
        mode = ""
        page.resetExpirationInfo()
    }
    function remove(row) {
        var entry = entryAt(row)
        if (!entry)
            return
        settings.deleteEWSAccount(entry.login, entry.domain)
        list.selected = Math.min(row, accounts.length - 1)
    }
    function activate(row) {
        var entry = entryAt(row)
        if (entry)
            settings.ewsCurrentAccount = nameOf(entry)
    }
    function check(row) {
        var entry = entryAt(row)
        if (entry)
            page.validateAccount(entry.login, entry.host, entry.domain)
    }

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        SourceList {
            id: list
            objectName: "accountList"
            width: parent.width
            height: parent.height - buttons.height - editor.height - info.height - withheld.height - 40
            model: page.accounts
            selected: page.accounts.length > 0 ? 0 : -1
            titleOf: function(entry) {
                return page.nameOf(entry)
                       + (page.nameOf(entry) === page.activeAccount ? "  \u2022 " + Shell.text("coworkingActive", "active") : "")
            }
            detailOf: function(entry) { return entry.host }
            emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
            onSelectedChanged: page.resetExpirationInfo()
        }
        Row {
            id: buttons
            spacing: 8
            SourceButton { objectName: "addButton"; text: Shell.text("projectSourceAdd", "Add"); onClicked: page.openEditor("add") }
            SourceButton { objectName: "editButton"; text: Shell.text("projectSourceEdit", "Edit"); active: !!page.entryAt(list.selected); onClicked: page.openEditor("edit") }
            SourceButton { objectName: "deleteButton"; text: Shell.text("projectSourceDelete", "Delete"); active: !!page.entryAt(list.selected); onClicked: page.remove(list.selected) }
            SourceButton { objectName: "activateButton"; text: Shell.text("coworkingActivate", "Use"); active: !!page.entryAt(list.selected); onClicked: page.activate(list.selected) }
            SourceButton { objectName: "checkButton"; text: Shell.text("coworkingCheck", "Check"); active: !!page.entryAt(list.selected); onClicked: page.check(list.selected) }
        }

        // Add or edit an account.
        Flow {
            id: editor
            objectName: "accountEditor"
            width: parent.width
            spacing: 8
            visible: page.mode.length > 0
            height: visible ? implicitHeight : 0

            SourceField { id: login; objectName: "loginField"; label: Shell.text("coworkingLogin", "Login") }
            SourceField { id: pass; objectName: "passField"; label: Shell.text("projectSourcePassword", "Password"); echoMode: TextInput.Password }
            SourceField { id: host; objectName: "hostField"; label: Shell.text("projectSourceHost", "Address") }
            SourceField { id: domain; objectName: "domainField"; label: Shell.text("coworkingDomain", "Mail domain") }
            SourceCheck { id: impersonate; objectName: "impersonateCheck"; text: Shell.text("coworkingImpersonate", "Act for the room mailboxes") }
            SourceButton { objectName: "okButton"; text: Shell.text("projectSourceOk", "OK"); onClicked: page.accept() }
            SourceButton { objectName: "cancelButton"; text: Shell.text("projectSourceCancel", "Cancel"); onClicked: { pass.text = ""; page.mode = "" } }
        }

        // Why the active account's password was not sent to the project's
        // Exchange server; a server that is not the account's own can be
        // trusted once for it.
        Column {
            id: withheld
            objectName: "withheldBox"
            readonly property var cause: page.settings ? page.settings.ewsWithheld : ({})
            width: parent.width
            spacing: 6
            visible: !!cause.host
            height: visible ? implicitHeight : 0

            Text {
                objectName: "withheldInfo"
                width: parent.width
                text: !withheld.cause.host ? ""
                      : withheld.cause.reason === "http"
                        ? Shell.text("coworkingWithheldHttp", "The project's Exchange server %1 is not reached over https: the password was not sent.").arg(withheld.cause.host)
                        : Shell.text("coworkingWithheldHost", "The project's Exchange server %1 is not the host of %2: the password was not sent.").arg(withheld.cause.host).arg(withheld.cause.account)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#f0b429"
                font.pixelSize: 14
            }
            SourceButton {
                objectName: "trustHostButton"
                visible: withheld.cause.reason === "host"
                text: Shell.text("coworkingTrustHost", "Trust this server for the account")
                onClicked: page.settings.confirmEwsHost(withheld.cause.account, withheld.cause.host)
            }
        }

        // The last check's answer (the server's own words and dates).
        Text {
            id: info
            objectName: "expirationInfo"
            width: parent.width
            text: page.expirationInfo
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: 14
        }
    }
}
