import QtQuick 2.15
import Ferlo 1.0
import "ModalBars/Centered"

// The server reports a version that does not match the client's.
SelfDestroyingModalBar {
    id: bar
    objectName: "errorVersionBar"

    property string serverVersion: ""
    property string clientVersion: ""

    caption: Shell.text("barErrorVersionTitle", "Version mismatch")
    cellsWide: 10
    cellsHigh: 5

    Column {
        anchors.fill: parent
        spacing: bar.cell * 0.2
        Text {
            width: parent.width
            text: Shell.text("barErrorVersionText", "The server and this client have different versions.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
        Text {
            objectName: "versions"
            text: Shell.text("barErrorVersionServer", "Server") + ": " + bar.serverVersion + "\n"
                  + Shell.text("barErrorVersionClient", "Client") + ": " + bar.clientVersion
            textFormat: Text.PlainText
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.35
        }
    }
}
