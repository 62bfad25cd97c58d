import QtQuick 2.15
import Ferlo 1.0

// The "Project" tab of the preferences: one sub-page per kind of project
// source; it opens on the kind of the current source.
SourcePage {
    id: page
    objectName: "ProjectSettingsPage"

    readonly property var kinds: [
        { kind: "embedded", key: "projectSourceEmbedded", fallback: "Demo", page: "EmbeddedPage.qml" },
        { kind: "server", key: "projectSourceServer", fallback: "Local server", page: "NeskServerPage.qml" },
        { kind: "cloud", key: "projectSourceCloud", fallback: "Cloud", page: "CloudPage.qml" },
        { kind: "file", key: "projectSourceFile", fallback: "File", page: "FilePage.qml" },
        { kind: "broker", key: "projectSourceBroker", fallback: "Broker", page: "BrokerPage.qml" },
        { kind: "auth", key: "projectSourceAuth", fallback: "User service", page: "UserServicePage.qml" }
    ]
    // Chosen once when the page opens; loading a source does not switch tabs.
    property string current: ""
    readonly property Item currentPage: loader.item

    function indexOf(kind) {
        for (var i = 0; i < kinds.length; ++i)
            if (kinds[i].kind === kind)
                return i
        return -1
    }
    function initialKind() {
        return global && indexOf(global.projectType) >= 0 ? global.projectType : "embedded"
    }
    Component.onCompleted: current = initialKind()
    function showPage(kind) {
        if (indexOf(kind) >= 0)
            current = kind
    }

    Row {
        id: tabs
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 4
        Repeater {
            model: page.kinds
            Rectangle {
                objectName: "tab_" + modelData.kind
                width: tabText.implicitWidth + 24
                height: 32
                radius: 4
                color: modelData.kind === page.current ? "#2f62ad" : "#323940"
                Text {
                    id: tabText
                    anchors.centerIn: parent
                    text: Shell.text(modelData.key, modelData.fallback)
                    color: "#e8eaed"
                    font.pixelSize: 14
                }
                MouseArea { anchors.fill: parent; onClicked: page.showPage(modelData.kind) }
            }
        }
    }

    Loader {
        id: loader
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom; topMargin: 8 }
        source: page.current.length > 0 ? Qt.resolvedUrl(page.kinds[Math.max(0, page.indexOf(page.current))].page) : ""
    }
}
