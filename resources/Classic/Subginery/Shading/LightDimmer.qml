import QtQuick 2.15
import Classic.Subginery.Lighting 1.0

// The vertical position slider of the shading bar: topValue at the top,
// bottomValue at the bottom (the closing level grows downwards).
// `released(value)` comes only when the finger lifts at a value other than
// the one the slider showed when it was touched.
BarSlider {
    id: dimmer

    property real topValue: 0
    property real bottomValue: 100
    readonly property bool pressed: dragging

    vertical: true
    from: bottomValue
    to: topValue
}
