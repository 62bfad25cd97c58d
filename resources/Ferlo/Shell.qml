pragma Singleton
import QtQml 2.15

// The one text and skin-colour lookup of the interface (QML: Shell.text,
// Shell.colour). It reads the root context's "Langpack" and "Skin", which
// the view replaces on every language or skin load; a binding that calls
// text() or colour() reads them through `pack` and `skin`, so it follows
// the new pack or skin. With showKeys the pack is Base.qml, whose texts are
// the keys themselves.
QtObject {
    id: shell

    readonly property QtObject pack: typeof Langpack !== "undefined" ? Langpack : null
    readonly property QtObject skin: typeof Skin !== "undefined" ? Skin : null
    // Right-to-left languages lay the interface out mirrored.
    readonly property bool rightToLeft: typeof currentLocale !== "undefined" && currentLocale
                                        ? currentLocale.textDirection === Qt.RightToLeft : false

    // Keys asked for that the pack does not declare, each reported once.
    property var unknownKeys: ({})

    // The loaded pack's text of key; fallback (or the key) before a pack is
    // loaded or when the pack does not declare the key.
    function text(key, fallback) {
        var p = shell.pack
        if (p) {
            var value = p[key]
            if (value !== undefined)
                return value
            if (!unknownKeys[key]) {
                unknownKeys[key] = true
                console.warn("language key not declared:", key)
            }
        }
        return fallback !== undefined ? fallback : key
    }

    // The current skin's value at path ("window.main", "lighting.rgbLightFill"
    // or a top-level name); fallback before a skin exists or for an unknown path.
    function colour(path, fallback) {
        var value = shell.skin
        var parts = String(path).split(".")
        for (var i = 0; i < parts.length && value !== undefined && value !== null; ++i)
            value = value[parts[i]]
        return value !== undefined && value !== null ? value : fallback
    }
}
