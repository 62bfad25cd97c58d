import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// An emergency unit's state: on, battery charge and mode.
SelfDestroyingModalBar {
    id: bar
    objectName: "emergencyUnitBar"

    caption: object && object.name !== undefined ? object.name : ""
    cellsWide: 8
    cellsHigh: 5

    function channelValue(name) {
        return object && object[name] ? object[name].value : undefined
    }
    EmergencyTexts { id: texts }

    Column {
        anchors { left: parent.left; top: parent.top }
        spacing: bar.cell * 0.2
        Text {
            objectName: "onLine"
            text: Shell.text("barEmergencyUnitOn", "On") + ": "
                  + (bar.channelValue("on") === true ? Shell.text("barEmergencyUnitYes", "yes") : Shell.text("barEmergencyUnitNo", "no"))
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.4
        }
        Text {
            objectName: "chargeLine"
            text: Shell.text("barEmergencyUnitCharge", "charge") + " " + texts.charge(bar.channelValue("chargeLevel"))
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.4
        }
        Text {
            objectName: "modeLine"
            text: Shell.text("barEmergencyUnitMode", "mode") + " " + texts.mode(bar.channelValue("mode"))
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.4
        }
    }
    Rectangle {
        objectName: "inspectorButton"
        anchors { right: parent.right; bottom: parent.bottom }
        width: bar.cell; height: bar.cell; radius: bar.cell / 2
        color: Shell.colour("lighting.emergencyUnitBorder", "#808080")
        Text { anchors.centerIn: parent; text: "i"; color: "#303030"; font.bold: true; font.pixelSize: bar.cell * 0.5 }
        MouseArea {
            anchors.fill: parent
            onClicked: if (typeof engine !== "undefined" && engine && bar.object) engine.openInspectorBar(bar.object.devId)
        }
    }
}
