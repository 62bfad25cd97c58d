#pragma once

#include "bam/entitykinds.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace Quor::Ferlo::Logic::Entities {
class FRLEntities;
class ManagerShell;
class Project;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

class TreeControl;
class TreeItem;

// The configuration bar's browser of the running project: builds the tree
// of the project (hardware by server, manager and provider type; equipment
// by subginery and enginery type), chooses the page that shows the selected
// entity ("entityData": its URL under PageBase, the type, "initialGet" and
// the entity id) and keeps a browsing history with undo and redo.
//
// It lives inside the bar, which holds the TreeControl "treeView" in the
// item "treeScrollView" (both found once the component is complete) and
// provides the string property "selectedCaption" (the page tab shown) and
// the function positionAtSelected() (scrolls the tree to its current item).
//
// Tree node data: entities {"type": "server"|"manager"|"provider"|
// "enginery", "id": devId}; the root {"type": "project"}, the sections
// {"type": "Hardware"} and {"type": "Equipments"}, provider-type groups
// {"type": "sName"}, subginery and enginery-type groups no type; every node
// that is no entity has a negative id drawn from -1 downwards in creation
// order.
//
// Invariants: the history position indexes an entry whenever the history is
// not empty; history entries are {"type", "entityId", "page"}.
class EntityInspector : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EntityInspector")
    Q_PROPERTY(bool forceInit READ forceInit WRITE setForceInit)
    Q_PROPERTY(QJsonObject entityData READ entityData NOTIFY entityDataChanged)
    Q_PROPERTY(QJsonArray history READ history NOTIFY historyChanged)
    Q_PROPERTY(bool hasUndo READ hasUndo NOTIFY historyChanged)
    Q_PROPERTY(bool hasRedo READ hasRedo NOTIFY historyChanged)

public:
    // Where every page lives.
    static const char *const PageBase;

    explicit EntityInspector(QQuickItem *parent = nullptr);
    ~EntityInspector() override;

    bool forceInit() const { return m_forceInit; }
    void setForceInit(bool force) { m_forceInit = force; }
    QJsonObject entityData() const { return m_entityData; }
    QJsonArray history() const { return m_history; }
    bool hasUndo() const { return !m_history.isEmpty() && m_position > 0; }
    bool hasRedo() const { return !m_history.isEmpty() && m_position < m_history.size() - 1; }
    int historyPosition() const { return m_position; }

    TreeControl *tree() const { return m_tree; }
    QQuickItem *treeScrollView() const { return m_treeScrollView; }

    // The page file of an entity of each kind by the type of its record.
    static QString serverPage(Bam::ServerType::Enum type);
    static QString managerPage(Bam::ManagerType::Enum type);
    static QString providerPage(Bam::ProviderType::Enum type);
    static QString engineryPage(Bam::EngineryType::Enum type);
    // Empty for a group without a page of its own (it stays a folder).
    static QString subgineryPage(Bam::SubgineryType::Enum type);

    // The page URL for a selected type and id: empty for an entity the live
    // model does not hold (or a server kind without page).
    QString pageUrl(const QString &type, int entityId) const;

    // What a page shows of an entity: {"kind": its record type's key name,
    // "name", "id", "members": [{"kind", "name", "id"}]}; the members are a
    // server's managers, a manager's providers, the engineries that use a
    // provider, an enginery's providers, the project's servers. Empty for a
    // type or id without entity.
    Q_INVOKABLE QJsonObject describe(const QString &type, int entityId) const;

signals:
    void entityDataChanged();
    void historyChanged();

public slots:
    // Builds the tree of the running project and selects its root.
    void open();
    void close();
    void undo();
    void redo();
    // The host's selectedCaption changed: the current entry keeps it.
    void changeHistoryPage();

public:
    Q_INVOKABLE void selectByData(const QString &type, int entityId);
    Q_INVOKABLE void selectByItem(Quor::Ferlo::Engine::TreeItem *item);

protected:
    void componentComplete() override;

private:
    // The running project: the one the view shows.
    Logic::Entities::Project *currentProject() const;
    Logic::Entities::FRLEntities *entities() const;
    // The nearest enclosing item with a "selectedCaption" property.
    QObject *host() const;
    QString hostCaption() const;
    void positionAtSelected();

    TreeItem *createNode(const QString &caption, const QJsonObject &data);
    QJsonObject groupData(const char *type = nullptr);
    // A manager with its providers grouped by type; null if a node could not be made.
    TreeItem *managerNode(const Logic::Entities::ManagerShell &manager);
    bool buildHardware(TreeItem *hardware, Logic::Entities::FRLEntities &entities);
    bool buildEquipments(TreeItem *equipments, Logic::Entities::FRLEntities &entities);

    void showEntity(const QString &type, int entityId);
    void recordHistory();
    void stepTo(int position);

    bool m_forceInit = false;
    QPointer<TreeControl> m_tree;
    QPointer<QQuickItem> m_treeScrollView;
    QJsonObject m_entityData;
    QJsonArray m_history;
    int m_position = 0;
    int m_nextNodeId = -1;
};

} // namespace Quor::Ferlo::Engine
