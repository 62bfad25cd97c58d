/*
 * Runs the shading controls: a tap stops the shade, a held finger opens a lever, and drag and
 * release are passed on to it. ShadeControl does the shared work and asks its subclasses for the
 * lever, the motion and the colours. Moving or releasing a lever that is not open does nothing, so
 * the touch handlers need not track whether opening worked. updateColors() picks blinking, pulsing
 * or still colours, and the first two call setChanged() to keep the animation going.
 */
#include "engine/controls/shading/shadingcontrols.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemo.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/skin.h"

#include <QMetaObject>

#include <cmath>

namespace Quor::Ferlo::Engine::Controls {

namespace {

void fillShadePart(MnemoControl &control, char key, const QColor &colour)
{
    if (MnemoSurface *surface = control.part(key))
        surface->fill = colour;
}

// The kind's three colours from a set that carries all three kinds.
template<typename Block>
ShadeColours shadeColoursOf(const Block &block, Bam::EngineryType::Enum type)
{
    switch (type) {
    case Bam::EngineryType::Blind:
        return {block.blindFrame, block.blindRoll, block.blindClick};
    case Bam::EngineryType::Curtain:
        return {block.curtainFrame, block.curtainRoll, block.curtainClick};
    // Shutter colours also serve any type that is neither blind nor curtain.
    default:
        return {block.shutterFrame, block.shutterRoll, block.shutterClick};
    }
}

} // namespace

double motionPulse(qint64 sceneMs)
{
    // The remainder keeps the dividend's sign, so a negative clock is shifted up: -500 becomes
    // 1500, then t = 0.75, u = 0.25 and the pulse is 0.5.
    qint64 phase = sceneMs % 2000;
    if (phase < 0)
        phase += 2000;
    const double t = double(phase) / 2000.0;
    const double u = t < 0.5 ? t : 1.0 - t;
    return std::max(2.0 * u, 0.1);
}

int wholeOfHundredths(const QVariant &raw)
{
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // Floor after adding a half, unlike std::lround: -4550 gives -45, not -46.
    return int(std::floor(value / 100.0 + 0.5));
}

bool ShadingLever::changed() const
{
    return m_item && m_item->property("changed").toBool();
}

bool ShadingLever::open(const MnemoControl &control, const char *name, const QVariant &object, const QPoint &pos)
{
    // A control holds at most one lever, so an older one goes back first.
    release();
    RootUIControl *root = RootUIControl::instance();
    QQuickItem *item = root ? root->createItem(QLatin1String(name), {{QStringLiteral("object"), object}}) : nullptr;
    if (!item)
        return false;
    // Over the scene, so that the scene's input keeps the finger.
    if (Mnemo *scene = control.scene())
        item->setParentItem(scene);
    m_item = item;
    QMetaObject::invokeMethod(item, "open", Q_ARG(QVariant, QVariant(pos.x())), Q_ARG(QVariant, QVariant(pos.y())));
    return true;
}

void ShadingLever::moveTo(const MnemoControl &control, const QPoint &pos)
{
    if (!m_item)
        return;
    const Mnemo *scene = control.scene();
    // updatePos takes lever coordinates, while the finger arrives in those of the scene item.
    const QPointF local = scene ? m_item->mapFromItem(scene, QPointF(pos)) : m_item->mapFromScene(QPointF(pos));
    QMetaObject::invokeMethod(m_item, "updatePos", Q_ARG(QVariant, QVariant(local)));
}

void ShadingLever::release()
{
    if (!m_item)
        return;
    // The member is cleared before the item is handed back, so a nested release() finds nothing to
    // do.
    QQuickItem *item = m_item;
    m_item = nullptr;
    if (RootUIControl *root = RootUIControl::instance()) {
        root->releaseItem(&item);
    } else {
        // Without a root the item leaves the scene at once but is deleted later, as one of its own
        // handlers may still be running.
        item->setParentItem(nullptr);
        item->deleteLater();
    }
}

void ShadeControl::tap(int part)
{
    Q_UNUSED(part)
    // Stopping is always safe, so even invalid equipment gets it.
    if (equipment())
        stopShade();
}

void ShadeControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    if (!equipment() || !valid())
        return;
    m_lever.open(*this, leverName(), leverObject(), pos);
}

