/*
 * Turns the live entity model into a browsable tree and answers a selection with the page and data
 * to show for it. open() builds nodes whose JSON data carries only a type and an id; showEntity()
 * looks these up in the model again when a node is selected, so a node does not depend on an
 * entity staying alive. Both ways of selecting end in recordHistory(), while undo and redo go
 * through stepTo(), which shows an entry without recording it. open() needs the tree that
 * componentComplete() finds, so it has to run after that.
 */
#include "engine/entityinspector.h"

#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"

#include <QDebug>
#include <QMap>
#include <QMetaEnum>
#include <QVector>

#include <algorithm>

namespace Quor::Ferlo::Engine {

using Logic::Entities::EngineryShell;
using Logic::Entities::FRLEntities;
using Logic::Entities::IEntity;
using Logic::Entities::ManagerShell;
using Logic::Entities::ProviderShell;

namespace {

// Tree nodes and member descriptions store their number under "id", while the entity data and the
// history entries use "entityId". Reading one kind of object with the other's key finds nothing
// and yields 0.
const QString typeKey = QStringLiteral("type");
const QString idKey = QStringLiteral("id");
const QString pageKey = QStringLiteral("page");
const QString entityIdKey = QStringLiteral("entityId");

// The key name of a kind, for captions; the number for a value without key.
template<typename E>
QString keyName(int value)
{
    // E has to be registered with the Qt meta-object system (Q_ENUM or Q_ENUM_NS), otherwise
    // fromType() does not compile. valueToKey() gives null for an unlisted value, so 99 without a
    // key becomes the text "99".
    const char *key = QMetaEnum::fromType<E>().valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

// The id is the device id, the same number the tree nodes and the model lookups use, so a page can
// hand a member's id straight back to selectByData().
QJsonObject member(const QString &kind, const IEntity &entity)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("name"), entity.name()}, {idKey, entity.devId()}};
}

QJsonObject memberOf(const ProviderShell &provider)
{
    return member(keyName<Bam::ProviderType::Enum>(provider.record().type), provider);
}

QJsonObject memberOf(const EngineryShell &enginery)
{
    return member(keyName<Bam::EngineryType::Enum>(enginery.type()), enginery);
}

QJsonObject description(const QString &kind, const QString &name, int id, const QJsonArray &members)
{
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("name"), name}, {idKey, id},
            {QStringLiteral("members"), members}};
}

