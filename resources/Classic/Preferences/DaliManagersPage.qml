import QtQuick 2.15
import Ferlo 1.0
import "Project"

// The DALI configuration mode: the project's pin unlocks it; then the DALI
// managers of the project, with their icons and what their last bus scan
// found, and the choice of the one to configure.
Item {
    id: page
    objectName: "DaliManagersPage"
    implicitWidth: 640
    implicitHeight: 480

    property var configurator: typeof bamCfgManager !== "undefined" ? bamCfgManager : null
    readonly property bool unlocked: configurator !== null && configurator.logged
    property var managers: []
    property bool pinRefused: false

    function reload() {
        managers = unlocked ? configurator.getManagerInfoList() : []
    }
    function unlock() {
        pinRefused = !configurator.unlock(pin.text)
        pin.text = ""
    }
    // The id of the line being configured; -1 without one.
    function selectedManagerId() {
        for (var i = 0; configurator && i < managers.length; ++i) {
            if (managers[i].idx === configurator.managerIdx)
                return managers[i].id
        }
        return -1
    }
    function devicesFound(scan) {
        var count = 0
        if (scan && scan.devices)
            count += scan.devices.length
        if (scan && scan.devices2)
            count += scan.devices2.length
        return count
    }

    onUnlockedChanged: reload()
    Component.onCompleted: reload()

    Rectangle {
        anchors.fill: parent
        color: "#1d2126"
    }

    Text {
        id: heading
        anchors { left: parent.left; top: parent.top; margins: 16 }
        text: Shell.text("daliManagersTitle", "DALI configuration")
        color: "#e8eaed"
        font.pixelSize: 20
    }

    Row {
        objectName: "daliPinRow"
        anchors { left: parent.left; top: heading.bottom; margins: 16 }
        spacing: 8
        visible: !page.unlocked

        SourceField {
            id: pin
            objectName: "daliPin"
            label: Shell.text("daliManagersPin", "Project pin")
            // The page draws its own dark ground.
            captionColour: "#9aa3ad"
            echoMode: TextInput.Password
            onAccepted: page.unlock()
        }
        SourceButton {
            objectName: "daliUnlock"
            anchors.bottom: pin.bottom
            text: Shell.text("daliManagersUnlock", "Unlock")
            active: page.configurator !== null
            onClicked: page.unlock()
        }
        Text {
            objectName: "daliPinRefused"
            anchors.verticalCenter: pin.verticalCenter
            visible: page.pinRefused
            text: Shell.text("daliManagersPinRefused", "Wrong pin, or tried too soon")
            color: "#e0574f"
            font.pixelSize: 13
        }
    }

    SourceButton {
        objectName: "daliLock"
        anchors { right: parent.right; top: parent.top; margins: 16 }
        visible: page.unlocked
        text: Shell.text("daliManagersLock", "Lock")
        onClicked: {
            page.configurator.managerIdx = -1
            page.configurator.lock()
        }
    }

    Text {
        objectName: "daliNoManagers"
        anchors { left: parent.left; top: heading.bottom; margins: 16 }
        visible: page.unlocked && page.managers.length === 0
        text: Shell.text("daliManagersNone", "The project has no DALI managers")
        color: "#9aa3ad"
        font.pixelSize: 14
    }

    ListView {
        id: list
        objectName: "daliManagers"
        anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: config.top; margins: 16 }
        visible: page.unlocked
        clip: true
        spacing: 6
        model: page.managers

        delegate: Rectangle {
            objectName: "daliManager"
            width: list.width
            height: 52
            radius: 4
            color: page.configurator && page.configurator.managerIdx === modelData.idx ? "#2f62ad" : "#2b3138"

            Image {
                id: icon
                objectName: "daliManagerIcon"
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                width: 32
                height: 32
                sourceSize: Qt.size(32, 32)
                source: modelData.icon
            }
            Column {
                anchors { left: icon.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
                Text {
                    text: modelData.name
                    color: "#e8eaed"
                    font.pixelSize: 15
                    textFormat: Text.PlainText
                }
                Text {
                    text: Shell.text("daliManagersFound", "Devices found:") + " " + page.devicesFound(modelData.scanData)
                    color: "#9aa3ad"
                    font.pixelSize: 12
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.configurator.managerIdx = modelData.idx
            }
        }
    }

    // The configuration panel of the line picked above.
    Loader {
        id: config
        objectName: "daliManagerConfigLoader"
        readonly property int managerId: page.unlocked ? page.selectedManagerId() : -1
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        height: item ? item.implicitHeight : 0
        active: managerId >= 0
        onManagerIdChanged: if (active) setSource(Qt.resolvedUrl("../Subginery/Lighting/DaliManagerConfig.qml"), { "entityId": managerId })
        onActiveChanged: if (active) setSource(Qt.resolvedUrl("../Subginery/Lighting/DaliManagerConfig.qml"), { "entityId": managerId })
    }
}
