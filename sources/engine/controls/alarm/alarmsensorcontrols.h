#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/alarm/alarmsensorobjects.h"

#include <QString>

namespace Quor::Ferlo::Bam {
class Root;
}

namespace Quor::Ferlo::Logic {
class AttemptThrottle;
}

namespace Quor::Ferlo::Engine::Controls {

// A fire sensor: hidden while it reports no fire, blinking in the fire
// colour on the whole second while it does, and in the invalid colour while
// it reports nothing. Passive: taps do nothing.
class FireSensorControl : public MnemoControlTemplate<Logic::Entities::FireSensorObject>
{
    Q_OBJECT

public:
    explicit FireSensorControl(Logic::Entities::EngineryShell *equipment);

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

// A leakage sensor: as the fire sensor in its own colour, blinking half a
// second later so that both stay apart when they blink together.
class LeakageSensorControl : public MnemoControlTemplate<Logic::Entities::LeakageSensorObject>
{
    Q_OBJECT

public:
    explicit LeakageSensorControl(Logic::Entities::EngineryShell *equipment);

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

// An intruder sensor: still while armed or disarmed, blinking while
// triggered or invalid. It answers taps only while the alarm group is
// shown alone; a tap opens the PIN pad, whose four digits arm or disarm it.
class IntruderSensorControl : public MnemoControlTemplate<Logic::Entities::IntruderSensorObject>
{
    Q_OBJECT

public:
    static constexpr const char *pinpadBar = "Classic/Common/Bars/ModalBars/Centered/PinpadModalBar";

    explicit IntruderSensorControl(Logic::Entities::EngineryShell *equipment);

    void updateOpacity() override;
    void tap(int part) override;

    // Whether pin is the project's PIN, compared in constant time and
    // counted in the process-wide throttle: an empty PIN or entry never
    // matches, and a try while the throttle waits is refused unchecked.
    static bool pinMatches(const Bam::Root *root, const QString &pin);
    // The throttle shared by every PIN entry of the alarm markers and group.
    static Logic::AttemptThrottle &pinThrottle();
    // checkPin against the given project rather than the session's.
    bool checkPinOf(const Bam::Root *root, const QString &pin);

public slots:
    void updateColors() override;
    // The PIN pad's submit: on a match, toggles the guard (a guard not yet
    // known counts as disarmed, so the first match arms) and answers true.
    bool checkPin(const QString &pin);
    // How long the pad must still wait before an entry is checked (ms).
    int pinWaitMs() const;

protected:
    void setupParts() override;

private:
    void updatePickable();
    void colourPart(MnemoSurface &marker, const QColor &colour);
};

// The marker kind and pulse curve of a sensor kind.
struct AlarmMarker
{
    static constexpr int intruder = 0;
    static constexpr int fire = 1;
    static constexpr int leakage = 2;
};

} // namespace Quor::Ferlo::Engine::Controls
