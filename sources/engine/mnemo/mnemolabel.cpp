/*
 * Keeps a balloon's content just above its anchor. Adopting a content item subscribes
 * updateContent to its width and height, so a resize of the content recomputes the label's width
 * and the content's offset from the layout cell.
 */
#include "engine/mnemo/mnemolabel.h"

#include "engine/ferloui.h"

#include <QQmlProperty>

namespace Quor::Ferlo::Engine {

MnemoLabel::MnemoLabel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

MnemoLabel::~MnemoLabel() = default;

void MnemoLabel::setContentItem(QQuickItem *item)
{
    if (item == m_contentItem)
        return;
    // The pointer reads null once the old item was deleted, and its connections went with it.
    if (m_contentItem) {
        disconnect(m_contentItem, &QQuickItem::widthChanged, this, &MnemoLabel::updateContent);
        disconnect(m_contentItem, &QQuickItem::heightChanged, this, &MnemoLabel::updateContent);
    }
    m_contentItem = item;
    if (item) {
        item->setParent(this);
        item->setParentItem(this);
        connect(item, &QQuickItem::widthChanged, this, &MnemoLabel::updateContent);
        connect(item, &QQuickItem::heightChanged, this, &MnemoLabel::updateContent);
        updateContent();
    }
    emit contentItemChanged();
}

void MnemoLabel::setFillColor(const QColor &colour)
{
    if (colour == m_fillColor)
        return;
    m_fillColor = colour;
    emit fillColorChanged();
}

void MnemoLabel::setContourColor(const QColor &colour)
{
    if (colour == m_contourColor)
        return;
    m_contourColor = colour;
    emit contourColorChanged();
}

void MnemoLabel::updateContent()
{
    if (!m_contentItem)
        return;
    // Without a FerloUI the cell counts as 0: there are no margins and the content rests on the
    // origin.
    const qreal c = FerloUI::instance() ? qreal(FerloUI::instance()->c()) : 0.0;
    // Through the property system, so that a QML binding on the width gives way.
    QQmlProperty::write(this, QStringLiteral("width"), m_contentItem->width() + c * 0.5);
    m_contentItem->setX(c * 0.25);
    // With c = 40 and a content 100 high, y = -100 - 10 - 5 = -115, so the bottom edge ends 15
    // above the origin.
    m_contentItem->setY(-m_contentItem->height() - c * 0.25 - c * 0.125);
    if (flags() & ItemHasContents)
        update();
}

} // namespace Quor::Ferlo::Engine
