import QtQuick 2.15
import Ferlo 1.0
import "../../../Controls"

// A DALI line (also Vantoro and Ostrel gateways): its rows, the devices on
// its bus and, on the bus tab, the bus operations: a scan, construction or
// extension of all devices or of one DALI generation, confirmed first and
// followed in the control's progress bar, and the reading of the bus state.
// A broker source has no bus tab: its controller runs its own bus.
DaliMgrCtrl {
    id: control
    objectName: "daliMgrEntity"

    property var entity: ({})
    property alias pages: body.pages
    property alias currentTab: body.currentTab
    property alias members: body.members

    // The choice on the bus tab: command and scope by index.
    property int command: 0
    property int scope: 0
    property bool intersect: false

    readonly property bool busTabShown: !(typeof isMQTTSrc !== "undefined" && isMQTTSrc)
    readonly property string busCaption: Shell.text("barEntityPropertiesTabBusTitle", "Bus")
    readonly property var commandKeys: ["barEntityInspectorLabelScan", "barEntityInspectorLabelConstruct",
        "barEntityInspectorLabelExtend"]
    readonly property var scopeKeys: ["barEntityInspectorLabelAll", "barEntityInspectorLabelDali1",
        "barEntityInspectorLabelDali2"]
    readonly property real cell: body.cell

    function confirmText() {
        return Shell.text("barEntityInspectorConfirm", "barEntityInspectorConfirm")
            .arg(Shell.text(commandKeys[command])).arg(Shell.text(scopeKeys[scope]))
    }
    // The operation, once the user confirmed it.
    function run() {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var confirm = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar",
                                       { "text": confirmText(), "richText": true, "showReject": true })
        if (!confirm)
            return null
        var cmd = command, scp = scope, box = intersect
        confirm.accepted.connect(function() { control.busSave(cmd, scp, box) })
        confirm.open()
        return confirm
    }
    function showScanInfo() {
        if (typeof rootUI === "undefined" || !rootUI || typeof bamCfgManager === "undefined" || !bamCfgManager)
            return null
        var info = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/BamScanInfoModalBar",
                                    { "scanData": bamCfgManager.managerScanById(control.entityId) })
        if (info)
            info.open()
        return info
    }

    EntityPage {
        id: body
        anchors.fill: parent
        entity: control.entity
        rows: control.info
        extraPages: control.busTabShown ? [control.busCaption] : []
        membersCaption: Shell.text("barInspectorProviders", "Providers")
    }

    InspectorTab {
        objectName: "busTab"
        anchors.fill: parent
        caption: control.busTabShown ? control.busCaption : ""
        currentTab: control.currentTab
        cell: control.cell

        Row {
            objectName: "commands"
            spacing: control.cell * 0.2
            Repeater {
                model: control.commandKeys
                TextButton {
                    objectName: "command" + index
                    text: Shell.text(modelData)
                    accent: control.command === index
                    onClicked: control.command = index
                }
            }
        }
        Row {
            objectName: "scopes"
            spacing: control.cell * 0.2
            Repeater {
                model: control.scopeKeys
                TextButton {
                    objectName: "scope" + index
                    text: Shell.text(modelData)
                    accent: control.scope === index
                    onClicked: control.scope = index
                }
            }
        }
        TextButton {
            objectName: "intersect"
            visible: control.command !== 0
            text: (control.intersect ? "\u2611 " : "\u2610 ") + Shell.text("barEntityInspectorLabelIntersect")
            onClicked: control.intersect = !control.intersect
        }
        Row {
            spacing: control.cell * 0.2
            TextButton {
                objectName: "run"
                accent: true
                text: Shell.text("barEntityInspectorLabelRun")
                onClicked: control.run()
            }
            TextButton {
                objectName: "get"
                visible: control.command === 0
                text: Shell.text("barEntityInspectorLabelGet")
                onClicked: control.busGet()
            }
            TextButton {
                objectName: "scanInfo"
                visible: control.command === 0
                text: Shell.text("barEntityInspectorLabelScanInfo")
                onClicked: control.showScanInfo()
            }
        }
    }
}
