import QtQuick 2.15
import Ferlo 1.0

// The page of one entity in the inspector bar. Its tabs (`pages`, captions
// in order) are the information tab, with the entity's type, name and id
// as rows ordered by caption, the tabs a kind's page adds (`extraPages`,
// shown by that page), and, when `membersCaption` is set, a list of the
// entity's members (a server's managers, a manager's providers, ...).
// The bar hands over `initialGet`, `entityId` and `entity`, the inspector's
// description {kind, name, id, members}, and shows the tab `currentTab`.
Item {
    id: page

    property bool initialGet: false
    property int entityId: -1
    property var entity: ({})
    property string membersCaption: ""
    property var extraPages: []
    // The rows of a page whose root is a control (its `info`); without them
    // the rows come from the description.
    property var rows: null
    // Shown below the information rows (a kind's page adds what is not a row).
    property Component infoFooter: null

    readonly property string infoCaption: Shell.text("barEntityPropertiesTabInfoTitle", "Info")
    readonly property var pages: [infoCaption].concat(extraPages).concat(membersCaption !== "" ? [membersCaption] : [])
    property string currentTab: infoCaption

    // The information rows {key, val}, in the order of their captions.
    readonly property var info: {
        if (page.rows !== null)
            return page.rows
        var rows = []
        if (entity.kind !== undefined)
            rows.push({ key: Shell.text("barInspectorType", "Type"), val: entity.kind })
        if (entity.name)
            rows.push({ key: Shell.text("barInspectorName", "Name"), val: entity.name })
        if (entity.id !== undefined)
            rows.push({ key: Shell.text("barInspectorId", "Id"), val: entity.id })
        rows.sort(function(a, b) { return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0) })
        return rows
    }
    readonly property var members: entity.members ? entity.members : []

    readonly property real cell: typeof ui !== "undefined" && ui ? ui.c : 54

    // Two columns of plain text (names come from the project).
    Component {
        id: rowDelegate
        Row {
            spacing: page.cell * 0.3
            Text {
                width: page.width * 0.4
                text: modelData.key
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.controls", "#A0A0A0")
                font.pixelSize: page.cell * 0.4
            }
            Text {
                width: page.width * 0.6 - page.cell * 0.3
                text: modelData.val
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: page.cell * 0.4
            }
        }
    }

    ListView {
        objectName: "infoRows"
        anchors.fill: parent
        clip: true
        visible: page.currentTab === page.infoCaption
        model: page.info
        delegate: rowDelegate
        footer: page.infoFooter
    }
    ListView {
        objectName: "memberRows"
        anchors.fill: parent
        clip: true
        visible: page.membersCaption !== "" && page.currentTab === page.membersCaption
        model: page.members.map(function(m) { return { key: m.name, val: m.kind + " " + m.id } })
        delegate: rowDelegate
    }
}
