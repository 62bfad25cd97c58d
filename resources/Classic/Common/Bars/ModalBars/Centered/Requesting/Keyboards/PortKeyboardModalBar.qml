import QtQuick 2.15
import Ferlo 1.0
import "../.."

// A number from 0 to valMax typed on a keypad, starting from `data`;
// OK hands it over with accepted(value) and closes. Digits that would go
// beyond valMax are refused. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "portKeyboardModalBar"

    property int valMax: 65535
    property var data: 0
    property string entry: String(Number(data))
    readonly property int value: entry === "" ? 0 : Number(entry)

    signal accepted(int value)

    function digit(d) {
        var next = entry === "0" ? String(d) : entry + d
        if (Number(next) <= valMax)
            entry = next
    }
    function accept() {
        accepted(value)
        close()
    }

    caption: Shell.text("barPortKeyboardTitle", "Value")
    cellsWide: 5
    cellsHigh: 8

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: bar.cell * 0.15
        Text {
            objectName: "entry"
            width: grid.width
            horizontalAlignment: Text.AlignHCenter
            text: bar.entry === "" ? "0" : bar.entry
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.6
        }
        Grid {
            id: grid
            columns: 3
            spacing: bar.cell * 0.1
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "\u232B", "0", "\u2713"]
                Rectangle {
                    objectName: "key" + index
                    width: bar.cell * 1.1
                    height: bar.cell * 0.9
                    radius: bar.cell * 0.1
                    color: "transparent"
                    border { color: Shell.colour("window.accent", "#FF7300"); width: 1 }
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.45
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (index === 9)
                                bar.entry = bar.entry.slice(0, -1)
                            else if (index === 11)
                                bar.accept()
                            else
                                bar.digit(modelData)
                        }
                    }
                }
            }
        }
    }
}
