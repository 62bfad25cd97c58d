import QtQuick 2.15
import Ferlo 1.0

// A blind, curtain or shutter: its rows and providers, and a tab with what
// the device reports (position in percent, slat angle in degrees). The
// classes that speak items take hundredths and add fields that send a new
// position or angle; the older classes report whole numbers and booleans
// per direction, and take no position. The shown values change only when
// the device answers.
EntityPage {
    id: page
    objectName: "shadingEquipment"
    membersCaption: Shell.text("barInspectorProviders", "Providers")

    readonly property string valuesCaption: Shell.text("barInspectorValues", "Values")
    readonly property QtObject object: typeof currentProject !== "undefined" && currentProject
                                       ? currentProject.engineryById(entityId) : null
    readonly property bool live: object !== null && object.positionLevel !== undefined
    readonly property bool turns: live && object.positionAngle !== undefined
    readonly property bool older: object !== null && object.closenessLevel !== undefined
    readonly property bool olderTurns: older && object.rotationAngle !== undefined
    extraPages: live || older ? [valuesCaption] : []

    // The text of a reported state; rotation names the turning ways.
    function stateText(channel, rotation) {
        if (!channel || channel.state !== StoreType.IsValid)
            return Shell.text("barInspectorNoValue", "No value")
        var value = Number(channel.value)
        if (rotation) {
            if (value === RotationShadingState.CW)
                return Shell.text("barInspectorTurningCW", "Turning CW")
            if (value === RotationShadingState.CCW)
                return Shell.text("barInspectorTurningCCW", "Turning CCW")
        } else {
            if (value === MotionShadingState.Opening)
                return Shell.text("barInspectorOpening", "Opening")
            if (value === MotionShadingState.Closing)
                return Shell.text("barInspectorClosing", "Closing")
        }
        return Shell.text("barInspectorStopped", "Stopped")
    }
    // The older classes: the way down (opening, turning CW) and the way up
    // as two reported booleans.
    function olderStateText(lower, upper, rotation) {
        var valid = function(channel) { return channel && channel.state === StoreType.IsValid }
        if (!valid(lower) && !valid(upper))
            return Shell.text("barInspectorNoValue", "No value")
        if (valid(lower) && lower.value === true)
            return rotation ? Shell.text("barInspectorTurningCW", "Turning CW")
                            : Shell.text("barInspectorOpening", "Opening")
        if (valid(upper) && upper.value === true)
            return rotation ? Shell.text("barInspectorTurningCCW", "Turning CCW")
                            : Shell.text("barInspectorClosing", "Closing")
        return Shell.text("barInspectorStopped", "Stopped")
    }
    // A position or angle the older classes report, already whole.
    function plainText(channel) {
        if (!channel || channel.state !== StoreType.IsValid)
            return Shell.text("barInspectorNoValue", "No value")
        return String(Number(channel.value))
    }
    // A reported position or angle in whole percent or degrees.
    function wholeText(channel) {
        if (!channel || channel.state !== StoreType.IsValid)
            return Shell.text("barInspectorNoValue", "No value")
        return String(Math.round(Number(channel.value) / 100))
    }
    // Sends a whole percent or degree as hundredths.
    function send(channel, text) {
        var whole = parseInt(text, 10)
        if (!isNaN(whole))
            channel.value = whole * 100
    }

    Column {
        objectName: "shadingValues"
        anchors.fill: parent
        spacing: page.cell * 0.25
        visible: (page.live || page.older) && page.currentTab === page.valuesCaption

        Repeater {
            model: page.older ? [
                { name: "motionRow", key: Shell.text("barInspectorMotion", "Motion"),
                  val: page.olderStateText(page.object.isOpening, page.object.isClosing, false) },
                { name: "positionRow", key: Shell.text("barInspectorPosition", "Position, %"),
                  val: page.plainText(page.object.closenessLevel) }
            ].concat(page.olderTurns ? [
                { name: "rotationRow", key: Shell.text("barInspectorRotation", "Rotation"),
                  val: page.olderStateText(page.object.isRotatingMinus, page.object.isRotatingPlus, true) },
                { name: "angleRow", key: Shell.text("barInspectorAngle", "Angle, °"),
                  val: page.plainText(page.object.rotationAngle) }
            ] : []) : page.live ? [
                { name: "motionRow", key: Shell.text("barInspectorMotion", "Motion"),
                  val: page.stateText(page.object.motion, false) },
                { name: "positionRow", key: Shell.text("barInspectorPosition", "Position, %"),
                  val: page.wholeText(page.object.positionLevel) }
            ].concat(page.turns ? [
                { name: "rotationRow", key: Shell.text("barInspectorRotation", "Rotation"),
                  val: page.stateText(page.object.rotation, true) },
                { name: "angleRow", key: Shell.text("barInspectorAngle", "Angle, °"),
                  val: page.wholeText(page.object.positionAngle) }
            ] : []) : []
            Row {
                objectName: modelData.name
                spacing: page.cell * 0.3
                Text {
                    width: page.width * 0.4
                    text: modelData.key
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Shell.colour("window.controls", "#A0A0A0")
                    font.pixelSize: page.cell * 0.4
                }
                Text {
                    objectName: "value"
                    width: page.width * 0.6 - page.cell * 0.3
                    text: modelData.val
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: page.cell * 0.4
                }
            }
        }

        Repeater {
            model: page.live ? [
                { name: "positionInput", key: Shell.text("barInspectorPosition", "Position, %"),
                  channel: page.object.positionLevel, bottom: 0, top: 100 }
            ].concat(page.turns ? [
                { name: "angleInput", key: Shell.text("barInspectorAngle", "Angle, °"),
                  channel: page.object.positionAngle, bottom: -90, top: 90 }
            ] : []) : []
            Row {
                spacing: page.cell * 0.3
                Text {
                    width: page.width * 0.4
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.key
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Shell.colour("window.controls", "#A0A0A0")
                    font.pixelSize: page.cell * 0.4
                }
                Rectangle {
                    width: page.cell * 2
                    height: page.cell * 0.7
                    radius: 3
                    color: "transparent"
                    border.color: input.activeFocus
                                  ? Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
                                  : Shell.colour("divider", "#424242")
                    TextInput {
                        id: input
                        objectName: modelData.name
                        anchors { fill: parent; leftMargin: page.cell * 0.15; rightMargin: page.cell * 0.15 }
                        verticalAlignment: TextInput.AlignVCenter
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: page.cell * 0.4
                        selectByMouse: true
                        validator: IntValidator { bottom: modelData.bottom; top: modelData.top }
                        onAccepted: page.send(modelData.channel, text)
                    }
                }
                Text {
                    objectName: modelData.name + "Send"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Shell.text("barInspectorSend", "Send")
                    textFormat: Text.PlainText
                    color: Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
                    font.pixelSize: page.cell * 0.4
                    MouseArea {
                        anchors.fill: parent
                        onClicked: if (input.acceptableInput) page.send(modelData.channel, input.text)
                    }
                }
            }
        }
    }
}