// The first descendant item (depth first) with this name and type.
template<typename T>
T *findDescendant(const QQuickItem *from, const QString &name)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name) {
            if (auto *found = qobject_cast<T *>(child))
                return found;
        }
        if (T *found = findDescendant<T>(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// File names are appended to this directly, so it has to keep its trailing slash.
const char *const EntityInspector::PageBase = "qrc:/Classic/Common/Bars/EntityInspector/Controls/";

EntityInspector::EntityInspector(QQuickItem *parent)
    : QQuickItem(parent)
{
}

EntityInspector::~EntityInspector() = default;

// An empty name means there is no page for this kind, and pageUrl() then returns an empty URL
// instead of the bare base path.
QString EntityInspector::serverPage(Bam::ServerType::Enum type)
{
    switch (type) {
    case Bam::ServerType::Nesk:
        return QStringLiteral("NeskSrvEntity.qml");
    case Bam::ServerType::Tolvex:
        return QStringLiteral("TolvexSrvEntity.qml");
    default:
        return QString();
    }
}

// Unlike servers, a manager kind not listed here still gets a page, the default one, so a new kind
// can be selected before it has a page of its own.
QString EntityInspector::managerPage(Bam::ManagerType::Enum type)
{
    switch (type) {
    case Bam::ManagerType::Dali:
    case Bam::ManagerType::Vantoro:
    case Bam::ManagerType::OstrelDali:
        return QStringLiteral("DaliMgrEntity.qml");
    case Bam::ManagerType::Obrik:
        return QStringLiteral("ObrikMgrEntity.qml");
    case Bam::ManagerType::Ews:
        return QStringLiteral("EwsMgrEntity.qml");
    case Bam::ManagerType::Knx:
        return QStringLiteral("KnxMgrEntity.qml");
    default:
        return QStringLiteral("DefaultManager.qml");
    }
}

// Pages are shared by function rather than by product line: the dimmers and relays of all three
// DALI families lead to one page, single sensors to another and combined sensors to a third. A
// kind without a case falls back to the default page.
QString EntityInspector::providerPage(Bam::ProviderType::Enum type)
{
    using P = Bam::ProviderType;
    switch (type) {
    case P::DaliDimmer:
    case P::DaliRelay:
    case P::DaliTunableWhite:
    case P::DaliRgbwaf:
    case P::DaliEmergency:
    case P::VantoroDimmer:
    case P::VantoroRelay:
    case P::OstrelDaliDimmer:
    case P::OstrelDaliRelay:
    case P::OstrelDaliTunableWhite:
        return QStringLiteral("DaliLighting.qml");
    case P::DaliLightSensor:
    case P::DaliPresenceSensor:
    case P::DaliPushButton:
    case P::OstrelDaliLightSensor:
    case P::OstrelDaliPresenceSensor:
        return QStringLiteral("Dali2Instance.qml");
    case P::VantoroCombiLight:
    case P::VantoroCombiPresence:
    case P::OstrelDaliCombiLight:
    case P::OstrelDaliCombiPresence:
        return QStringLiteral("DaliCombiSens.qml");
    case P::ObrikDimmer:
        return QStringLiteral("ObrikDimmer.qml");
    case P::EwsRoom:
    case P::EwsEquipment:
        return QStringLiteral("EwsProvider.qml");
    case P::KnxDimmer:
    case P::KnxRelay:
    case P::KnxMotor:
    case P::KnxTemperatureSensor:
        return QStringLiteral("KnxProvider.qml");
    default:
        return QStringLiteral("DefaultProvider.qml");
    }
}

// Kinds that are operated alike share a page, for example a Curtain and a Blind both give
// "ShadingEquipment.qml". A kind without a case gets the default page.
QString EntityInspector::engineryPage(Bam::EngineryType::Enum type)
{
    switch (type) {
    case Bam::EngineryType::LightingArea:
        return QStringLiteral("LightArea.qml");
    case Bam::EngineryType::Thermoregulator:
        return QStringLiteral("Thermoregulator.qml");
    case Bam::EngineryType::Shutter:
    case Bam::EngineryType::Curtain:
    case Bam::EngineryType::Blind:
        return QStringLiteral("ShadingEquipment.qml");
    case Bam::EngineryType::Button:
    case Bam::EngineryType::Scenario:
    case Bam::EngineryType::VentilationUnit:
        return QStringLiteral("SwitchEquipment.qml");
    case Bam::EngineryType::InflowAirValve:
    case Bam::EngineryType::OutflowAirValve:
        return QStringLiteral("FlapEquipment.qml");
    case Bam::EngineryType::Indicator:
        return QStringLiteral("IndicatorEquipment.qml");
    default:
        return QStringLiteral("DefaultEquipment.qml");
    }
}

// The answer has two uses: pageUrl() builds the URL from it, and buildEquipments() lists the
// single groups of a type only if it is not empty. Adding a case here therefore also adds nodes to
// the tree.
QString EntityInspector::subgineryPage(Bam::SubgineryType::Enum type)
{
    switch (type) {
    case Bam::SubgineryType::Climate:
        return QStringLiteral("ClimateGroup.qml");
    default:
        return QString();
    }
}

Logic::Entities::Project *EntityInspector::currentProject() const
{
    // The project the view shows, handed to its root UI control whenever
    // the session announces one.
    const QuorView *view = QuorView::instance();
    // Nothing is cached: view, root control and project may each be absent, and the next call sees
    // whichever project is current by then. Callers have to expect null.
    const RootUIControl *root = view ? view->rootControl() : nullptr;
    return root ? root->project() : nullptr;
}

FRLEntities *EntityInspector::entities() const
{
    const Logic::Entities::Project *project = currentProject();
    return project ? project->entities() : nullptr;
}

// The model is asked first because the page depends on the type of the entity's record, not on the
// node. A provider whose record says KnxRelay, for example, gives PageBase followed by
// "KnxProvider.qml".
QString EntityInspector::pageUrl(const QString &type, int entityId) const
{
    const FRLEntities *set = entities();
    QString file;
    if (type == QLatin1String("server")) {
        const auto server = set ? set->server(entityId) : nullptr;
        if (!server)
            return QString();
        file = serverPage(server->record().type);
    } else if (type == QLatin1String("manager")) {
        const auto manager = set ? set->manager(entityId) : nullptr;
        if (!manager)
            return QString();
        file = managerPage(manager->record().type);
    } else if (type == QLatin1String("provider")) {
        const auto provider = set ? set->provider(entityId) : nullptr;
        if (!provider)
            return QString();
        file = providerPage(provider->record().type);
    } else if (type == QLatin1String("project")) {
        // The project page needs no lookup, so it is found even without a project and whatever the
        // id is; the root node's id is a negative number that no model lookup sees.
        file = QStringLiteral("ProjectEntity.qml");
    } else if (type == QLatin1String("enginery")) {
        const auto enginery = set ? set->enginery(entityId) : nullptr;
        if (!enginery)
            return QString();
        file = engineryPage(enginery->type());
    } else if (type == QLatin1String("subginery")) {
        const auto subginery = set ? set->subginery(entityId) : nullptr;
        if (!subginery)
            return QString();
        file = subgineryPage(subginery->type());
    } else {
        // Sections and folders of the tree end here, since "Hardware", "sName" or a missing type
        // match none of the entity types above.
        file = QStringLiteral("UnknownEntity.qml");
    }
    return file.isEmpty() ? QString() : QLatin1String(PageBase) + file;
}

// The id is read as in pageUrl(). An entity that exists but has no members gives an object with an
// empty "members" array, which a caller can tell from the empty object returned when nothing was
// found.
QJsonObject EntityInspector::describe(const QString &type, int entityId) const
{
    const FRLEntities *set = entities();
    QJsonArray members;
    if (type == QLatin1String("project")) {
        const Logic::Entities::Project *project = currentProject();
        if (!project)
            return QJsonObject();
        // Without an entity set the project is still described, just with no members. Both
        // branches yield a list by value, and the range-based for keeps that temporary alive until
        // the loop ends.
        for (const auto &server : set ? set->servers() : QVector<QSharedPointer<Logic::Entities::ServerObject>>()) {
            if (server)
                members.append(member(keyName<Bam::ServerType::Enum>(server->record().type), *server));
        }
        return description(QStringLiteral("Project"), QString(), project->id(), members);
    }
    // The other kinds exist only within the set, so from here on a missing set means there is
    // nothing to describe.
    if (!set)
        return QJsonObject();
    if (type == QLatin1String("server")) {
        const auto server = set->server(entityId);
        if (!server)
            return QJsonObject();
        for (const auto &manager : server->managers()) {
            if (manager)
                members.append(member(keyName<Bam::ManagerType::Enum>(manager->record().type), *manager));
        }
        return description(keyName<Bam::ServerType::Enum>(server->record().type), server->name(), server->devId(),
                           members);
    }
    if (type == QLatin1String("manager")) {
        const auto manager = set->manager(entityId);
        if (!manager)
            return QJsonObject();
        for (const auto &provider : manager->providers()) {
            if (provider)
                members.append(memberOf(*provider));
        }
        return description(keyName<Bam::ManagerType::Enum>(manager->record().type), manager->name(),
                           manager->devId(), members);
    }
    if (type == QLatin1String("provider")) {
        const auto provider = set->provider(entityId);
        if (!provider)
            return QJsonObject();
        // Users are looked up by the provider's id(), whereas the description reports its devId().
        // Sorting makes the member order depend on the ids alone and not on the order the
        // container returns them in.
        QList<int> users = set->providerUsers().value(provider->id()).values();
        std::sort(users.begin(), users.end());
        for (int id : users) {
            // A user id for which the set finds no enginery is left out instead of producing an
            // empty member.
            if (const EngineryShell *enginery = set->findEnginery(id))
                members.append(memberOf(*enginery));
        }
        return description(keyName<Bam::ProviderType::Enum>(provider->record().type), provider->name(),
                           provider->devId(), members);
    }
    if (type == QLatin1String("enginery")) {
        const auto enginery = set->enginery(entityId);
        if (!enginery)
            return QJsonObject();
        for (const auto &provider : enginery->providers()) {
            if (provider)
                members.append(memberOf(*provider));
        }
        return description(keyName<Bam::EngineryType::Enum>(enginery->type()), enginery->name(), enginery->devId(),
                           members);
    }
    if (type == QLatin1String("subginery")) {
        const auto subginery = set->subginery(entityId);
        if (!subginery)
            return QJsonObject();
        for (const auto &enginery : subginery->children()) {
            if (enginery)
                members.append(memberOf(*enginery));
        }
        // A subginery reports id() and not devId(), matching the id that buildEquipments() puts
        // into its node.
        return description(keyName<Bam::SubgineryType::Enum>(subginery->type()), subginery->name(),
                           subginery->id(), members);
    }
    return QJsonObject();
}

void EntityInspector::componentComplete()
{
    // The base class has to finish its own completion first. The items declared inside this one
    // exist by now, which they do not in the constructor, so the search by name belongs here.
    QQuickItem::componentComplete();
    m_treeScrollView = findDescendant<QQuickItem>(this, QStringLiteral("treeScrollView"));
    m_tree = findDescendant<TreeControl>(this, QStringLiteral("treeView"));
    if (m_tree) {
        // The rows take the tree's width; the bar sizes it after the first layout.
        connect(m_tree, &QQuickItem::widthChanged, m_tree, [tree = m_tree.data()] { tree->layout(); });
    }
}

// The search starts at the parent, so the inspector is never its own host. It is repeated on each
// call, which keeps the result right if the inspector is moved to another parent.
QObject *EntityInspector::host() const
{
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        if (item->metaObject()->indexOfProperty("selectedCaption") >= 0)
            return item;
    }
    return nullptr;
}

QString EntityInspector::hostCaption() const
{
    const QObject *bar = host();
    return bar ? bar->property("selectedCaption").toString() : QString();
}

void EntityInspector::positionAtSelected()
{
    QObject *bar = host();
    // indexOfMethod() wants the full signature including the parentheses, while invokeMethod()
    // takes the bare name. Checking first avoids the runtime warning Qt prints for a method that
    // does not exist.
    if (bar && bar->metaObject()->indexOfMethod("positionAtSelected()") >= 0)
        QMetaObject::invokeMethod(bar, "positionAtSelected");
}

// Requires m_tree, which open() checks before any node is made. A null result is passed up through
// the builders and stops the whole build.
TreeItem *EntityInspector::createNode(const QString &caption, const QJsonObject &data)
{
    TreeItem *item = m_tree->createItem(caption);
    if (item) {
        item->setData(data);
        // Owned by the tree until it is attached where it belongs.
        item->setParent(m_tree);
    }
    return item;
}

QJsonObject EntityInspector::groupData(const char *type)
{
    // The counter is lowered after use, so the first node gets -1 and the next -2, and it is not
    // reset between calls. As recordHistory() compares ids alone, unique negative numbers keep two
    // different folders from being taken for the same entry.
    QJsonObject data{{idKey, m_nextNodeId--}};
    if (type)
        data.insert(typeKey, QLatin1String(type));
    return data;
}

// Groups are collected first and turned into nodes afterwards, because a provider's folder has to
// exist before the provider can be added to it. Providers of types 7, 2, 7 give two folders: type
// 2 with one child, then type 7 with two in their original order. A manager without providers
// gives a node without children.
TreeItem *EntityInspector::managerNode(const ManagerShell &manager)
{
    TreeItem *node = createNode(manager.name(), {{typeKey, "manager"}, {idKey, manager.devId()}});
    if (!node)
        return nullptr;
    // Providers by type, in ascending order of type; the manager's order within a type.
    QMap<int, QVector<const ProviderShell *>> groups;
    for (const auto &provider : manager.providers()) {
        if (provider)
            groups[int(provider->record().type)].append(provider.data());
    }
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        TreeItem *groupNode = createNode(keyName<Bam::ProviderType::Enum>(group.key()), groupData("sName"));
        // The nodes made so far are simply left behind: createNode() gave them to the tree, which
        // deletes them with itself.
        if (!groupNode)
            return nullptr;
        for (const ProviderShell *provider : group.value()) {
            TreeItem *child = createNode(provider->name(), {{typeKey, "provider"}, {idKey, provider->devId()}});
            if (!child)
                return nullptr;
            groupNode->addChild(child);
        }
        node->addChild(groupNode);
    }
    return node;
}

