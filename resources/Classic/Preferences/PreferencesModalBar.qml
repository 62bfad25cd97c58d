import QtQuick 2.15
import Ferlo 1.0
import "../Common/Bars/ModalBars/Centered"

// The preferences: one tab per page ("projectSettings", "skinSettings",
// "coworkingSettings");
// selectPage shows a page by name. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "preferencesModalBar"

    readonly property var pages: [
        { name: "projectSettings", key: "preferencesProject", fallback: "Project", url: "Project/ProjectSettingsPage.qml" },
        { name: "skinSettings", key: "preferencesSkin", fallback: "Appearance", url: "SkinPage.qml" },
        { name: "coworkingSettings", key: "preferencesCoworking", fallback: "Coworking", url: "CoworkingPage.qml" },
        { name: "daliSettings", key: "preferencesDali", fallback: "DALI", url: "DaliManagersPage.qml" }
    ]
    property string currentPage: pages[0].name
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
        anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom; topMargin: bar.cell * 0.2 }
        source: bar.urlOf(bar.currentPage)
        clip: true
    }
}
