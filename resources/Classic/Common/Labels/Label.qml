import QtQuick 2.15
import QtQuick.Shapes 1.15
import Ferlo 1.0

// The balloon every label kind draws: a body above the anchor with a
// notched top-left corner and a tail down to the label's origin, which is
// the anchor point itself. The content sits inside the body (MnemoLabel
// places it).
MnemoLabel {
    id: label

    property alias contour: path
    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 40
    readonly property color mainColour: Shell.colour("settingsMain", "white")
    property real halfC: cell / 2

    fillColor: "#80000000"
    contourColor: mainColour

    Shape {
        id: balloon
        anchors.bottom: label.top
        anchors.left: label.left
        width: label.parent && label.contentItem ? label.contentItem.width + label.halfC : 0
        height: label.parent && label.contentItem ? label.contentItem.height + label.halfC : 0
        Behavior on width { NumberAnimation { duration: 150 } }

        onWidthChanged: path.outline()
        onHeightChanged: path.outline()
        Component.onCompleted: path.outline()

        ShapePath {
            id: path
            strokeWidth: Math.max(1, 1 / (label.scale > 0 ? label.scale : 1))
            strokeColor: label.contourColor
            fillColor: label.fillColor
            strokeStyle: ShapePath.SolidLine
            startX: 0
            startY: 0

            PathPolyline { id: polyline }

            function outline() {
                var w = Math.max(balloon.width, label.halfC)
                var h = Math.max(balloon.height, label.halfC)
                var s = label.halfC / 2
                polyline.path = [Qt.point(0, s), Qt.point(s, 0), Qt.point(w, 0), Qt.point(w, h - 2 * s),
                                 Qt.point(w - s, h - s), Qt.point(s, h - s), Qt.point(0, h), Qt.point(0, s)]
            }
        }
    }
}
