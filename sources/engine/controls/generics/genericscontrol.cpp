/*
 * Draws generic controls from layered surface data and manages the popups they open. setupParts
 * resolves the parts once into pointer lists, applySurfaces paints all layers through them, and
 * refreshSurfaces repaints only the symbol unless the skin changed. Binding sends updates of the
 * surfaces to a full rebuild and those of the kind's own channel to setChanged. The pointer lists
 * hold only until the parts are next cleared, so setup must come before painting.
 */
#include "engine/controls/generics/genericscontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemo.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/skin.h"
#include "zenkot/units/storedchannel.h"

#include <QMetaObject>

#include <algorithm>
#include <new>
#include <type_traits>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// Qt 5 keeps QColor's assignment out of line, its copy constructor inline;
// the layers write a few dozen colours per update. (QColor is trivially
// destructible, so constructing over the old one is sound.)
static_assert(std::is_trivially_destructible<QColor>::value, "a colour is overwritten in place");
// value must not be target itself, since the copy is built over target's storage.
inline void genericsSetColour(QColor &target, const QColor &value)
{
    new (&target) QColor(value);
}

} // namespace

GenericsControl::GenericsControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
    , m_generic(dynamic_cast<Logic::Entities::IGenericObject *>(equipment))
{
    if (m_generic)
        m_attributeSurfaces = m_generic->surfacesParams();
}

const QList<Zenkot::GenericSurface> &GenericsControl::liveSurfaces() const
{
    // Gives the returned reference something lasting to refer to when there is no generic object.
    static const QList<Zenkot::GenericSurface> none;
    return m_generic ? m_generic->surfaces()->stored().value : none;
}

void GenericsControl::setFullScreenMode(bool on)
{
    if (on == m_fullScreenMode)
        return;
    // Stored before the signal, so that a listener reading the property gets the new value.
    m_fullScreenMode = on;
    emit fullScreenModeChanged();
    MnemoControl::setFullScreenMode(on);
}

void GenericsControl::setupParts()
{
    clearOverlayParts();
    clearParts();
    m_skinParts.clear();
    m_attributeParts.clear();
    // An invalid colour marks the new parts as unpainted and makes the next refreshSurfaces apply
    // every layer.
    m_appliedBase = QColor();
    for (const MnemoSurface &mesh : meshes()) {
        if (mesh.key == 'C')
            continue;
        showPart(char(mesh.key));
        if (MnemoSurface *shown = part(char(mesh.key)))
            m_skinParts.push_back(shown);
    }
    overlayPart('S');
    overlayPart('C');
    // The list keeps addresses of elements of m_attributeSurfaces, so that vector must not be
    // changed after construction. Surfaces naming no part are left out here, which spares each
    // repaint the lookup.
    for (const Zenkot::GenericSurface &surface : m_attributeSurfaces) {
        if (MnemoSurface *named = part(surface.signature))
            m_attributeParts.emplace_back(named, &surface);
    }
}

void GenericsControl::registerSurfaceList(const QList<Zenkot::GenericSurface> &live)
{
    setupParts();
    applySurfaces(live);
}

void GenericsControl::registerSurfaces()
{
    registerSurfaceList(liveSurfaces());
}

void GenericsControl::applyLayer(MnemoSurface &mesh, const Zenkot::GenericSurface &surface)
{
    if (surface.fillColor.isValid())
        genericsSetColour(mesh.fill, surface.fillColor);
    if (surface.edgeColor.isValid())
        genericsSetColour(mesh.edge, surface.edgeColor);
    // Tests whether the option was given, not its value: a given false still switches the light
    // off, while an absent one keeps the layer below.
    if (surface.useLight)
        mesh.lit = *surface.useLight;
    if (surface.writeToDepth)
        mesh.depthWrite = *surface.writeToDepth;
}

// Overwrites everything a layer can set, so it has to run before applyLayer on the same part.
void GenericsControl::applySkin(MnemoSurface &mesh, const QColor &base, float width)
{
    genericsSetColour(mesh.fill, base);
    genericsSetColour(mesh.edge, base);
    mesh.lineWidthFactor = width;
    // The scene's defaults, so that an option no longer given is undone.
    mesh.lit = true;
    mesh.depthWrite = false;
}

namespace {

QColor genericsSkinColour(const Logic::Skin *skin, const MnemoControl &control)
{
    return skin ? skin->getColorBySubginery(int(control.group())) : QColor(Qt::white);
}

float genericsSkinWidth(const Logic::Skin *skin)
{
    return skin ? float(skin->lighting.switchingLightBorderThickness) : 1.0f;
}

} // namespace

