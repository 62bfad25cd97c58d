/*
 * Implements the state a marker control keeps between equipment, scene and renderer: its meshes,
 * the lists of drawn and touched ones, alpha factors, placement and flags. loadParts fills the
 * meshes and lets the concrete control pick from them; binding then makes equipment changes call
 * setChanged, which wakes the scene's poll, and the poll recolours through updateColorsFromScene.
 * renderSource lends the meshes for packing, and writeRenderState copies the current look into the
 * render record. The lists hold indices into m_meshes, so meshes may be appended but not reordered
 * or removed.
 */
#include "engine/mnemo/mnemocontrol.h"

#include "bam/model.h"
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/scenelinks.h"
#include "engine/mnemo/sgrecords.h"
#include "engine/mnemo/triangletree.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/hardwareshell.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quor::Ferlo::Engine {

namespace {

// The colour with its alpha scaled; an unset colour draws nothing.
QColor scaledAlpha(const QColor &colour, float factor)
{
    if (!colour.isValid())
        return QColor(Qt::transparent);
    // Alpha 0.8 with factor 0.5 gives 0.4; the bound keeps the product inside the range setAlphaF
    // accepts when a factor is above 1 or below 0.
    QColor scaled = colour;
    scaled.setAlphaF(qBound(0.0, colour.alphaF() * double(factor), 1.0));
    return scaled;
}

bool differs(float stored, float value)
{
    // A NaN never equals anything, itself included.
    return !(stored == value);
}

// The box around the vertices the mesh's indices name; false without any.
bool partBounds(const MnemoSurface &mesh, QVector3D &low, QVector3D &high)
{
    // Vertices no index names are ignored; the first named one sets both corners and later ones
    // widen the box. Without any, low and high stay as they came in.
    bool started = false;
    for (const QVector<quint32> *list : {&mesh.fillIndices, &mesh.edgeIndices}) {
        for (const quint32 index : *list) {
            const QVector3D p = mesh.vertices.at(int(index)).position();
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = started ? qMin(low[axis], p[axis]) : p[axis];
                high[axis] = started ? qMax(high[axis], p[axis]) : p[axis];
            }
            started = true;
        }
    }
    return started;
}

// How far a built-in marker mesh reaches from the anchor it stands on: its
// radius about the vertical, and its lowest and highest point.
struct MarkerReach
{
    float radius = 0.0f;
    float low = 0.0f;
    float high = 0.0f;
    bool known = false;
};

// Built once from the built-in meshes and indexed by their order; the kind -1 of a control without
// a marker gives a reach that is not known.
MarkerReach markerReach(int kind)
{
    static const std::vector<MarkerReach> reaches = [] {
        std::vector<MarkerReach> built;
        for (const MnemoSurface &mesh : builtinMarkerMeshes()) {
            MarkerReach reach;
            for (const Vertex &vertex : mesh.vertices) {
                reach.radius = qMax(reach.radius, std::hypot(vertex.x, vertex.y));
                reach.low = reach.known ? qMin(reach.low, vertex.z) : vertex.z;
                reach.high = reach.known ? qMax(reach.high, vertex.z) : vertex.z;
                reach.known = true;
            }
            built.push_back(reach);
        }
        return built;
    }();
    return kind >= 0 && size_t(kind) < reaches.size() ? reaches[size_t(kind)] : MarkerReach();
}

// How far the point stands outside the box, squared; 0 inside it or on a face.
float distanceSquared(const QVector3D &point, const QVector3D &low, const QVector3D &high)
{
    // On each axis only the overshoot counts: for a box from 1 to 3, a point at 5 gives 2 and a
    // point at 2 gives 0.
    QVector3D outside;
    for (int axis = 0; axis < 3; ++axis)
        outside[axis] = qMax(0.0f, qMax(low[axis] - point[axis], point[axis] - high[axis]));
    return outside.lengthSquared();
}

} // namespace

MnemoControl::MnemoControl(Logic::Entities::EngineryShell *equipment)
    : m_equipment(equipment)
{
}

