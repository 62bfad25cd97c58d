/*
 * Keeps one set of label components per QML engine and builds labels from it. The registry maps an
 * engine to its entry, where load and clear count the users: the components are made when the
 * count leaves 0 and deleted when it returns there. create takes its component from that entry, so
 * it gives null for an engine without a load in effect. A destroyed engine loses its entry
 * whatever the count.
 */
#include "engine/mnemo/labelcomponents.h"

#include "engine/mnemo/mnemolabel.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <array>

namespace Quor::Ferlo::Engine {

namespace {

struct EngineComponents
{
    int users = 0;
    // The engine is the components' parent and may delete them first; a QPointer then reads null
    // instead of dangling.
    std::array<QPointer<QQmlComponent>, LabelComponents::kindCount> components;
    std::array<bool, LabelComponents::kindCount> reported{};
    QMetaObject::Connection engineGone;
};

QHash<QQmlEngine *, EngineComponents> &registry()
{
    static QHash<QQmlEngine *, EngineComponents> engines;
    return engines;
}

void deleteComponents(EngineComponents &entry)
{
    for (QPointer<QQmlComponent> &component : entry.components) {
        delete component.data();
        component.clear();
    }
}

} // namespace

QUrl LabelComponents::url(int kind)
{
    switch (LabelKind(kind)) {
    case LabelKind::Text:
        return QUrl(QStringLiteral("qrc:/Classic/Common/Labels/TextLabel.qml"));
    case LabelKind::Coworking:
        return QUrl(QStringLiteral("qrc:/Classic/Subginery/Coworking/CoworkingResLabel.qml"));
    case LabelKind::List:
        return QUrl(QStringLiteral("qrc:/Classic/Common/Labels/ListLabel.qml"));
    case LabelKind::Params:
        return QUrl(QStringLiteral("qrc:/Classic/Common/Labels/ParamsLabel.qml"));
    }
    return QUrl();
}

void LabelComponents::load(QQmlEngine *engine)
{
    if (!engine)
        return;
    EngineComponents &entry = registry()[engine];
    // A new engine's entry starts with 0 users, so the count before the increment tells the first
    // area, which builds the set, from later ones, which are only counted.
    if (entry.users++ > 0)
        return;
    // The engine takes the components with it; the registry forgets it then.
    entry.engineGone = QObject::connect(engine, &QObject::destroyed, [engine] { registry().remove(engine); });
    for (int kind = 0; kind < kindCount; ++kind) {
        entry.components[size_t(kind)] = new QQmlComponent(engine, url(kind), QQmlComponent::PreferSynchronous, engine);
        entry.reported[size_t(kind)] = false;
    }
}

void LabelComponents::clear(QQmlEngine *engine)
{
    auto found = registry().find(engine);
    if (found == registry().end())
        return;
    if (--found->users > 0)
        return;
    // The connection belongs to this entry. A later load makes its own, so keeping this one would
    // add another with each round of load and clear.
    QObject::disconnect(found->engineGone);
    // Erasing the entry only drops the QPointers; without this the components would live on as
    // children of the engine.
    deleteComponents(*found);
    registry().erase(found);
}

int LabelComponents::users(QQmlEngine *engine)
{
    const auto found = registry().constFind(engine);
    return found == registry().constEnd() ? 0 : found->users;
}

MnemoLabel *LabelComponents::create(QQmlEngine *engine, int kind)
{
    auto found = registry().find(engine);
    if (found == registry().end() || kind < 0 || kind >= kindCount)
        return nullptr;
    QQmlComponent *component = found->components[size_t(kind)];
    if (!component)
        return nullptr;
    // A reference into the entry, so that setting it silences later calls until a new set is
    // loaded.
    bool &reported = found->reported[size_t(kind)];
    if (component->isError()) {
        if (!reported)
            qWarning().noquote() << "Label component" << url(kind).toString() << "not loaded:" << component->errorString();
        reported = true;
        return nullptr;
    }
    QObject *object = component->create();
    auto *label = qobject_cast<MnemoLabel *>(object);
    if (!label) {
        if (!reported)
            qWarning().noquote() << "Label component" << url(kind).toString() << "makes no label"
                                 << (object ? object->metaObject()->className() : component->errorString());
        reported = true;
        // The component may have made an object of another type, which nobody else owns; the
        // warning has to read its class name before this.
        delete object;
        return nullptr;
    }
    return label;
}

void LabelComponents::release(int kind, MnemoLabel *item)
{
    Q_UNUSED(kind)
    if (!item)
        return;
    item->setParentItem(nullptr);
    delete item;
}

} // namespace Quor::Ferlo::Engine
