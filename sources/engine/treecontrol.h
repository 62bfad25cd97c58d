#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

class QQmlComponent;

namespace Quor::Ferlo::Engine {

class TreeItem;

// A collapsible tree of captions. Items come from a QML component (default
// "qrc:/Classic/Common/Tree/TItem.qml") and are attached by the caller (the
// entity inspector builds its tree item by item) or built from a JSON
// document (a device's scan data). The control stacks its top-level items,
// tracks the current item and resolves clicks, which the QML side forwards.
//
// Invariant: every child item of the control and of an item's container is a
// TreeItem; at most one item, the current one, is selected.
class TreeControl : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "TreeControl")
    Q_PROPERTY(QUrl itemUrl READ itemUrl WRITE setItemUrl NOTIFY itemUrlChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::TreeItem *current READ current WRITE setCurrent NOTIFY itemSelected)

public:
    static const char *const DefaultItemUrl;

    explicit TreeControl(QQuickItem *parent = nullptr);
    ~TreeControl() override;

    QUrl itemUrl() const;
    void setItemUrl(const QUrl &url);
    TreeItem *current() const { return m_current; }
    // Emits itemSelected also when item is already current.
    void setCurrent(TreeItem *item);

    QList<TreeItem *> topItems() const;
    // A top-level item; lays the tree out again.
    void addItem(TreeItem *item);
    void select(TreeItem *item);
    void layout();

signals:
    void itemUrlChanged();
    void itemSelected(Quor::Ferlo::Engine::TreeItem *pItem);
    // For the QML side; the control does not emit it.
    void scrollTo(int dY);

public slots:
    // A parentless item with that caption; null while the component is not
    // ready or when its root is no TreeItem.
    Quor::Ferlo::Engine::TreeItem *createItem(const QString &caption);
    // The item under a point of the control (null beside every item), which
    // becomes current.
    Quor::Ferlo::Engine::TreeItem *clicked(double x, double y);
    void selectByData(const QString &type, int id);
    // Appends the document's keys (in order) as top-level items.
    void buildFromJson(const QJsonObject &json);

private:
    QQmlComponent *component();
    void buildNode(const QString &key, const QJsonValue &value, TreeItem *parentItem);

    QPointer<TreeItem> m_current;
    QQmlComponent *m_component = nullptr;
    QUrl m_itemUrl;
};

} // namespace Quor::Ferlo::Engine
