import QtQuick 2.15
import Ferlo 1.0

// The 3D page of the alternative interface: the building with a free camera
// for the mouse (the middle button orbits, the left button with space held
// drags the scene, the wheel zooms toward the pointer) besides the taps,
// holds, swipes and pinches of the standard scene.
Item {
    id: page

    property alias mnemo: scene
    property alias project: scene.project

    Mnemo {
        id: scene
        objectName: "Mnemo"
        anchors.fill: parent
        project: typeof rootUI !== "undefined" && rootUI ? rootUI.project : null
        innerBounds: Qt.vector4d(0, 0, width, 0)
        Behavior on ctrlsOpacity { NumberAnimation { duration: 200 } }

        // The input itself is enabled while the scene has a project.
        Item {
            anchors.fill: parent
            enabled: !scene.animated
            MnemoInputAreaV2 {
                objectName: "mnemoInputArea"
                anchors.fill: parent
            }
        }
    }
}
