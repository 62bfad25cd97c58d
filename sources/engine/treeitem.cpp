/*
 * Keeps the state of one tree row and handles its subtree by recursion: collapsing, searching, hit
 * testing and layout pass from a row to the rows in its container. The container is known only
 * once the QML is complete, so children can be added from then on. Opening or closing a row does
 * not restack its neighbours; a layout from the control has to follow.
 */
#include "engine/treeitem.h"

#include "engine/ferloui.h"

#include <QVariant>

#include <cmath>

namespace Quor::Ferlo::Engine {

TreeItem::TreeItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

TreeItem::~TreeItem() = default;

qreal TreeItem::spacing()
{
    const FerloUI *ui = FerloUI::instance();
    return ui ? ui->i() : 0.0;
}

void TreeItem::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

void TreeItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}

void TreeItem::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged();
    if (m_items)
        m_items->setVisible(!collapsed);
    // Only collapsing goes down the subtree: a row opened again shows its children closed.
    if (collapsed) {
        for (TreeItem *child : subItems())
            child->setCollapsed(true);
    }
}

QList<TreeItem *> TreeItem::subItems() const
{
    QList<TreeItem *> items;
    if (!m_items)
        return items;
    for (QQuickItem *child : m_items->childItems()) {
        if (auto *item = qobject_cast<TreeItem *>(child))
            items.append(item);
    }
    return items;
}

void TreeItem::addChild(QQuickItem *child)
{
    if (!child || !m_items)
        return;
    child->setParentItem(m_items);
    child->setParent(m_items);
    if (m_isLeaf) {
        m_isLeaf = false;
        emit isLeafChanged();
    }
}

int TreeItem::extent()
{
    // childrenRect spans the row's drawing and its container. The fraction is cut off: 40.5 plus a
    // spacing of 6 gives 46.
    return int(std::trunc(childrenRect().height() + spacing()));
}

TreeItem *TreeItem::findByData(const QString &type, int id)
{
    // Both keys must exist, since a missing id would read as 0 and match a search for 0.
    if (m_data.contains(QLatin1String("type")) && m_data.contains(QLatin1String("id"))
        && m_data.value(QLatin1String("type")).toString() == type && m_data.value(QLatin1String("id")).toInt() == id)
        return this;
    for (TreeItem *child : subItems()) {
        if (TreeItem *found = child->findByData(type, id)) {
            setCollapsed(false);
            return found;
        }
    }
    return nullptr;
}

TreeItem *TreeItem::hitTest(qreal x, qreal y)
{
    TreeItem *result = nullptr;
    if (x < width() && y < height()) {
        if (m_items && !m_items->childItems().isEmpty())
            setCollapsed(!m_collapsed);
        result = this;
    }
    if (m_items) {
        const QPointF inContainer = mapToItem(m_items, QPointF(x, y));
        for (TreeItem *child : subItems()) {
            const QPointF inChild = m_items->mapToItem(child, inContainer);
            // childrenRect also covers the child's own subtree, which lies outside the child's
            // height.
            if (child->childrenRect().contains(inChild))
                return child->hitTest(inChild.x(), inChild.y());
        }
    }
    return result;
}

void TreeItem::layoutChildren()
{
    setVisible(true);
    if (!m_items)
        return;
    const qreal indent = spacing();
    m_items->setWidth(width() - indent);
    if (m_collapsed) {
        // Height 0 keeps the closed rows out of extent.
        m_items->setHeight(0);
        return;
    }
    qreal y = 0;
    for (TreeItem *child : subItems()) {
        child->setWidth(width() - indent);
        child->layoutChildren();
        child->setY(y);
        y += child->extent();
    }
    // childrenRect does not look at grandchildren, so this height is what brings the stacked rows
    // into extent.
    m_items->setHeight(y);
}

void TreeItem::componentComplete()
{
    QQuickItem::componentComplete();
    m_items = property("items").value<QQuickItem *>();
    if (m_items) {
        m_items->setX(spacing());
        m_items->setVisible(!m_collapsed);
    }
}

} // namespace Quor::Ferlo::Engine
