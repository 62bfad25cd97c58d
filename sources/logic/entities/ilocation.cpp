/*
 * Turns a location record into the objects QML reads: models with their transitions, arrangements,
 * status-bar controls and subgineries. The constructor does the whole work, and the getters then
 * return the finished containers. Controls and subgineries are looked up in the project's shared
 * entities, so those must be filled before the location is built. Models and controls become
 * children of the location, which thereby owns them; activate and deactivate only forward to the
 * subgineries.
 */
#include "logic/entities/ilocation.h"

#include "bam/location.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"
#include "logic/entities/subgineryobject.h"

namespace Quor::Ferlo::Logic::Entities {

void registerLocationMetaTypes()
{
    // The initialiser of the static runs on the first call only, so each new location can call
    // this at no further cost.
    static const bool registered = [] {
        qRegisterMetaType<Arrangement>();
        qRegisterMetaType<std::vector<Arrangement>>();
        // The properties name the element type qint32, an alias of int.
        qRegisterMetaType<std::vector<qint32>>();
        qRegisterMetaType<std::vector<qint32>>("std::vector<qint32>");
        qRegisterMetaType<QSet<qint32>>();
        qRegisterMetaType<QSet<qint32>>("QSet<qint32>");
        qRegisterMetaType<std::vector<IModel *>>();
        qRegisterMetaType<std::vector<SubgineryShell *>>();
        qRegisterMetaType<std::vector<QObject *>>();
        return true;
    }();
    Q_UNUSED(registered)
}

ILocation::ILocation(Project *project, const Bam::Location &record, int parentId)
    : QObject(project)
    , m_id(record.id)
    , m_label(record.label)
    , m_parentId(parentId)
{
    registerLocationMetaTypes();
    // Only one star goes: "Hall*" becomes "Hall", while "Hall**" becomes "Hall*".
    if (record.name.endsWith(QLatin1Char('*'))) {
        m_sheduled = true;
        setObjectName(record.name.left(record.name.size() - 1));
    } else {
        setObjectName(record.name);
    }
    const QSharedPointer<FRLEntities> entities = project ? project->sharedEntities() : nullptr;

    m_arrangements.reserve(size_t(record.arrangements.size()));
    for (const auto &arrangement : record.arrangements)
        m_arrangements.emplace_back(arrangement.constData());

    // Without a project or its entities the status bar and the subgineries stay empty; models and
    // arrangements are still built.
    if (entities) {
        const auto &creators = entities->creators().statusControls;
        for (const auto &id : record.statusBar) {
            if (!id)
                continue;
            const QSharedPointer<EngineryObject> enginery = entities->enginery(id->value);
            if (!enginery)
                continue;
            // The first creator that returns a control wins, so their order matters when several
            // accept the same enginery. If none does, the enginery is left out of the bar.
            for (const auto &create : creators) {
                if (QObject *control = create(enginery.data())) {
                    control->setParent(this);
                    m_engineries.push_back(control);
                    break;
                }
            }
        }
    }

    for (const auto &modelRecord : record.models) {
        if (!modelRecord)
            continue;
        auto *model = new IModel(this, modelRecord->id);
        m_models.push_back(model);
        for (const auto &transition : modelRecord->transitions) {
            if (!transition)
                continue;
            // The sets merge repeats, the location's child list does not: two models with a
            // level-changing transition to 7 put 7 in it twice.
            if (transition->sameLevel) {
                m_neighbours.insert(transition->locationID);
                model->m_neighbours.insert(transition->locationID);
            } else {
                m_childrenLocations.push_back(transition->locationID);
                model->m_childrenLocations.insert(transition->locationID);
            }
        }
        for (const auto &control : modelRecord->controls) {
            if (control)
                model->m_controls.emplace(unsigned(control->engineryID), control->clickable);
        }
    }

    if (entities) {
        for (const QSharedPointer<SubgineryObject> &subginery : entities->subgineriesOfLocation(m_id))
            m_subgineries.push_back(subginery.data());
    }
}

ILocation::~ILocation() = default;

IModel *ILocation::model(int id) const
{
    for (IModel *model : m_models) {
        if (model->id() == id)
            return model;
    }
    return nullptr;
}

void ILocation::activate()
{
    for (SubgineryShell *subginery : m_subgineries)
        subginery->activate();
}

void ILocation::deactivate()
{
    for (SubgineryShell *subginery : m_subgineries)
        subginery->deactivate();
}

IModel::IModel(ILocation *location, int id)
    : QObject(location)
    , m_id(id)
{
}

bool IModel::isClickable(int engineryId) const
{
    // The same cast as when the controls were stored, so a negative id still finds its entry. An
    // enginery without a control here counts as not clickable.
    const auto found = m_controls.find(unsigned(engineryId));
    return found != m_controls.end() && found->second;
}

} // namespace Quor::Ferlo::Logic::Entities
