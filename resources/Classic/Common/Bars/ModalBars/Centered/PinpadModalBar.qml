import QtQuick 2.15
import Ferlo 1.0

// Four digits of the project PIN, checked by the control that opened the
// pad (the check and its throttle live there); without a control the entry
// goes out as checkPwd. A wrong entry stays shown, marked and named, until
// the next digit starts a new one; while the control's throttle holds
// entries back the pad says so and for how long.
SelfDestroyingModalBar {
    id: bar
    objectName: "pinpadModalBar"

    property QtObject control: null
    property string pwd: ""
    property bool pwdCorrect: true

    signal checkPwd(string pwd)

    // Milliseconds the control still holds entries back, as last asked.
    property int waitMs: 0
    readonly property string message: waitMs > 0
                                      ? Shell.text("barPinpadWait", "Too many wrong PINs: try again in %1 s")
                                            .arg(Math.ceil(waitMs / 1000))
                                      : (pwdCorrect ? "" : Shell.text("barPinpadWrong", "Wrong PIN"))

    readonly property int pinLength: 4
    // The keys are framed in the alarm colour; the texts take the skin's
    // colour that reads on the workspace.
    readonly property color keyColour: Shell.colour("alarm.main", "#FF7300")
    readonly property color textColour: Shell.colour("pinpadText", "#FF6B6B")

    function digit(d) {
        if (pwd.length >= pinLength) {
            pwd = ""
            pwdCorrect = true
        }
        pwd += d
    }
    function reset() {
        pwd = ""
        pwdCorrect = true
    }
    function askWait() {
        waitMs = control && typeof control.pinWaitMs === "function" ? control.pinWaitMs() : 0
    }

    onPwdChanged: {
        pwdCorrect = true
        if (pwd.length !== pinLength)
            return
        if (!control) {
            checkPwd(pwd)
            return
        }
        if (control.checkPin(pwd)) {
            close()
            return
        }
        pwdCorrect = false
        askWait()
    }
    // Counts the wait down on screen.
    Timer {
        interval: 200
        repeat: true
        running: bar.visible && bar.waitMs > 0
        onTriggered: bar.askWait()
    }

    caption: Shell.text("barPinpadTitle", "PIN")
    cellsWide: 5
    cellsHigh: 8
    onOpened: forceActiveFocus()
    focus: true
    Keys.onPressed: {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9) {
            digit(String(event.key - Qt.Key_0))
            event.accepted = true
        } else if (event.key === Qt.Key_Delete) {
            reset()
            event.accepted = true
        }
    }

    Column {
        anchors.fill: parent
        spacing: bar.cell * 0.2

        Rectangle {
            id: progress
            objectName: "pinpadProgress"
            width: parent.width
            height: bar.cell * 0.25
            color: Shell.colour("commonBar.pinpadProgressUnknown", "#545454")
            Rectangle {
                objectName: "pinpadProgressCorrect"
                width: progress.width * Math.min(bar.pwd.length, bar.pinLength) / bar.pinLength
                height: parent.height
                color: Shell.colour("commonBar.pinpadProgressCorrect", "#FF7300")
            }
            Rectangle {
                objectName: "pinpadProgressWrong"
                visible: !bar.pwdCorrect
                anchors.right: parent.right
                width: progress.width / bar.pinLength
                height: parent.height
                color: Shell.colour("commonBar.pinpadProgressWrong", "#FF0000")
            }
        }

        Text {
            objectName: "pinpadMessage"
            width: parent.width
            height: bar.cell * 0.45
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: bar.message
            textFormat: Text.PlainText
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.max(8, bar.cell * 0.2)
            wrapMode: Text.NoWrap
            color: bar.textColour
            font.pixelSize: bar.cell * 0.3
        }

        Component {
            id: keyComponent
            Rectangle {
                property string digit
                objectName: "pinpadKey" + digit
                width: bar.cell * 1.3
                height: bar.cell * 1.1
                radius: bar.cell * 0.1
                color: "transparent"
                border { color: bar.keyColour; width: 2 }
                Text {
                    objectName: "label"
                    anchors.centerIn: parent
                    text: parent.digit
                    color: bar.textColour
                    font.pixelSize: bar.cell * 0.6
                }
                MouseArea { anchors.fill: parent; onClicked: bar.digit(parent.digit) }
            }
        }

        // Laid out left to right in every language: a keypad's order.
        Grid {
            objectName: "pinpadKeys"
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 3
            spacing: bar.cell * 0.15
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9"]
                delegate: Loader {
                    sourceComponent: keyComponent
                    onLoaded: item.digit = modelData
                }
            }
        }
        // Zero under the first column, the reset key under the other two.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: bar.cell * 0.15
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Loader {
                sourceComponent: keyComponent
                onLoaded: item.digit = "0"
            }
            Rectangle {
                objectName: "pinpadReset"
                width: bar.cell * 2.75
                height: bar.cell * 1.1
                radius: bar.cell * 0.1
                color: "transparent"
                border { color: bar.keyColour; width: 2 }
                Text {
                    objectName: "label"
                    anchors.centerIn: parent
                    text: "\u232B"
                    color: bar.textColour
                    font.pixelSize: bar.cell * 0.6
                }
                MouseArea { anchors.fill: parent; onClicked: bar.reset() }
            }
        }
    }
}
