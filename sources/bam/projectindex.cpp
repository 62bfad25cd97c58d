#include "bam/projectindex.h"

#include "bam/attributes/exchangeattributes.h"

namespace Quor::Ferlo::Bam {

namespace {

template<typename T>
void mapPositions(QMap<qint32, int> &map, const JsonRecordList<T> &list)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i))
            map.insert(list.at(i)->id, i);
}

template<typename T>
qint32 highestId(const JsonRecordList<T> &list)
{
    qint32 highest = -1;
    for (const auto &record : list)
        if (record)
            highest = qMax(highest, record->id);
    return highest;
}

// The account of the demo booking features; the password is the caller's setting.
EwsMgrAttributes *demoExchangeAccount(const QString &password)
{
    auto *account = new EwsMgrAttributes;
    QUrl url;
    url.setHost(QStringLiteral("exchange.demo.local"));
    account->url = url;
    account->login = QStringLiteral("demo.booking");
    account->password = password;
    account->pollRate = 30000;
    account->domain = QStringLiteral("DEMO");
    account->timeZoneIndex = 145;
    account->daysToPasswordExpirationWarning = 7;
    return account;
}

// The name of location id, or "Id:<id>" when it has none or is not in the root.
QString nameOrId(qint32 id, const Root &root, const ProjectIndex &index)
{
    const int position = index.locationIndex(id);
    const Location *location =
        position >= 0 && position < root.locations.size() ? root.locations.at(position).constData() : nullptr;
    return location && !location->name.isEmpty() ? location->name : QStringLiteral("Id:%1").arg(id);
}

} // namespace

ProjectIndex::ProjectIndex(const Root &root)
{
    mapPositions(m_engineries, root.engineries);
    mapPositions(m_subgineries, root.subgineries);
}

ProjectIndex::ProjectIndex(QSharedDataPointer<Root> &root, const QString &exchangePassword)
{
    if (!root)
        return;
    mapEquipment(*root.constData());
    if (root->firmwareType() == FirmwareType::Demo)
        completeDemo(*root.data(), exchangePassword);
    for (const auto &subginery : root.constData()->subgineries) {
        if (!subginery)
            continue;
        m_subgineryTypes.insert(subginery->type);
        m_locationSubgineries[subginery->locationID].insert(subginery->type, subginery->id);
    }
    mapLocations(*root.data());
    mapCustom(*root.constData());
}

void ProjectIndex::mapEquipment(const Root &root)
{
    mapPositions(m_engineries, root.engineries);
    mapPositions(m_subgineries, root.subgineries);
    mapPositions(m_servers, root.servers);
    mapPositions(m_managers, root.managers);
    mapPositions(m_providers, root.providers);
    for (const auto &enginery : root.engineries)
        if (enginery)
            m_engineryTypes.insert(enginery->type);
}

void ProjectIndex::completeDemo(Root &root, const QString &exchangePassword)
{
    qint32 providerId = highestId(root.providers);
    qint32 managerId = -1;
    for (int i = 0; i < root.engineries.size(); ++i) {
        const Enginery *current = root.engineries.at(i).constData();
        if (!current || (current->type != EngineryType::MeetingRoom && current->type != EngineryType::Workplace))
            continue;
        Enginery *enginery = root.engineries[i].data();
        if (!enginery->recipe)
            enginery->recipe = QSharedDataPointer<Recipe>(new Recipe);
        if (!enginery->recipe->ingredients.isEmpty())
            continue;
        const bool room = enginery->type == EngineryType::MeetingRoom;

        auto *provider = new Provider;
        provider->id = ++providerId;
        provider->key = QUuid::createUuid();
        provider->type = room ? ProviderType::EwsRoom : ProviderType::EwsEquipment;
        auto *mailbox = new EwsMailboxAttributes;
        mailbox->alias = (room ? QStringLiteral("EwsRoom %1") : QStringLiteral("EwsEquipment %1")).arg(provider->id);
        provider->setAttributes(mailbox);
        root.providers.append(QSharedDataPointer<Provider>(provider));
        m_providers.insert(provider->id, root.providers.size() - 1);

        auto *ingredient = new Ingredient;
        ingredient->id = provider->id;
        enginery->recipe->ingredients.append(QSharedDataPointer<Ingredient>(ingredient));

        if (managerId < 0) {
            auto *manager = new Manager;
            manager->id = managerId = highestId(root.managers) + 1;
            manager->key = QUuid::createUuid();
            manager->type = ManagerType::Ews;
            manager->setAttributes(demoExchangeAccount(exchangePassword));
            auto *server = new Server;
            server->id = highestId(root.servers) + 1;
            server->key = QUuid::createUuid();
            server->type = ServerType::Tolvex;
            manager->serverID = server->id;
            root.managers.append(QSharedDataPointer<Manager>(manager));
            m_managers.insert(manager->id, root.managers.size() - 1);
            root.servers.append(QSharedDataPointer<Server>(server));
            m_servers.insert(server->id, root.servers.size() - 1);
        }
        provider->managerID = managerId;
    }
}

