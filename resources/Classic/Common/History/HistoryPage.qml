import QtQuick 2.15
import Ferlo 1.0
import "../Controls"

// The event journal: the history object's journal through a grid, filtered
// by record kind and by the filter bar's choices (locations, equipment,
// types, period), sorted by the chosen column, exported as CSV.
Item {
    id: page
    objectName: "historyPage"

    property bool showMaximise: true
    signal maximiseRequested()

    readonly property QtObject journalSource: typeof historyObject !== "undefined" ? historyObject : null
    readonly property QtObject project: typeof currentProject !== "undefined" ? currentProject : null
    readonly property QtObject limiter: history.grid ? history.grid.periodLimiter : null
    readonly property bool subgineryHidden: GridValuesResolver.isSubgineryColumnHidden
    readonly property alias proxy: proxy
    readonly property alias exporter: exporter
    readonly property alias table: table
    property bool filterOpen: false
    property string exportMessage: ""

    // The filter choices: edited in the filter bar, in force once applied.
    property var selLocations: []
    property var selNames: []
    property var selEngineryTypes: []
    property var selSubgineryTypes: []
    readonly property bool filtered: (!!limiter && limiter.isActive)
                                     || applied.locations.length + applied.names.length
                                        + applied.engineryTypes.length + applied.subgineryTypes.length > 0

    function toggled(list, value) {
        var copy = list.slice()
        var at = copy.indexOf(value)
        if (at >= 0)
            copy.splice(at, 1)
        else
            copy.push(value)
        return copy
    }
    function engineryTypeText(type) {
        return GridValuesResolver.engineryTypeText(type)
    }
    function subgineryTypeText(type) {
        var custom = GridValuesResolver.customTypeToString(type)
        if (custom !== "")
            return custom
        var keys = ["barLightingEventExpanded", "barAccessEventExpanded", "barMultiroomEventExpanded",
            "barWaterEventExpanded", "barClimateEventExpanded", "barHandlingEventExpanded", "barAlarmEventExpanded",
            "barMechanicsEventExpanded", "barCoworkingEventExpanded", "barAirEventExpanded", "barShadingEventExpanded",
            "barGenericsEventExpanded", "barHeatingEventExpanded", "barCoolingEventExpanded",
            "barElectricityEventExpanded", "barGasEventExpanded"]
        return type >= 0 && type < keys.length ? Shell.text(keys[type]) : String(type)
    }
    function locationText(id) {
        return project ? project.locationName(id) : String(id)
    }
    // The choices in force, which the filter row shows; the lists' edits
    // are dropped when the bar is closed without applying them.
    property var applied: ({ locations: [], names: [], engineryTypes: [], subgineryTypes: [] })
    function applyLists() {
        applied = { locations: selLocations, names: selNames, engineryTypes: selEngineryTypes,
                    subgineryTypes: selSubgineryTypes }
        proxy.setFilterLocationList(selLocations)
        proxy.setFilterEntityNameList(selNames)
        proxy.setFilterEngineryTypeList(selEngineryTypes)
        proxy.setFilterSubgineryTypeList(selSubgineryTypes)
    }
    function apply() {
        applyLists()
        if (limiter)
            limiter.apply()
    }
    function revert() {
        selLocations = applied.locations
        selNames = applied.names
        selEngineryTypes = applied.engineryTypes
        selSubgineryTypes = applied.subgineryTypes
    }
    // A value dropped from the filter row, in force at once.
    function drop(list, value) {
        revert()
        page[list] = toggled(page[list], value)
        applyLists()
    }
    function resetAll() {
        selLocations = []
        selNames = []
        selEngineryTypes = []
        selSubgineryTypes = []
        if (limiter)
            limiter.isActive = false
        apply()
    }

    QuorHistoryM {
        id: history
        objectName: "historyModel"
        Component.onCompleted: if (page.journalSource) add(page.journalSource.assistant(null))
    }
    HistoryGridSFModel {
        id: proxy
        objectName: "historyProxy"
        sourceModel: history.grid
        dynamicSortFilter: table.atTop
    }
    HistoryFiltersValuesProvider {
        id: choices
        locationRestrictionEnabled: page.selLocations.length > 0
        selectedLocations: page.selLocations
    }
    CSVExporter {
        id: exporter
        onExported: page.exportMessage = Shell.text("journalExportDone").arg(path)
        onFailed: page.exportMessage = Shell.text("journalExportFailed").arg(path).arg(cause)
    }

    Column {
        id: tools
        width: parent.width
        spacing: 8
        Row {
            spacing: 8
            Repeater {
                model: [{ key: "journalAll", kind: HistoryGridSFModel.ALL },
                    { key: "journalCommands", kind: HistoryGridSFModel.COMMANDS },
                    { key: "journalEvents", kind: HistoryGridSFModel.EVENTS },
                    { key: "journalAlarms", kind: HistoryGridSFModel.ALARMS }]
                TextButton {
                    objectName: "kind_" + modelData.key
                    text: Shell.text(modelData.key)
                    accent: proxy.filterEventType === modelData.kind
                    onClicked: proxy.filterEventType = modelData.kind
                }
            }
            TextButton {
                objectName: "filterButton"
                text: Shell.text("journalFilter")
                accent: page.filterOpen
                onClicked: {
                    if (page.filterOpen)
                        page.revert()
                    page.filterOpen = !page.filterOpen
                }
            }
            TextButton {
                objectName: "exportButton"
                text: Shell.text("journalExport")
                onClicked: exporter.doExport(proxy)
            }
            TextButton {
                objectName: "maximiseButton"
                visible: page.showMaximise
                text: Shell.text("journalMaximise")
                onClicked: page.maximiseRequested()
            }
        }
        // What is in force, each value a button that drops it.
        Flow {
            objectName: "filterRow"
            width: parent.width
            spacing: 6
            visible: page.filtered
            Text {
                objectName: "filterRowLabel"
                text: Shell.text("journalFilterRow")
                // On the bar's workspace, whose lightness the skin sets.
                color: Shell.colour("window.main", "#FFFFFF")
                font.pixelSize: 14
                height: 32
                verticalAlignment: Text.AlignVCenter
            }
            TextButton {
                objectName: "resetAllButton"
                implicitHeight: 32
                text: Shell.text("journalResetAll")
                onClicked: page.resetAll()
            }
            TextButton {
                implicitHeight: 32
                visible: !!page.limiter && page.limiter.isActive
                text: page.limiter ? Qt.formatDateTime(page.limiter.from, "dd.MM.yyyy hh:mm") : ""
                onClicked: { page.limiter.isActive = false; page.limiter.apply() }
            }
            Repeater {
                model: page.applied.locations
                TextButton {
                    objectName: "dropLocation" + index
                    implicitHeight: 32
                    text: page.locationText(modelData)
                    onClicked: page.drop("selLocations", modelData)
                }
            }
            Repeater {
                model: page.applied.names
                TextButton {
                    implicitHeight: 32
                    text: modelData
                    onClicked: page.drop("selNames", modelData)
                }
            }
            Repeater {
                model: page.applied.engineryTypes
                TextButton {
                    implicitHeight: 32
                    text: page.engineryTypeText(modelData)
                    onClicked: page.drop("selEngineryTypes", modelData)
                }
            }
            Repeater {
                model: page.applied.subgineryTypes
                TextButton {
                    implicitHeight: 32
                    text: page.subgineryTypeText(modelData)
                    onClicked: page.drop("selSubgineryTypes", modelData)
                }
            }
        }
        Text {
            objectName: "exportMessage"
            visible: text !== ""
            text: page.exportMessage
            textFormat: Text.PlainText
            // On the bar's workspace, or the window's ground of the same role.
            color: Shell.colour("window.accent", "#FF7300")
            font.pixelSize: 13
            width: parent.width
            wrapMode: Text.Wrap
        }
    }

    GridTable {
        id: table
        objectName: "historyTable"
        anchors { left: parent.left; right: parent.right; top: tools.bottom; bottom: parent.bottom; topMargin: 8 }
        model: proxy
        emptyText: Shell.text("journalNothingMatches", "No record matches the filter")
        sortColumn: 2
        sortOrder: Qt.DescendingOrder
        readonly property string stampFormat: "dd.MM.yyyy:hh:mm:ss.zzz"
        // The titles, the record types and the times read whole; the other
        // columns give way.
        titlesWhole: true
        columns: {
            var types = []
            for (var t = -2; t <= 2; ++t)
                types.push(Shell.text(GridValuesResolver.eventTypeKey(t)))
            var stamp = new Date(2000, 11, 28, 20, 48, 48, 888).toLocaleString(Qt.locale("ru_RU"), stampFormat)
            var all = [{ role: "ID", title: Shell.text("journalColumnId"), share: 1 },
                { role: "EVENTTYPE", title: Shell.text("journalColumnEventType"), share: 1, samples: types },
                { role: "TIMESTAMP", title: Shell.text("journalColumnTimestamp"), share: 2.5, samples: [stamp] },
                { role: "UNIT", title: Shell.text("journalColumnUnit"), share: 2.5 },
                { role: "VALUE", title: Shell.text("journalColumnValue"), share: 2 },
                { role: "LOCATION", title: Shell.text("journalColumnLocation"), share: 2 },
                { role: "ENTITYNAME", title: Shell.text("journalColumnEntityName"), share: 2 },
                { role: "SUBGINERYTYPE", title: Shell.text("journalColumnSubgineryType"), share: 2 },
                { role: "DISPLAYNAME", title: Shell.text("journalColumnDisplayName"), share: 4 }]
            // The last column takes the rest of 19 shares (17 without the subginery column).
            return page.subgineryHidden ? all.filter(function (c) { return c.role !== "SUBGINERYTYPE" }) : all
        }
        cellText: function (row, column, value) {
            if (value === undefined || value === null || (value instanceof Date && isNaN(value.getTime())))
                return ""
            var role = columns[column].role
            if (role === "EVENTTYPE")
                return Shell.text(GridValuesResolver.eventTypeKey(value))
            if (role === "TIMESTAMP")
                return value.toLocaleString(Qt.locale("ru_RU"), stampFormat)
            if (role === "SUBGINERYTYPE")
                return page.subgineryTypeText(value)
            return String(value)
        }
        rowColor: function (row) {
            return proxy.isInvalid(row) ? "#004000" : (row % 2 ? "#404040" : "#202020")
        }
        rowOpacity: function (row) { return proxy.isHidden(row) ? 0.3 : 1 }
        onSortRequested: {
            proxy.setSortRoleName(columns[column].role)
            proxy.sort(column, order)
        }
    }

    // While the journal is being read.
    Rectangle {
        id: busyIndicator
        objectName: "busyIndicator"
        anchors.fill: table
        visible: history.progress > 0
        color: "#80000000"
        Rectangle {
            anchors.centerIn: parent
            width: 48; height: 48; radius: 24
            color: "transparent"
            border { color: "#3d7bd9"; width: 5 }
            Rectangle { width: 12; height: 12; radius: 6; color: "#e8eaed" }
            // By id: an animation has no parent of its own, and "parent" here
            // would name the page's, which stays visible (a turning, hidden
            // spinner draws every frame).
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: busyIndicator.visible }
        }
        MouseArea { anchors.fill: parent }
    }

    // The filter bar: the choices of the project and the period.
    Rectangle {
        id: filterBar
        objectName: "filterBar"
        anchors { left: parent.left; right: parent.right; top: tools.bottom; bottom: parent.bottom; topMargin: 8 }
        visible: page.filterOpen
        color: "#232323"
        border { color: "#4a535d"; width: 1 }
        MouseArea { anchors.fill: parent }

        Row {
            id: lists
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: periodRow.top; margins: 8 }
            spacing: 8
            readonly property int count: 2 + (choices.engineryTypes.length > 0 ? 1 : 0)
                                         + (choices.subgineryTypes.length > 0 && !page.subgineryHidden ? 1 : 0)
            readonly property real columnWidth: (width - spacing * (count - 1)) / count
            FilterList {
                objectName: "locationsList"
                width: lists.columnWidth
                height: lists.height
                title: Shell.text("journalLocations")
                // A plain array: a list view takes no C++ sequence as its model.
                values: page.project ? Array.prototype.slice.call(page.project.locationIds()) : []
                selected: page.selLocations
                textOf: page.locationText
                onToggled: page.selLocations = page.toggled(page.selLocations, value)
            }
            FilterList {
                objectName: "namesList"
                width: lists.columnWidth
                height: lists.height
                visible: choices.entityNames.length > 0
                title: Shell.text("journalEntityNames")
                values: choices.entityNames
                selected: page.selNames
                onToggled: page.selNames = page.toggled(page.selNames, value)
            }
            FilterList {
                objectName: "engineryTypesList"
                width: lists.columnWidth
                height: lists.height
                visible: choices.engineryTypes.length > 0
                title: Shell.text("journalEngineryTypes")
                values: choices.engineryTypes
                selected: page.selEngineryTypes
                textOf: page.engineryTypeText
                onToggled: page.selEngineryTypes = page.toggled(page.selEngineryTypes, value)
            }
            FilterList {
                objectName: "subgineryTypesList"
                width: lists.columnWidth
                height: lists.height
                visible: choices.subgineryTypes.length > 0 && !page.subgineryHidden
                title: Shell.text("journalSubgineryTypes")
                values: choices.subgineryTypes
                selected: page.selSubgineryTypes
                textOf: page.subgineryTypeText
                onToggled: page.selSubgineryTypes = page.toggled(page.selSubgineryTypes, value)
            }
        }
        Row {
            id: periodRow
            anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
            spacing: 8
            readonly property string format: "dd.MM.yyyy hh:mm"
            function parsed(text) {
                return Date.fromLocaleString(Qt.locale("ru_RU"), text, format)
            }
            TextButton {
                objectName: "periodButton"
                text: Shell.text("journalPeriod")
                accent: !!page.limiter && page.limiter.isActive
                onClicked: if (page.limiter) page.limiter.isActive = !page.limiter.isActive
            }
            Repeater {
                model: [{ key: "journalPeriodFrom", end: "from" }, { key: "journalPeriodTo", end: "to" }]
                Row {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Shell.text(modelData.key)
                        color: "#9aa3ad"
                        font.pixelSize: 14
                    }
                    Rectangle {
                        width: 160; height: 36
                        color: "#1d2126"
                        border { color: "#4a535d"; width: 1 }
                        TextInput {
                            anchors { fill: parent; margins: 8 }
                            color: "#e8eaed"
                            font.pixelSize: 14
                            text: page.limiter ? Qt.formatDateTime(page.limiter[modelData.end], periodRow.format) : ""
                            onEditingFinished: {
                                var value = periodRow.parsed(text)
                                if (page.limiter && !isNaN(value.getTime()))
                                    page.limiter[modelData.end] = value
                            }
                        }
                    }
                }
            }
            TextButton {
                objectName: "applyButton"
                accent: true
                text: Shell.text("journalApply")
                onClicked: { page.apply(); page.filterOpen = false }
            }
        }
    }
}
