#pragma once

#include "bam/entitykinds.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemosurface.h"

#include <QColor>
#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QVector3D>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Quor::Ferlo::Bam {
class EnginerySurface;
}

namespace Quor::Ferlo::Logic {
class BamConfigurator;
}

namespace Quor::Ferlo::Logic::Entities {
class EngineryShell;
}

namespace Quor::Ferlo::Engine {

class ISubgineryLayers;
class Mnemo;
class MnemoLabelControl;
class SubgineryState;
class TriangleTree;
struct MnemoGraph;

namespace SG {
struct ControlSource;
struct RenderControl;
} // namespace SG

// The base of every equipment control of the scene: the marker meshes of
// one enginery keyed by their signature character, which of them are drawn
// and which answer taps, three alpha factors, a colour, an offset and a
// rotation, a flag word, the bound enginery and the configuration state. A
// concrete control chooses its parts (setupParts), colours them from the
// equipment's state (updateColors) and answers the scene's input.
//
// Invariants: every index in drawnParts, touchParts and the part index is
// an index of meshes; the QObject parent is the MnemoModel holding the
// control. The render thread never reads a control: writeRenderState copies
// what it draws into its render record while the scene graph synchronises.
// Threads: constructed (and given its parts) on a model-building thread,
// reading only shared state; everything else on the GUI thread.
class MnemoControl : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "anonymous")
    Q_PROPERTY(bool active READ active CONSTANT)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)

