import QtQuick 2.15
import Ferlo 1.0

// Project files of this machine, chosen with the file chooser.
SourcePage {
    id: page
    objectName: "FilePage"

    readonly property var files: global ? global.filesRecent : []

    function entryAt(row) { return row >= 0 && row < files.length ? files[row] : null }

    function rowOf(path) {
        for (var i = 0; i < files.length; ++i)
            if (files[i].path === path)
                return i
        return -1
    }
    // The row just added is the one Load then loads, not the current file.
    function add() {
        var path = global.selectProjectFilePath()
        if (path.length > 0) {
            global.addFileProject(path)
            list.selected = rowOf(path)
        }
    }
    function edit(row) {
        if (!entryAt(row))
            return
        var path = global.selectProjectFilePath()
        if (path.length > 0)
            global.changeFileProject(row, path)
    }
    function remove(row) {
        if (!entryAt(row))
            return
        global.delFileProject(row)
        list.selected = global.currentFileProject
    }
    function load(row) {
        var entry = entryAt(row)
        if (entry)
            global.setProjectFile(entry.path)
    }

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        SourceList {
            id: list
            objectName: "fileList"
            width: parent.width
            height: parent.height - buttons.height - 10
            model: page.files
            selected: global ? global.currentFileProject : -1
            titleOf: function(entry) { return entry.name ? entry.name : entry.path.replace(/^.*[\\\/]/, "") }
            detailOf: function(entry) { return entry.path }
            emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
        }
        Row {
            id: buttons
            spacing: 8
            SourceButton { objectName: "loadButton"; text: Shell.text("projectSourceLoad", "Load"); active: !!page.entryAt(list.selected); onClicked: page.load(list.selected) }
            SourceButton { objectName: "addButton"; text: Shell.text("projectSourceAdd", "Add"); onClicked: page.add() }
            SourceButton { objectName: "editButton"; text: Shell.text("projectSourceEdit", "Edit"); active: !!page.entryAt(list.selected); onClicked: page.edit(list.selected) }
            SourceButton { objectName: "deleteButton"; text: Shell.text("projectSourceDelete", "Delete"); active: !!page.entryAt(list.selected); onClicked: page.remove(list.selected) }
        }
    }
}
