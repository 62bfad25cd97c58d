import QtQuick 2.15
import Ferlo 1.0

// A piece of equipment: its rows and the devices behind it, one line
// "id: type" each; a tap on a line shows that device in the inspector.
DefaultEqCtrl {
    id: control
    objectName: "defaultEquipment"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    readonly property string providersCaption: Shell.text("barEntityPropertiesTabProvidersTitle", "Providers")

    // The inspector that shows this page (the item that selects by node data).
    function inspector() {
        for (var item = control.parent; item; item = item.parent) {
            if (typeof item.selectByData === "function")
                return item
        }
        return null
    }
    function showProvider(provId) {
        var shown = inspector()
        if (shown)
            shown.selectByData("provider", provId)
    }

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: [control.providersCaption]
    }

    ListView {
        objectName: "providerRows"
        anchors.fill: parent
        clip: true
        visible: control.currentTab === control.providersCaption
        model: control.providers
        delegate: Text {
            objectName: "provider_" + modelData.provId
            width: ListView.view ? ListView.view.width : 0
            height: body.cell * 0.7
            verticalAlignment: Text.AlignVCenter
            text: modelData.provId + ": " + modelData.provType
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Shell.colour("window.main", "#FFFFFF")
            font.pixelSize: body.cell * 0.4
            MouseArea {
                anchors.fill: parent
                onClicked: control.showProvider(modelData.provId)
            }
        }
    }
}
