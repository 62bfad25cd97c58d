#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>

namespace Quor::Ferlo::Engine {

// One balloon over the scene: a QML item whose origin is the anchor point
// of its equipment. The content sits above the origin, c/4 from the left
// edge and 3c/8 above it (c the layout cell), and the label's own width
// follows the content. The item draws nothing itself; its QML draws the
// balloon in fillColor and contourColor.
//
// Invariant: the content item, while set, is the label's QObject child and
// child item.
class MnemoLabel : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "MnemoLabel")
    Q_PROPERTY(QQuickItem *contentItem READ contentItem WRITE setContentItem NOTIFY contentItemChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(QColor contourColor READ contourColor WRITE setContourColor NOTIFY contourColorChanged)

public:
    explicit MnemoLabel(QQuickItem *parent = nullptr);
    ~MnemoLabel() override;

    QQuickItem *contentItem() const { return m_contentItem; }
    // Adopts the item and follows its size; emits also for null.
    void setContentItem(QQuickItem *item);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &colour);
    QColor contourColor() const { return m_contourColor; }
    void setContourColor(const QColor &colour);

signals:
    void contentItemChanged();
    void fillColorChanged();
    void contourColorChanged();

public slots:
    // Lays the content out above the origin for the current cell size.
    void updateContent();

private:
    QPointer<QQuickItem> m_contentItem;
    QColor m_fillColor;
    QColor m_contourColor;
};

} // namespace Quor::Ferlo::Engine