MnemoControl::~MnemoControl()
{
    // Taken out first: a label that lets go must not find itself listed.
    std::vector<MnemoLabelControl *> labels;
    labels.swap(m_labels);
    for (MnemoLabelControl *label : labels)
        label->controlDestroyed();
}

void MnemoControl::removeLabel(MnemoLabelControl *label)
{
    m_labels.erase(std::remove(m_labels.begin(), m_labels.end(), label), m_labels.end());
}

void MnemoControl::updateLabels()
{
    // By index: an update may add or remove a label of this control.
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->updateLabel();
}

int MnemoControl::partIndex(char key) const
{
    for (const auto &entry : m_partIndex) {
        if (entry.first == key)
            return int(entry.second);
    }
    return -1;
}

// The pointer goes into m_meshes and is good only until loadParts appends more, which may move the
// vector's storage.
MnemoSurface *MnemoControl::part(char key)
{
    const int found = partIndex(key);
    return found < 0 ? nullptr : &m_meshes[size_t(found)];
}

const MnemoSurface *MnemoControl::part(char key) const
{
    const int found = partIndex(key);
    return found < 0 ? nullptr : &m_meshes[size_t(found)];
}

void MnemoControl::showPart(char key)
{
    const int found = partIndex(key);
    if (found >= 0)
        m_drawnParts.push_back(quint32(found));
    setFlag(PartsDirtyFlag, true);
    setChanged();
}

void MnemoControl::overlayPart(char key)
{
    const int found = partIndex(key);
    // Touch parts are not copied into the render record, so adding one asks for no repaint.
    if (found >= 0)
        m_touchParts.push_back(quint32(found));
}

void MnemoControl::clearParts()
{
    m_drawnParts.clear();
    setFlag(PartsDirtyFlag, true);
    setChanged();
}

void MnemoControl::clearOverlayParts()
{
    m_touchParts.clear();
    setFlag(PartsDirtyFlag, true);
    setChanged();
}

void MnemoControl::setPartsChanged(bool changed)
{
    setFlag(PartsDirtyFlag, changed);
    if (changed)
        setChanged();
}

void MnemoControl::setFlagAndNotify(Flag flag, bool on)
{
    setFlag(flag, on);
    setChanged();
}

void MnemoControl::setChanged()
{
    // Asked from its own colour update, the change is the look moving on (a
    // blink): the poll that runs that update goes on by itself, and repaints
    // the control only while it is drawn. Anything else wakes the poll.
    const bool ownAnimation = testFlag(UpdatingFlag);
    // An outside change also clears an earlier animation mark, so that it is not mistaken for a
    // blink step.
    setFlag(AnimatingFlag, ownAnimation);
    setFlag(ChangedFlag, true);
    if (!ownAnimation) {
        if (Mnemo *owner = scene())
            owner->wakePolling();
    }
    emit stateChanged();
}

void MnemoControl::animate()
{
    // A change already waiting from elsewhere must not be relabelled as animation, so the mark is
    // set only when nothing is pending.
    if (!testFlag(ChangedFlag))
        setFlag(AnimatingFlag, true);
    setFlag(ChangedFlag, true);
    if (Mnemo *owner = scene())
        owner->wakePolling();
    emit stateChanged();
}

void MnemoControl::updateColorsFromScene()
{
    // Cleared first, so that the mark comes back only if updateColors asks for another step. The
    // updating bit must be dropped right after the call, or later changes from outside would count
    // as animation and not wake the poll.
    setFlag(AnimatingFlag, false);
    setFlag(UpdatingFlag, true);
    updateColors();
    setFlag(UpdatingFlag, false);
}

void MnemoControl::updateColors()
{
    // An override that wants a further step has to ask for it after this call, which would
    // otherwise wipe the request.
    setFlag(ChangedFlag, false);
}

void MnemoControl::setFactor(float &stored, float value)
{
    if (!differs(stored, value))
        return;
    stored = value;
    setChanged();
}

void MnemoControl::setPulseFactor(float factor)
{
    setFactor(m_pulseFactor, factor);
}

