import QtQuick 2.15
import Ferlo 1.0

// Cloud projects by their twelve-digit code, typed as three groups of four.
SourcePage {
    id: page
    objectName: "CloudPage"

    readonly property var keys: global ? global.cloudRecent : []
    readonly property string typed: group1.text + group2.text + group3.text
    readonly property bool typedIsCode: /^[0-9]{12}$/.test(typed)
    property RegExpValidator groupValidator: RegExpValidator { regExp: /[0-9]{0,4}/ }

    function grouped(key) {
        var digits = String(key).replace(/-/g, "")
        return digits.length === 12 ? digits.substr(0, 4) + "-" + digits.substr(4, 4) + "-" + digits.substr(8, 4) : String(key)
    }
    function show(key) {
        var digits = String(key).replace(/-/g, "")
        group1.text = digits.substr(0, 4)
        group2.text = digits.substr(4, 4)
        group3.text = digits.substr(8, 4)
    }
    function rowOf(key) {
        for (var i = 0; i < keys.length; ++i)
            if (keys[i].key === key)
                return i
        return -1
    }
    function selectedKey() {
        return list.selected >= 0 && list.selected < keys.length ? keys[list.selected].key : ""
    }
    function showCurrent() {
        var key = global ? global.currentCloudKey : ""
        show(key)
        list.selected = rowOf(key)
    }

    function add() {
        if (!typedIsCode)
            return
        var code = typed
        global.addCloudProject(code)
        list.selected = rowOf(code)
        if (loadAfter.checked)
            global.setProjectCloud(code)
    }
    function edit() {
        if (typedIsCode && selectedKey().length > 0) {
            global.changeCloudProject(selectedKey(), typed)
            list.selected = rowOf(typed)
        }
    }
    function remove() {
        if (selectedKey().length === 0)
            return
        global.delCloudProject(selectedKey())
        showCurrent()
    }
    function load() {
        var code = typedIsCode ? typed : selectedKey()
        if (code.length > 0)
            global.setProjectCloud(code)
    }
    function paste() {
        if (global && global.clipBoardCloudKey.length === 12)
            show(global.clipBoardCloudKey)
    }
    function copy() {
        if (typedIsCode)
            global.clipBoardCloudKey = typed
    }

    Component.onCompleted: showCurrent()

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        SourceList {
            id: list
            objectName: "cloudList"
            width: parent.width
            height: parent.height - codeRow.height - buttons.height - 20
            model: page.keys
            titleOf: function(entry) { return entry.name ? entry.name : page.grouped(entry.key) }
            detailOf: function(entry) { return page.grouped(entry.key) }
            emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
            onPicked: page.show(page.keys[row].key)
        }
        Row {
            id: codeRow
            spacing: 6
            SourceField { id: group1; objectName: "group1"; width: 72; maximumLength: 4; validator: page.groupValidator; placeholder: "0000" }
            Text { text: "-"; color: Shell.colour("window.controls", "#A0A0A0"); font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
            SourceField { id: group2; objectName: "group2"; width: 72; maximumLength: 4; validator: page.groupValidator; placeholder: "0000" }
            Text { text: "-"; color: Shell.colour("window.controls", "#A0A0A0"); font.pixelSize: 18; anchors.verticalCenter: parent.verticalCenter }
            SourceField { id: group3; objectName: "group3"; width: 72; maximumLength: 4; validator: page.groupValidator; placeholder: "0000" }
            SourceButton { objectName: "pasteButton"; text: Shell.text("projectSourcePaste", "Paste"); active: page.global !== null && page.global.clipBoardCloudKey.length > 0; onClicked: page.paste() }
            SourceButton { objectName: "copyButton"; text: Shell.text("projectSourceCopy", "Copy"); active: page.typedIsCode; onClicked: page.copy() }
        }
        Row {
            id: buttons
            spacing: 8
            SourceButton { objectName: "loadButton"; text: Shell.text("projectSourceLoad", "Load"); active: page.typedIsCode || list.selected >= 0; onClicked: page.load() }
            SourceButton { objectName: "addButton"; text: Shell.text("projectSourceAdd", "Add"); active: page.typedIsCode; onClicked: page.add() }
            SourceButton { objectName: "editButton"; text: Shell.text("projectSourceEdit", "Edit"); active: page.typedIsCode && list.selected >= 0; onClicked: page.edit() }
            SourceButton { objectName: "deleteButton"; text: Shell.text("projectSourceDelete", "Delete"); active: list.selected >= 0; onClicked: page.remove() }
            SourceCheck { id: loadAfter; objectName: "loadAfterCheck"; anchors.verticalCenter: parent.verticalCenter; text: Shell.text("projectSourceLoadAfterAdd", "Load after adding") }
        }
    }
}
