import QtQuick 2.15
import Ferlo 1.0

// The lever a shading control opens under a held finger. The subclasses
// give the size, the thumb and zoneAt(x, y): the action of a point in lever
// coordinates, or -1 to keep the current one. Each change of action goes to
// the object once: 0 stop, 1 open, 2 close, 3 rotateMinus, 4 rotatePlus.
Item {
    id: lever

    property QtObject object: null
    // Read by the control's long press: a used lever stays.
    property bool changed: false
    property int action: 0
    property real thumb: cell

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 54
    readonly property real spacing: typeof ui !== "undefined" && ui ? ui.i : 4

    parent: typeof mnemo !== "undefined" && mnemo ? mnemo : null
    visible: false
    z: 500

    function zoneAt(px, py) { return -1 }

    // Where the thumb sits for an action, in lever coordinates.
    function thumbCentre(forAction) {
        switch (forAction) {
        case 1: return Qt.point(width / 2, thumb / 2)
        case 2: return Qt.point(width / 2, height - thumb / 2)
        case 3: return Qt.point(thumb / 2, height / 2)
        case 4: return Qt.point(width - thumb / 2, height / 2)
        }
        return Qt.point(width / 2, height / 2)
    }

    function open(mouseX, mouseY) {
        x = mouseX - width / 2
        y = mouseY - height / 2
        visible = true
    }

    function updatePos(pt) {
        var next = zoneAt(pt.x, pt.y)
        if (next >= 0)
            action = next
    }

    onActionChanged: {
        if (!object)
            return
        changed = true
        switch (action) {
        case 0: object.stop(); break
        case 1: object.open(); break
        case 2: object.close(); break
        case 3: object.rotateMinus(); break
        case 4: object.rotatePlus(); break
        }
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: Math.min(width, height) / 2
        color: Shell.colour("shading.shutterCtrlBackground", "#C0202020")
        border { color: Shell.colour("shading.shutterCtrlBorder", "#A0A0A0"); width: 1 }
    }

    Rectangle {
        objectName: "thumb"
        width: lever.thumb
        height: lever.thumb
        radius: width / 2
        x: lever.thumbCentre(lever.action).x - width / 2
        y: lever.thumbCentre(lever.action).y - height / 2
        color: Shell.colour("shading.shutterCtrlBorder", "#A0A0A0")
        // The skin's shading of the thumb; its colour where a skin has none.
        gradient: Shell.colour("shutterCtrlThumbBackgroundGradient", null)
        Behavior on x { NumberAnimation { duration: 150 } }
        Behavior on y { NumberAnimation { duration: 150 } }
    }
}