// Two passes: managers below their live servers first, then those no server claimed. False means a
// node could not be made, and the section may then already hold some children.
bool EntityInspector::buildHardware(TreeItem *hardware, FRLEntities &set)
{
    QSet<const ManagerShell *> placed;
    for (const auto &server : set.servers()) {
        if (!server)
            continue;
        TreeItem *serverNode = createNode(server->name(), {{typeKey, "server"}, {idKey, server->devId()}});
        if (!serverNode)
            return false;
        for (const auto &manager : server->managers()) {
            if (!manager)
                continue;
            TreeItem *node = managerNode(*manager);
            if (!node)
                return false;
            // Remembered by address, so the second pass can tell that this very object already has
            // a place and does not show it twice.
            placed.insert(manager.data());
            serverNode->addChild(node);
        }
        hardware->addChild(serverNode);
    }
    // A line whose server has no live object of its own still shows, at the top.
    for (const auto &manager : set.managers()) {
        if (!manager || placed.contains(manager.data()))
            continue;
        TreeItem *node = managerNode(*manager);
        if (!node)
            return false;
        hardware->addChild(node);
    }
    return true;
}

// Only subginery types that at least one enginery belongs to get a folder, since the folders come
// from the engineries and not from the list of subgineries. The nested maps sort both levels by
// enum value; engineries keep the set's order within their kind.
bool EntityInspector::buildEquipments(TreeItem *equipments, FRLEntities &set)
{
    // Subginery -> enginery type -> engineries in the set's order.
    QMap<int, QMap<int, QVector<const EngineryShell *>>> groups;
    for (const auto &enginery : set.engineries()) {
        if (enginery)
            groups[int(enginery->group())][int(enginery->type())].append(enginery.data());
    }
    for (auto subginery = groups.cbegin(); subginery != groups.cend(); ++subginery) {
        TreeItem *subgineryNode = createNode(keyName<Bam::SubgineryType::Enum>(subginery.key()), groupData());
        if (!subgineryNode)
            return false;
        // The groups of this kind that have a page of their own come first.
        const auto type = Bam::SubgineryType::Enum(subginery.key());
        // For a type without a page the single groups would lead nowhere, so only its kind folders
        // are listed.
        if (!subgineryPage(type).isEmpty()) {
            for (const auto &group : set.subgineries()) {
                if (!group || group->type() != type)
                    continue;
                // By record id: a group's device id may be its location's.
                TreeItem *node = createNode(group->name(), {{typeKey, "subginery"}, {idKey, group->id()}});
                if (!node)
                    return false;
                subgineryNode->addChild(node);
            }
        }
        for (auto kind = subginery.value().cbegin(); kind != subginery.value().cend(); ++kind) {
            TreeItem *kindNode = createNode(keyName<Bam::EngineryType::Enum>(kind.key()), groupData());
            if (!kindNode)
                return false;
            for (const EngineryShell *enginery : kind.value()) {
                TreeItem *node = createNode(enginery->name(), {{typeKey, "enginery"}, {idKey, enginery->devId()}});
                if (!node)
                    return false;
                kindNode->addChild(node);
            }
            subgineryNode->addChild(kindNode);
        }
        equipments->addChild(subgineryNode);
    }
    return true;
}

