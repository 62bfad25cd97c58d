import QtQuick 2.15

// A dark ground behind a text shown over a camera's picture, so that it
// reads over a light frame as well as over none. Declared before its text
// (it must lie under it); follows the text's painted lines.
Rectangle {
    property Text label: null
    readonly property real padding: label ? Math.max(6, label.font.pixelSize * 0.4) : 0

    visible: label !== null && label.visible
    anchors.centerIn: label
    // Never wider than the picture it stands on.
    width: label ? Math.min(label.paintedWidth + 2 * padding, parent ? parent.width : Infinity) : 0
    height: label ? label.paintedHeight + 2 * padding : 0
    radius: padding / 2
    color: "#c0000000"
}
