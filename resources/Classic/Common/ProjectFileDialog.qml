import QtQuick 2.15
import QtQuick.Dialogs 1.3
import Ferlo 1.0

// Picks a project archive; the choice is loaded and kept among the recent
// files.
FileDialog {
    title: Shell.text("openProjectFile", "Open a file")
    selectExisting: true
    selectMultiple: false
    nameFilters: [Shell.text("projectFileFilter", "Project archives") + " (*.kpz)"]
    onAccepted: if (typeof Global !== "undefined" && Global) Global.openProjectFile(fileUrl)
}