void EntityInspector::open()
{
    // Everything below creates nodes through the tree, so without it there is nothing to build and
    // no selection is made.
    if (!m_tree) {
        qWarning() << "Entity inspector without its tree control \"treeView\"";
        return;
    }
    const Logic::Entities::Project *project = currentProject();
    // Has to be set before the root is selected at the end, because showEntity() copies it into
    // "initialGet".
    m_forceInit = project && project->forceInit();
    FRLEntities *set = project ? project->entities() : nullptr;

    TreeItem *root = createNode(QStringLiteral("Project"), groupData("project"));
    TreeItem *hardware = root ? createNode(QStringLiteral("Hardware"), groupData("Hardware")) : nullptr;
    // From here on "built" carries the state of the build: once it is false the later steps are
    // skipped by short-circuit evaluation. A missing entity set is no failure; the tree then
    // consists of the root and its two empty sections.
    bool built = hardware;
    if (built) {
        root->setCollapsed(false);
        hardware->setCollapsed(false);
        built = !set || buildHardware(hardware, *set);
    }
    TreeItem *equipments = built ? createNode(QStringLiteral("Equipments"), groupData("Equipments")) : nullptr;
    built = equipments && (!set || buildEquipments(equipments, *set));
    if (!built) {
        // Only when the tree's item component does not make items; what was
        // made goes with the tree.
        qWarning() << "Entity inspector: the tree items cannot be created";
        return;
    }
    equipments->setCollapsed(false);

    // The finished sections are joined to the root and the root to the tree only after the whole
    // build has succeeded, so a failed build never shows a partial tree.
    root->addChild(hardware);
    root->addChild(equipments);
    m_tree->addItem(root);
    m_tree->select(root);
    // Shows the project page and makes the root the entry that later undo steps can return to.
    selectByItem(root);
}

