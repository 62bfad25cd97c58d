import QtQuick 2.15
import Ferlo 1.0

// The status bar's way to the installation's web interface, for a project
// from a broker whose web port is known: its login page, handed the web
// token the installation published ("sessionSettings".webToken), the page to
// show after it ("next"), the language and the skin. The page shows in a web
// bar, or in the system's browser when the settings ask for that. The
// address carries the token: it is never logged or shown, and the web bar
// shows it as a private page (no disk cache, no stored cookies, no referrer
// with the token to other origins).
StatusButton {
    id: button

    // The page of the web interface to show once logged in.
    property string next: "/"

    readonly property var info: typeof logic !== "undefined" && logic ? logic.projectInfo : ({})
    readonly property var settings: typeof ClientSettings !== "undefined" ? ClientSettings : null
    readonly property var session: typeof sessionSettings !== "undefined" ? sessionSettings : null
    readonly property bool available: info.type === "broker" && !!info.host && info.webport > 0
    property QtObject bar: null

    // Percent-encoded, byte by byte: the token is bytes, not text.
    function encodedBytes(buffer) {
        var bytes = buffer ? new Uint8Array(buffer) : []
        var text = ""
        for (var i = 0; i < bytes.length; ++i) {
            var c = bytes[i]
            var plain = (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A)
                || c === 0x2D || c === 0x2E || c === 0x5F || c === 0x7E
            text += plain ? String.fromCharCode(c) : "%" + (c < 16 ? "0" : "") + c.toString(16).toUpperCase()
        }
        return text
    }
    function address() {
        var host = String(info.host)
        if (host.indexOf(":") >= 0 && host.charAt(0) !== "[")
            host = "[" + host + "]"
        return "http://" + host + ":" + info.webport + "/tolvex/auth2/login/"
            + "?token=" + encodedBytes(session ? session.webToken : null)
            + "&next=" + encodeURIComponent(next)
            + "&lang=" + encodeURIComponent(settings ? settings.language : "")
            + "&skin=" + encodeURIComponent(settings ? settings.skin : "")
    }
    function openPage() {
        if (!available)
            return
        if (settings && settings.useExternalBrowser) {
            Qt.openUrlExternally(address())
            return
        }
        if (bar || typeof rootUI === "undefined" || !rootUI)
            return
        bar = rootUI.createBar("Classic/Subginery/Generics/DashboardModalBar",
                               { "header": Shell.text("statusBarWebInterface", "Web interface"), "url": address(),
                                 "privatePage": true })
        if (bar)
            bar.open()
    }

    visible: available
    icon: "WebInterface.svg"
    text: Shell.text("statusBarWeb", "Web")
    lit: bar !== null
    onClicked: openPage()
}
