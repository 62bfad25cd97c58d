import QtQuick 2.15
import Ferlo 1.0
import "../Common/Bars/ModalBars/Centered"

// The preferences: one tab per page ("projectSettings", "skinSettings",
// "graphicsSettings", "coworkingSettings", "daliSettings");
// selectPage shows a page by name. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "preferencesModalBar"

    readonly property var pages: [
        { name: "projectSettings", key: "preferencesProject", fallback: "Project", url: "Project/ProjectSettingsPage.qml" },
        { name: "skinSettings", key: "preferencesSkin", fallback: "Appearance", url: "SkinPage.qml" },
        { name: "graphicsSettings", key: "preferencesGraphics", fallback: "Graphics", url: "GraphicsPage.qml" },
        { name: "coworkingSettings", key: "preferencesCoworking", fallback: "Coworking", url: "CoworkingPage.qml" },
        { name: "daliSettings", key: "preferencesDali", fallback: "DALI", url: "DaliManagersPage.qml" }
    ]
    // The bar opens on the tab it showed when last closed in this run (a
    // page asked for by name wins); the session settings keep its index.
    readonly property QtObject sessionValues: typeof sessionSettings !== "undefined" ? sessionSettings : null
    property string currentPage: {
        var last = sessionValues ? sessionValues.preferencesBarPage : 0
        return pages[last >= 0 && last < pages.length ? last : 0].name
    }
    onBeforeClose: {
        for (var i = 0; i < pages.length && sessionValues; ++i)
            if (pages[i].name === currentPage)
                sessionValues.preferencesBarPage = i
    }
    readonly property Item page: pageLoader.item

    function selectPage(name) {
        for (var i = 0; i < pages.length; ++i) {
            if (pages[i].name === name) {
                currentPage = name
                return true
            }
        }
        return false
    }
    function urlOf(name) {
        for (var i = 0; i < pages.length; ++i)
            if (pages[i].name === name)
                return pages[i].url
        return ""
    }

    // A project loaded from the preferences closes them; a failed load
    // leaves them open with its cause under the page.
    readonly property QtObject session: typeof logic !== "undefined" ? logic : null
    property bool loadSeen: false
    readonly property bool loadFailed: !!session && session.connectionState === ConnectionState.Failed
    Connections {
        target: bar.session
        function onLoadingChanged() {
            if (bar.session.loading)
                bar.loadSeen = true
            else if (bar.loadSeen && bar.session.projectStatus === ProjectStatus.Active)
                bar.close()
        }
    }

    caption: Shell.text("preferencesTitle", "Preferences")
    cellsWide: 22
    cellsHigh: 15

    Row {
        id: tabs
        anchors { left: parent.left; top: parent.top }
        spacing: bar.cell * 0.4
        Repeater {
            model: bar.pages
            Text {
                objectName: "tab_" + modelData.name
                text: Shell.text(modelData.key, modelData.fallback)
                color: modelData.name === bar.currentPage
                       ? Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
                       : Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.45
                MouseArea { anchors.fill: parent; onClicked: bar.selectPage(modelData.name) }
            }
        }
    }
    Rectangle {
        id: divider
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; topMargin: bar.cell * 0.2 }
        height: 1
        color: Shell.colour("commonBar.preferencesBarSectionDivider", "#666666")
    }
    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors {
            left: parent.left; right: parent.right; top: divider.bottom; topMargin: bar.cell * 0.2
            bottom: failure.visible ? failure.top : parent.bottom
        }
        source: bar.urlOf(bar.currentPage)
        clip: true
    }
    Text {
        id: failure
        objectName: "loadFailure"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: bar.loadFailed
        text: {
            if (!bar.loadFailed)
                return ""
            var cause = bar.session.failureKey.length > 0 ? Shell.text(bar.session.failureKey) : ""
            if (cause.indexOf("%1") >= 0)
                cause = cause.arg(bar.session.failureSubject)
            var heading = Shell.text("connectionFailed", "Not loaded")
            return cause.length > 0 ? heading + ": " + cause : heading
        }
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Shell.colour("badState", "#FF6B6B")
        font.pixelSize: bar.cell * 0.35
    }
}
