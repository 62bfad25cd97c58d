#include "bam/projectindex.h"

#include "bam/attributes/exchangeattributes.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace Quor::Ferlo::Bam {

namespace {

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

void ProjectIndex::IdPositions::sortEntries()
{
    // Records are mostly listed by ascending id: then there is nothing to do.
    const auto ascending = [](const QPair<qint32, int> &a, const QPair<qint32, int> &b) { return a.first < b.first; };
    if (std::adjacent_find(m_entries.cbegin(), m_entries.cend(), [&ascending](const auto &a, const auto &b) {
            return !ascending(a, b);
        }) == m_entries.cend())
        return;
    // Stable: of equal ids the last listed stays last, and is the one kept.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const QPair<qint32, int> &a, const QPair<qint32, int> &b) { return a.first < b.first; });
    int kept = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (kept > 0 && m_entries.at(kept - 1).first == m_entries.at(i).first)
            --kept;
        m_entries[kept++] = m_entries.at(i);
    }
    m_entries.resize(kept);
}

void ProjectIndex::IdPositions::insert(qint32 id, int position)
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const QPair<qint32, int> &entry, qint32 key) { return entry.first < key; });
    if (at != m_entries.end() && at->first == id)
        at->second = position;
    else
        m_entries.insert(at, {id, position});
}

int ProjectIndex::IdPositions::value(qint32 id, int fallback) const
{
    const auto at = std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                                     [](const QPair<qint32, int> &entry, qint32 key) { return entry.first < key; });
    return at != m_entries.cend() && at->first == id ? at->second : fallback;
}

ProjectIndex::ProjectIndex(const Root &root)
{
    m_engineries.assign(root.engineries);
    m_subgineries.assign(root.subgineries);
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
    m_engineries.assign(root.engineries);
    m_subgineries.assign(root.subgineries);
    m_servers.assign(root.servers);
    m_managers.assign(root.managers);
    m_providers.assign(root.providers);
    // Neighbours are mostly of one kind: a kind is looked up once per run.
    int last = -1;
    for (const auto &enginery : root.engineries) {
        if (enginery && (int(enginery->type) != last || m_engineryTypes.isEmpty())) {
            last = int(enginery->type);
            m_engineryTypes.insert(last);
        }
    }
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
            // Named, so the hardware pages show what they are rather than
            // "Id:<id>"; the mailboxes keep their empty names.
            manager->name = QStringLiteral("Demo Exchange");
            manager->setAttributes(demoExchangeAccount(exchangePassword));
            auto *server = new Server;
            server->id = highestId(root.servers) + 1;
            server->key = QUuid::createUuid();
            server->type = ServerType::Tolvex;
            server->name = QStringLiteral("Demo Exchange server");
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
    for (int i = 0; i < root.locations.size(); ++i)
        if (root.locations.at(i))
            root.locations[i].detach();
    m_locations.assign(root.locations);
    m_parents.reserve(root.locations.size());

    // Every control in list order, then per enginery: the first of each
    // (location, level) pair is kept, and only it adds its clickable control.
    struct Seen
    {
        Placement placement;
        int order;
        qint32 model;
        const Control *control; // null when not clickable
    };
    std::vector<Seen> seen;
    size_t controls = 0;
    for (const auto &location : root.locations) {
        if (!location)
            continue;
        for (const auto &model : location->models)
            controls += model ? size_t(model->controls.size()) : 0;
    }
    seen.reserve(controls);
    int order = 0;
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
                seen.push_back({{control->engineryID, id, level}, order++, model->id,
                                control->clickable ? control.constData() : nullptr});
            }
        }
    }
    // Controls mostly come in enginery order already: then nothing moves.
    const auto byEnginery = [](const Seen &a, const Seen &b) { return a.placement.enginery < b.placement.enginery; };
    if (!std::is_sorted(seen.begin(), seen.end(), byEnginery))
        std::stable_sort(seen.begin(), seen.end(), byEnginery);

    std::vector<Clickable> clickable;
    clickable.reserve(seen.size());
    std::vector<std::pair<Placement, int>> kept;
    m_placements.reserve(int(seen.size()));
    for (size_t first = 0; first < seen.size();) {
        size_t end = first;
        while (end < seen.size() && seen[end].placement.enginery == seen[first].placement.enginery)
            ++end;
        kept.clear();
        for (size_t i = first; i < end; ++i) {
            const Placement &p = seen[i].placement;
            const bool repeated = std::any_of(kept.cbegin(), kept.cend(), [&p](const std::pair<Placement, int> &q) {
                return q.first.location == p.location && q.first.level == p.level;
            });
            if (repeated)
                continue;
            kept.push_back({p, seen[i].order});
            if (seen[i].control)
                clickable.push_back({p.enginery, p.location, seen[i].model, seen[i].control});
        }
        // Deepest level first; of equal levels the one met last comes first.
        std::sort(kept.begin(), kept.end(), [](const std::pair<Placement, int> &a, const std::pair<Placement, int> &b) {
            return a.first.level != b.first.level ? a.first.level > b.first.level : a.second > b.second;
        });
        for (const auto &entry : kept)
            m_placements.append(entry.first);
        first = end;
    }

    // Of controls with the same key the one met last counts.
    const auto key = [](const Clickable &c) { return std::make_tuple(c.enginery, c.location, c.model); };
    const auto byKey = [&key](const Clickable &a, const Clickable &b) { return key(a) < key(b); };
    if (!std::is_sorted(clickable.begin(), clickable.end(), byKey))
        std::stable_sort(clickable.begin(), clickable.end(), byKey);
    m_clickable.reserve(int(clickable.size()));
    for (size_t i = 0; i < clickable.size(); ++i)
        if (i + 1 == clickable.size() || key(clickable[i]) != key(clickable[i + 1]))
            m_clickable.append(clickable[i]);
}

void ProjectIndex::mapCustom(const Root &root)
{
    m_customTypes.assign(root.customTypes);
    for (const auto &type : root.customTypes) {
        if (!type)
            continue;
        for (const auto &equipment : type->equipments)
            if (equipment && !m_engineryCustomTypes.contains(equipment->value))
                m_engineryCustomTypes.insert(equipment->value, type->id);
    }
    m_customValues.assign(root.customValues);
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
    const auto range = std::equal_range(m_placements.cbegin(), m_placements.cend(), Placement{engineryId, 0, 0},
                                        [](const Placement &a, const Placement &b) { return a.enginery < b.enginery; });
    if (range.first == range.second)
        return false;
    out.clear();
    for (auto it = range.first; it != range.second; ++it)
        out.append(LocationLevel(it->location, it->level));
    return true;
}

const Control *ProjectIndex::valueForPair(qint32 engineryId, qint32 locationId, qint32 modelId) const
{
    const auto key = [](const Clickable &c) { return std::make_tuple(c.enginery, c.location, c.model); };
    const Clickable wanted{engineryId, locationId, modelId, nullptr};
    const auto at = std::lower_bound(m_clickable.cbegin(), m_clickable.cend(), wanted,
                                     [&key](const Clickable &a, const Clickable &b) { return key(a) < key(b); });
    return at != m_clickable.cend() && key(*at) == key(wanted) ? at->control : nullptr;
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
