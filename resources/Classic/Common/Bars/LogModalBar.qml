import QtQuick 2.15
import Ferlo 1.0
import "ModalBars/Centered"

// The critical messages the program kept ("logContainer"), newest first:
// when, how grave, what and where. Fetching them marks them seen; messages
// kept while the bar is shown join the table. A record too long for its row
// is cut; a tap on the row opens it whole and another closes it. Save writes
// them to a text file the user picks. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "logModalBar"

    readonly property QtObject container: typeof logContainer !== "undefined" ? logContainer : null

    // The language key of a record's type: critical 2, fatal 3; the note on
    // dropped records comes as a warning (1).
    function typeKey(type) {
        return type === 3 ? "barLogTypeFatal" : type === 2 ? "barLogTypeCritical" : "barLogTypeNote"
    }
    // The records the user opened, by their texts: the table is filled
    // anew as records join it, and an opened one stays open.
    property var openedRecords: ({})
    function recordKey(record) {
        return [record.dt, record.type, record.message, record.context].join("\n")
    }
    function refresh() {
        if (!container)
            return
        var records = container.errors()
        records.reverse()
        rows.clear()
        for (var i = 0; i < records.length; ++i) {
            var record = records[i]
            rows.append({ "type": record.type, "context": record.context, "message": record.message, "dt": record.dt,
                          "opened": openedRecords[recordKey(record)] === true })
        }
    }
    function setOpened(row, opened) {
        var key = recordKey(rows.get(row))
        if (opened)
            openedRecords[key] = true
        else
            delete openedRecords[key]
        rows.setProperty(row, "opened", opened)
    }

    caption: Shell.text("barLogTitle", "Error messages")
    cellsWide: 20
    cellsHigh: 12
    Component.onCompleted: refresh()

    Connections {
        target: bar.container
        function onChChanged() {
            if (bar.container.changed)
                bar.refresh()
        }
    }

    ListModel { id: rows; objectName: "records" }

    Row {
        id: titles
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: bar.cell * 0.6
        Repeater {
            model: [{ key: "barLogColumnTime", share: 0.22 }, { key: "barLogColumnType", share: 0.12 },
                    { key: "barLogColumnMessage", share: 0.66 }]
            Text {
                width: titles.width * modelData.share
                height: titles.height
                verticalAlignment: Text.AlignVCenter
                leftPadding: bar.cell * 0.1
                text: Shell.text(modelData.key)
                elide: Text.ElideRight
                color: Shell.colour("commonBar.centerModalBarText", "#FF7000")
                font.pixelSize: bar.cell * 0.3
            }
        }
    }

    ListView {
        id: list
        objectName: "recordList"
        anchors { left: parent.left; right: parent.right; top: titles.bottom; bottom: buttons.top; bottomMargin: bar.cell * 0.2 }
        clip: true
        model: rows
        delegate: Rectangle {
            id: record
            objectName: "record_" + index
            width: list.width
            height: body.height + bar.cell * 0.2
            // Something of the record is cut: the row opens to show it whole.
            readonly property bool cut: messageText.truncated || contextText.truncated
            // Every other row a shade of the text's colour, on any skin.
            readonly property color ink: Shell.colour("window.main", "#FFFFFF")
            color: index % 2 ? "transparent" : Qt.rgba(ink.r, ink.g, ink.b, 0.08)
            // Critical and fatal rows carry a mark of the skin's bad state.
            Rectangle {
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: bar.cell * 0.06
                visible: model.type >= 2
                color: Shell.colour("badState", "#FF6B6B")
            }
            Row {
                id: body
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: list.width * 0.22
                    leftPadding: bar.cell * 0.1
                    text: model.dt
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.28
                }
                Text {
                    objectName: "type"
                    width: list.width * 0.12
                    leftPadding: bar.cell * 0.1
                    text: Shell.text(bar.typeKey(model.type))
                    elide: Text.ElideRight
                    color: Shell.colour("window.main", "#FFFFFF")
                    font.pixelSize: bar.cell * 0.28
                }
                Column {
                    width: list.width * 0.66
                    Text {
                        id: messageText
                        objectName: "message"
                        width: parent.width
                        leftPadding: bar.cell * 0.1
                        rightPadding: bar.cell * 0.1
                        text: model.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        // Opened, every line (undefined resets the limit).
                        maximumLineCount: model.opened ? undefined : 4
                        elide: Text.ElideRight
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.28
                    }
                    Text {
                        id: contextText
                        objectName: "context"
                        width: parent.width
                        leftPadding: bar.cell * 0.1
                        rightPadding: bar.cell * 0.1
                        // A build without message places gives only the frame.
                        visible: text.length > 0 && text !== "in file , function , line 0"
                        text: model.context
                        textFormat: Text.PlainText
                        // Paths and signatures break anywhere once opened.
                        wrapMode: model.opened ? Text.WrapAnywhere : Text.NoWrap
                        elide: model.opened ? Text.ElideNone : Text.ElideMiddle
                        color: Shell.colour("window.controls", "#A0A0A0")
                        font.pixelSize: bar.cell * 0.22
                    }
                    Text {
                        objectName: "openHint"
                        width: parent.width
                        leftPadding: bar.cell * 0.1
                        rightPadding: bar.cell * 0.1
                        visible: record.cut || model.opened
                        text: model.opened ? Shell.text("barLogShowLess", "Show less") : Shell.text("barLogShowAll", "Show all")
                        // The text's own colour (the accent does not read on
                        // the shaded rows), underlined as a link.
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.22
                        font.underline: true
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: record.cut || model.opened
                onClicked: bar.setOpened(index, !model.opened)
            }
        }
    }
    Text {
        objectName: "emptyText"
        anchors.centerIn: list
        visible: rows.count === 0
        text: Shell.text("barLogEmpty", "No messages")
        color: Shell.colour("window.controls", "#A0A0A0")
        font.pixelSize: bar.cell * 0.35
    }

    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom }
        spacing: bar.cell * 0.5
        Rectangle {
            objectName: "saveButton"
            width: bar.cells(4)
            height: bar.cell
            radius: height / 2
            color: "transparent"
            border { color: Shell.colour("window.accent", "#FF7300"); width: 2 }
            opacity: rows.count > 0 ? 1 : 0.4
            Text {
                anchors.centerIn: parent
                text: Shell.text("barLogSave", "Save to a file")
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: bar.cell * 0.35
            }
            MouseArea {
                anchors.fill: parent
                enabled: rows.count > 0
                onClicked: bar.container.save()
            }
        }
    }
}