public:
    enum Flag : quint32 {
        ActiveFlag = 0x01,     // only active controls are picked
        PlacedFlag = 0x02,     // placed in the current location's model
        PressedFlag = 0x04,    // the pointer holds the control
        ChangedFlag = 0x08,    // needs a colour update on the next scene tick
        ShownFlag = 0x10,      // parts drawn and pickable
        PartsDirtyFlag = 0x20, // the drawn-part list must reach the render record again
        UpdatingFlag = 0x40,   // inside the colour update the scene's poll runs
        AnimatingFlag = 0x80,  // the pending change is the look's own animation
    };

    // Where labels and focus attach.
    struct Anchor
    {
        QVector3D position;
        bool anchored = false;
        bool unobstructed = false; // written by the scene's label-visibility pass
    };

    explicit MnemoControl(Logic::Entities::EngineryShell *equipment);
    ~MnemoControl() override;

    // Parts by key.
    MnemoSurface *part(char key);
    const MnemoSurface *part(char key) const;
    // Appends the part to the drawn ones (no duplicate check); parts dirty,
    // changed and stateChanged even for an unknown key.
    void showPart(char key);
    // Appends the part to the touch parts; nothing for an unknown key.
    void overlayPart(char key);
    void clearParts();
    void clearOverlayParts();
    void setPartsChanged(bool changed);
    bool partsChanged() const { return testFlag(PartsDirtyFlag); }

    // Each sets or clears its bit, then marks the control changed and emits
    // stateChanged, whether or not the bit changed.
    void setActive(bool on) { setFlagAndNotify(ActiveFlag, on); }
    void setPlaced(bool on) { setFlagAndNotify(PlacedFlag, on); }
    void setPressed(bool on) { setFlagAndNotify(PressedFlag, on); }
    void setFullScreenMode(bool on) { setFlagAndNotify(ShownFlag, on); }
    bool active() const { return testFlag(ActiveFlag); }
    bool isPlaced() const { return testFlag(PlacedFlag); }
    bool isPressed() const { return testFlag(PressedFlag); }
    bool isChanged() const { return testFlag(ChangedFlag); }
    // Changed only because its look moves on by itself (a blink, a fade):
    // the colour update asked for the next one. Any other change clears it.
    bool isAnimating() const { return testFlag(AnimatingFlag); }
    bool isFullScreenMode() const { return testFlag(ShownFlag); }
    quint32 flags() const { return m_flags; }

    // Store, mark changed and notify when the value differs (a NaN always does).
    void setPulseFactor(float factor);
    void setOpacity(float opacity);
    void setHighlightFactor(float factor);
    float pulseFactor() const { return m_pulseFactor; }
    float opacity() const { return m_opacity; }
    float highlightFactor() const { return m_highlightFactor; }
    float alphaFactor() const { return m_pulseFactor * m_opacity * m_highlightFactor; }

    void setOffset(float x, float y, float z);
    QVector3D offset() const { return m_offset; }
    // Rotation of the drawn parts in degrees about the x axis through pivot;
    // marks changed and notifies when either differs.
    void setRotation(const QVector3D &pivot, float angle);
    QVector3D pivot() const { return m_pivot; }
    float angle() const { return m_angle; }

    // No flag, no signal.
    void setMarkerKind(int kind) { m_markerKind = qint16(kind); }
    int markerKind() const { return m_markerKind; }
    void setMarkerColor(const QColor &colour) { m_markerColor = colour; }
    QColor markerColor() const { return m_markerColor; }
    void setDrawLayer(int layer) { m_drawLayer = layer; }
    int drawLayer() const { return m_drawLayer; }

    // 0 not configuring, 1 the enginery belongs to the configured manager,
    // 2 another manager is being configured. updateConfigState calls
    // setConfigSelected on entering and on leaving state 1 only, and marks
    // the control changed when its state moved or it is a target (whose
    // marker shows the configurator's selection).
    int configState() const { return m_configState; }
    void updateConfigState(bool configuring, int managerId);
    // The configurator that sets that state: the scene's, or the
    // process-wide one outside a scene.
    Logic::BamConfigurator *configurator() const;

    Logic::Entities::EngineryShell *equipment() const { return m_equipment; }
    Q_INVOKABLE int devId() const;
    bool valid() const;
    Bam::SubgineryType::Enum group() const;
    Bam::EngineryType::Enum engineryType() const;
    // The parent as a model; null when it is not one.
    Q_INVOKABLE Quor::Ferlo::Engine::MnemoModel *model() const;
    // The scene item showing the model (the model's parent); null outside one.
    Mnemo *scene() const;
    // The scene showing the model (the model's parent), when it answers layers.
    ISubgineryLayers *sceneLayers() const;
    // The root UI control's state of the control's kind; null for a kind
    // outside 0..15 or without a root UI control.
    SubgineryState *subgineryState() const;

    // Set through setAnchor, which also forgets the device's body taken for
    // the old anchor.
    const Anchor &anchor() const { return m_anchor; }
    // Whether the label is seen from the eye, for the scene's label-visibility pass.
    void setAnchorUnobstructed(bool unobstructed) { m_anchor.unobstructed = unobstructed; }
    const std::vector<MnemoSurface> &meshes() const { return m_meshes; }
    const std::vector<quint32> &drawnParts() const { return m_drawnParts; }
    const std::vector<quint32> &touchParts() const { return m_touchParts; }
    std::shared_ptr<MnemoGraph> graph() const { return m_graph; }
    void setGraph(std::shared_ptr<MnemoGraph> graph) { m_graph = std::move(graph); }

    // (max - min) of x, y and z over the vertices the meshes' indices name;
    // (0, 0, 0) without meshes.
    QVector3D meshExtent() const;
    // The box everything the scene draws of the control takes in its model:
    // the drawn parts as placed (moved by the offset, or turned about the
    // pivot), the billboard marker on the anchor (turned to any heading) and
    // the lighting-area graph. False when nothing is drawn of it.
    bool drawnBounds(QVector3D *low, QVector3D *high) const;
    // The box the control may be drawn in until its look's own animation
    // has stepped again: drawnBounds, unless that animation moves its parts.
    virtual bool movingBounds(QVector3D *low, QVector3D *high) const { return drawnBounds(low, high); }
    // The widest edge line of the drawn parts, in target pixels; 0 without edges.
    float drawnLineWidth() const;
    // Whether the scene draws something of it at all: placed and shown, its
    // kind's layer not faded out, and a part, a marker or a graph to draw.
    bool drawsSomething() const;
    // Anchors the control's label there (not seen until the scene's
    // label-visibility pass says so).
    void setAnchor(const QVector3D &position);
    // Where the device is drawn for a label anchored inside one of the walls
    // (the triangle tree of the control's model), moved by the offset: the
    // middle of the marker part nearest to the anchor (of parts as near, the
    // smallest, so that a wide part such as a camera's view on the floor
    // never stands for the device) that stands out of the anchor's wall. A
    // part holding the anchor (a camera's view from its lens, a pipe through
    // the wall) never stands for the device: it tells nothing of the side
    // the device is on, and its middle may lie in another room; nor does a
    // part sunk in the wall with the anchor, which is seen from nowhere.
    // Taken on the first call after the anchor or the parts are set; false
    // without such a part. For an anchor in the open it is false or lies
    // inside a wall, never seen.
    bool bodyCentre(const TriangleTree &walls, QVector3D *centre);

    // One mesh per record, keyed by its signature (a repeated key keeps its
    // first mesh); clears the flags, then setupParts.
    void loadParts(const std::vector<const Bam::EnginerySurface *> &records, qint32 modelId = -1);

    // Copies the drawing state into the control's render record (sync only).
    void writeRenderState(SG::RenderControl &record);
    // What packing a render model reads of the control.
    SG::ControlSource renderSource() const;

    // The layer fade: the kind's layer state through the step table
    // (0, 1, 1), times the layer's opacity. Keeps the opacity when the
    // scene has no layer for the control's kind.
    virtual void updateOpacity();
    // The layer position of the control's kind through steps (a value per
    // collapsed, expanded and exclusive state, interpolated while moving),
    // times the layer's opacity when asked. False when the scene has no
    // layer for the kind.
    bool layerFade(const float (&steps)[3], bool timesLayerOpacity, float *value) const;
    virtual void tap(int part);
    virtual void longPress(int part, const QPoint &pos);
    virtual void dragTo(const QPoint &pos);
    virtual void hold(int part, const QPoint &pos);
    virtual void release();
    // The equipment's own bar, without the scene's framing, for where the
    // building is not drawn; false when the kind has none (the page then
    // opens the inspector).
    Q_INVOKABLE virtual bool openEquipmentBar() { return false; }
    // Follows the equipment's validity and state; shows the control.
    virtual void bindEquipment();
    // Stops following the equipment; clears every flag.
    virtual void unbindEquipment();

    static constexpr float layerSteps[3] = {0.0f, 1.0f, 1.0f};
    // Markers that show only while their subginery is shown alone.
    static constexpr float exclusiveSteps[3] = {0.0f, 0.0f, 1.0f};

    // The scene's poll: updateColors, with what it asks for its own
    // repaint counted as the look's animation.
    void updateColorsFromScene();