void ProjectIndex::mapLocations(Root &root)
{
    for (int i = 0; i < root.locations.size(); ++i) {
        if (!root.locations.at(i))
            continue;
        root.locations[i].detach();
        m_locations.insert(root.locations.at(i)->id, i);
    }
    for (const auto &location : root.locations) {
        if (!location)
            continue;
        const qint32 id = location->id;
        m_parents.insert(id, -1);
        qint32 level = 0;
        for (int n = 1; n < location->navigations.size(); ++n) {
            const auto &entry = location->navigations.at(n);
            if (!entry)
                continue;
            if (entry->value == id) {
                const auto &before = location->navigations.at(n - 1);
                m_parents.insert(id, before ? before->value : -1);
            } else {
                ++level;
            }
        }
        for (const auto &model : location->models) {
            if (!model)
                continue;
            for (const auto &control : model->controls) {
                if (!control)
                    continue;
                QList<LocationLevel> &pairs = m_engineryLocations[control->engineryID];
                const LocationLevel pair(id, level);
                if (pairs.contains(pair))
                    continue;
                int at = 0;
                while (at < pairs.size() && pairs.at(at).second > level)
                    ++at;
                pairs.insert(at, pair);
                if (control->clickable)
                    m_clickableControls[control->engineryID].insert(qMakePair(id, model->id), control.constData());
            }
        }
    }
}

void ProjectIndex::mapCustom(const Root &root)
{
    mapPositions(m_customTypes, root.customTypes);
    for (const auto &type : root.customTypes) {
        if (!type)
            continue;
        for (const auto &equipment : type->equipments)
            if (equipment && !m_engineryCustomTypes.contains(equipment->value))
                m_engineryCustomTypes.insert(equipment->value, type->id);
    }
    mapPositions(m_customValues, root.customValues);
    for (const auto &value : root.customValues) {
        if (!value)
            continue;
        for (const auto &pair : value->tokensPairs) {
            if (!pair)
                continue;
            const auto key = qMakePair(pair->equipmentID, pair->unit);
            if (!m_customValueKeys.contains(key))
                m_customValueKeys.insert(key, value->id);
        }
    }
}

qint32 ProjectIndex::subgineryIndexAt(qint32 locationId, SubgineryType::Enum type) const
{
    const auto location = m_locationSubgineries.constFind(locationId);
    return location == m_locationSubgineries.constEnd() ? -1 : location->value(type, -1);
}

bool ProjectIndex::locationLevels(qint32 engineryId, QList<LocationLevel> &out) const
{
    const auto found = m_engineryLocations.constFind(engineryId);
    if (found == m_engineryLocations.constEnd())
        return false;
    out = *found;
    return true;
}

const Control *ProjectIndex::valueForPair(qint32 engineryId, qint32 locationId, qint32 modelId) const
{
    const auto found = m_clickableControls.constFind(engineryId);
    return found == m_clickableControls.constEnd() ? nullptr : found->value(qMakePair(locationId, modelId), nullptr);
}

qint32 ProjectIndex::customValueId(qint32 equipmentId, const QString &unit) const
{
    return m_customValueKeys.value(qMakePair(equipmentId, unit), -1);
}

qint32 customTypeIdOf(qint32 engineryId, const Root &root, const ProjectIndex &index)
{
    const qint32 typeId = index.engineryCustomType(engineryId);
    if (typeId < 0)
        return -1;
    const int position = index.customTypeIndex(typeId);
    if (position < 0 || position >= root.customTypes.size() || !root.customTypes.at(position))
        return -1;
    return root.customTypes.at(position)->id;
}

void customValueDisplay(qint32 equipmentId, const QString &unit, const QJsonValue &value, QString &out,
                        const Root &root, const ProjectIndex &index)
{
    const qint32 id = index.customValueId(equipmentId, unit);
    const int position = id < 0 ? -1 : index.customValueIndex(id);
    if (position < 0 || position >= root.customValues.size() || !root.customValues.at(position))
        return;
    const CustomValue &custom = *root.customValues.at(position);
    if (int(custom.type) != int(value.type()))
        return;
    if (value.isBool()) {
        if (const auto *rules = dynamic_cast<const BoolCustomValueRules *>(custom.rules().constData())) {
            const QString &text = value.toBool() ? rules->whenIsTrue : rules->whenIsFalse;
            if (!text.isNull())
                out = text;
        }
    } else if (value.isObject()) {
        if (const auto *rules = dynamic_cast<const ObjectCustomValueRules *>(custom.rules().constData())) {
            if (rules->displayField.isNull())
                return;
            const QJsonValue field = value.toObject().value(rules->displayField);
            if (field.isString())
                out = field.toString();
        }
    }
}

void locationTitle(qint32 locationId, QString &name, QList<qint32> &ids, const Root &root, const ProjectIndex &index)
{
    name = nameOrId(locationId, root, index);
    ids.append(locationId);
}

void engineryLocations(qint32 engineryId, QString &name, QList<qint32> &ids, const Root &root,
                       const ProjectIndex &index)
{
    QList<ProjectIndex::LocationLevel> levels;
    if (!index.locationLevels(engineryId, levels) || levels.isEmpty())
        return;
    name = nameOrId(levels.first().first, root, index);
    for (const auto &pair : levels)
        ids.append(pair.first);
}

} // namespace Quor::Ferlo::Bam
