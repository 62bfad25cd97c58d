/*
 * Operates and paints a water valve through one channel, its position level, which counts in
 * hundredths of a percent. A tap writes a new position at once. A held finger goes through hold,
 * which creates the slider, dragTo, which passes the finger on, and release, which writes the
 * chosen value and gives the slider back. The static helpers convert between raw positions and
 * whole percent, and m_slider being null means no slider is up.
 */
#include "engine/controls/water/watervalvecontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemo.h"
#include "engine/rootuicontrol.h"
#include "logic/colorsblocks.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// The position as an unsigned 16-bit number; false when it is none.
bool waterValvePosition(const QVariant &value, quint16 *position)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Checked before narrowing: 65536 cast to 16 bits would become 0 and read as a closed valve.
    if (!ok || number < 0 || number > std::numeric_limits<quint16>::max())
        return false;
    *position = quint16(number);
    return true;
}

} // namespace

WaterValveControl::~WaterValveControl()
{
    // Nothing else would give the slider back.
    releaseSceneItem(m_slider);
}

int WaterValveControl::percentOf(const QVariant &position)
{
    quint16 raw = 0;
    if (!waterValvePosition(position, &raw))
        return 0;
    // Adding 50 before the integer division rounds halves up: 149 gives 1, 150 gives 2, and 9950
    // already gives 100.
    return (int(raw) + 50) / 100;
}

int WaterValveControl::tapTarget(const QVariant &position)
{
    quint16 raw = 0;
    // Any opening counts as open, even one that percentOf rounds to 0: a raw 1 gives 0, while a
    // raw 0 gives 10000.
    return waterValvePosition(position, &raw) && raw != 0 ? 0 : 10000;
}

std::optional<int> WaterValveControl::sliderTarget(const QVariant &curVal)
{
    bool ok = false;
    const double value = curVal.toDouble(&ok);
    // NaN and infinity convert without an error but have no whole percent. A finite 42.6 is
    // rounded to 43 and becomes 4300.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Clamped before scaling, so no value wraps.
    return int(std::clamp(std::lround(value), 0L, 100L)) * 100;
}

void WaterValveControl::tap(int part)
{
    Q_UNUSED(part)
    IStoredChannelProp *position = equipment()->positionLevel();
    position->setValue(QVariant(tapTarget(position->value())));
}

void WaterValveControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    if (!mayOperate(*this))
        return;
    RootUIControl *root = RootUIControl::instance();
    if (!root)
        return;
    // m_slider holds one item, so a slider left from an earlier hold is given back before its
    // pointer is overwritten.
    releaseSceneItem(m_slider);
    const QVariantMap options{{QStringLiteral("curVal"), percentOf(equipment()->positionLevel()->value())},
                              {QStringLiteral("cursor"), pos}};
    QQuickItem *item = root->createItem(QLatin1String(sliderName), options);
    if (!item)
        return;
    if (Mnemo *mnemo = scene())
        item->setParentItem(mnemo);
    m_slider = item;
}

void WaterValveControl::dragTo(const QPoint &pos)
{
    if (!m_slider)
        return;
    const Mnemo *mnemo = scene();
    // The slider expects the finger in its own coordinates; without a scene item the position is
    // taken as window scene coordinates.
    const QPointF local = mnemo ? m_slider->mapFromItem(mnemo, QPointF(pos)) : m_slider->mapFromScene(QPointF(pos));
    QMetaObject::invokeMethod(m_slider, "cursorMoved", Q_ARG(QVariant, QVariant(local)));
}

void WaterValveControl::release()
{
    // Without a slider, for example after a refused hold, there is no value to send and the valve
    // keeps its position.
    if (!m_slider)
        return;
    // Every release sends the slider's value, moved or not; a value that
    // cannot be read sends nothing rather than closing the valve.
    const QVariant curVal = m_slider->property("curVal");
    if (const std::optional<int> target = sliderTarget(curVal))
        equipment()->positionLevel()->setValue(QVariant(*target));
    else
        qWarning().noquote() << QStringLiteral("Water valve %1: slider value %2 is no number, nothing sent")
                                    .arg(devId())
                                    .arg(curVal.toString());
    // The member is cleared before the item is given back, so another release or dragTo finds no
    // slider and does nothing.
    QQuickItem *item = m_slider;
    m_slider = nullptr;
    releaseSceneItem(item);
}

void WaterValveControl::paintNormal(MnemoSurface &body)
{
    const QColor flow = airFlowColour(engineryType() == Bam::EngineryType::HeaterWaterValve ? 0 : 1);
    body.edge = flow;
    // The test uses the rounded percent, so a raw 9950 already paints as fully open and 9949 does
    // not. The edge keeps the circuit's colour either way.
    body.fill = percentOf(equipment()->positionLevel()->value()) > 99 ? flow : airPalette().inDisabled;
}

} // namespace Quor::Ferlo::Engine::Controls