public slots:
    void setChanged();
    // For a look that times its own next step: that step is its animation
    // (repainted on the scene's animation tick while the control is seen),
    // unless another change is already waiting.
    void animate();
    // The base clears the changed flag.
    virtual void updateColors();

    // The label controls over this control: told when it goes, and asked
    // to re-decide their items by updateLabels. A site has one label per
    // control, and a connection each cost it tens of megabytes.
    void addLabel(MnemoLabelControl *label) { m_labels.push_back(label); }
    void removeLabel(MnemoLabelControl *label);
    void updateLabels();

signals:
    void validChanged();
    void stateChanged();

protected:
    virtual void setupParts() = 0;
    virtual void setConfigSelected(bool selected);

private:
    bool testFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flag flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~quint32(flag)); }
    void setFlagAndNotify(Flag flag, bool on);
    int partIndex(char key) const; // -1 for a signature without a part
    // The bounds over the vertices the meshes' indices name; false without a vertex.
    bool meshBounds(QVector3D &low, QVector3D &high) const;
    void takeBody(const TriangleTree &walls);
    void setFactor(float &stored, float value);
    void equipmentValidChanged();

    QVector3D m_offset;
    float m_pulseFactor = 1.0f;
    float m_opacity = 1.0f;
    float m_highlightFactor = 1.0f;
    Anchor m_anchor;
    std::vector<quint32> m_drawnParts;
    std::vector<quint32> m_touchParts;
    // Signature to mesh, in load order: a control has a handful of parts,
    // and a site a hundred thousand controls.
    std::vector<std::pair<char, quint32>> m_partIndex;
    // A site has a hundred thousand controls: the small values are kept
    // narrow and the fields ordered so that no gap is left between them
    // (the light controls stay in the allocator's smaller size class).
    quint32 m_flags = 0;
    qint16 m_markerKind = -1;
    qint8 m_configState = 0; // 0, 1 (target) or 2 (another line's)
    enum class BodyState : qint8 { Untaken, None, Taken };
    BodyState m_bodyState = BodyState::Untaken;
    QColor m_markerColor;
    // bodyCentre without the offset, when taken.
    QVector3D m_body;
    int m_drawLayer = 0;
    Logic::Entities::EngineryShell *m_equipment;
    std::vector<MnemoSurface> m_meshes;
    std::shared_ptr<MnemoGraph> m_graph;
    QVector3D m_pivot;
    float m_angle = 0.0f;
    QMetaObject::Connection m_validConnection;
    QMetaObject::Connection m_stateConnection;
    std::vector<MnemoLabelControl *> m_labels;
};

// A control of one enginery class: equipment() answers it as T (the
// factory only hands a control the class it was made for).
template<typename T>
class MnemoControlTemplate : public MnemoControl
{
public:
    explicit MnemoControlTemplate(Logic::Entities::EngineryShell *equipment)
        : MnemoControl(equipment)
    {
    }

    T *equipment() const { return static_cast<T *>(MnemoControl::equipment()); }
};

// "<devId> std::vector(<key>, <key>, ...)".
QDebug operator<<(QDebug debug, const MnemoControl &control);

} // namespace Quor::Ferlo::Engine
