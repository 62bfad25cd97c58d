import QtQuick 2.15
import Ferlo 1.0

// The swipe hints: arrows around the point where a gesture started, for the
// directions a swipe would change something, and a circle that grows while
// the hints fade. Controls drive the helper from code; it hides at rest.
SwipeHelper {
    id: helper

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48

    z: 1000
    // Hidden at rest; showAt shows it where a gesture starts.
    visible: false

    component Arrow: Item {
        // 0 points up; the glyph turns clockwise.
        property alias angle: glyph.rotation
        width: helper.cell * 0.8
        height: width
        Text {
            id: glyph
            anchors.centerIn: parent
            text: "\u25B2"
            color: "white"
            style: Text.Outline
            styleColor: "#80000000"
            font.pixelSize: parent.height * 0.7
        }
    }

    // The helper hides it at completion; the binding shows it during a fade.
    Rectangle {
        objectName: "fadeCircle"
        visible: helper.opacity < 1
        width: helper.cell * (3 - helper.opacity * 2)
        height: width
        radius: width / 2
        x: -width / 2
        y: -height / 2
        color: "transparent"
        border { color: "white"; width: 2 }
    }

    Arrow { objectName: "upArrow"; angle: 0 }
    Arrow { objectName: "downArrow"; angle: 180 }
    Arrow { objectName: "leftArrow"; angle: 270 }
    Arrow { objectName: "rightArrow"; angle: 90 }
}
