import QtQuick 2.15
import Ferlo 1.0
import "../ModalBars/Centered"

// The entity inspector: the project's tree on the left, the selected
// entity's page on the right with its tabs, undo and redo of the browsing
// history above it. The inspector builds the tree and picks the page; the
// bar loads the page with "initialGet", "entityId" and the inspector's
// description of the entity ("entity"). Gone once closed.
SelfDestroyingModalBar {
    id: bar
    objectName: "entityInspectorModalBar"

    // The caption of the page tab shown; the history keeps it per entry.
    property string selectedCaption: Shell.text("barEntityPropertiesTabInfoTitle", "Info")
    property alias inspector: inspectorItem
    readonly property Item page: pageLoader.item
    // The page's tab captions; the first is its information tab.
    readonly property var tabs: page && page.pages ? page.pages : []
    readonly property string shownTab: tabs.indexOf(selectedCaption) >= 0 ? selectedCaption
                                                                          : (tabs.length > 0 ? tabs[0] : "")

    // Scrolls the tree so that its current item is in view.
    function positionAtSelected() {
        var item = treeView.current
        if (!item)
            return
        var top = item.mapToItem(treeView, 0, 0).y
        var bottom = top + item.height
        if (top < treeScroll.contentY)
            treeScroll.contentY = top
        else if (bottom > treeScroll.contentY + treeScroll.height)
            treeScroll.contentY = Math.min(bottom - treeScroll.height,
                                           Math.max(0, treeScroll.contentHeight - treeScroll.height))
    }

    function loadPage() {
        var data = inspectorItem.entityData
        if (!data.url) {
            pageLoader.source = ""
            return
        }
        pageLoader.setSource(data.url, {
            "initialGet": data.initialGet,
            "entityId": data.entityId,
            "entity": inspectorItem.describe(data.type, data.entityId)
        })
    }

    // A page without the selected tab shows its first one. Settled after the
    // selection was recorded, so that the entry left keeps its own tab.
    function settleCaption() {
        if (shownTab !== "" && selectedCaption !== shownTab)
            selectedCaption = shownTab
    }

    caption: Shell.text("barEntityInspectorTitle", "Inspector")
    cellsWide: 22
    cellsHigh: 15

    onSelectedCaptionChanged: inspectorItem.changeHistoryPage()
    Component.onCompleted: inspectorItem.open()

    EntityInspector {
        id: inspectorItem
        objectName: "inspector"
        anchors.fill: parent

        onEntityDataChanged: bar.loadPage()

        Flickable {
            id: treeScroll
            objectName: "treeScrollView"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: bar.cells(8)
            contentWidth: width
            contentHeight: treeView.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            TreeControl {
                id: treeView
                objectName: "treeView"
                width: treeScroll.width
            }
            MouseArea {
                objectName: "treeClicks"
                width: treeView.width
                height: treeView.height
                onClicked: inspectorItem.selectByItem(treeView.clicked(mouse.x, mouse.y))
            }
        }

        Rectangle {
            id: split
            anchors { left: treeScroll.right; top: parent.top; bottom: parent.bottom; leftMargin: bar.cell * 0.2 }
            width: 1
            color: Shell.colour("divider", "#424242")
        }

        Item {
            id: pageArea
            anchors {
                left: split.right; right: parent.right; top: parent.top; bottom: parent.bottom
                leftMargin: bar.cell * 0.3
            }

            Row {
                id: tabRow
                anchors { left: parent.left; right: historyButtons.left; top: parent.top }
                spacing: bar.cell * 0.4
                clip: true
                Repeater {
                    model: bar.tabs
                    Text {
                        objectName: "tab_" + index
                        text: modelData
                        textFormat: Text.PlainText
                        color: modelData === bar.shownTab
                               ? Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
                               : Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.45
                        MouseArea { anchors.fill: parent; onClicked: bar.selectedCaption = modelData }
                    }
                }
            }

            Row {
                id: historyButtons
                anchors { right: parent.right; top: parent.top }
                spacing: bar.cell * 0.3
                Repeater {
                    model: [
                        { name: "undoButton", glyph: "\u21B6", enabled: inspectorItem.hasUndo },
                        { name: "redoButton", glyph: "\u21B7", enabled: inspectorItem.hasRedo }
                    ]
                    Text {
                        objectName: modelData.name
                        enabled: modelData.enabled
                        opacity: enabled ? 1 : 0.3
                        text: modelData.glyph
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.5
                        MouseArea {
                            anchors.fill: parent
                            onClicked: index === 0 ? inspectorItem.undo() : inspectorItem.redo()
                        }
                    }
                }
            }

            Rectangle {
                id: divider
                anchors { left: parent.left; right: parent.right; top: tabRow.bottom; topMargin: bar.cell * 0.2 }
                height: 1
                color: Shell.colour("commonBar.preferencesBarSectionDivider", "#666666")
            }

            Loader {
                id: pageLoader
                objectName: "pageLoader"
                anchors {
                    left: parent.left; right: parent.right; top: divider.bottom; bottom: pageButtons.top
                    topMargin: bar.cell * 0.2
                }
                clip: true
                onLoaded: Qt.callLater(bar.settleCaption)
            }
            // The page's actions ({cmd, enabled, active, caption}, handed to its
            // doAction) and, for a page with editors, saving or dropping the
            // edits (open while the page holds one and is not busy).
            Row {
                id: pageButtons
                objectName: "pageButtons"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: visible ? bar.cell * 0.8 : 0
                spacing: bar.cell * 0.5
                readonly property var actions: bar.page && bar.page.actions ? bar.page.actions : []
                readonly property bool editing: bar.page !== null && bar.page.changed !== undefined
                                                && bar.page.save !== undefined
                visible: actions.length > 0 || editing
                Repeater {
                    model: pageButtons.actions
                    Text {
                        objectName: "action_" + modelData.cmd
                        enabled: modelData.enabled !== false
                        opacity: enabled ? 1 : 0.3
                        text: modelData.caption ? modelData.caption : modelData.cmd
                        textFormat: Text.PlainText
                        color: modelData.active ? Shell.colour("commonBar.preferencesBarSelectedTabName", "#FF7300")
                                                : Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.45
                        MouseArea { anchors.fill: parent; onClicked: bar.page.doAction(modelData.cmd) }
                    }
                }
                Repeater {
                    model: pageButtons.editing ? [
                        { name: "saveButton", key: "barConfirmOk", fallback: "OK" },
                        { name: "cancelButton", key: "barConfirmCancel", fallback: "Cancel" }
                    ] : []
                    Text {
                        objectName: modelData.name
                        enabled: bar.page.changed && bar.page.enabled
                        opacity: enabled ? 1 : 0.3
                        text: Shell.text(modelData.key, modelData.fallback)
                        textFormat: Text.PlainText
                        color: Shell.colour("window.main", "#FFFFFF")
                        font.pixelSize: bar.cell * 0.45
                        MouseArea {
                            anchors.fill: parent
                            onClicked: index === 0 ? bar.page.save() : bar.page.cancel()
                        }
                    }
                }
            }
            Binding {
                target: pageLoader.item
                property: "currentTab"
                value: bar.shownTab
                when: pageLoader.item !== null
            }
        }
    }
}
