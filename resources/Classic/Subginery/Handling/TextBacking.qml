import QtQuick 2.15

// A dark ground behind a text shown over a camera's picture, so that it
// reads over a light frame as well as over none. Declared before its text
// (it must lie under it); follows the text's painted lines.
Rectangle {
    property Text label: null
    readonly property real padding: label ? Math.max(6, label.font.pixelSize * 0.4) : 0

    visible: label !== null && label.visible
    anchors.centerIn: label
    width: label ? label.paintedWidth + 2 * padding : 0
    height: label ? label.paintedHeight + 2 * padding : 0
    radius: padding / 2
    color: "#c0000000"
}
