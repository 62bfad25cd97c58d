/*
 * Paints the fire, leakage and intruder markers and checks the PIN that arms or disarms an
 * intruder sensor. The three controls share the drawn part 'Z' and the look for invalid channels;
 * fire and leakage also share paintAlarmMarker, while the intruder marker adds a guard state. A
 * blinking marker calls setChanged on each pass to ask for the next one, and a still marker leaves
 * that out. A tap on an intruder marker opens the pad, whose entry goes through checkPin and the
 * common throttle to the sensor's guard.
 */
#include "engine/controls/alarm/alarmsensorcontrols.h"

#include "bam/root.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemo.h"
#include "engine/quorview.h"
#include "engine/subginerystate.h"
#include "logic/attemptthrottle.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"

namespace Quor::Ferlo::Engine::Controls {

namespace {

const Logic::AlarmSubgineryColors &alarmPalette()
{
    static const Logic::AlarmSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->alarm : defaults;
}

// The attention curve starting on the whole second (the shared one starts
// half a second later).
float alarmPulse()
{
    return float(attentionPulse(sceneClockMs.load() - 500));
}

// A missing channel counts as invalid, so a control without equipment shows the invalid look.
bool sensorChannelValid(const IStoredChannelProp *channel)
{
    return channel && channel->state() == StoreType::IsValid;
}

// Looks at the value alone; callers test sensorChannelValid as well, since the value means nothing
// while the channel is invalid.
bool sensorChannelOn(const IStoredChannelProp *channel)
{
    return channel && channel->value().toBool();
}

// Draws the outline in the invalid colour over a transparent fill, so the state reads differently
// from an alarm, and keeps the marker blinking.
void showSensorInvalid(MnemoControl &control, float pulse)
{
    const QColor invalid = lightingPalette().lightInvalid;
    if (MnemoSurface *marker = control.part('Z')) {
        marker->edge = invalid;
        marker->fill = QColor(Qt::transparent);
    }
    control.setMarkerColor(invalid);
    control.setPulseFactor(pulse);
    control.setChanged();
}

// Fire and leakage: hidden at rest, blinking in alarm or while invalid.
void paintAlarmMarker(MnemoControl &control, const IStoredChannelProp *alarm, const QColor &fill, float pulse)
{
    control.MnemoControl::updateColors();
    if (!sensorChannelValid(alarm)) {
        showSensorInvalid(control, pulse);
        return;
    }
    // Validity has been settled above, so a false value here really means no alarm.
    if (!sensorChannelOn(alarm)) {
        // At rest the marker is not shown; the last colours stay.
        control.setPulseFactor(0.0f);
        control.MnemoControl::updateColors();
        return;
    }
    if (MnemoSurface *marker = control.part('Z'))
        marker->fill = fill;
    control.setMarkerColor(fill);
    control.setPulseFactor(pulse);
    control.setChanged();
}

// The same part is drawn and overlaid, so the visible marker is also the one that answers taps.
void setupSensorPart(MnemoControl &control)
{
    control.showPart('Z');
    control.overlayPart('Z');
}

// False also when the control has no subginery state.
bool alarmShownAlone(const MnemoControl &control)
{
    const SubgineryState *state = control.subgineryState();
    return state && state->state() == SubgineryState::MONOPOLY;
}

} // namespace

FireSensorControl::FireSensorControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
    setMarkerKind(AlarmMarker::fire);
}

void FireSensorControl::setupParts()
{
    setupSensorPart(*this);
}

void FireSensorControl::updateColors()
{
    Logic::Entities::FireSensorObject *sensor = equipment();
    paintAlarmMarker(*this, sensor ? sensor->triggered() : nullptr, alarmPalette().fireSensorFill, alarmPulse());
}

LeakageSensorControl::LeakageSensorControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
    setMarkerKind(AlarmMarker::leakage);
}

void LeakageSensorControl::setupParts()
{
    setupSensorPart(*this);
}

// Takes the shared pulse without the half-second shift, so leakage markers blink out of step with
// fire and intruder markers.
void LeakageSensorControl::updateColors()
{
    Logic::Entities::LeakageSensorObject *sensor = equipment();
    paintAlarmMarker(*this, sensor ? sensor->triggered() : nullptr, alarmPalette().leakageSensorFill,
                     float(attentionPulse()));
}

IntruderSensorControl::IntruderSensorControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
    setMarkerKind(AlarmMarker::intruder);
}

void IntruderSensorControl::setupParts()
{
    setupSensorPart(*this);
    updatePickable();
}

// Updated along with the opacity so that the marker's pickable state follows the group being shown
// alone or not.
void IntruderSensorControl::updateOpacity()
{
    MnemoControl::updateOpacity();
    updatePickable();
}