void MnemoControl::setOpacity(float opacity)
{
    setFactor(m_opacity, opacity);
}

void MnemoControl::setHighlightFactor(float factor)
{
    setFactor(m_highlightFactor, factor);
}

void MnemoControl::setOffset(float x, float y, float z)
{
    if (!differs(m_offset.x(), x) && !differs(m_offset.y(), y) && !differs(m_offset.z(), z))
        return;
    m_offset = QVector3D(x, y, z);
    setChanged();
}

void MnemoControl::setRotation(const QVector3D &pivot, float angle)
{
    if (pivot == m_pivot && !differs(m_angle, angle))
        return;
    m_pivot = pivot;
    m_angle = angle;
    setChanged();
}

void MnemoControl::updateConfigState(bool configuring, int managerId)
{
    // Equipment of another class has no providers to compare here, so its state stays as it is.
    const auto *object = qobject_cast<const Logic::Entities::EngineryObject *>(m_equipment);
    if (!object)
        return;
    int state = 0;
    if (configuring) {
        const auto &providers = object->providers();
        // Only the first provider decides; an enginery without one counts as belonging to another
        // manager.
        const bool target = !providers.isEmpty() && providers.first() && providers.first()->managerId() == managerId;
        state = target ? 1 : 2;
    }
    const int before = m_configState;
    // Stored before the calls below, so that an override of setConfigSelected already reads the
    // new state. Going from 1 to 2 deselects and repaints, 2 to 2 does neither, and 1 to 1 only
    // repaints.
    m_configState = qint8(state);
    // A control becomes a target once and lets go once, also when its line
    // is no longer the one configured.
    if (state == 1 && before != 1)
        setConfigSelected(true);
    else if (state != 1 && before == 1)
        setConfigSelected(false);
    // The configurator speaks at every change of its selection, for every
    // control of the scene: only a control whose state moved repaints, and a
    // target, whose marker shows the selection.
    if (state != before || state == 1)
        setChanged();
}

Logic::BamConfigurator *MnemoControl::configurator() const
{
    const Mnemo *owner = scene();
    return owner ? owner->configurator() : Logic::BamConfigurator::instance();
}

void MnemoControl::setConfigSelected(bool selected)
{
    Q_UNUSED(selected)
}

int MnemoControl::devId() const
{
    return m_equipment ? m_equipment->id() : -1;
}

bool MnemoControl::valid() const
{
    return m_equipment && m_equipment->isValid();
}

Bam::SubgineryType::Enum MnemoControl::group() const
{
    return m_equipment ? m_equipment->group() : Bam::SubgineryType::Unknown;
}

Bam::EngineryType::Enum MnemoControl::engineryType() const
{
    return m_equipment ? m_equipment->type() : Bam::EngineryType::Unknown;
}

MnemoModel *MnemoControl::model() const
{
    return qobject_cast<MnemoModel *>(parent());
}

Mnemo *MnemoControl::scene() const
{
    const MnemoModel *owner = model();
    return owner ? qobject_cast<Mnemo *>(owner->parent()) : nullptr;
}

ISubgineryLayers *MnemoControl::sceneLayers() const
{
    // The holder need not be a MnemoModel here, nor the interface a QObject class, hence the plain
    // parent and the dynamic_cast.
    QObject *holder = parent();
    return holder ? dynamic_cast<ISubgineryLayers *>(holder->parent()) : nullptr;
}

SubgineryState *MnemoControl::subgineryState() const
{
    const RootUIControl *root = RootUIControl::instance();
    return root ? root->subgStates().at(int(group())) : nullptr;
}

