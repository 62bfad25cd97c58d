/*
 * Works out which values the history filters can offer for the loaded project. A setter only
 * stores its value and emits a signal; the constructor tied both signals to recompute, which
 * rebuilds all five lists from the current HistoryRowContext. It walks locations, models and
 * controls to the engineries they refer to, collects values in sets to drop duplicates, and hands
 * each set to store, which sorts it and signals only a real change. Without a project the lists
 * end up empty.
 */
#include "engine/history/historyfiltersvaluesprovider.h"

#include "bam/attributes/engineryattributes.h"
#include "engine/history/historygrid.h"

#include <QSet>

#include <algorithm>

namespace Quor::Ferlo::Engine {

namespace {

using E = Bam::EngineryType;

// Kinds that never write journal rows.
bool neverJournaled(int type)
{
    switch (type) {
    case E::Panel:
    case E::Camera:
    case E::DoorPhone:
    case E::MeetingRoom:
    case E::Workplace:
    case E::InflowAirPipe:
    case E::OutflowAirPipe:
    case E::Dashboard:
    case E::Portal:
        return true;
    default:
        return false;
    }
}

template<typename List>
bool anyLoggable(const List &params)
{
    // An entry counts only if it exists, carries a loggable setting and that setting is true; an
    // empty list gives false.
    return std::any_of(params.cbegin(), params.cend(),
                       [](const auto &param) { return param && param->loggable && param->loggable->value; });
}

// Whether the enginery can have journal rows: the same rule as the rows'.
bool canHaveRows(const Bam::Enginery &enginery, bool ignoreLoggable)
{
    // May be null; dynamic_cast then gives null too, and the enginery counts as having nothing
    // loggable.
    const Bam::Attributes *attributes = enginery.attributes().constData();
    switch (enginery.type) {
    case E::Button:
        return true;
    case E::Indicator: {
        const auto *indicator = dynamic_cast<const Bam::IndicatorAttributes *>(attributes);
        return ignoreLoggable || (indicator && anyLoggable(indicator->metrics));
    }
    case E::Editor: {
        const auto *editor = dynamic_cast<const Bam::EditorAttributes *>(attributes);
        return ignoreLoggable || (editor && anyLoggable(editor->forms));
    }
    default:
        return ignoreLoggable;
    }
}

template<typename T>
QVariantList toVariantList(const QList<T> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const T &value : list)
        out.append(value);
    return out;
}

} // namespace

HistoryFiltersValuesProvider::HistoryFiltersValuesProvider(QObject *parent)
    : QObject(parent)
{
    connect(this, &HistoryFiltersValuesProvider::locationRestrictionEnabledChanged, this,
            &HistoryFiltersValuesProvider::recompute);
    connect(this, &HistoryFiltersValuesProvider::selectedLocationsChanged, this,
            &HistoryFiltersValuesProvider::recompute);
    recompute();
}

HistoryFiltersValuesProvider::~HistoryFiltersValuesProvider() = default;

void HistoryFiltersValuesProvider::setLocationRestrictionEnabled(bool value)
{
    if (m_locationRestrictionEnabled == value)
        return;
    m_locationRestrictionEnabled = value;
    emit locationRestrictionEnabledChanged();
}

QVariantList HistoryFiltersValuesProvider::selectedLocations() const
{
    return toVariantList(m_selectedLocations);
}

void HistoryFiltersValuesProvider::setSelectedLocations(const QVariantList &value)
{
    QList<int> ids;
    ids.reserve(value.size());
    for (const QVariant &id : value)
        ids.append(id.toInt());
    // Order counts here: 1, 2 after 2, 1 is a change and runs recompute, though the set built
    // there makes the results the same.
    if (ids == m_selectedLocations)
        return;
    m_selectedLocations = ids;
    emit selectedLocationsChanged();
}

QVariantList HistoryFiltersValuesProvider::locations() const
{
    return toVariantList(m_locations);
}