void IntruderSensorControl::updatePickable()
{
    // Arming by tap only while the alarm group is shown alone, so that a
    // touch meant for other equipment never opens the pad.
    if (MnemoSurface *marker = part('Z'))
        marker->setDrawFlag(alarmShownAlone(*this));
}

// A marker with edges shows the colour as an outline around an invisible fill; one without edges
// has only its fill to carry it.
void IntruderSensorControl::colourPart(MnemoSurface &marker, const QColor &colour)
{
    if (marker.hasEdges()) {
        marker.edge = colour;
        marker.fill = alarmPalette().intruderSensorInvisible;
    } else {
        marker.fill = colour;
    }
}

// The cases are tested in order of weight. Both channels must be valid, or the invalid look wins;
// then a triggered sensor blinks whether guarded or not; only then does the guard count. A guarded
// sensor gets its border at full strength, an unguarded one gets it at half strength while the
// group is shown alone, and is invisible otherwise.
void IntruderSensorControl::updateColors()
{
    MnemoControl::updateColors();
    MnemoSurface *marker = part('Z');
    Logic::Entities::IntruderSensorObject *sensor = equipment();
    if (!marker || !sensor)
        return;
    const IStoredChannelProp *triggered = sensor->triggered();
    const IStoredChannelProp *guard = sensor->guard();
    if (!sensorChannelValid(triggered) || !sensorChannelValid(guard)) {
        showSensorInvalid(*this, alarmPulse());
        return;
    }
    const Logic::AlarmSubgineryColors &alarm = alarmPalette();
    if (sensorChannelOn(triggered)) {
        marker->edge = alarm.intruderSensorSign;
        setMarkerColor(alarm.intruderSensorSign);
        setPulseFactor(alarmPulse());
        setChanged();
        return;
    }
    if (sensorChannelOn(guard)) {
        setPulseFactor(1.0f);
        setMarkerColor(alarm.intruderSensorInvisible);
        colourPart(*marker, alarm.intruderSensorBorder);
    } else if (alarmShownAlone(*this)) {
        setPulseFactor(0.5f);
        setMarkerColor(alarm.intruderSensorSign);
        colourPart(*marker, alarm.intruderSensorBorder);
    } else {
        setPulseFactor(1.0f);
        setMarkerColor(alarm.intruderSensorInvisible);
        colourPart(*marker, alarm.intruderSensorInvisible);
    }
    // A still marker waits for the next value.
    MnemoControl::updateColors();
}

// Makes no check of its own; updatePickable has already settled whether the marker can be tapped.
void IntruderSensorControl::tap(int part)
{
    Q_UNUSED(part)
    openModalBar(QString::fromLatin1(pinpadBar), {{QStringLiteral("control"), barObject(this)}});
}

// One throttle for the whole program, made on first use. All intruder markers and the group guard
// share it, so trying another marker does not get round the wait.
Logic::AttemptThrottle &IntruderSensorControl::pinThrottle()
{
    static Logic::AttemptThrottle throttle;
    return throttle;
}

// While the throttle is waiting, the entry is turned down without being compared or counted. After
// that anything but a match counts as a failure, including an empty entry, a missing project and a
// project without a PIN; a match reports success to the throttle.
bool IntruderSensorControl::pinMatches(const Bam::Root *root, const QString &pin)
{
    Logic::AttemptThrottle &throttle = pinThrottle();
    if (!throttle.allowed())
        return false;
    // A project without a PIN cannot be armed or disarmed by hand.
    if (root && !pin.isEmpty() && !root->projectPin().isEmpty() && root->checkPin(pin)) {
        throttle.succeeded();
        return true;
    }
    throttle.failed();
    return false;
}

int IntruderSensorControl::pinWaitMs() const
{
    return int(pinThrottle().remainingMs());
}

bool IntruderSensorControl::checkPin(const QString &pin)
{
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    // The local shared pointer keeps the project alive while the PIN is checked against it.
    const QSharedDataPointer<Bam::Root> root = session ? session->root() : QSharedDataPointer<Bam::Root>();
    return checkPinOf(root.constData(), pin);
}

// Toggles the guard, unlike the group guard, which writes a chosen direction. A valid guard that
// is on becomes off; one that is off or invalid becomes on, so an unknown state ends up armed. A
// missing sensor returns before the PIN is looked at and uses up no attempt.
bool IntruderSensorControl::checkPinOf(const Bam::Root *root, const QString &pin)
{
    Logic::Entities::IntruderSensorObject *sensor = equipment();
    if (!sensor || !pinMatches(root, pin))
        return false;
    IStoredChannelProp *guard = sensor->guard();
    guard->setValue(QVariant(!(sensorChannelValid(guard) && sensorChannelOn(guard))));
    return true;
}

} // namespace Quor::Ferlo::Engine::Controls
