/*
 * Holds a loaded project's visible locations, its live model and the preset names received by
 * topic. The user and home locations must be set before buildLocations, which reads both to decide
 * what to build. subscribePresets hands over the model that the enginery and subginery lookups
 * use; until then, and after unsubscribePresets, they return null. Preset messages come in through
 * readTopic, which updates the map and signals the change.
 */
#include "logic/entities/project.h"

#include "bam/projectindex.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/mqttmanagerobject.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

Project::Project(QObject *parent, const Bam::Root &root)
    : QObject(parent)
    , m_pin(root.projectPin())
    , m_id(root.projectId())
    , m_rootLocId(root.rootLocationId())
{
    registerLocationMetaTypes();
}

Project::~Project()
{
    m_presets.clear();
    // The locations are children of the project, but a deleted child leaves its parent's list, so
    // the QObject destructor does not delete them a second time.
    qDeleteAll(m_locations);
    m_locations.clear();
    // No reader left behind with the topic manager; the model goes last.
    unsubscribePresets();
}

QString Project::presetTopic() const
{
    return QStringLiteral("Project/%1/Local/Preset/ButtonPreset").arg(m_id);
}

void Project::subscribePresets(const QSharedPointer<FRLEntities> &entities)
{
    // This has to come before the new model is stored, because unsubscribing finds the topic
    // manager through the old one.
    if (m_presetsSubscribed)
        unsubscribePresets();
    m_entities = entities;
    Synchronizer::IKiroManager *manager = entities ? entities->manager() : nullptr;
    const QSharedPointer<Synchronizer::MQTTManagerObject> topics = manager ? manager->mqttManager() : nullptr;
    // The model stays in place even without a topic manager, so the lookups work while no presets
    // are read.
    if (!topics)
        return;
    QMutexLocker lock(topics->mutex());
    topics->subscribe(presetTopic(), this);
    m_presetsSubscribed = true;
}

void Project::unsubscribePresets()
{
    if (m_presetsSubscribed) {
        Synchronizer::IKiroManager *manager = m_entities ? m_entities->manager() : nullptr;
        const QSharedPointer<Synchronizer::MQTTManagerObject> topics = manager ? manager->mqttManager() : nullptr;
        if (topics) {
            QMutexLocker lock(topics->mutex());
            topics->unsubscribe(presetTopic());
        }
        m_presetsSubscribed = false;
    }
    m_entities.reset();
}

void Project::setHomeLocId(int id)
{
    if (m_homeLocId == id)
        return;
    m_homeLocId = id;
    emit homeLocIdChanged();
}

bool Project::underUser(int id, const Bam::ProjectIndex &index, int steps) const
{
    // steps bounds the walk: a cycle in the parent links ends it outside.
    for (int current = id; steps-- > 0; current = index.parentLocationId(current)) {
        // The user location is tested before the root, so a user placed at the root sees the whole
        // tree. With both at 1 and location 5 directly below, the walk goes 5, 1 and returns true;
        // the other order would return false.
        if (current == m_userLocId)
            return true;
        if (current == m_rootLocId || current < 0)
            return false;
    }
    return false;
}

void Project::buildLocations(const Bam::Root &root, const Bam::ProjectIndex &index)
{
    // A walk without a cycle visits a location at most once, so the number of records plus two is
    // enough: 3 records allow 5 steps.
    const int steps = root.locations.size() + 2;
    if (!underUser(m_homeLocId, index, steps))
        setHomeLocId(m_userLocId);
    for (const auto &record : root.locations) {
        // Null records are skipped, and of two records with the same id the first wins; inserting
        // the second would replace the pointer in the map and lose track of the first object.
        if (!record || !underUser(record->id, index, steps) || m_locations.contains(record->id))
            continue;
        m_locations.insert(record->id, new ILocation(this, *record, index.parentLocationId(record->id)));
    }
}

std::vector<qint32> Project::locationIds() const
{
    std::vector<qint32> ids;
    ids.reserve(size_t(m_locations.size()));
    for (auto it = m_locations.constBegin(); it != m_locations.constEnd(); ++it)
        ids.push_back(it.key());
    return ids;
}

ILocation *Project::location(int id) const
{
    return m_locations.value(id, nullptr);
}

int Project::locationIdWithActiveControl(int devId) const
{
    for (auto it = m_locations.constBegin(); it != m_locations.constEnd(); ++it) {
        for (const IModel *model : it.value()->iModels()) {
            if (model->isClickable(devId))
                return it.key();
        }
    }
    return 0;
}

QString Project::locationName(int id) const
{
    const ILocation *found = location(id);
    return found ? found->objectName() : QString();
}

EngineryShell *Project::engineryById(int devId) const
{
    return m_entities ? m_entities->findEnginery(devId) : nullptr;
}

SubgineryShell *Project::subgineryById(int devId) const
{
    return m_entities ? m_entities->subginery(devId).data() : nullptr;
}

bool Project::checkPin(const QString &pin) const
{
    // Constant time for texts of equal length.
    if (pin.size() != m_pin.size())
        return false;
    // Differing bits are collected and never cleared, so one mismatch anywhere keeps the result
    // from being zero.
    ushort difference = 0;
    for (int i = 0; i < pin.size(); ++i)
        difference |= pin.at(i).unicode() ^ m_pin.at(i).unicode();
    return difference == 0;
}

QVariantMap Project::presets() const
{
    QVariantMap map;
    // The keys become text, so the result is ordered as text: "10" comes before "2".
    for (auto it = m_presets.constBegin(); it != m_presets.constEnd(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

void Project::readTopic(const QString &topic, const QByteArray &payload, int)
{
    bool isNumber = false;
    // A topic ending in "ButtonPreset/12" gives 12; one ending in "ButtonPreset" itself gives no
    // number and is ignored.
    const int number = topic.mid(topic.lastIndexOf(QLatin1Char('/')) + 1).toInt(&isNumber);
    if (!isNumber)
        return;
    if (payload.isEmpty()) {
        m_presets.remove(number);
        emit presetsChanged();
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    // Malformed JSON gives a null document, which is no object, so the preset keeps the name it
    // had.
    if (!document.isObject())
        return;
    // An object without a text under "name" still enters the preset, with an empty name.
    m_presets.insert(number, document.object().value(QStringLiteral("name")).toString());
    emit presetsChanged();
}

} // namespace Quor::Ferlo::Logic::Entities
