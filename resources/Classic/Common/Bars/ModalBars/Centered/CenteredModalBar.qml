import QtQuick 2.15
import Ferlo 1.0

// The base of the centred modal bars: a dimmed backdrop over the whole
// container and a workspace in the middle, sized in grid cells, with a
// caption and a close button. Derived bars put their content in the
// workspace (the default property). Created hidden; open() fades it in,
// close() fades it out, then it hides and emits closed().
ModalBar {
    id: bar

    parent: typeof dynBarsContainer !== "undefined" ? dynBarsContainer : null
    anchors.fill: parent
    visible: false
    z: 100

    // The bar to open once this one has closed.
    property ModalBar switchTarget: null
    // What the bar shows; the bar closes itself when it stops being valid.
    property QtObject object: null
    property string caption: ""
    property bool showCloseButton: true
    // False while the bar must stay (its own code waits): the close button
    // hides and Escape, here and in the window, closes nothing.
    property bool closable: true
    // The workspace in cells of the window's grid.
    property real cellsWide: 12
    property real cellsHigh: 8

    // The user's right over the object as the session weighs its commands:
    // the best any location of the project gives it (Editor while no user
    // service has handed rights), followed while the bar is open. Below
    // Editor the session refuses what the bar would send, so the content
    // stays readable but takes no input.
    readonly property int objectRight: bar.object && bar.object.commandRight !== undefined
                                       ? bar.object.commandRight : AccessRights.Editor
    readonly property bool readOnly: objectRight < AccessRights.Editor

    default property alias content: body.data
    readonly property Item workspace: workspace

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 54
    function cells(n) {
        return typeof ui !== "undefined" && ui ? ui.size(n) : n * 60 - 6
    }

    property Animation openAnimation: SequentialAnimation {
        NumberAnimation { target: frame; property: "opacity"; from: 0; to: 1; duration: 250 }
        ScriptAction { script: bar.opened() }
    }
    property Animation closeAnimation: SequentialAnimation {
        NumberAnimation { target: frame; property: "opacity"; from: 1; to: 0; duration: 250 }
        ScriptAction { script: { bar.visible = false; bar.closed() } }
    }

    onClosed: if (switchTarget) switchTarget.open()
    Keys.onEscapePressed: if (closable) close()

    Connections {
        target: bar.object
        ignoreUnknownSignals: true
        function onValidChanged() {
            if (bar.object && !bar.object.valid && bar.visible)
                bar.close()
        }
    }

    Item {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        opacity: 0

        Rectangle {
            objectName: "backdrop"
            anchors.fill: parent
            color: Shell.colour("commonBar.centerModalBarBackground", "#000000")
            opacity: 0.6
            // Nothing under the bar takes a touch while it is shown.
            MouseArea { anchors.fill: parent }
        }

        Rectangle {
            id: workspace
            objectName: "workspace"
            anchors.centerIn: parent
            width: bar.cells(bar.cellsWide)
            height: bar.cells(bar.cellsHigh)
            radius: bar.cell * 0.1
            color: Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
            MouseArea { anchors.fill: parent }

            Text {
                id: captionText
                objectName: "caption"
                anchors {
                    left: parent.left; top: parent.top; margins: bar.cell * 0.3
                    right: bar.readOnly ? readOnlyNote.left : closeButton.left
                }
                text: bar.caption
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("commonBar.centerModalBarText", "#FF7000")
                font.pixelSize: bar.cell * 0.5
            }

            Text {
                id: readOnlyNote
                objectName: "readOnlyNote"
                visible: bar.readOnly
                anchors { right: closeButton.left; verticalCenter: closeButton.verticalCenter; rightMargin: bar.cell * 0.2 }
                text: Shell.text("barReadOnly", "View only")
                textFormat: Text.PlainText
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: bar.cell * 0.3
            }

            Item {
                id: closeButton
                objectName: "closeButton"
                visible: bar.showCloseButton && bar.closable
                anchors { right: parent.right; top: parent.top; margins: bar.cell * 0.2 }
                width: bar.showCloseButton ? bar.cell * 0.8 : 0
                height: width
                Text {
                    anchors.centerIn: parent
                    text: "\u2715"
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: parent.height * 0.6
                }
                MouseArea { anchors.fill: parent; onClicked: bar.close() }
            }

            Item {
                id: body
                objectName: "body"
                enabled: !bar.readOnly
                opacity: enabled ? 1 : 0.5
                anchors {
                    left: parent.left; right: parent.right; bottom: parent.bottom
                    top: captionText.bottom; margins: bar.cell * 0.3
                }
            }
        }
    }
}
