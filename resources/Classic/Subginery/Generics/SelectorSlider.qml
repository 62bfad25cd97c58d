import QtQuick 2.15

// The list of a selector's modes a held finger opens under it: one entry
// per element of `params` (name, title, colour), in the given order. The
// entry under the finger is highlighted and `mode` names it; off the
// entries `mode` keeps the last one. The control reads `mode` when the
// finger lifts.
Item {
    id: list
    objectName: "selectorSlider"

    property var selector: null
    property var params: []
    property string mode: ""
    property int highlighted: -1

    readonly property real entryHeight: 44
    readonly property int count: params ? params.length : 0

    width: 220
    height: count * entryHeight
    z: 1000
    visible: false

    // The entry the list opens on: the current mode, else the middle one.
    function startIndex() {
        var current = selector && selector.mode ? String(selector.mode.value) : ""
        for (var i = 0; current !== "" && i < count; ++i) {
            if (params[i].name === current)
                return i
        }
        return Math.floor(count / 2)
    }

    function open(point) {
        var index = startIndex()
        x = point.x - width / 2
        y = point.y - (index + 0.5) * entryHeight
        visible = true
        moved(point)
    }

    // point in the parent's coordinates.
    function moved(point) {
        var p = parent ? mapFromItem(parent, point.x, point.y) : Qt.point(point.x - x, point.y - y)
        if (p.x < 0 || p.x >= width || p.y < 0 || p.y >= height) {
            highlighted = -1
            return
        }
        highlighted = Math.floor(p.y / entryHeight)
        mode = params[highlighted].name
    }

    Column {
        Repeater {
            model: list.params
            Rectangle {
                objectName: "entry"
                width: list.width
                height: list.entryHeight
                color: index === list.highlighted ? "#80404040" : "#80000000"
                Text {
                    anchors.centerIn: parent
                    text: modelData.title !== "" ? modelData.title : modelData.name
                    color: modelData.color
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                }
            }
        }
    }
}
