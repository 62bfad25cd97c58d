import QtQuick 2.15
import Ferlo 1.0

// The alarm group side bar's arm and disarm buttons: each opens the PIN pad,
// and the PIN the project accepts writes the group guard (checked in C++).
// The button of the group's present state is lit; neither while the group
// is mixed or unknown.
Row {
    id: buttons
    objectName: "alarmGuardButtons"

    property QtObject group: null   // AlarmObject
    property real cell: 48
    readonly property var channel: group && group.guard ? group.guard : null
    readonly property bool known: channel !== null && channel.state === StoreType.IsValid && !channel.isInconsistent
    readonly property bool armed: known && channel.value === true
    readonly property bool disarmed: known && channel.value === false
    readonly property color accent: Shell.colour("alarm.main", "#FF7300")

    spacing: cell * 0.1
    visible: group !== null && group.hasIntruderSensors()

    AlarmGroupGuard {
        id: guard
        group: buttons.group
    }

    Repeater {
        model: [
            {"name": "alarmArmAll", "key": "barAlarmArmAll", "fallback": "Arm", "arm": true},
            {"name": "alarmDisarmAll", "key": "barAlarmDisarmAll", "fallback": "Disarm", "arm": false}
        ]
        delegate: Rectangle {
            objectName: modelData.name
            readonly property bool lit: modelData.arm ? buttons.armed : buttons.disarmed
            width: label.implicitWidth + buttons.cell * 0.3
            height: buttons.cell * 0.7
            radius: height * 0.2
            color: lit ? buttons.accent : "transparent"
            border { color: buttons.accent; width: 2 }
            Text {
                id: label
                anchors.centerIn: parent
                text: Shell.text(modelData.key, modelData.fallback)
                textFormat: Text.PlainText
                // Unlit, the caption stands on the tab's face, which the
                // alarm colour does not read on.
                color: parent.lit ? "black" : Shell.colour("sideTabAloneText", "black")
                font.pixelSize: buttons.cell * 0.25
            }
            MouseArea {
                anchors.fill: parent
                onClicked: guard.openPad(modelData.arm)
            }
        }
    }
}
