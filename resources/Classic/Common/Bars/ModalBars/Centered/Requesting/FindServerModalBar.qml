import QtQuick 2.15
import Ferlo 1.0

// Lists the servers that answer on the chosen network and hands the picked
// one on. Reply texts come from the network unchecked: shown as plain text.
Rectangle {
    id: bar
    objectName: "findServerModalBar"
    width: 520
    height: 420
    radius: 8
    color: "#2b3138"
    border.color: "#3d7bd9"

    // address, port and project name of the picked server
    signal serverChosen(string address, int port, string projectName)
    signal closed()

    property int interfaceIndex: 0
    readonly property color alarmColour: Shell.colour("alarm.main", "#FF5A5A")

    function showInfo(info) {
        if (typeof rootUI === "undefined" || !rootUI)
            return
        var infoBar = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/ServerInfoModalBar", {"info": info})
        if (infoBar)
            infoBar.open()
    }

    ServerFinder {
        id: finder
        Component.onCompleted: if (interfaces.length > 0) startSearch(bar.interfaceIndex)
    }

    Column {
        anchors { fill: parent; margins: 16 }
        spacing: 10

        Text {
            text: Shell.text("findServer", "Find a server")
            textFormat: Text.PlainText
            color: "#e8eaed"
            font.pixelSize: 20
        }

        Row {
            spacing: 8
            Repeater {
                model: finder.interfaces
                Rectangle {
                    width: label.width + 16; height: 28; radius: 4
                    color: index === bar.interfaceIndex ? "#2f62ad" : "#3a424b"
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        color: "#e8eaed"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { bar.interfaceIndex = index; finder.startSearch(index) }
                    }
                }
            }
        }

        Text {
            visible: finder.interfaces.length === 0
            text: Shell.text("noNetwork", "No network to search")
            textFormat: Text.PlainText
            color: "#9aa3ad"
        }
        // What the search stands at while nothing is listed.
        Row {
            objectName: "searchState"
            visible: finder.interfaces.length > 0 && finder.servers.length === 0
            spacing: 8
            Rectangle {
                visible: finder.searching
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16; radius: 8
                color: "transparent"
                border { color: "#3d7bd9"; width: 3 }
                Rectangle { width: 6; height: 6; radius: 3; color: "#e8eaed"; x: 5 }
                RotationAnimation on rotation { running: finder.searching; from: 0; to: 360; duration: 1200; loops: Animation.Infinite }
            }
            Text {
                objectName: "searchStateText"
                text: finder.searching ? Shell.text("findServerSearching", "Searching")
                                       : Shell.text("findServerNothingFound", "Nothing found")
                textFormat: Text.PlainText
                color: "#9aa3ad"
                font.pixelSize: 15
            }
        }

        ListView {
            objectName: "serverList"
            width: parent.width
            height: parent.height - 120
            clip: true
            spacing: 4
            model: finder.servers
            // A line per server: its project's title (its name where the
            // title is empty), its address and port. A server that answers
            // from an address none of its interfaces has may be another
            // machine speaking for it: its line, the addresses of its
            // interfaces added, is drawn in the alarm colour.
            delegate: Rectangle {
                id: row
                objectName: "serverRow"
                readonly property var project: modelData.info && modelData.info.project ? modelData.info.project : ({})
                readonly property bool suspect: modelData.isFine !== true
                readonly property color tone: suspect ? bar.alarmColour : "#e8eaed"
                width: ListView.view.width
                height: 44
                radius: 4
                color: area.containsMouse ? "#3a424b" : "#323940"
                Image {
                    id: serverIcon
                    objectName: "serverIcon"
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 28
                    height: 28
                    sourceSize { width: width; height: height }
                    source: "image://ferlo/Classic/Images/Server.svg?application.system1=" + row.tone
                }
                Column {
                    anchors { left: serverIcon.right; leftMargin: 8; right: infoButton.left; rightMargin: 8
                              verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "serverCaption"
                        width: parent.width
                        elide: Text.ElideRight
                        text: row.project.title ? row.project.title : (row.project.name ? row.project.name : "")
                        textFormat: Text.PlainText
                        color: row.tone
                    }
                    Text {
                        objectName: "serverAddress"
                        width: parent.width
                        elide: Text.ElideRight
                        text: modelData.address + ":" + modelData.port
                              + (row.suspect && modelData.hi ? " (" + modelData.hi + ")" : "")
                        textFormat: Text.PlainText
                        color: row.suspect ? bar.alarmColour : "#9aa3ad"
                        font.pixelSize: 13
                    }
                }
                MouseArea {
                    id: area
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: infoButton.left }
                    hoverEnabled: true
                    onClicked: bar.serverChosen(modelData.address, modelData.port,
                                                modelData.info.project ? modelData.info.project.name : "")
                }
                // Everything the server says of itself, as a tree.
                Text {
                    id: infoButton
                    objectName: "serverInfoButton"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    visible: !!modelData.info
                    text: Shell.text("findServerInfo", "Info")
                    textFormat: Text.PlainText
                    color: "#78a6f0"
                    font.pixelSize: 14
                    MouseArea {
                        anchors { fill: parent; margins: -8 }
                        onClicked: bar.showInfo(modelData.info)
                    }
                }
            }
        }

        Text {
            objectName: "closeButton"
            text: Shell.text("close", "Close")
            color: "#78a6f0"
            MouseArea { anchors.fill: parent; onClicked: bar.closed() }
        }
    }
}
