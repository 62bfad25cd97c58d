import QtQuick 2.15
import Ferlo 1.0

// The appearance page: the skins the edition offers; choosing one writes
// its file name into the skin setting, and the view loads it.
Item {
    id: page
    objectName: "SkinPage"
    implicitWidth: 640
    implicitHeight: 480

    readonly property var settings: typeof ClientSettings !== "undefined" ? ClientSettings : null
    readonly property int edition: settings ? settings.oem : Oem.Pavik
    property string current: settings ? settings.skin : ""

    readonly property var brandedSkins: [
        { key: "applicationSkinOrvak", caption: "Orvak", file: "Orvak" },
        { key: "applicationSkinGraphite", caption: "Graphite", file: "Graphite" },
        { key: "applicationSkinSilver", caption: "Silver", file: "Silver" },
        { key: "applicationSkinWinter", caption: "Winter", file: "Winter" }
    ]
    readonly property var plainSkins: [
        { key: "applicationSkinDefault", caption: "Default", file: "Default" },
        { key: "applicationSkinLight", caption: "Light", file: "Silver" },
        { key: "applicationSkinWhite", caption: "White", file: "Winter" }
    ]
    readonly property var entries: {
        switch (edition) {
        case Oem.Orvak: return brandedSkins
        case Oem.Quorin: return plainSkins
        case Oem.Pavik: return [{ key: "applicationSkinPavik", caption: "Pavik", file: "Pavik" }]
        case Oem.Qelt: return [{ key: "applicationSkinQelt", caption: "Qelt", file: "Qelt" }]
        case Oem.Ydr: return [{ key: "applicationSkinYdr", caption: "Ydr", file: "Ydr" }]
        default: return plainSkins.concat(brandedSkins)
        }
    }

    function choose(file) {
        if (settings)
            settings.skin = file
        current = file
    }

    Connections {
        target: page.settings
        ignoreUnknownSignals: true
        function onSkinChanged() { page.current = page.settings.skin }
    }

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 8
        Repeater {
            model: page.entries
            Rectangle {
                objectName: "skin_" + modelData.file
                width: 320
                height: 40
                radius: 4
                color: modelData.file === page.current ? "#B34F00" : "#323940"
                Text {
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    text: Shell.text(modelData.key, modelData.caption)
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 16
                }
                MouseArea { anchors.fill: parent; onClicked: page.choose(modelData.file) }
            }
        }
    }
}
