import QtQuick 2.15

// The blind's lever: up opens, down closes, left and right turn the slats,
// the centre stops.
ShutterLeverBase {
    objectName: "shutterCtrl2Dim"
    width: cell * 3.5
    height: width
    thumb: cell * 1.25

    function zoneAt(px, py) {
        var column = Math.abs(px - width / 2) < thumb / 2
        var row = Math.abs(py - height / 2) < thumb / 2
        if (column && row)
            return 0
        if (column) {
            if (py < thumb)
                return 1
            if (py > height - thumb)
                return 2
        } else if (row) {
            if (px < thumb)
                return 3
            if (px > width - thumb)
                return 4
        }
        return -1
    }
}
