import QtQuick 2.15
import Ferlo 1.0

// The running project as a list, where the scene cannot draw it: the
// project's title, its locations as a tree and, for each location, the
// equipment of each subginery as buttons (equipmentChosen). outline is the
// session's outline() of the project. Its names come from the archive and
// show as plain text.
Item {
    id: view
    objectName: "projectOutline"

    property var outline: ({})
    signal equipmentChosen(int devId)
    readonly property var locations: outline && outline.locations ? outline.locations : []

    Rectangle {
        anchors.fill: parent
        color: "#1d2126"
    }

    Text {
        id: title
        objectName: "outlineTitle"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        text: view.outline && view.outline.title ? view.outline.title : ""
        textFormat: Text.PlainText
        color: "#e8eaed"
        font.pixelSize: 24
        elide: Text.ElideRight
    }

    ListView {
        id: list
        objectName: "outlineLocations"
        anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: parent.bottom; margins: 16 }
        clip: true
        spacing: 10
        model: view.locations

        delegate: Column {
            objectName: "outlineLocation"
            x: modelData.depth * 24
            width: list.width - x
            spacing: 4

            Text {
                text: modelData.name
                textFormat: Text.PlainText
                color: "#e8eaed"
                font.pixelSize: 18
                font.bold: modelData.depth === 0
            }
            Text {
                visible: modelData.subgineries.length === 0
                text: Shell.text("outlineNoEquipment", "No equipment")
                color: "#5d666f"
                font.pixelSize: 13
            }
            Repeater {
                model: modelData.subgineries
                delegate: Column {
                    objectName: "outlineSubginery"
                    x: 12
                    width: list.width - x
                    spacing: 2

                    Text {
                        text: modelData.name + "  ·  " + modelData.type
                        textFormat: Text.PlainText
                        color: "#9aa3ad"
                        font.pixelSize: 14
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: modelData.engineries
                            delegate: Rectangle {
                                objectName: "outlineEnginery"
                                width: label.implicitWidth + 16
                                height: 28
                                radius: 4
                                color: chipArea.pressed ? "#2f62ad" : "#2b3138"
                                border { color: "#4a535d"; width: 1 }
                                MouseArea {
                                    id: chipArea
                                    anchors.fill: parent
                                    onClicked: view.equipmentChosen(modelData.id)
                                }
                                Text {
                                    id: label
                                    anchors.centerIn: parent
                                    text: modelData.name
                                    color: "#c9ced4"
                                    font.pixelSize: 12
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
