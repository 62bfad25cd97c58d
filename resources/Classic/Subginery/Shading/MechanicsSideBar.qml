import QtQuick 2.15
import Ferlo 1.0

// The mechanics group's button on its side bar: a click stops the group,
// a held finger opens the vertical lever over the group (up opens, down
// closes, the centre stops) until it lifts.
Item {
    id: mechanics
    objectName: "MechanicsSideBar"

    // The location's mechanics group (MechanicsObject).
    property QtObject object: null
    // The lever while the finger holds it.
    property Item lever: null

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 48
    readonly property url leverUrl: "qrc:/Classic/Common/Controls/ShutterCtrl1Dim.qml"

    visible: object !== null
    width: cell * 0.7
    height: width

    function openLever(mouse) {
        closeLever()
        const scene = typeof mnemo !== "undefined" ? mnemo : null
        if (!object || !scene)
            return
        const component = Qt.createComponent(leverUrl)
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        lever = component.createObject(scene, { "object": object })
        if (!lever)
            return
        const at = mapToItem(scene, mouse.x, mouse.y)
        lever.open(at.x, at.y)
    }
    // No command goes out: a movement the lever started goes on.
    function closeLever() {
        if (!lever)
            return
        lever.visible = false
        lever.destroy()
        lever = null
    }

    Component.onDestruction: closeLever()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Shell.colour("mechanic.main", "#3d7bd9")
        Text {
            anchors.centerIn: parent
            text: "\u21C5"
            color: "#e8eaed"
            font.pixelSize: parent.height * 0.6
        }
    }
    MouseArea {
        objectName: "mechanicsArea"
        anchors.fill: parent
        preventStealing: true
        pressAndHoldInterval: 300
        onPressAndHold: mechanics.openLever(mouse)
        onPositionChanged: {
            if (mechanics.lever)
                mechanics.lever.updatePos(mapToItem(mechanics.lever, mouse.x, mouse.y))
        }
        onReleased: mechanics.closeLever()
        onCanceled: mechanics.closeLever()
        // A click comes only without a hold.
        onClicked: if (mechanics.object) mechanics.object.stop()
    }
}
