import QtQuick 2.15
import Ferlo 1.0

// An air valve (a motorised flap): its rows, the devices behind it, and a
// tab with what the valve reports (its motion and how far it is closed, in
// percent; hundredths travel) and the open and close commands. The shown
// values change only when the valve answers.
EntityPage {
    id: page
    objectName: "flapEquipment"
    membersCaption: Shell.text("barInspectorProviders", "Providers")
    readonly property string valuesCaption: Shell.text("barInspectorValues", "Values")

    readonly property QtObject device: {
        var shell = typeof currentProject !== "undefined" && currentProject ? currentProject.engineryById(entityId)
                                                                           : null
        return shell && shell instanceof AirValveObject ? shell : null
    }
    extraPages: device ? [valuesCaption] : []

    function motionText(channel) {
        if (!channel || channel.state !== StoreType.IsValid)
            return Shell.text("barInspectorNoValue", "No value")
        var value = Number(channel.value)
        if (value === MotionFlapState.Opening)
            return Shell.text("barInspectorOpening", "Opening")
        if (value === MotionFlapState.Closing)
            return Shell.text("barInspectorClosing", "Closing")
        return Shell.text("barInspectorStopped", "Stopped")
    }
    function closureText(channel) {
        if (!channel || channel.state !== StoreType.IsValid)
            return Shell.text("barInspectorNoValue", "No value")
        return String(Math.round(Number(channel.value) / 100))
    }

    component Caption: Text {
        width: page.width * 0.4
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: page.cell * 0.4
    }
    component Value: Text {
        textFormat: Text.PlainText
        color: Shell.colour("window.main", "#FFFFFF")
        font.pixelSize: page.cell * 0.4
    }
    component Command: Text {
        signal chosen()
        textFormat: Text.PlainText
        color: Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
        font.pixelSize: page.cell * 0.4
        MouseArea {
            anchors.fill: parent
            anchors.margins: -page.cell * 0.15
            onClicked: parent.chosen()
        }
    }

    Column {
        objectName: "flapValues"
        anchors.fill: parent
        spacing: page.cell * 0.25
        visible: page.device !== null && page.currentTab === page.valuesCaption

        Row {
            objectName: "motionRow"
            spacing: page.cell * 0.3
            Caption { text: Shell.text("barInspectorMotion", "Motion") }
            Value { objectName: "value"; text: page.motionText(page.device ? page.device.motion : null) }
        }
        Row {
            objectName: "closureRow"
            spacing: page.cell * 0.3
            Caption { text: Shell.text("barInspectorClosure", "Closed, %") }
            Value { objectName: "value"; text: page.closureText(page.device ? page.device.positionLevel : null) }
        }
        Row {
            spacing: page.cell * 0.6
            Command {
                objectName: "openCommand"
                text: Shell.text("barInspectorOpen", "Open")
                onChosen: page.device.motion.value = MotionFlapCommand.Open
            }
            Command {
                objectName: "closeCommand"
                text: Shell.text("barInspectorClose", "Close")
                onChosen: page.device.motion.value = MotionFlapCommand.Close
            }
        }
    }
}