void EntityInspector::close()
{
    // Deletion waits for the event loop, so a QML handler that calls close() can still return
    // through this object.
    deleteLater();
}

void EntityInspector::showEntity(const QString &type, int entityId)
{
    // The object is replaced as a whole and announced once, so a binding never sees the new URL
    // together with the old id. The signal is sent even if the same entity is shown again.
    m_entityData = QJsonObject{{QStringLiteral("url"), pageUrl(type, entityId)},
                               {typeKey, type},
                               {QStringLiteral("initialGet"), m_forceInit},
                               {entityIdKey, entityId}};
    emit entityDataChanged();
}

void EntityInspector::recordHistory()
{
    // Empty only until showEntity() has run for the first time; callers show the entity first and
    // record it second.
    if (m_entityData.isEmpty())
        return;
    const int id = m_entityData.value(entityIdKey).toInt();
    // Only the last entry counts: also one of another type with the same id.
    if (!m_history.isEmpty() && m_history.last().toObject().value(entityIdKey).toInt() == id)
        return;
    // A new selection after undo drops the entries ahead of the current one. With A, B, C and
    // position 0, selecting D removes C and B, appends D and leaves A, D at position 1.
    while (m_position < m_history.size() - 1)
        m_history.removeLast();
    m_history.append(QJsonObject{{typeKey, m_entityData.value(typeKey)}, {entityIdKey, id}, {pageKey, hostCaption()}});
    m_position = m_history.size() - 1;
    emit historyChanged();
}

