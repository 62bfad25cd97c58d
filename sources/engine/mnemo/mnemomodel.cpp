/*
 * Turns one model record into scene objects, then switches them as locations are entered and left.
 * The constructor decodes the surfaces, makes and loads the controls and sorts them; indexing,
 * lighting links and graphs follow, because they need the complete, ordered list. Later calls
 * change flags and bindings but not the order of the controls, so render records can be matched to
 * controls by position. The wall tree is built on first request and kept.
 */
#include "engine/mnemo/mnemomodel.h"

#include "bam/model.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/scenelinks.h"
#include "engine/mnemo/sgrecords.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"

#include <QDebug>

#include <algorithm>

namespace Quor::Ferlo::Engine {

namespace {

// The surface number is the position in the record's own list, null entries included, so it still
// points at the right entry when earlier ones were skipped.
Bam::GeometryOrigin originOf(qint32 model, const char *kind, int surface)
{
    Bam::GeometryOrigin origin;
    origin.model = model;
    origin.kind = kind;
    origin.surface = surface;
    return origin;
}

} // namespace

MnemoModel::MnemoModel(const Bam::Model &record, const QSharedPointer<Logic::Entities::FRLEntities> &entities,
                       const MnemoControlCreators &creators)
    : m_id(record.id)
{
    // Only const access below: the record may be shared with other builds.
    const auto &construction = record.constructionSurfaces;
    m_surfaces.reserve(size_t(construction.size()));
    for (int i = 0; i < construction.size(); ++i) {
        if (const Bam::ConstructionSurface *surface = construction.at(i).constData())
            m_surfaces.push_back(MnemoSurface::fromConstruction(*surface, originOf(m_id, "construction surface", i)));
    }
    const auto &navigation = record.navigationSurfaces;
    m_navigationSurfaces.reserve(size_t(navigation.size()));
    for (int i = 0; i < navigation.size(); ++i) {
        if (const Bam::NavigationSurface *surface = navigation.at(i).constData()) {
            m_navigationSurfaces.emplace_back(*surface, originOf(m_id, "navigation surface", i));
            // Navigation meshes start undrawn; bindLocationModel switches on those whose target
            // the entry names.
            m_navigationSurfaces.back().setDrawFlag(false);
        }
    }

    // Marker surfaces by device, ascending; each device keeps its records in list order.
    std::map<int, std::vector<const Bam::EnginerySurface *>> devices;
    for (const auto &surface : record.enginerySurfaces) {
        if (const Bam::EnginerySurface *s = surface.constData())
            devices[s->DeviceId].push_back(s);
    }
    // When several label records carry the same id, the last one in the list wins.
    std::map<int, QVector3D> labels;
    for (const auto &label : record.labels) {
        if (const Bam::Label *l = label.constData())
            labels[l->id] = l->pos;
    }

    m_controls.reserve(devices.size());
    for (const auto &[devId, parts] : devices) {
        // A device with no known equipment, or with no control made for it, is passed over, so
        // there can be fewer controls than devices. Without an entity set the model has none.
        const QSharedPointer<Logic::Entities::EngineryObject> equipment = entities ? entities->enginery(devId) : nullptr;
        if (!equipment)
            continue;
        MnemoControl *control = createMnemoControl(equipment.data(), creators);
        if (!control)
            continue;
        // Parented before loading: if loadParts throws, the already constructed QObject base
        // deletes the control. As a child it also follows the model when that moves to another
        // thread.
        control->setParent(this);
        control->loadParts(parts, m_id);
        m_controls.push_back(control);
        const auto label = labels.find(devId);
        if (label != labels.end())
            control->setAnchor(label->second);
    }

    // Stable: controls of one rank keep the order of their device ids, so
    // drawing and labels come out the same on every build.
    std::stable_sort(m_controls.begin(), m_controls.end(),
                     [](const MnemoControl *a, const MnemoControl *b) { return controlRank(a) < controlRank(b); });
    // Positions are stored, so this has to follow the sort. Devices 5 (alarm), 7 (default) and 9
    // (emergency unit) sort to 7, 9, 5, and the index maps 5 to 2, 7 to 0 and 9 to 1.
    for (int i = 0; i < int(m_controls.size()); ++i)
        m_controlIndex.emplace(m_controls[size_t(i)]->devId(), i);

    // A separate pass, so that every control of the model exists and is indexed before the first
    // area collects its members.
    for (MnemoControl *control : m_controls) {
        if (control->engineryType() == Bam::EngineryType::LightingArea) {
            if (auto *area = dynamic_cast<ILightingAreaLinks *>(control))
                area->collectMembers();
        }
    }
    buildLightingAreaGraphs(*this);
}

MnemoModel::~MnemoModel()
{
    // Members are destroyed in reverse order of declaration, which would take the walls before the
    // tree; clearing here empties the tree while its walls still exist.
    m_tree.clear();
}

const TriangleTree &MnemoModel::triangleTree() const
{
    // A flag, not a test for an empty tree, so a model without walls is not rebuilt on each call.
    // Neither flag nor tree is locked, so calls must stay on one thread.
    if (!m_treeBuilt) {
        QVector<const MnemoSurface *> walls;
        walls.reserve(int(m_surfaces.size()));
        for (const MnemoSurface &surface : m_surfaces)
            walls.append(&surface);
        m_tree.build(walls);
        m_treeBuilt = true;
    }
    return m_tree;
}

MnemoControl *MnemoModel::findControl(int devId) const
{
    const auto found = m_controlIndex.find(devId);
    return found == m_controlIndex.end() ? nullptr : m_controls[size_t(found->second)];
}

// The group decides first and the type counts only within Lighting: an emergency unit in the Alarm
// group ranks 100, not 10.
int MnemoModel::controlRank(const MnemoControl *control)
{
    switch (control->group()) {
    case Bam::SubgineryType::Alarm:
        return AlarmRank;
    case Bam::SubgineryType::Handling:
        return HandlingRank;
    case Bam::SubgineryType::Lighting:
        switch (control->engineryType()) {
        case Bam::EngineryType::LightingArea:
            return LightingAreaRank;
        case Bam::EngineryType::EmergencyUnit:
            return EmergencyRank;
        default:
            return DefaultRank;
        }
    default:
        return DefaultRank;
    }
}

// Controls the entry does not name are left as they are, so unbindLocation has to run before
// another location is bound. The navigation meshes are all rewritten.
void MnemoModel::bindLocationModel(const Logic::Entities::IModel *entry)
{
    if (!entry)
        return;
    for (const auto &[engineryId, clickable] : entry->controls()) {
        MnemoControl *control = findControl(int(engineryId));
        if (!control)
            continue;
        control->setPlaced(true);
        control->setActive(clickable);
        control->bindEquipment();
    }
    const std::set<int> &sameLevel = entry->neighbours();
    const std::set<int> &other = entry->childrenLocations();
    for (MnemoNavSurface &surface : m_navigationSurfaces) {
        const int target = surface.locationId();
        // The same level wins when a target is in both sets. With neighbours {4} and children {4,
        // 9}, a mesh to 4 is drawn and active, one to 9 is only drawn, and one to 12 is neither.
        if (sameLevel.count(target)) {
            surface.setDrawFlag(true);
            surface.setActive(true);
        } else {
            surface.setActive(false);
            surface.setDrawFlag(other.count(target) > 0);
        }
    }
}

void MnemoModel::unbindLocation()
{
    for (MnemoControl *control : m_controls)
        control->unbindEquipment();
    for (MnemoNavSurface &surface : m_navigationSurfaces) {
        surface.setDrawFlag(false);
        surface.setActive(false);
    }
}

void MnemoModel::writeControlStates(SG::RenderModel &record) const
{
    // Written as a negated comparison so that a NaN visibility also counts as hidden.
    if (!(m_visibility > 0.0f))
        return;
    if (record.controls.size() != m_controls.size())
        qCritical() << "Model" << m_id << "has" << m_controls.size() << "controls and" << record.controls.size()
                    << "render records";
    // A mismatch is logged but does not stop the sync: with 5 controls and 3 records, the first 3
    // are written.
    const size_t count = qMin(record.controls.size(), m_controls.size());
    for (size_t n = 0; n < count; ++n)
        m_controls[n]->writeRenderState(record.controls[n]);
}

// The source holds pointers into this model's vectors, so it must not outlive the model or a
// change to those vectors. Controls are listed in draw order, the order by which
// writeControlStates pairs them with their records.
SG::ModelSource MnemoModel::renderSource() const
{
    SG::ModelSource source;
    source.construction.reserve(int(m_surfaces.size()));
    for (const MnemoSurface &surface : m_surfaces)
        source.construction.append(&surface);
    source.navigation.reserve(int(m_navigationSurfaces.size()));
    for (const MnemoNavSurface &surface : m_navigationSurfaces)
        source.navigation.append(&surface);
    source.controls.reserve(int(m_controls.size()));
    for (const MnemoControl *control : m_controls)
        source.controls.append(control->renderSource());
    return source;
}

} // namespace Quor::Ferlo::Engine
