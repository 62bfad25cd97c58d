import QtQuick 2.15
import QtWebEngine 1.10
import Ferlo 1.0

// A dashboard's web page. A download starts only once the user agreed to
// it, and its end is reported with the file's place.
WebEngineView {
    id: view
    objectName: "webView"

    property string pageUrl: ""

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

    Connections {
        target: view.profile
        function onDownloadRequested(download) {
            // Held until the user answers; closing the question cancels it.
            download.accept()
            download.pause()
            var agreed = false
            var confirm = view.ask("confirm", {
                "message": Shell.text("genericsDashboardDownload").arg(download.downloadFileName).arg(download.downloadDirectory),
                "showReject": true
            }, function() { agreed = true; download.resume() }, function() { if (!agreed) download.cancel() })
            if (!confirm)
                download.cancel()
        }
        function onDownloadFinished(download) {
            if (download.state === WebEngineDownloadItem.DownloadCompleted)
                view.ask("saved", {"message": Shell.text("genericsDashboardSaved").arg(download.downloadDirectory + "/" + download.downloadFileName)})
        }
    }
}
