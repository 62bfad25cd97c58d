import QtQuick 2.15

// A widget item as the widgets area expects one: its placement properties
// and a click.
Rectangle {
    property int xOffset: -1
    property int yOffset: -1
    property int corner: -1
    property int group: -1
    signal clicked()

    width: 40
    height: 30
    color: "orange"
}
