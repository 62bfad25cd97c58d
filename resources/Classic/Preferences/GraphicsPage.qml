import QtQuick 2.15
import Ferlo 1.0
import "Project"

// The graphics page: whether the building is drawn with smoothed edges
// (multisampling) and with how many samples a pixel. Only the counts the
// graphics driver allows are offered; the scene learns that limit when it
// first draws ("sessionSettings".antialiasingMaxSamples, 0 before).
Item {
    id: page
    objectName: "GraphicsPage"
    implicitWidth: 640
    implicitHeight: 480

    readonly property var settings: typeof ClientSettings !== "undefined" ? ClientSettings : null
    // Read when the page opens: the limit has no change signal.
    readonly property int maxSamples: typeof sessionSettings !== "undefined" && sessionSettings
                                      ? sessionSettings.antialiasingMaxSamples : 0
    // 2, 4, 8, ... up to the limit.
    readonly property var counts: {
        var offered = []
        for (var n = 2; n <= maxSamples; n *= 2)
            offered.push(n)
        return offered
    }
    readonly property bool smoothing: settings ? settings.useAntialiasing : false
    readonly property int samples: settings ? settings.antialiasingSamples : 0

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 12

        SourceCheck {
            objectName: "smoothingCheck"
            text: Shell.text("graphicsSmoothing", "Smooth the edges of the building")
            checked: page.smoothing
            onCheckedChanged: if (page.settings && checked !== page.smoothing) page.settings.useAntialiasing = checked
        }

        Text {
            text: Shell.text("graphicsSamples", "Samples per pixel")
            color: Shell.colour("window.controls", "#A0A0A0")
            font.pixelSize: 12
        }
        Row {
            objectName: "sampleCounts"
            spacing: 8
            opacity: page.smoothing ? 1 : 0.4
            Repeater {
                model: page.counts
                Rectangle {
                    objectName: "samples_" + modelData
                    width: 56
                    height: 32
                    radius: 4
                    color: modelData === page.samples ? "#B34F00" : "#323940"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: "white"
                        font.pixelSize: 14
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: page.smoothing
                        onClicked: if (page.settings) page.settings.antialiasingSamples = modelData
                    }
                }
            }
        }
        Text {
            objectName: "samplesNote"
            width: parent.width
            visible: page.counts.length === 0 || page.samples > page.maxSamples
            text: page.counts.length === 0
                  ? Shell.text("graphicsSamplesUnknown", "The counts the graphics driver allows show once the building has been drawn.")
                  : Shell.text("graphicsSamplesLimited", "The graphics driver allows at most %1 samples; the building is drawn with that many.").arg(page.maxSamples)
            wrapMode: Text.Wrap
            color: Shell.colour("window.controls", "#A0A0A0")
            font.pixelSize: 12
        }
    }
}
