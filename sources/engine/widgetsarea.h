#pragma once

#include "bam/entitykinds.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSharedPointer>
#include <QUrl>

#include <functional>
#include <vector>

namespace Quor::Ferlo::Bam {
class Widget;
}

namespace Quor::Ferlo::Engine {

// A panel of one enginery over a corner of the scheme (a camera picture, a
// chart): the placement its arrangement gives it, the enginery it shows and
// its QML item. A kind (subclass) sets the group and the item's component;
// the widgets area creates the item and drops it at its next rebuild.
//
// Ownership: the item is created with the given parent item and belongs to
// whoever rebuilds (the area deletes it); release only lets go of it.
class Widget : public QObject
{
    Q_OBJECT

public:
    // Corners of "anchor".
    enum Corner : int { LeftTop = 0, LeftBottom = 1, RightTop = 2, RightBottom = 3 };

    // Copies the record's title, corner, shifts and size; negative shifts
    // and sizes count as 0.
    explicit Widget(const Bam::Widget &record, QObject *parent = nullptr);
    ~Widget() override;

    // The item of the kind's component inside parent, placed; null without
    // a component or when it does not create an item (its errors are
    // written to the debug log).
    virtual QQuickItem *createItem(QQuickItem *parent);
    // Lets go of the item (not deleted). Kinds stop what they show first.
    virtual void release();
    virtual void setObject(QObject *object);

    QQuickItem *item() const { return m_item; }
    QObject *object() const { return m_object; }
    int group() const { return m_group; }
    QString title() const { return m_title; }
    int corner() const { return m_corner; }
    uint xOffset() const { return m_xOffset; }
    uint yOffset() const { return m_yOffset; }
    uint widthCells() const { return m_width; }
    uint heightCells() const { return m_height; }
    QUrl url() const { return m_url; }

    void setGroup(int group) { m_group = group; }
    void setUrl(const QUrl &url) { m_url = url; }
    // Sizes the item (a size of 0 cells keeps its own) and puts it in its
    // corner of the parent item, shifted by whole cells; again whenever the
    // parent's size changes.
    void place();

public slots:
    // The item was clicked; nothing in the base.
    virtual void clicked();

private:
    QPointer<QQuickItem> m_item;
    QPointer<QQuickItem> m_parent;
    QPointer<QObject> m_object;
    int m_group = 0;
    int m_corner = 0;
    uint m_xOffset = 0;
    uint m_yOffset = 0;
    uint m_width = 0;
    uint m_height = 0;
    QUrl m_url;
    QString m_title;
};

// The kinds of widget by the enginery type of their record. The families
// that bring a kind register it once at start (GUI thread); a type without
// kind shows no widget.
class WidgetKinds
{
public:
    using Creator = std::function<Widget *(const Bam::Widget &record)>;

    // Replaces the kind of that type; an empty creator removes it.
    static void registerKind(Bam::EngineryType::Enum type, Creator creator);
    // The widget of the record's type; null when the type has no kind.
    static Widget *create(const Bam::Widget &record);
};

// The layer over the scheme with the widgets of the current arrangement of
// the current location, rebuilt whenever the root UI control's project or
// current arrangement changes: the previous items go first, then the
// arrangement's records make new widgets in their order. A record of a type
// without kind, or whose enginery the project lacks, shows nothing; so does
// an arrangement index outside the location's list. The area deletes the
// items of its last rebuild when it goes.
class WidgetsArea : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "WidgetsArea")
    Q_PROPERTY(QRectF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)

public:
    explicit WidgetsArea(QQuickItem *parent = nullptr);
    ~WidgetsArea() override;

    QRectF viewport() const { return m_viewport; }
    // Emits only when a coordinate differs beyond float fuzz.
    void setViewport(const QRectF &viewport);

    const std::vector<QSharedPointer<Widget>> &widgets() const { return m_widgets; }
    // The items of the last rebuild, in widget order (null where none was made).
    const std::vector<QPointer<QQuickItem>> &items() const { return m_items; }

signals:
    void viewportChanged();

public slots:
    void updateContent();

protected:
    void componentComplete() override;

private:
    void followRootControl();
    // Releases the widgets and drops their items (now: deleted at once).
    void clear(bool now);

    std::vector<QSharedPointer<Widget>> m_widgets;
    std::vector<QPointer<QQuickItem>> m_items;
    QRectF m_viewport;
};

} // namespace Quor::Ferlo::Engine