// The position has to be valid; undo() and redo() make sure of that. Nothing is recorded here,
// because recording a step back would cut off the entries that redo needs.
void EntityInspector::stepTo(int position)
{
    // Set before the host's caption changes: if that change leads to changeHistoryPage(), it finds
    // the entry being restored, whose page already matches. With the old position it would write
    // this caption into the entry just left.
    m_position = position;
    const QJsonObject entry = m_history.at(position).toObject();
    if (QObject *bar = host())
        bar->setProperty("selectedCaption", entry.value(pageKey).toString());
    const QString type = entry.value(typeKey).toString();
    const int id = entry.value(entityIdKey).toInt(0);
    showEntity(type, id);
    if (m_tree)
        m_tree->selectByData(type, id);
    emit historyChanged();
    // Scrolling comes last, after the tree has been told which node to select.
    positionAtSelected();
}

void EntityInspector::undo()
{
    // At position 0, or with no history, this does nothing, so it may be called without asking
    // hasUndo() first. From position 2 it goes to 1, after which hasRedo() is true.
    if (hasUndo())
        stepTo(m_position - 1);
}

void EntityInspector::redo()
{
    if (hasRedo())
        stepTo(m_position + 1);
}

void EntityInspector::changeHistoryPage()
{
    // Also covers the empty history, where the position is 0 and the size is 0, so the access
    // below always has an entry.
    if (m_position >= m_history.size())
        return;
    const QString caption = hostCaption();
    QJsonObject entry = m_history.at(m_position).toObject();
    // An unchanged caption ends here, so historyChanged is not sent for nothing.
    if (entry.value(pageKey).toString() == caption)
        return;
    entry.insert(pageKey, caption);
    // JSON values are copies, so the changed entry has to be written back into the array.
    m_history.replace(m_position, entry);
    emit historyChanged();
}

// For selections that do not come from a tree node, such as a member listed on a page: the tree
// has to be moved to the entity as well. Without a tree the page is still shown and recorded.
void EntityInspector::selectByData(const QString &type, int entityId)
{
    if (m_tree)
        m_tree->selectByData(type, entityId);
    showEntity(type, entityId);
    positionAtSelected();
    recordHistory();
}

// The node is already at hand, so the tree is neither searched nor scrolled. A folder without a
// type passes an empty one and gets the page for unknown entities.
void EntityInspector::selectByItem(TreeItem *item)
{
    if (!item)
        return;
    const QJsonObject data = item->data();
    showEntity(data.value(typeKey).toString(), data.value(idKey).toInt(0));
    recordHistory();
}

} // namespace Quor::Ferlo::Engine
