import QtQuick 2.15

// Base of the project-source pages: the source keeper ("Global") and the
// language pack's texts.
Item {
    id: page
    implicitWidth: 640
    implicitHeight: 480

    property var global: typeof Global !== "undefined" ? Global : null

    // The loaded language pack's text of a key; the fallback before a pack exists.
    function text(key, fallback) {
        if (typeof Langpack !== "undefined" && Langpack && Langpack[key] !== undefined)
            return Langpack[key]
        return fallback
    }
}