bool MnemoControl::layerFade(const float (&steps)[3], bool timesLayerOpacity, float *value) const
{
    const int kind = int(group());
    const ISubgineryLayers *layers = sceneLayers();
    ISubgineryLayers::Layer layer;
    // A kind without a layer (Unknown, or no scene yet) has no fade.
    if (kind < 0 || kind >= int(Bam::SubgineryType::Unknown) || !layers || !layers->subgineryLayer(kind, &layer))
        return false;
    // Whole states are entries of the table and fractions lie between them: state 1.25 through (0,
    // 0, 1) has i 1, j 2 and f 0.25, giving 0.25. At 2 the fraction is 0, so j stays 2 and nothing
    // past the table is read.
    const float s = qBound(0.0f, layer.stateValue, 2.0f);
    const int i = int(s);
    const float f = s - float(i);
    const int j = f > 0.0f ? i + 1 : i;
    *value = steps[i] + (steps[j] - steps[i]) * f;
    if (timesLayerOpacity)
        *value *= layer.opacity;
    return true;
}

void MnemoControl::updateOpacity()
{
    float value = 0.0f;
    if (!layerFade(layerSteps, true, &value))
        return;
    m_opacity = value;
    setChanged();
}

void MnemoControl::tap(int part)
{
    Q_UNUSED(part)
}

void MnemoControl::longPress(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
}

void MnemoControl::dragTo(const QPoint &pos)
{
    Q_UNUSED(pos)
}

void MnemoControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
}

void MnemoControl::release()
{
}

void MnemoControl::equipmentValidChanged()
{
    setChanged();
    emit validChanged();
}

void MnemoControl::bindEquipment()
{
    if (m_equipment) {
        // Dropping the old connections keeps a second bind from connecting twice, which would run
        // setChanged twice for each state change.
        disconnect(m_validConnection);
        disconnect(m_stateConnection);
        m_validConnection = connect(m_equipment, &Logic::Entities::IEquipment::validChanged, this,
                                    &MnemoControl::equipmentValidChanged);
        m_stateConnection = connect(m_equipment, &Logic::Entities::IEquipment::stateChanged, this,
                                    &MnemoControl::setChanged);
    }
    setFullScreenMode(true);
}

void MnemoControl::unbindEquipment()
{
    disconnect(m_validConnection);
    disconnect(m_stateConnection);
    // Placement and activity go too, and bindEquipment restores neither. The signal is emitted
    // directly because setChanged would set the changed bit anew and wake the poll.
    m_flags = 0;
    emit stateChanged();
}

bool MnemoControl::meshBounds(QVector3D &low, QVector3D &high) const
{
    bool started = false;
    for (const MnemoSurface &mesh : m_meshes) {
        QVector3D partLow, partHigh;
        if (!partBounds(mesh, partLow, partHigh))
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = started ? qMin(low[axis], partLow[axis]) : partLow[axis];
            high[axis] = started ? qMax(high[axis], partHigh[axis]) : partHigh[axis];
        }
        started = true;
    }
    return started;
}

QVector3D MnemoControl::meshExtent() const
{
    QVector3D low, high;
    return meshBounds(low, high) ? high - low : QVector3D();
}

bool MnemoControl::drawnBounds(QVector3D *low, QVector3D *high) const
{
    bool started = false;
    const auto take = [&](const QVector3D &point) {
        for (int axis = 0; axis < 3; ++axis) {
            (*low)[axis] = started ? qMin((*low)[axis], point[axis]) : point[axis];
            (*high)[axis] = started ? qMax((*high)[axis], point[axis]) : point[axis];
        }
        started = true;
    };
    QVector3D partsLow, partsHigh;
    bool parts = false;
    for (const quint32 n : m_drawnParts) {
        QVector3D partLow, partHigh;
        if (n >= m_meshes.size() || !partBounds(m_meshes[n], partLow, partHigh))
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            partsLow[axis] = parts ? qMin(partsLow[axis], partLow[axis]) : partLow[axis];
            partsHigh[axis] = parts ? qMax(partsHigh[axis], partHigh[axis]) : partHigh[axis];
        }
        parts = true;
    }
    if (parts) {
        // The parts are placed as the frame draws them.
        const QMatrix4x4 placed = placedParts(m_offset, m_pivot, m_angle);
        // A turned box is no longer aligned to the axes, so all eight corners are mapped. The bits
        // of corner choose high or low: 5 is binary 101, so high x, low y, high z. The result may
        // be larger than the parts but does not cut them.
        for (int corner = 0; corner < 8; ++corner) {
            take(placed.map(QVector3D(corner & 1 ? partsHigh.x() : partsLow.x(), corner & 2 ? partsHigh.y() : partsLow.y(),
                                      corner & 4 ? partsHigh.z() : partsLow.z())));
        }
    }
    // A billboard marker stands on the anchor, offset or not, and turns
    // about the vertical with the camera.
    const MarkerReach reach = markerReach(m_markerKind);
    if (reach.known && m_anchor.anchored) {
        const QVector3D &at = m_anchor.position;
        take(at + QVector3D(-reach.radius, -reach.radius, reach.low));
        take(at + QVector3D(reach.radius, reach.radius, reach.high));
    }
    if (m_graph) {
        // Graph vertices are taken as they are, without the offset or the rotation.
        for (const Vertex &vertex : m_graph->vertices)
            take(vertex.position());
    }
    return started;
}

