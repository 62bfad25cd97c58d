/*
 * Fills a layer with the panels of the current arrangement and keeps each in its corner.
 * updateContent drops the old set, finds the arrangement through the root control, and for each
 * record has the registered creator make a widget, which gets its enginery and then creates and
 * places its item. Widgets and items sit in two lists with matching indexes. Widgets refer to
 * their items only weakly, and clear releases the widgets before it disposes of the items.
 */
#include "engine/widgetsarea.h"

#include "bam/location.h"
#include "engine/ferloui.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <map>

namespace Quor::Ferlo::Engine {

namespace {

std::map<int, WidgetKinds::Creator> &kinds()
{
    // Built on first use, so a kind can be registered whatever the order in which static objects
    // are initialised.
    static std::map<int, WidgetKinds::Creator> table;
    return table;
}

uint cells(qint32 value)
{
    // A plain conversion would turn -1 into 4294967295 cells.
    return value > 0 ? uint(value) : 0u;
}

float cellsLength(uint n)
{
    const FerloUI *ui = FerloUI::instance();
    return ui ? ui->size(float(n)) : 0.0f;
}

} // namespace

void WidgetKinds::registerKind(Bam::EngineryType::Enum type, Creator creator)
{
    if (creator)
        kinds()[int(type)] = std::move(creator);
    else
        kinds().erase(int(type));
}

Widget *WidgetKinds::create(const Bam::Widget &record)
{
    const auto found = kinds().find(int(record.type));
    return found == kinds().end() ? nullptr : found->second(record);
}

Widget::Widget(const Bam::Widget &record, QObject *parent)
    : QObject(parent)
    , m_corner(int(record.anchor))
    , m_xOffset(cells(record.shift_x))
    , m_yOffset(cells(record.shift_y))
    , m_width(cells(record.width))
    , m_height(cells(record.height))
    , m_title(record.title)
{
}

Widget::~Widget() = default;

QQuickItem *Widget::createItem(QQuickItem *parent)
{
    if (m_url.isEmpty())
        return nullptr;
    // The engine of the page the item joins; the main view's otherwise.
    QQmlEngine *engine = parent ? qmlEngine(parent) : nullptr;
    if (!engine)
        engine = QuorView::instance();
    if (!engine)
        return nullptr;
    // The component lives only for this call, so it has to be loaded by the time beginCreate runs;
    // the item outlives it.
    QQmlComponent component(engine, m_url, QQmlComponent::PreferSynchronous);
    if (component.isError())
        qDebug().noquote() << component.errorString();
    QObject *object = component.beginCreate(engine->rootContext());
    if (!object)
        return nullptr;
    // Set between beginCreate and completeCreate, so the item's completion handlers already find
    // their parent.
    object->setProperty("parent", QVariant::fromValue(parent));
    component.completeCreate();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (component.isError())
            qDebug().noquote() << component.errorString();
        delete object;
        return nullptr;
    }
    // The area decides when the item goes, never the script collector.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    m_item = item;
    // These offsets are in cells, not pixels; place does the conversion for the position.
    item->setProperty("xOffset", m_xOffset);
    item->setProperty("yOffset", m_yOffset);
    item->setProperty("corner", m_corner);
    item->setProperty("group", m_group);
    // The signal belongs to the QML root and is known only at run time, hence the lookup and the
    // connection by name. The slot is virtual, so a kind's override receives the click.
    if (item->metaObject()->indexOfSignal("clicked()") >= 0)
        connect(item, SIGNAL(clicked()), this, SLOT(clicked()));
    // The area shrinks and grows with what lies beside it (the status bar's
    // buttons come and go): the item keeps to its corner.
    if (parent) {
        m_parent = parent;
        connect(parent, &QQuickItem::widthChanged, this, &Widget::place);
        connect(parent, &QQuickItem::heightChanged, this, &Widget::place);
    }
    place();
    return item;
}

void Widget::release()
{
    // Without this a resize of the area or a late click would still reach a widget that has given
    // up its item.
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    if (m_parent)
        disconnect(m_parent, nullptr, this, nullptr);
    m_item = nullptr;
    m_parent = nullptr;
}

void Widget::setObject(QObject *object)
{
    m_object = object;
}

void Widget::clicked()
{
}