QVariantList HistoryFiltersValuesProvider::subgineryTypes() const
{
    return toVariantList(m_subgineryTypes);
}

QVariantList HistoryFiltersValuesProvider::engineryTypes() const
{
    return toVariantList(m_engineryTypes);
}

QVariantList HistoryFiltersValuesProvider::engineries() const
{
    return toVariantList(m_engineries);
}

QVariantList HistoryFiltersValuesProvider::entityNames() const
{
    return toVariantList(m_entityNames);
}

// Sorted before the comparison, so that the order a set hands its values out
// in never counts as a change.
template<typename T, typename Signal>
void HistoryFiltersValuesProvider::store(QList<T> &field, QList<T> value, Signal changed)
{
    std::sort(value.begin(), value.end());
    if (value == field)
        return;
    field = value;
    emit(this->*changed)();
}

void HistoryFiltersValuesProvider::recompute()
{
    // Counts every run, including those that change no list.
    ++m_computations;
    const HistoryRowContext context = HistoryRowContext::current();
    QSet<int> locationIds, subgineryTypes, engineryTypes, engineryIds;
    QSet<QString> names;
    if (context.root && context.index) {
        const Bam::Root &root = *context.root;
        const Bam::ProjectIndex &index = *context.index;
        // The root location is offered whatever the restriction says; the loop below adds no other
        // id to this set.
        locationIds.insert(root.rootLocationId());
        const QSet<int> selected(m_selectedLocations.cbegin(), m_selectedLocations.cend());
        for (const auto &location : root.locations) {
            // With the restriction on and nothing selected, every location is skipped.
            if (!location || (m_locationRestrictionEnabled && !selected.contains(location->id)))
                continue;
            for (const auto &model : location->models) {
                if (!model)
                    continue;
                for (const auto &control : model->controls) {
                    // Controls name engineries by id; the index turns that into a position in
                    // root.engineries. A missing control gives -1 and falls to the range test
                    // below.
                    const int position = control ? index.engineryIndex(control->engineryID) : -1;
                    if (position < 0 || position >= root.engineries.size() || !root.engineries.at(position))
                        continue;
                    const Bam::Enginery &enginery = *root.engineries.at(position);
                    if (neverJournaled(enginery.type))
                        continue;
                    // Kinds are gathered before canHaveRows is asked: with ignoreLoggable off, an
                    // Editor without a loggable form still adds its kinds but not its id or name.
                    subgineryTypes.insert(int(enginery.subgineryType(true)));
                    const qint32 custom = Bam::customTypeIdOf(enginery.id, root, index);
                    // A custom type takes the place of the built-in one: id 12 adds 12, while a
                    // negative id adds the built-in number, and that only if
                    // enableEngineryDefaultType is set.
                    if (custom >= 0)
                        engineryTypes.insert(custom);
                    else if (context.enableEngineryDefaultType)
                        engineryTypes.insert(int(enginery.type));
                    if (canHaveRows(enginery, context.ignoreLoggable)) {
                        // Two engineries of the same name leave two ids but a single name.
                        engineryIds.insert(enginery.id);
                        names.insert(enginery.displayName());
                    }
                }
            }
        }
    }
    // Each store may signal at once, so a listener to an early signal still reads the later lists
    // as they were before this run.
    store(m_locations, locationIds.values(), &HistoryFiltersValuesProvider::locationsChanged);
    store(m_subgineryTypes, subgineryTypes.values(), &HistoryFiltersValuesProvider::subgineryTypesChanged);
    store(m_engineryTypes, engineryTypes.values(), &HistoryFiltersValuesProvider::engineryTypesChanged);
    store(m_engineries, engineryIds.values(), &HistoryFiltersValuesProvider::engineriesChanged);
    store(m_entityNames, names.values(), &HistoryFiltersValuesProvider::entityNamesChanged);
}

} // namespace Quor::Ferlo::Engine