void ShadeControl::dragTo(const QPoint &pos)
{
    m_lever.moveTo(*this, pos);
}

void ShadeControl::release()
{
    m_lever.release();
}

void ShadeControl::setupParts()
{
    showPart('F');
    showPart('R');
    overlayPart('F');
    overlayPart('R');
    overlayPart('C');
    for (const char key : {'F', 'R'}) {
        if (MnemoSurface *surface = part(key))
            surface->depthWrite = true;
    }
}

void ShadeControl::updateColors()
{
    MnemoControl::updateColors();
    if (!equipment())
        return;
    // Order matters: invalid equipment blinks even if it reports motion, and stillAlpha() is asked
    // last. The subclasses dereference the equipment unchecked, relying on the null test above.
    if (!valid()) {
        blinkInvalid();
        return;
    }
    if (isMoving()) {
        setPartColors(motionPulse(sceneClockMs.load()));
        // The pulse needs the next tick too.
        setChanged();
        return;
    }
    setPartColors(stillAlpha());
}

void ShadeControl::blinkInvalid()
{
    QColor colour = lightingPalette().lightInvalid;
    // A sawtooth: 750 ms into the period gives alpha 0.5, and at 1500 ms it drops back to 0.
    colour.setAlphaF(double(sceneClockMs.load() % 1500) / 1500.0);
    for (const char key : {'F', 'R', 'C'})
        fillShadePart(*this, key, colour);
    setChanged();
}

void ShadeControl::setPartColors(double rollAlpha)
{
    const ShadeColours kind = colours();
    QColor roll = kind.roll;
    // A blind's still alpha can exceed 1.0 when its angle passes 90 degrees, hence the clamp.
    roll.setAlphaF(std::clamp(rollAlpha, 0.0, 1.0));
    fillShadePart(*this, 'F', kind.frame);
    fillShadePart(*this, 'R', roll);
    fillShadePart(*this, 'C', kind.click);
}

ShadeColours ShadingControl::colours() const
{
    static const Logic::ShadingSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return shadeColoursOf(skin ? skin->shading : defaults, engineryType());
}

void ShadingControl::longPress(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
    // Only an unused lever gives way to the bar: once an action went out,
    // the finger keeps operating the lever.
    if (!m_lever.isOpen() || m_lever.changed())
        return;
    m_lever.release();
    openModalBar(QLatin1String(barName), {{QStringLiteral("control"), QVariant::fromValue<QObject *>(this)},
                                          {QStringLiteral("object"), leverObject()}});
}

template<typename T>
QVariant ShadingControlTemplate<T>::leverObject() const
{
    return barObject(equipment());
}

// leverObject() is defined in this source file, so each object class needs an instantiation here
// or the link fails.
template class ShadingControlTemplate<Logic::Entities::BlindObject_>;
template class ShadingControlTemplate<Logic::Entities::CurtainObject_>;
template class ShadingControlTemplate<Logic::Entities::ShutterObject_>;

double BlindControl_::stillAlpha() const
{
    Logic::Entities::BlindObject_ *blind = equipment();
    const int level = wholeOfHundredths(blind->positionLevel()->value());
    const int angle = wholeOfHundredths(blind->positionAngle()->value());
    // Level 5000 and angle -4500 give 50 / 100 * |-45 / 90| = 0.25; an angle of 0 makes the roll
    // clear whatever the level.
    return level / 100.0 * std::abs(angle / 90.0);
}

double CurtainControl_::stillAlpha() const
{
    return wholeOfHundredths(equipment()->positionLevel()->value()) / 100.0;
}

double ShutterControl_::stillAlpha() const
{
    return wholeOfHundredths(equipment()->positionLevel()->value()) / 100.0;
}

ShadeColours MechControl::colours() const
{
    static const Logic::MechanicsSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return shadeColoursOf(skin ? skin->mechanic : defaults, engineryType());
}

template<typename T>
QVariant MechControlTemplate<T>::leverObject() const
{
    return barObject(equipment());
}

// Two instances serve three controls, as curtain and shutter share VeilObject; colours() still
// tells them apart by engineryType().
template class MechControlTemplate<Logic::Entities::BlindObject>;
template class MechControlTemplate<Logic::Entities::VeilObject>;

} // namespace Quor::Ferlo::Engine::Controls
