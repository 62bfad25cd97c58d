import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0

// The common lamp bar: the disk that switches the lamp, the inspector and
// preset buttons and, for DALI lamps, the maximum and minimum level, the
// fade time and the nominal power. A kind's bar puts its sliders into
// `kindArea` (anchor to it), sets the disk's look and its preset's name,
// and overrides kindPreset / applyKindPreset. The lamp's providers report
// only while the bar exists.
SelfDestroyingModalBar {
    id: bar
    objectName: "lightBaseModalBar"

    property QtObject control: null
    // The session settings' property that keeps the kind's preset.
    property string presetName: ""
    // Something the user changed is stored as the preset when the bar closes.
    property bool presetDirty: false
    property color diskColor: "black"
    property string diskText: ""
    property string diskSubText: ""
    property color diskTextColor: textOn(diskColor)
    readonly property Item kindArea: kindArea
    // DALI fields only for a lamp that had a DALI provider when opened.
    property bool isDali: false
    property bool providersOpen: false

    // The sixteen DALI fade times in seconds.
    readonly property var fadeSeconds: [0, 0.7, 1.0, 1.4, 2.0, 2.8, 4.0, 5.7, 8.0, 11.3, 16.0, 22.6, 32.0, 45.3, 64.0, 90.5]

    caption: object && object.name !== undefined ? object.name : ""
    cellsWide: 14
    cellsHigh: 8

    // The current skin's lighting colour of that name.
    function paletteColour(name) {
        return Shell.colour("lighting." + name, "#808080")
    }
    // Black text on a light colour, white on a dark one.
    function textOn(colour) {
        const c = Qt.tint("black", colour)
        return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b > 0.55 ? "black" : "white"
    }
    function offText() {
        return Shell.text("barLightStateOff", "Off")
    }
    // In the language's number format; the unit stays "s".
    function fadeTimeCaption(v) {
        return v >= 0 && v < fadeSeconds.length ? fadeSeconds[v].toLocaleString(Qt.locale(), "f", 1) + " s" : ""
    }
    function settings() {
        return typeof sessionSettings !== "undefined" && sessionSettings ? sessionSettings : null
    }
    function storedPreset() {
        const s = settings()
        return s && presetName !== "" && s[presetName] ? s[presetName] : ({})
    }
    // The kind's values of the preset (captionText, captionColor and its own).
    function kindPreset() {
        return {}
    }
    function applyKindPreset(preset) {
    }
    function savePreset() {
        const s = settings()
        if (!s || presetName === "")
            return
        const preset = kindPreset()
        if (isDali && control) {
            preset.daliMin = control.daliMin
            preset.daliMax = control.daliMax
            preset.fadeTime = control.daliFadeTime
            preset.fadeTimeCap = fadeTimeCaption(control.daliFadeTime)
        }
        s[presetName] = preset
    }
    function loadPreset() {
        const preset = storedPreset()
        if (isDali && control) {
            if (preset.daliMin !== undefined)
                control.daliMin = preset.daliMin
            if (preset.daliMax !== undefined)
                control.daliMax = preset.daliMax
            if (preset.fadeTime !== undefined)
                control.daliFadeTime = preset.fadeTime
        }
        applyKindPreset(preset)
    }
    function closeProviders() {
        if (providersOpen && control)
            control.closeProviders()
        providersOpen = false
    }

    Component.onCompleted: {
        isDali = control ? control.isDali === true : false
        if (control) {
            control.openProviders()
            providersOpen = true
        }
    }
    Component.onDestruction: closeProviders()
    onBeforeClose: {
        if (presetDirty)
            savePreset()
        presetDirty = false
        closeProviders()
    }

    // The lamp.
    Rectangle {
        id: disk
        objectName: "disk"
        anchors { left: parent.left; top: parent.top }
        width: Math.min(parent.height * 0.7, parent.width * 0.3)
        height: width
        radius: width / 2
        color: bar.diskColor
        border { color: bar.paletteColour("dimmingLightBorder"); width: 2 }
        Column {
            anchors.centerIn: parent
            Text {
                objectName: "diskText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: bar.diskText
                textFormat: Text.PlainText
                color: bar.diskTextColor
                font.pixelSize: disk.width * 0.16
            }
            Text {
                objectName: "diskSubText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: disk.width * 0.75
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                text: bar.diskSubText
                textFormat: Text.PlainText
                color: bar.diskTextColor
                font.pixelSize: disk.width * 0.08
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                const dx = mouse.x - width / 2
                const dy = mouse.y - height / 2
                if (dx * dx + dy * dy > width * width / 4 || !bar.object)
                    return
                bar.object.switchOn(true)
                bar.presetDirty = true
            }
        }
    }

    Row {
        anchors { left: disk.left; top: disk.bottom; topMargin: bar.cell * 0.2 }
        spacing: bar.cell * 0.2
        Rectangle {
            objectName: "inspectorButton"
            width: bar.cell; height: bar.cell; radius: bar.cell / 2
            color: bar.paletteColour("main")
            Text { anchors.centerIn: parent; text: "i"; color: "white"; font.pixelSize: bar.cell * 0.5 }
            MouseArea {
                anchors.fill: parent
                onClicked: if (typeof engine !== "undefined" && engine && bar.object) engine.openInspectorBar(bar.object.devId)
            }
        }
        // The stored preset: shown by its caption, applied by a click.
        Rectangle {
            objectName: "presetButton"
            readonly property var preset: bar.presetName !== "" && bar.settings() ? bar.settings()[bar.presetName] : ({})
            width: bar.cell * 2.4; height: bar.cell; radius: bar.cell * 0.2
            color: preset && preset.captionColor ? preset.captionColor : "#303030"
            border { color: "white"; width: 1 }
            Column {
                anchors.centerIn: parent
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: parent.parent.preset && parent.parent.preset.captionText ? parent.parent.preset.captionText : "\u2014"
                    textFormat: Text.PlainText
                    color: bar.textOn(parent.parent.color)
                    font.pixelSize: bar.cell * 0.3
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: bar.isDali && parent.parent.preset && parent.parent.preset.daliMax !== undefined
                    text: visible ? parent.parent.preset.daliMin + "-" + parent.parent.preset.daliMax + "% "
                                    + (parent.parent.preset.fadeTimeCap || "") : ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: bar.cell * 0.2
                }
            }
            MouseArea { anchors.fill: parent; onClicked: bar.loadPreset() }
        }
    }

    // The kind's sliders.
    Item {
        id: kindArea
        objectName: "kindArea"
        anchors {
            left: disk.right; leftMargin: bar.cell * 0.3; top: parent.top; bottom: parent.bottom
            right: daliColumn.visible ? daliColumn.left : parent.right; rightMargin: bar.cell * 0.3
        }
    }

    // DALI settings of the lamp's first provider.
    Column {
        id: daliColumn
        objectName: "daliColumn"
        visible: bar.isDali
        anchors { right: parent.right; top: parent.top }
        width: bar.cell * 4
        spacing: bar.cell * 0.3
        BarSlider {
            objectName: "daliMaxSlider"
            width: parent.width
            label: Shell.text("barLightDaliMax", "max") + " " + value + "%"
            value: bar.control ? bar.control.daliMax : 0
            onReleased: { bar.control.daliMax = value; bar.presetDirty = true }
        }
        BarSlider {
            objectName: "daliMinSlider"
            width: parent.width
            label: Shell.text("barLightDaliMin", "min") + " " + value + "%"
            value: bar.control ? bar.control.daliMin : 0
            onReleased: { bar.control.daliMin = value; bar.presetDirty = true }
        }
        Grid {
            objectName: "fadeTimeList"
            columns: 4
            spacing: 2
            Repeater {
                model: bar.fadeSeconds.length
                Rectangle {
                    width: bar.cell * 0.95; height: bar.cell * 0.45
                    color: bar.control && bar.control.daliFadeTime === index ? bar.paletteColour("main") : "#303030"
                    Text { anchors.centerIn: parent; text: bar.fadeTimeCaption(index); color: "white"; font.pixelSize: bar.cell * 0.18 }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { bar.control.daliFadeTime = index; bar.presetDirty = true }
                    }
                }
            }
        }
        Text {
            objectName: "powerField"
            text: (bar.control ? bar.control.power() : 0) + " W"
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: bar.cell * 0.3
        }
    }
}