void Widget::place()
{
    QQuickItem *item = m_item;
    if (!item)
        return;
    // The size comes before the position, because the right and bottom corners subtract the item's
    // width and height.
    if (m_width != 0)
        item->setWidth(cellsLength(m_width));
    if (m_height != 0)
        item->setHeight(cellsLength(m_height));
    const QQuickItem *parent = item->parentItem();
    const qreal parentWidth = parent ? parent->width() : 0;
    const qreal parentHeight = parent ? parent->height() : 0;
    const qreal dx = cellsLength(m_xOffset);
    const qreal dy = cellsLength(m_yOffset);
    QPointF at;
    switch (m_corner) {
    case LeftTop:
        at = QPointF(dx, dy);
        break;
    case LeftBottom:
        at = QPointF(dx, parentHeight - dy - item->height());
        break;
    case RightTop:
        // With a parent 1000 wide, a shift of 20 and an item 300 wide, x is 680.
        at = QPointF(parentWidth - dx - item->width(), dy);
        break;
    case RightBottom:
        at = QPointF(parentWidth - dx - item->width(), parentHeight - dy - item->height());
        break;
    // The anchor is copied from the record unchecked; a value outside the four corners puts the
    // item at 0, 0.
    default:
        break;
    }
    item->setPosition(at);
}

WidgetsArea::WidgetsArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    followRootControl();
}

WidgetsArea::~WidgetsArea()
{
    // Deleted directly, since a deferred deletion would depend on the event loop still running
    // after the area is gone.
    clear(true);
}

void WidgetsArea::followRootControl()
{
    // QML builds the root UI control after the main page's layers, so
    // completion connects again; a connection is made once.
    const RootUIControl *root = RootUIControl::instance();
    if (!root)
        return;
    connect(root, &RootUIControl::projectChanged, this, &WidgetsArea::updateContent, Qt::UniqueConnection);
    connect(root, &RootUIControl::currentArrChanged, this, &WidgetsArea::updateContent, Qt::UniqueConnection);
}

void WidgetsArea::componentComplete()
{
    QQuickItem::componentComplete();
    followRootControl();
    // The first fill: project and arrangement may have been set before the connections existed.
    updateContent();
}

void WidgetsArea::setViewport(const QRectF &viewport)
{
    // The comparison is relative, so against 0 only an exact 0 counts as equal.
    if (qFuzzyCompare(viewport.x(), m_viewport.x()) && qFuzzyCompare(viewport.y(), m_viewport.y())
        && qFuzzyCompare(viewport.width(), m_viewport.width())
        && qFuzzyCompare(viewport.height(), m_viewport.height()))
        return;
    m_viewport = viewport;
    emit viewportChanged();
}

void WidgetsArea::clear(bool now)
{
    // Widgets let go while their items still exist, so a kind's release can still reach what it
    // shows.
    for (const auto &widget : m_widgets)
        widget->release();
    // Off the page at once; deleted later, since a click on one may be what
    // rebuilds the area.
    for (const auto &item : m_items) {
        // Null where no item was made or where it has been destroyed since.
        if (!item)
            continue;
        if (now) {
            delete item.data();
            continue;
        }
        item->setParentItem(nullptr);
        item->setVisible(false);
        item->deleteLater();
    }
    m_items.clear();
    m_widgets.clear();
}

void WidgetsArea::updateContent()
{
    clear(false);
    const RootUIControl *root = RootUIControl::instance();
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    // project is also null without a root control, so this test guards the use of root after it.
    if (!project || root->currentLocId() == -1)
        return;
    const Logic::Entities::ILocation *location = project->location(root->currentLocId());
    if (!location)
        return;
    const auto &arrangements = location->arrangements();
    const int index = root->currentArr();
    if (index < 0 || index >= int(arrangements.size()))
        return;
    for (const Bam::Widget *record : arrangements[size_t(index)].widgets) {
        if (!record)
            continue;
        // The shared pointer takes over the new widget at once, so the skips below destroy it.
        QSharedPointer<Widget> widget(WidgetKinds::create(*record));
        if (!widget)
            continue;
        const auto enginery = project->entities() ? project->entities()->enginery(record->enginery_id) : nullptr;
        if (!enginery)
            continue;
        // Set before createItem, so a kind's override can already use the enginery there. The
        // widget's QPointer does not keep it alive.
        widget->setObject(enginery.data());
        QQuickItem *item = widget->createItem(this);
        m_widgets.push_back(widget);
        // Added even when null, so that both lists stay in step.
        m_items.push_back(item);
    }
}

} // namespace Quor::Ferlo::Engine