void GenericsControl::applySurfaces(const QList<Zenkot::GenericSurface> &live)
{
    const Logic::Skin *skin = currentSkin();
    const QColor base = genericsSkinColour(skin, *this);
    const float width = genericsSkinWidth(skin);
    // Later layers win field by field. If an attribute surface gives only a red fill and a live
    // one only a blue edge, the part ends red with a blue edge, and the skin's colour shows in
    // neither.
    for (MnemoSurface *mesh : m_skinParts)
        applySkin(*mesh, base, width);
    for (const auto &entry : m_attributeParts)
        applyLayer(*entry.first, *entry.second);
    for (const Zenkot::GenericSurface &surface : live) {
        if (MnemoSurface *mesh = part(surface.signature))
            applyLayer(*mesh, surface);
    }
    genericsSetColour(m_appliedBase, base);
    m_appliedWidth = width;
}

void GenericsControl::refreshSurfaces()
{
    const QList<Zenkot::GenericSurface> &live = liveSurfaces();
    const Logic::Skin *skin = currentSkin();
    const QColor base = genericsSkinColour(skin, *this);
    const float width = genericsSkinWidth(skin);
    MnemoSurface *symbol = part('S');
    // The short path needs a symbol and parts already painted with this same colour and width;
    // otherwise the other parts would keep an outdated look.
    if (!symbol || !m_appliedBase.isValid() || base != m_appliedBase || width != m_appliedWidth) {
        applySurfaces(live);
        return;
    }
    // The symbol's three layers, as applySurfaces gives them.
    if (std::find(m_skinParts.begin(), m_skinParts.end(), symbol) != m_skinParts.end())
        applySkin(*symbol, base, width);
    // The whole list is walked because several surfaces may name the symbol, and their order
    // decides the result.
    for (const auto &entry : m_attributeParts) {
        if (entry.first == symbol)
            applyLayer(*symbol, *entry.second);
    }
    for (const Zenkot::GenericSurface &surface : live) {
        if (surface.signature == 'S')
            applyLayer(*symbol, surface);
    }
}

void GenericsControl::bindEquipment()
{
    MnemoControlTemplate::bindEquipment();
    // Cut first so that a repeated bind does not leave two links, each rebuilding the parts on one
    // update.
    disconnect(m_surfacesConnection);
    disconnect(m_watchedConnection);
    if (m_generic)
        m_surfacesConnection = connect(m_generic->surfaces(), &IStoredChannelProp::updated, this,
                                       &GenericsControl::registerSurfaces);
    if (IStoredChannelProp *own = watchedChannel())
        m_watchedConnection = connect(own, &IStoredChannelProp::updated, this, &MnemoControl::setChanged);
    // Runs without waiting for an update, and also for equipment that is no generic object, which
    // then gets the skin's colours alone.
    registerSurfaces();
}

void GenericsControl::unbindEquipment()
{
    disconnect(m_surfacesConnection);
    disconnect(m_watchedConnection);
    MnemoControlTemplate::unbindEquipment();
}

bool GenericsPopup::open(const MnemoControl &control, const QString &name, const QVariantMap &options,
                         const QPoint &pos)
{
    // The old popup goes even if no new item can be made, so after a failure nothing is open.
    release();
    RootUIControl *root = RootUIControl::instance();
    QQuickItem *item = root ? root->createItem(name, options) : nullptr;
    if (!item)
        return false;
    // Over the scene, so that the scene's input keeps the finger.
    if (Mnemo *scene = control.scene())
        item->setParentItem(scene);
    m_item = item;
    // The function is found by name and argument type. An untyped QML function takes QVariant
    // arguments, hence the point is wrapped.
    QMetaObject::invokeMethod(item, "open", Q_ARG(QVariant, QVariant(pos)));
    return true;
}

QPointF GenericsPopup::toItem(const MnemoControl &control, const QPoint &pos) const
{
    if (!m_item)
        return QPointF(pos);
    const Mnemo *scene = control.scene();
    // Without a scene item, pos is read as coordinates of the window's scene instead.
    return scene ? m_item->mapFromItem(scene, QPointF(pos)) : m_item->mapFromScene(QPointF(pos));
}

void GenericsPopup::release()
{
    if (!m_item)
        return;
    QQuickItem *item = m_item;
    // Cleared before the item is handed over, so a release arriving during that call finds nothing
    // to release twice.
    m_item = nullptr;
    releaseSceneItem(item);
}

} // namespace Quor::Ferlo::Engine::Controls
