import QtQuick 2.15
import Ferlo 1.0
import Classic.Subginery.Handling 1.0

// A camera's picture over the scene, captioned camName; a tap asks for the
// camera viewer. Fades with the visibility of the handling layer. While the
// picture is not live, cause says why, as large as the caption.
Item {
    id: gadget
    objectName: "cameraWidget"

    // Placement, set by the widgets area.
    property int xOffset: 0
    property int yOffset: 0
    property int corner: 0
    property int group: 0

    property string camName: Shell.text("barCameraTitle", "Camera")
    // Why the picture is not live, set by the gadget.
    property string cause: ""
    property alias player: video.player
    readonly property alias video: video
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property var handlingState: typeof rootUI !== "undefined" && rootUI && rootUI.subgStates
                                         ? rootUI.subgStates[SubgineryType.Handling] || null : null

    signal clicked()

    function play(url, codec) { video.play(url, codec) }
    function stop() { video.stop() }

    width: cell * 5
    height: cell * 3
    opacity: handlingState && !handlingState.visible ? 0 : 1
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 500 } }

    CameraVideo {
        id: video
        objectName: "cameraWidgetVideo"
        anchors.fill: parent
        causeShown: false
        // "No video" in the middle of what the cause line leaves free.
        statusCentre: causeLine.visible ? (causeLine.y - causeBacking.padding) / 2 : height / 2
    }

    TextBacking {
        id: causeBacking
        label: causeLine
    }

    Text {
        id: causeLine
        objectName: "cameraWidgetCause"
        anchors { left: parent.left; right: parent.right; bottom: captionBar.top; margins: gadget.cell * 0.1 }
        visible: text !== ""
        text: gadget.cause
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: "#e8eaed"
        font.pixelSize: caption.font.pixelSize
    }

    Rectangle {
        id: captionBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: caption.implicitHeight + gadget.cell * 0.1
        color: "#80000000"
        Text {
            id: caption
            objectName: "cameraWidgetCaption"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            anchors.leftMargin: gadget.cell * 0.1
            text: gadget.camName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#FFFFFF"
            font.pixelSize: gadget.cell * 0.3
        }
    }

    MouseArea {
        objectName: "cameraWidgetTap"
        anchors.fill: parent
        onClicked: gadget.clicked()
    }
}
