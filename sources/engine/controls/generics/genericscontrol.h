#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/generics/genericobject.h"
#include "zenkot/units/storedrecords.h"

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

#include <utility>
#include <vector>

namespace Quor::Ferlo {
class IStoredChannelProp;
}

namespace Quor::Ferlo::Engine::Controls {

// The shared base of the seven generic controls. Their look is data: every
// part but "C" is drawn in three layers (the skin's colour of the
// enginery's subginery, then the project's surfaces, then the surfaces the
// controller reports), and only "S" and "C" answer a touch. fullScreenMode
// is set from outside (the ventilation unit the generic belongs to) and
// read by the generic labels. No gesture of a generic control consults the
// configuration state.
class GenericsControl : public MnemoControlTemplate<Logic::Entities::EngineryObject>
{
    Q_OBJECT
    Q_PROPERTY(bool fullScreenMode READ fullScreenMode WRITE setFullScreenMode NOTIFY fullScreenModeChanged)

public:
    explicit GenericsControl(Logic::Entities::EngineryShell *equipment);

    bool fullScreenMode() const { return m_fullScreenMode; }
    // Stores and notifies only a change, then shows or hides the control as
    // MnemoControl::setFullScreenMode does (hidden, it cannot be picked until
    // the next set or bind). Hides the base's setter on purpose: a generic's
    // flag always follows this property.
    void setFullScreenMode(bool on);

    // The project's surfaces of the enginery, read once at construction.
    const std::vector<Zenkot::GenericSurface> &attributeSurfaces() const { return m_attributeSurfaces; }
    // The generic side of the equipment; null when it is none.
    Logic::Entities::IGenericObject *generic() const { return m_generic; }
    // What the controller reported last (empty without a generic object).
    const QList<Zenkot::GenericSurface> &liveSurfaces() const;

    // Colours every part but "C" from the skin, then the attribute
    // surfaces, then live, in order; an invalid colour keeps the layer
    // below, a surface naming no part is skipped, a given useLight or
    // writeToDepth sets the part's flag. Allocates nothing.
    void applySurfaces(const QList<Zenkot::GenericSurface> &live);

    // Follows the surfaces (rebuilding the parts at once) and the kind's
    // own channel (a colour update at the next tick), then rebuilds.
    void bindEquipment() override;
    void unbindEquipment() override;

public slots:
    // The parts lists rebuilt and recoloured from the current surfaces.
    virtual void registerSurfaces();

signals:
    void fullScreenModeChanged();

protected:
    // Every part but "C" drawn, "S" and "C" picked; colours come with the
    // bind (parts are set up on a model-building thread).
    void setupParts() override;
    void registerSurfaceList(const QList<Zenkot::GenericSurface> &live);
    // The colour update's share of the layers: the symbol "S" again (the
    // kinds paint their state over it), and every part only when the skin's
    // colour or border changed since the layers were last applied; the
    // surfaces themselves change through registerSurfaces, which applies all.
    void refreshSurfaces();
    // The channel of the kind whose change recolours the marker; none by default.
    virtual IStoredChannelProp *watchedChannel() const { return nullptr; }

private:
    static void applyLayer(MnemoSurface &mesh, const Zenkot::GenericSurface &surface);
    static void applySkin(MnemoSurface &mesh, const QColor &base, float width);

    Logic::Entities::IGenericObject *m_generic = nullptr;
    std::vector<Zenkot::GenericSurface> m_attributeSurfaces;
    // Resolved when the parts are set up, so that a colour update looks up
    // only what the controller reported: every part but "C", and the part
    // of each attribute surface that names one (in order).
    std::vector<MnemoSurface *> m_skinParts;
    std::vector<std::pair<MnemoSurface *, const Zenkot::GenericSurface *>> m_attributeParts;
    bool m_fullScreenMode = false;
    // What applySurfaces last coloured the parts with; invalid until then
    // and after the parts were set up again.
    QColor m_appliedBase;
    float m_appliedWidth = 0;
    QMetaObject::Connection m_surfacesConnection;
    QMetaObject::Connection m_watchedConnection;
};

// Typed access to the kind's object; adds no members and no meta-object.
template<typename T>
class BaseGenericsControlTemplate : public GenericsControl
{
public:
    using GenericsControl::GenericsControl;

    T *equipment() const { return static_cast<T *>(MnemoControl::equipment()); }
};

// A list or slider a generic control opens under a held finger: made by the
// root UI control from its QML name with the options, parented to the scene
// item, given the press point through its function "open". The control
// holds it weakly; a new open releases the old one first, and a control
// that goes away takes it along.
class GenericsPopup
{
public:
    GenericsPopup() = default;
    GenericsPopup(const GenericsPopup &) = delete;
    GenericsPopup &operator=(const GenericsPopup &) = delete;
    ~GenericsPopup() { release(); }

    bool isOpen() const { return !m_item.isNull(); }
    QQuickItem *item() const { return m_item; }
    // False when the shell made no item.
    bool open(const MnemoControl &control, const QString &name, const QVariantMap &options, const QPoint &pos);
    // pos (scene item coordinates) in the item's own.
    QPointF toItem(const MnemoControl &control, const QPoint &pos) const;
    void release();

private:
    QPointer<QQuickItem> m_item;
};

} // namespace Quor::Ferlo::Engine::Controls
