import QtQuick 2.15
import Ferlo 1.0

// The user service: log on with a service address, list the projects of the
// user and load one; log out. The password goes only into the log-on, and
// into the log-on anew when the service has ended the session.
SourcePage {
    id: page
    objectName: "UserServicePage"

    property var auth: typeof logic !== "undefined" && logic && logic.authData ? logic.authData : null
    readonly property var services: global ? global.authRecent : []
    readonly property bool loggedOn: auth !== null && auth.token.length > 0
    readonly property var projects: auth && auth.userInfo.projects ? auth.userInfo.projects : []
    property string message: ""

    function serviceAt(row) { return row >= 0 && row < services.length ? services[row] : null }

    // The message of a request's result: its status, or the unreadable reply.
    function report(result) {
        message = result > 0 ? Shell.text("projectSourceErrorStatus", "ошибка, статус %1").arg(result)
                : result < 0 ? Shell.text("projectSourceErrorReply", "ошибка чтения данных") : ""
        return result === 0
    }

    function addService() {
        var url = newUrl.text.trim()
        if (url.length === 0)
            return
        global.addAuthUrl(url)
        newUrl.text = ""
        serviceList.selected = 0
        if (login.text.length > 0)
            logOn()
    }
    // Runs request and, when it succeeds, then(). A request the service
    // refused because it ended the session (unauthorised, 204) asks for the
    // password again (the password bar) and, once logged on anew, runs once
    // more. Any other result is reported.
    function withSession(request, then) {
        var finish = function(result) {
            if (report(result) && then)
                then()
        }
        var result = request()
        var sessionEnded = result === 204 && auth && auth.token.length > 0 && auth.login.length > 0
        if (!sessionEnded || !askPassword(function() { finish(request()) }))
            finish(result)
    }
    function askPassword(retry) {
        var bar = typeof rootUI !== "undefined" && rootUI
            ? rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/PasswordModalBar", { "auth": auth })
            : null
        if (!bar)
            return false
        bar.prolonged.connect(retry)
        bar.cancelled.connect(function() { page.report(204) })
        bar.open()
        return true
    }

    function logOn() {
        var service = serviceAt(serviceList.selected)
        if (!service || !auth)
            return
        var typed = password.text
        password.text = ""
        if (!report(auth.tryLogon(service.url, login.text, typed)) || !report(auth.tryFillUserInfo()))
            return
        // The service's own name labels its entry; it is optional.
        if (auth.tryFillServiceInfo() === 0 && auth.serviceInfo.name)
            global.setAuthName(auth.serviceInfo.name, service.url)
    }
    function loadProject(row) {
        var entry = row >= 0 && row < projects.length ? projects[row] : null
        if (!entry || !auth)
            return
        var id = entry.project_id !== undefined ? entry.project_id : -1
        withSession(function() { return auth.tryFillConstraints(id) },
                    function() { global.loadAuthProject(auth.authUrl, entry) })
    }
    function logOut() {
        global.unsetProject()
        auth.clear()
        message = ""
    }
    function removeService(row) {
        if (!serviceAt(row))
            return
        global.delAuthUrl(row)
        serviceList.selected = Math.min(row, services.length - 1)
    }

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        // Services and log-on, until logged on.
        Column {
            id: logOnPart
            width: parent.width
            spacing: 8
            visible: !page.loggedOn

            SourceList {
                id: serviceList
                objectName: "serviceList"
                width: parent.width
                height: Math.max(88, page.height - 200)
                model: page.services
                selected: page.services.length > 0 ? 0 : -1
                titleOf: function(entry) { return entry.name ? entry.name : entry.url }
                detailOf: function(entry) { return entry.url }
                emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
            }
            Row {
                spacing: 8
                SourceField { id: newUrl; objectName: "urlField"; width: 260; placeholder: Shell.text("projectSourceServiceUrl", "Service address") }
                SourceButton { objectName: "addButton"; anchors.bottom: parent.bottom; text: Shell.text("projectSourceAdd", "Add"); onClicked: page.addService() }
                SourceButton { objectName: "deleteButton"; anchors.bottom: parent.bottom; text: Shell.text("projectSourceDelete", "Delete"); active: !!page.serviceAt(serviceList.selected); onClicked: page.removeService(serviceList.selected) }
            }
            Row {
                spacing: 8
                SourceField { id: login; objectName: "loginField"; label: Shell.text("projectSourceUser", "User") }
                SourceField { id: password; objectName: "passwordField"; label: Shell.text("projectSourcePassword", "Password"); echoMode: TextInput.Password; onAccepted: page.logOn() }
                SourceButton { objectName: "logOnButton"; anchors.bottom: parent.bottom; text: Shell.text("projectSourceLogOn", "Log on"); active: !!page.serviceAt(serviceList.selected) && page.auth !== null; onClicked: page.logOn() }
            }
        }

        // The user's projects, once logged on.
        Column {
            width: parent.width
            spacing: 8
            visible: page.loggedOn

            Text {
                objectName: "userName"
                text: page.auth ? (page.auth.userInfo.displayName ? page.auth.userInfo.displayName : page.auth.login) : ""
                textFormat: Text.PlainText
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: 16
            }
            SourceList {
                id: projectList
                objectName: "projectList"
                width: parent.width
                height: Math.max(88, page.height - 140)
                model: page.projects
                titleOf: function(entry) { return entry.name !== undefined ? String(entry.name) : "" }
                detailOf: function(entry) { return entry.type !== undefined ? String(entry.type) : "" }
                emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
            }
            Row {
                spacing: 8
                SourceButton { objectName: "loadButton"; text: Shell.text("projectSourceLoad", "Load"); active: projectList.selected >= 0; onClicked: page.loadProject(projectList.selected) }
                SourceButton { objectName: "logOutButton"; text: Shell.text("projectSourceLogOut", "Log out"); onClicked: page.logOut() }
            }
        }

        Text {
            objectName: "message"
            text: page.message
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: 14
            visible: text.length > 0
        }
    }
}
