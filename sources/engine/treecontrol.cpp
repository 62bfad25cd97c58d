/*
 * Builds, stacks and selects the rows of a collapsible caption tree. Rows come from one QML
 * component that is loaded on first use; buildFromJson walks a document depth first through
 * buildNode, and layout then places each top row below the extent of the one before it and sets
 * the control's height to the sum. Clicks and data lookups can open or close rows, so both run
 * layout before they move the selection through setCurrent. Code that attaches rows without
 * addItem has to call layout itself.
 */
#include "engine/treecontrol.h"

#include "engine/quorview.h"
#include "engine/treeitem.h"

#include <QDebug>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>

namespace Quor::Ferlo::Engine {

namespace {

// Arrays of {"index", "value"} pairs shown on one caption, nine entries on the
// first line and eight on each further one.
const struct {
    const char *key;
    // Carries the opening bracket; flagArrayCaption adds the closing one.
    const char *prefix;
} flagArrays[] = {
    {"groups", "Groups ["},
    {"sceneLevels", "sceneLevels ["},
    {"sceneLevelsRaw", "sceneLevelsRaw ["},
};

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString flagArrayCaption(const char *prefix, const QJsonArray &array)
{
    QString caption = QLatin1String(prefix);
    for (int p = 0; p < array.size(); ++p) {
        // The separator goes in front of entry p: p = 9 gives p - 1 = 8 and a line break, p = 17
        // the next one, while p = 1 gives 0, which the second test keeps as a comma.
        if (p > 0)
            caption += (p - 1) % 8 == 0 && p - 1 != 0 ? QLatin1Char('\n') : QLatin1Char(',');
        // An element that is no object reads as an empty one and shows as 0:False.
        const QJsonObject entry = array.at(p).toObject();
        caption += QString::number(entry.value(QLatin1String("index")).toInt()) + QLatin1Char(':')
            + boolText(entry.value(QLatin1String("value")).toBool());
    }
    return caption + QLatin1Char(']');
}

QString typesCaption(const QJsonArray &array)
{
    QStringList entries;
    for (const QJsonValue &value : array)
        entries << QString::number(value.toInt());
    return QStringLiteral("types [") + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return boolText(value.toBool());
    case QJsonValue::Double:
        // Six significant digits: 1234567 shows as 1.23457e+06.
        return QString::number(value.toDouble(), 'g', 6);
    case QJsonValue::String:
        return value.toString();
    default:
        return QStringLiteral("Undefined");
    }
}

} // namespace

const char *const TreeControl::DefaultItemUrl = "qrc:/Classic/Common/Tree/TItem.qml";

TreeControl::TreeControl(QQuickItem *parent)
    : QQuickItem(parent)
    , m_itemUrl(QString::fromLatin1(DefaultItemUrl))
{
}

TreeControl::~TreeControl() = default;

QQmlComponent *TreeControl::component()
{
    // A component that failed to load is kept as well, so its errors are logged once and not for
    // every row.
    if (m_component)
        return m_component;
    // The control's own engine; the main view's for a control made in code.
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        engine = QuorView::instance();
    if (!engine)
        return nullptr;
    m_component = new QQmlComponent(engine, m_itemUrl, this);
    if (m_component->isError())
        qWarning().noquote() << "Tree item component not loaded:" << m_component->errorString();
    return m_component;
}

QUrl TreeControl::itemUrl() const
{
    return m_itemUrl;
}

void TreeControl::setItemUrl(const QUrl &url)
{
    if (url == m_itemUrl)
        return;
    m_itemUrl = url;
    // A new component: one that failed to load keeps its errors through loadUrl.
    delete m_component;
    m_component = nullptr;
    emit itemUrlChanged();
}

void TreeControl::setCurrent(TreeItem *item)
{
    // The old row loses its mark first, so setting the current row again still leaves it selected.
    // A row destroyed meanwhile reads as null through the QPointer.
    if (m_current)
        m_current->setSelected(false);
    m_current = item;
    if (item)
        item->setSelected(true);
    emit itemSelected(item);
}

void TreeControl::select(TreeItem *item)
{
    if (item != m_current)
        setCurrent(item);
}

