import QtQuick 2.15
import Ferlo 1.0

// The on/off lever that scene controls pop up under the finger: open(pt)
// puts the handle under the press, moved(pt) follows the drag and switches
// when the finger nears an end (1 on, -1 off, 0 nothing), emitting setIsOn.
LeverCtrlBase {
    id: lever
    objectName: "airOnOffTumbler"

    parent: typeof mnemo !== "undefined" && mnemo ? mnemo : null
    z: 500

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 54
    readonly property real handleHeight: width

    width: cell * 1.5
    height: cell * 4

    function open(pt) {
        x = pt.x - width / 2
        if (value === LeverCtrlBase.On)
            y = pt.y - handleHeight / 2
        else if (value === LeverCtrlBase.Off)
            y = pt.y - height + handleHeight / 2
        else
            y = pt.y - height / 2
    }

    function moved(ptScene) {
        var p = parent ? lever.mapFromItem(parent, ptScene.x, ptScene.y) : ptScene
        if (value !== LeverCtrlBase.On && p.y < handleHeight) {
            value = LeverCtrlBase.On
            setIsOn(true)
            return 1
        }
        if (value !== LeverCtrlBase.Off && p.y > height - handleHeight) {
            value = LeverCtrlBase.Off
            setIsOn(false)
            return -1
        }
        return 0
    }

    // A finger may also drag the lever directly.
    MouseArea {
        anchors.fill: parent
        onPositionChanged: if (lever.parent) lever.moved(lever.mapToItem(lever.parent, mouse.x, mouse.y))
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: width / 2
        color: "#C0202020"
        border { color: "#A0A0A0"; width: 1 }
    }

    Rectangle {
        id: handle
        objectName: "handle"
        width: lever.width
        height: lever.handleHeight
        radius: width / 2
        y: lever.value === LeverCtrlBase.On ? 0
           : lever.value === LeverCtrlBase.Off ? lever.height - height
           : (lever.height - height) / 2
        color: lever.value === LeverCtrlBase.On ? Shell.colour("goodState", "#FF7300")
                                                 : Shell.colour("application.gray", "#6B6B6B")
        Behavior on y { NumberAnimation { duration: 300 } }

        // The highlight of a fade.
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * (1 + lever.decay)
            height: width
            radius: width / 2
            color: "white"
            opacity: lever.decay
        }
    }
}
