import QtQuick 2.15

// The vertical lever of curtains and shutters: up opens, down closes, the
// centre stops; only the centre column counts.
ShutterLeverBase {
    objectName: "shutterCtrl1Dim"
    width: cell * 1.5 + spacing
    height: cell * 4 + spacing * 3
    thumb: 1.1 * (width - 4 * spacing)

    function zoneAt(px, py) {
        if (Math.abs(px - width / 2) >= thumb / 2)
            return -1
        if (py < thumb)
            return 1
        if (py > height - thumb)
            return 2
        if (Math.abs(py - height / 2) < thumb / 2)
            return 0
        return -1
    }

    function open(mouseX, mouseY) {
        x = mouseX - width / 2
        y = mouseY - height / 2
        action = 0
        visible = true
    }
}
