import QtQuick 2.15
import Ferlo 1.0
import Classic.Common.Bars.ModalBars.Centered 1.0
import "../History"
import "../Controls"

// The alarms map: every supervised alarm of the project with its status,
// the statuses shown chosen by check boxes; a row's alarm that waits for
// acknowledgement can be acknowledged from its row. Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "alarmsMapTopBar"

    readonly property QtObject source: typeof alarmsMapObject !== "undefined" ? alarmsMapObject : null
    readonly property alias proxy: proxy
    readonly property alias table: table
    // Row colours by status (Alarmed .. Normal).
    // Text and box edges stay readable on light and dark workspaces alike.
    readonly property color ink: {
        var w = Shell.colour("commonBar.centerModalBarWorkspace", "#232323")
        return 0.299 * w.r + 0.587 * w.g + 0.114 * w.b > 0.5 ? "#202124" : "#e8eaed"
    }
    readonly property var statusColours: ["#FF564C", "#D3D3D3", "#FFDEAD", "#FFAC1C", "#FAFA33", "#90EE90"]
    // The check boxes, in the order shown.
    readonly property var statusBoxes: [{ status: AlarmsMapStatus.Alarmed, key: "enumAlarmsMapStatusAlarmed" },
        { status: AlarmsMapStatus.Accepted, key: "enumAlarmsMapStatusAccepted" },
        { status: AlarmsMapStatus.Unaccepted, key: "enumAlarmsMapStatusUnaccepted" },
        { status: AlarmsMapStatus.Normal, key: "enumAlarmsMapStatusNormal" },
        { status: AlarmsMapStatus.Invalid, key: "enumAlarmsMapStatusInvalid" },
        { status: AlarmsMapStatus.Empty, key: "enumAlarmsMapStatusEmpty" }]

    caption: Shell.text("alarmsMapTitle")
    // The grid's columns share the width: all the window's grid leaves
    // beside a cell of margin on each side, never under 22 cells.
    cellsWide: typeof ui !== "undefined" && ui ? Math.max(22, ui.xCells - 2) : 22
    cellsHigh: 14

    QuorAlarmsMap {
        id: map
        objectName: "alarmsMap"
        Component.onCompleted: init(bar.source)
        Component.onDestruction: exit(bar.source)
    }
    AlarmsMapGridSFModel {
        id: proxy
        objectName: "alarmsMapProxy"
        sourceModel: map.grid
        dynamicSortFilter: table.atTop
    }

    Grid {
        id: boxes
        objectName: "statusBoxes"
        columns: 3
        columnSpacing: 24
        rowSpacing: 6
        Repeater {
            model: bar.statusBoxes
            Item {
                objectName: "statusBox" + modelData.status
                readonly property bool checked: { proxy.filterStatuses; return proxy.showsStatus(modelData.status) }
                width: boxRow.implicitWidth
                height: boxRow.implicitHeight
                Row {
                    id: boxRow
                    spacing: 8
                    Rectangle {
                        width: 22; height: 22; radius: 3
                        color: boxRow.parent.checked ? "#2f62ad" : "transparent"
                        border { color: bar.ink; width: 2 }
                        Text {
                            anchors.centerIn: parent
                            visible: boxRow.parent.checked
                            text: "\u2713"
                            color: "#ffffff"
                            font.pixelSize: 16
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Shell.text(modelData.key)
                        color: bar.ink
                        font.pixelSize: 14
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: proxy.invertFilter(modelData.status)
                }
            }
        }
    }

    GridTable {
        id: table
        objectName: "alarmsMapTable"
        anchors { left: parent.left; right: parent.right; top: boxes.bottom; bottom: parent.bottom; topMargin: 12 }
        model: proxy
        sortColumn: 4
        sortOrder: Qt.AscendingOrder
        emptyText: Shell.text("alarmsMapNothingMatches", "No alarm has the chosen statuses")
        // The last column takes the rest of 21 shares.
        columns: [{ role: "LOCATION", title: Shell.text("alarmsMapColumnLocation"), share: 2 },
            { role: "ENGINERYTYPE", title: Shell.text("alarmsMapColumnEngineryType"), share: 2 },
            { role: "ENTITYNAME", title: Shell.text("alarmsMapColumnEntityName"), share: 2 },
            { role: "UNIT", title: Shell.text("alarmsMapColumnUnit"), share: 2.5 },
            { role: "ALARMSTATUS", title: Shell.text("alarmsMapColumnAlarmStatus"), share: 1.5 },
            { role: "ALARMTIMESTAMP", title: Shell.text("alarmsMapColumnAlarmTimestamp"), share: 2.5 },
            { role: "ALARMDISPLAYNAME", title: Shell.text("alarmsMapColumnAlarmDisplayName"), share: 2 },
            { role: "ACCEPTSTATUS", title: Shell.text("alarmsMapColumnAcceptStatus"), share: 2, extra: true },
            { role: "ACCEPTTIMESTAMP", title: Shell.text("alarmsMapColumnAcceptTimestamp"), share: 2.5 },
            { role: "ACCEPTDISPLAYNAME", title: Shell.text("alarmsMapColumnAcceptDisplayName"), share: 2 }]
        cellText: function (row, column, value) {
            if (value === undefined || value === null || (value instanceof Date && isNaN(value.getTime())))
                return ""
            var role = columns[column].role
            if (role === "ALARMTIMESTAMP" || role === "ACCEPTTIMESTAMP")
                return value.toLocaleString(Qt.locale("ru_RU"), "dd.MM.yyyy:hh:mm:ss.zzz")
            if (role === "ENGINERYTYPE")
                return GridValuesResolver.engineryTypeText(value)
            return String(value)
        }
        rowColor: function (row) {
            var status = proxy.status(row)
            return status >= 0 && status < bar.statusColours.length ? bar.statusColours[status]
                                                                    : (row % 2 ? "#404040" : "#202020")
        }
        cellExtra: Component {
            TextButton {
                property int row: -1
                readonly property int status: { proxy.filterStatuses; return row >= 0 ? proxy.status(row) : -1 }
                objectName: "acceptButton"
                implicitHeight: 28
                // Within its cell (the loader's parent), its text cut short there.
                width: parent && parent.parent ? Math.min(implicitWidth, parent.parent.width - 8) : implicitWidth
                visible: status === AlarmsMapStatus.Alarmed || status === AlarmsMapStatus.Unaccepted
                text: Shell.text("alarmsMapAccept")
                onClicked: proxy.accept(row)
            }
        }
        onSortRequested: {
            proxy.setSortRoleName(columns[column].role)
            proxy.sort(column, order)
        }
    }
}
