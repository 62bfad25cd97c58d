import QtQuick 2.15
import Ferlo 1.0

// One button of the status bar: an icon and a label, lit while active,
// outlined while it asks for attention. With a control it shows the
// control's logo, label and flags and hands it the touches; without one it
// is a button of the shell itself, which sets icon, text, lit and outlined
// and takes clicked. The icon and label take the skin's highlight colour
// while lit and the window's main colour otherwise, on a face of the skin
// that they read on.
Item {
    id: button

    property StatusControl control: null
    // An image of the status image folder, or a whole image URL.
    property string icon: control ? control.logo : ""
    property string text: control ? control.label : ""
    property bool lit: control ? control.active : false
    property bool outlined: control ? control.highlight : false
    readonly property color tone: lit ? Shell.colour("buttonBlackBorderHighLight", "#FF7300")
                                      : Shell.colour("window.main", "#FFFFFF")
    // The artwork's colours, as the image provider takes them.
    property string iconColours: "application.system1=" + tone
    signal clicked()

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property string iconBase: icon === "" ? ""
        : icon.indexOf("image://") === 0 ? icon : "image://ferlo/Classic/Images/Status/" + icon
    readonly property string iconSource: iconBase === "" || iconColours === "" ? iconBase
        : iconBase + "?" + iconColours

    width: cell * 2
    height: cell * 2

    Rectangle {
        objectName: "face"
        anchors.fill: parent
        radius: button.cell * 0.2
        color: button.lit ? Shell.colour("statusButtonFaceLit", "#10243F") : Shell.colour("statusButtonFace", "#2B3138")
        // Lit, ringed in its tint: a light face may stand on a light scene.
        border { width: 2; color: button.outlined ? "#f0b429" : button.lit ? button.tone : "transparent" }
    }
    Image {
        objectName: "icon"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: button.cell * 0.2 }
        width: button.cell
        height: button.cell
        sourceSize { width: width; height: height }
        fillMode: Image.PreserveAspectFit
        source: button.iconSource
    }
    Text {
        objectName: "label"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: button.cell * 0.1 }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: button.text
        color: button.tone
        font.pixelSize: button.cell * 0.3
    }
    MouseArea {
        anchors.fill: parent
        onPressed: if (button.control) button.control.pressed(mouse.x, mouse.y)
        onPositionChanged: if (button.control) button.control.moved(mouse.x, mouse.y)
        onReleased: if (button.control) button.control.released(mouse.x, mouse.y)
        onClicked: {
            if (button.control)
                button.control.clicked()
            button.clicked()
        }
        onPressAndHold: if (button.control) button.control.holdandpressed()
    }
}
