import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// A dashboard's page: a QML page of the project's archive (a local .qml
// file) loaded as it is, any other URL in the web view. Without the web
// engine the bar offers the system's browser instead. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "DashboardBar"

    property string header: ""
    property string url: ""
    // Where the web page's downloads wait for the user's answer (set by the
    // dashboard's control).
    property QtObject downloads: null
    // The page's address carries a secret: it gets a web profile of its own
    // (PrivateWebEngineView).
    property bool privatePage: false
    readonly property bool qmlPage: url.indexOf("file:") === 0 && url.slice(-4) === ".qml"
    // Whether the page could not be shown and the browser is offered.
    readonly property bool fallback: page.status === Loader.Error || (page.status === Loader.Null && url !== "")

    caption: header
    cellsWide: 18
    cellsHigh: 12

    function load() {
        if (url === "") {
            page.source = ""
            return
        }
        if (qmlPage)
            page.setSource(url)
        else
            page.setSource(privatePage ? "PrivateWebEngineView.qml" : "DBWebEngineView.qml",
                           {"pageUrl": url, "downloads": downloads})
    }

    // The system's browser; a URL handler set for the scheme takes it instead.
    function openInBrowser() {
        if (url !== "")
            Qt.openUrlExternally(url)
    }

    onUrlChanged: load()
    Component.onCompleted: load()

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        clip: true
    }

    Column {
        objectName: "fallback"
        anchors.centerIn: parent
        spacing: bar.cell * 0.3
        visible: bar.fallback

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: bar.qmlPage ? Shell.text("genericsDashboardNoPage") : Shell.text("genericsDashboardNoWebView")
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.4
        }
        Rectangle {
            objectName: "openInBrowser"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !bar.qmlPage
            width: bar.cells(5)
            height: bar.cell
            radius: height / 2
            color: "transparent"
            border { color: Shell.colour("window.accent", "#FF7300"); width: 2 }
            Text {
                anchors.centerIn: parent
                text: Shell.text("genericsDashboardOpenInBrowser")
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.4
            }
            MouseArea {
                anchors.fill: parent
                onClicked: bar.openInBrowser()
            }
        }
    }
}