float MnemoControl::drawnLineWidth() const
{
    float widest = 0.0f;
    for (const quint32 n : m_drawnParts) {
        if (n < m_meshes.size() && m_meshes[n].hasEdges())
            widest = qMax(widest, m_meshes[n].lineWidth * m_meshes[n].lineWidthFactor);
    }
    return widest;
}

bool MnemoControl::drawsSomething() const
{
    // The pulse factor is left out, unlike in alphaFactor, so a control whose pulse stands at 0
    // still counts as drawn.
    return testFlag(PlacedFlag) && testFlag(ShownFlag) && m_opacity * m_highlightFactor > 0.0f
        && (!m_drawnParts.empty() || (m_markerKind >= 0 && m_anchor.anchored) || m_graph);
}

void MnemoControl::setAnchor(const QVector3D &position)
{
    m_anchor.position = position;
    m_anchor.anchored = true;
    // What was found for the old anchor no longer holds: visibility waits for the scene's next
    // pass, and the body is taken anew on the next bodyCentre.
    m_anchor.unobstructed = false;
    m_bodyState = BodyState::Untaken;
}

void MnemoControl::takeBody(const TriangleTree &walls)
{
    // Set before anything can return, so that a search without a result is remembered and not
    // repeated on every bodyCentre call.
    m_bodyState = BodyState::None;
    if (!m_anchor.anchored)
        return;
    const QVector3D &anchor = m_anchor.position;
    struct Part
    {
        QVector3D middle;
        float distance;
        float size;
    };
    std::vector<Part> parts;
    parts.reserve(m_meshes.size());
    for (const MnemoSurface &mesh : m_meshes) {
        QVector3D low, high;
        if (!partBounds(mesh, low, high))
            continue;
        const float distance = distanceSquared(anchor, low, high);
        // Distance 0 means that the part's box holds or touches the anchor, and such a part is
        // left out.
        if (distance > 0)
            parts.push_back({(low + high) / 2, distance, (high - low).lengthSquared()});
    }
    // Nearest first and, at equal distance, smaller first: of two parts at squared distance 4 with
    // squared diagonals 1 and 100, the one with 1 is tried first.
    std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) {
        return a.distance < b.distance || (a.distance == b.distance && a.size < b.size);
    });
    // The walls are closed solids: between a point inside one and a point in
    // the open lie an odd number of faces, between two points in the open
    // (in rooms either side of a wall) an even one. So the anchor in a wall
    // takes the nearest part standing out of it, past a part sunk in the wall
    // with it; an anchor in the open takes none but a part whose middle is
    // inside a wall, which is seen from nowhere, and shows where it is seen
    // itself.
    for (const Part &part : parts) {
        // The segment is given as its start and the difference to its end. One crossing takes the
        // part, two pass on to the next.
        if (walls.crossings(Segment{anchor, part.middle - anchor}) % 2 != 0) {
            m_body = part.middle;
            m_bodyState = BodyState::Taken;
            return;
        }
    }
}