QList<TreeItem *> TreeControl::topItems() const
{
    QList<TreeItem *> items;
    for (QQuickItem *child : childItems()) {
        if (auto *item = qobject_cast<TreeItem *>(child))
            items.append(item);
    }
    return items;
}

void TreeControl::addItem(TreeItem *item)
{
    if (!item)
        return;
    // The parent item puts the row into the scene; the QObject parent makes the control its owner.
    item->setParentItem(this);
    item->setParent(this);
    layout();
}

void TreeControl::layout()
{
    const qreal w = width();
    qreal total = 0;
    TreeItem *previous = nullptr;
    int previousExtent = 0;
    for (TreeItem *item : topItems()) {
        item->setWidth(w);
        item->setY(previous ? previous->y() + previousExtent : 0);
        // Has to run before extent, which measures the geometry this call sets. Extents of 40 and
        // 100 put the third row at y = 140.
        item->layoutChildren();
        previousExtent = item->extent();
        total += previousExtent;
        previous = item;
    }
    setHeight(total);
}

TreeItem *TreeControl::createItem(const QString &caption)
{
    QQmlComponent *itemComponent = component();
    if (!itemComponent || !itemComponent->isReady())
        return nullptr;
    QQmlEngine *engine = itemComponent->engine();
    QObject *object = itemComponent->create(engine->rootContext());
    auto *item = qobject_cast<TreeItem *>(object);
    if (!item) {
        if (object)
            qWarning().noquote() << "Tree item component" << m_itemUrl.toString() << "does not make a TreeItem";
        delete object;
        return nullptr;
    }
    item->setCaption(caption);
    return item;
}

TreeItem *TreeControl::clicked(double x, double y)
{
    TreeItem *result = nullptr;
    for (TreeItem *item : topItems()) {
        const qreal dx = x - item->x();
        const qreal dy = y - item->y();
        // The bounds are strict: a point exactly on the edge between two rows hits neither.
        if (dx > 0 && dx < item->width() && dy > 0 && dy < item->extent()) {
            result = item->hitTest(dx, dy);
            break;
        }
    }
    // hitTest may have toggled a row, so the rows are stacked again before listeners of
    // itemSelected run. A click beside every row leaves result null and clears the selection.
    layout();
    if (result != m_current)
        setCurrent(result);
    return result;
}

void TreeControl::selectByData(const QString &type, int id)
{
    for (TreeItem *item : topItems()) {
        if (TreeItem *found = item->findByData(type, id)) {
            // findByData has already opened the rows above a deeper match; this also opens a top
            // row that is the match itself.
            item->setCollapsed(false);
            layout();
            select(found);
            return;
        }
    }
}

void TreeControl::buildFromJson(const QJsonObject &json)
{
    for (auto it = json.begin(); it != json.end(); ++it)
        buildNode(it.key(), it.value(), nullptr);
    layout();
}

void TreeControl::buildNode(const QString &key, const QJsonValue &value, TreeItem *parentItem)
{
    TreeItem *item = createItem(key);
    // Without a row for this key its whole subtree is left out.
    if (!item)
        return;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            buildNode(it.key(), it.value(), item);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        const auto flags = std::find_if(std::begin(flagArrays), std::end(flagArrays),
                                        [&key](const auto &entry) { return key == QLatin1String(entry.key); });
        if (flags != std::end(flagArrays)) {
            item->setCaption(flagArrayCaption(flags->prefix, array));
        } else if (key == QLatin1String("types")) {
            item->setCaption(typesCaption(array));
        } else {
            for (int index = 0; index < array.size(); ++index)
                buildNode(QStringLiteral("[%1]").arg(index), array.at(index), item);
        }
    } else {
        // A single arg call fills both places, so a "%2" inside the key is not taken for the
        // value's place.
        item->setCaption(QStringLiteral("%1:%2").arg(key, valueText(value)));
    }

    if (parentItem) {
        parentItem->addChild(item);
    } else {
        // Attached directly and not through addItem, which would lay out the whole tree for every
        // key; buildFromJson does that once at the end.
        item->setParentItem(this);
        item->setParent(this);
    }
}

} // namespace Quor::Ferlo::Engine
