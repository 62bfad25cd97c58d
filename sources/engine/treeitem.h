#pragma once

#include <QJsonObject>
#include <QQuickItem>
#include <QString>

namespace Quor::Ferlo::Engine {

// One row of a TreeControl. Its QML (the control's item component) draws the
// row one cell high and declares an empty item "items" below it: the
// children container, whose child items are this item's children in order.
// Items start collapsed, unselected and as leaves; the first child makes an
// item a non-leaf for good.
class TreeItem : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "TreeItem")
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY captionChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(bool isLeaf READ isLeaf NOTIFY isLeafChanged)

public:
    explicit TreeItem(QQuickItem *parent = nullptr);
    ~TreeItem() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool collapsed() const { return m_collapsed; }
    // Collapsing also collapses the whole subtree.
    void setCollapsed(bool collapsed);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool isLeaf() const { return m_isLeaf; }

    QJsonObject data() const { return m_data; }
    void setData(const QJsonObject &data) { m_data = data; }

    QQuickItem *container() const { return m_items; }
    // The child tree items, in order.
    QList<TreeItem *> subItems() const;
    void addChild(QQuickItem *child);

    // The vertical space of the row and its visible subtree, in whole pixels.
    int extent();
    // The item (this or below) whose data has this "type" and "id"; expands
    // the items on the way to it. Null when none has.
    TreeItem *findByData(const QString &type, int id);
    // The item under a point in this item's coordinates; a hit on a row with
    // children toggles it.
    TreeItem *hitTest(qreal x, qreal y);
    // Sizes the visible subtree and stacks the children.
    void layoutChildren();

    // The layout grid's inner spacing i: one level's indentation.
    static qreal spacing();

signals:
    void collapsedChanged();
    void captionChanged();
    void selectedChanged();
    void isLeafChanged();

protected:
    void componentComplete() override;

private:
    QString m_caption = QStringLiteral("caption");
    QJsonObject m_data;
    bool m_collapsed = true;
    bool m_selected = false;
    bool m_isLeaf = true;
    QQuickItem *m_items = nullptr;
};

} // namespace Quor::Ferlo::Engine
