import QtQuick 2.15
import QtQuick.Controls 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// Every camera of the location as a page; only the current page plays.
// The caption names the current camera.
SelfDestroyingModalBar {
    id: bar
    objectName: "CameraViewerModalBar"

    property var cameras: []
    property int current: 0
    readonly property int count: cameras ? cameras.length : 0
    readonly property var currentCamera: current >= 0 && current < count ? cameras[current] : null

    caption: currentCamera ? currentCamera.name : Shell.text("barCameraTitle", "Camera")
    cellsWide: 12
    cellsHigh: 9

    SwipeView {
        id: pages
        objectName: "cameraPages"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: dots.top }
        clip: true
        currentIndex: bar.current
        onCurrentIndexChanged: bar.current = currentIndex

        Repeater {
            model: bar.cameras
            delegate: Item {
                id: page
                objectName: "cameraPage" + index
                readonly property bool isCurrent: SwipeView.isCurrentItem
                readonly property QtObject camera: modelData
                property alias video: video

                CameraVideo {
                    id: video
                    anchors.fill: parent
                    player: page.camera ? page.camera.player : ""
                }
                function follow() {
                    if (isCurrent && bar.visible && page.camera)
                        video.play(page.camera.path, page.camera.codec)
                    else
                        video.stop()
                }
                onIsCurrentChanged: follow()
                Connections {
                    target: bar
                    function onOpened() { page.follow() }
                    function onBeforeClose() { page.video.stop() }
                }
            }
        }
    }

    // Under the pictures, in the caption's colour: dark dots over a
    // camera's black bands were not to be seen.
    PageIndicator {
        id: dots
        objectName: "cameraPageIndicator"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        height: bar.count > 1 ? implicitHeight : 0
        visible: bar.count > 1
        count: bar.count
        currentIndex: pages.currentIndex
        delegate: Rectangle {
            implicitWidth: bar.cell * 0.2
            implicitHeight: implicitWidth
            radius: width / 2
            color: Shell.colour("commonBar.centerModalBarText", "#FF7000")
            opacity: index === dots.currentIndex ? 1 : 0.35
        }
    }
}
