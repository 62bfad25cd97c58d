import QtQuick 2.15

// A scrolling column of fields, shown while its caption is the page's tab.
Flickable {
    id: tab

    property string caption: ""
    property string currentTab: ""
    property real cell: typeof ui !== "undefined" && ui ? ui.c : 54
    default property alias fields: column.data

    visible: caption !== "" && currentTab === caption
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: tab.width - tab.cell * 0.3
        spacing: tab.cell * 0.3
    }
}
