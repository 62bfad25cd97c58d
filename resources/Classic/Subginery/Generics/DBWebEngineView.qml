import QtQuick 2.15
import QtWebEngine 1.10
import Ferlo 1.0

// A dashboard's web page. The engine writes a file it downloads as soon as
// the download is accepted, before the user could be asked: the file goes
// to the bar's private folder (`downloads`) and reaches the user's folder
// only once agreed to and complete; a refused one is removed. Without that
// folder nothing is downloaded. The end is reported with the file's place.
WebEngineView {
    id: view
    objectName: "webView"

    property string pageUrl: ""
    // The bar's DownloadStaging.
    property QtObject downloads: null
    // The downloads of this view still asked about or running, by id.
    property var pending: ({})

    url: pageUrl

    function ask(name, options, onAccepted, onEnded) {
        if (typeof rootUI === "undefined" || !rootUI)
            return null
        var confirm = rootUI.createBar("Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar", options)
        if (!confirm)
            return null
        if (onAccepted)
            confirm.accepted.connect(onAccepted)
        if (onEnded)
            confirm.closed.connect(onEnded)
        confirm.open()
        return confirm
    }

    function drop(download) {
        delete pending[download.id]
        if (download.state !== WebEngineDownloadItem.DownloadCompleted)
            download.cancel()
        downloads.discard(download.downloadFileName)
    }

    // Agreed and complete: into the user's folder.
    function deliver(download, entry) {
        delete pending[download.id]
        if (download.state !== WebEngineDownloadItem.DownloadCompleted) {
            downloads.discard(download.downloadFileName)
            return
        }
        var saved = downloads.deliver(download.downloadFileName, entry.destination)
        if (saved !== "")
            ask("saved", {"message": Shell.text("genericsDashboardSaved").arg(saved)})
    }

    Connections {
        target: view.profile
        function onDownloadRequested(download) {
            // The profile is shared: another view's download is not ours.
            if (download.view !== view)
                return
            var held = view.downloads ? view.downloads.folder() : ""
            if (held === "") {
                download.cancel()
                return
            }
            var entry = {"agreed": false, "finished": false, "destination": download.downloadDirectory}
            var name = download.downloadFileName
            download.downloadDirectory = held
            download.accept()
            view.pending[download.id] = entry
            var confirm = view.ask("confirm", {
                "message": Shell.text("genericsDashboardDownload").arg(name).arg(entry.destination),
                "showReject": true
            }, function() {
                entry.agreed = true
                if (entry.finished)
                    view.deliver(download, entry)
            }, function() {
                if (!entry.agreed)
                    view.drop(download)
            })
            if (!confirm)
                view.drop(download)
        }
        function onDownloadFinished(download) {
            var entry = view.pending[download.id]
            if (!entry)
                return
            entry.finished = true
            if (entry.agreed)
                view.deliver(download, entry)
        }
    }
}