bool MnemoControl::bodyCentre(const TriangleTree &walls, QVector3D *centre)
{
    // The result of the first call is kept, so a different tree passed later is not looked at
    // until the anchor or the parts are set again. The offset is added on each call, so moving the
    // control needs no new search.
    if (m_bodyState == BodyState::Untaken)
        takeBody(walls);
    if (m_bodyState != BodyState::Taken)
        return false;
    *centre = m_body + m_offset;
    return true;
}

void MnemoControl::loadParts(const std::vector<const Bam::EnginerySurface *> &records, qint32 modelId)
{
    // The flags are cleared before setupParts runs, so the dirty and changed bits that its
    // showPart calls set are kept.
    m_flags = 0;
    m_meshes.reserve(m_meshes.size() + records.size());
    m_partIndex.reserve(m_partIndex.size() + records.size());
    Bam::GeometryOrigin origin;
    origin.model = modelId;
    origin.kind = "enginery surface";
    for (const Bam::EnginerySurface *record : records) {
        if (!record)
            continue;
        // A mesh with a repeated signature is still stored: part() cannot reach it, but it counts
        // in meshExtent, takeBody and renderSource.
        m_meshes.push_back(MnemoSurface::fromEnginery(*record, origin));
        // The first part of a signature keeps it.
        if (partIndex(record->Signature) < 0)
            m_partIndex.emplace_back(record->Signature, quint32(m_meshes.size() - 1));
    }
    m_bodyState = BodyState::Untaken;
    // Comes last because choosing parts by key needs the finished index. Being virtual, it could
    // not reach the concrete class from this class's constructor.
    setupParts();
}

void MnemoControl::writeRenderState(SG::RenderControl &record)
{
    const float a = alphaFactor();
    record.visible = testFlag(PlacedFlag) && testFlag(ShownFlag);
    record.opacity = a;
    record.markerColour = scaledAlpha(m_markerColor, a);
    record.offset = m_offset;
    record.pivot = m_pivot;
    record.angle = m_angle;
    if (m_graph)
        record.graphColour = scaledAlpha(m_graph->colour, a);
    if (testFlag(PartsDirtyFlag)) {
        record.drawnParts = QVector<quint32>(m_drawnParts.cbegin(), m_drawnParts.cend());
        setFlag(PartsDirtyFlag, false);
    }
    for (const quint32 n : m_drawnParts) {
        // A part the record has no entry for is logged and skipped, so the index below stays
        // inside record.parts.
        if (n >= record.parts.size()) {
            qCritical() << "MnemoControl" << devId() << "drawn part" << n << "has no render record";
            continue;
        }
        SG::Surface &entry = record.parts[n];
        // Brings in the unscaled colours first; scaling what the record held from the last time
        // would fade it further on every call.
        m_meshes[n].copyStyle(entry);
        entry.fill = scaledAlpha(entry.fill, a);
        entry.edge = scaledAlpha(entry.edge, a);
    }
}

SG::ControlSource MnemoControl::renderSource() const
{
    // The parts and the graph are borrowed pointers into the control: the source is usable only
    // while the control lives and its meshes stay put. Parts keep the mesh order, so the drawn
    // indices fit both lists.
    SG::ControlSource source;
    source.parts.reserve(int(m_meshes.size()));
    for (const MnemoSurface &mesh : m_meshes)
        source.parts.append(&mesh);
    source.drawnParts = QVector<quint32>(m_drawnParts.cbegin(), m_drawnParts.cend());
    source.anchored = m_anchor.anchored;
    source.anchorPosition = m_anchor.position;
    source.markerKind = m_markerKind;
    source.drawLayer = m_drawLayer;
    source.graph = m_graph.get();
    return source;
}

QDebug operator<<(QDebug debug, const MnemoControl &control)
{
    // Restores the caller's stream settings on return, which nospace would otherwise leave
    // changed.
    QDebugStateSaver saver(debug);
    debug.nospace() << control.devId() << " std::vector(";
    bool first = true;
    for (const MnemoSurface &mesh : control.meshes()) {
        if (!first)
            debug << ", ";
        debug << mesh;
        first = false;
    }
    debug << ')';
    return debug;
}

} // namespace Quor::Ferlo::Engine
