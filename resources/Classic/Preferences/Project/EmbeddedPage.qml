import QtQuick 2.15
import Ferlo 1.0

// The embedded demo projects: "://Project1", "://Project2", ... for as long
// as the next one exists.
SourcePage {
    id: page
    objectName: "EmbeddedPage"

    readonly property string prefix: "://Project"
    property var projects: []

    function probe() {
        var found = []
        // A bound on the probing, whatever the resources hold.
        for (var i = 1; global && i <= 100 && global.fileExists(prefix + i); ++i)
            found.push(prefix + i)
        projects = found
        list.selected = global ? found.indexOf(global.projectEmbedded()) : -1
    }

    function load(row) {
        if (global && row >= 0 && row < projects.length)
            global.setProjectEmbedded(projects[row])
    }

    Component.onCompleted: probe()

    Column {
        anchors { fill: parent; margins: 12 }
        spacing: 10

        SourceList {
            id: list
            objectName: "embeddedList"
            width: parent.width
            height: parent.height - buttons.height - 10
            model: page.projects
            titleOf: function(path) { return Shell.text("projectSourceDemoProject", "Demo project") + " " + path.substring(page.prefix.length) }
            detailOf: function(path) { return path }
            emptyText: Shell.text("projectSourceNoEntries", "The list is empty")
        }
        Row {
            id: buttons
            spacing: 8
            SourceButton {
                objectName: "loadButton"
                text: Shell.text("projectSourceLoad", "Load")
                active: list.selected >= 0
                onClicked: page.load(list.selected)
            }
        }
    }
}
