#pragma once

#include "logic/entities/arrangement.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QSet>

namespace Quor::Ferlo::Logic::Entities {
class ILocation;
}

namespace Quor::Ferlo::Engine {

class Mnemo;

// Whether the two views differ in any of their six coordinates (Qt's fuzzy
// comparison of floats).
bool arrangementDiffers(const Logic::Entities::Arrangement &a, const Logic::Entities::Arrangement &b);

// Moves the scene's camera from its arrangement to another (another view of
// the location, the first view of another location, or one navigation
// computed) with an eased 500 ms move, fading the controls out at the start
// and in at the end; a location change takes effect at the end. With the
// setting "MnemoAnimated" off, in operator-report mode or while instant, a
// move takes 1 ms. Starting it while it runs keeps it running towards the
// new target from where it is.
//
// The parent is the scene item; without one nothing moves.
// Threads: GUI thread (Qt's animation timer).
class MnemoAnimator : public QAbstractAnimation
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QEasingCurve::Type curveType READ curveType WRITE setCurveType NOTIFY curveTypeChanged)

public:
    static constexpr int moveMs = 500;

    explicit MnemoAnimator(Mnemo *mnemo);
    ~MnemoAnimator() override;

    bool running() const { return state() == Running; }
    QEasingCurve::Type curveType() const { return m_curveType; }
    void setCurveType(QEasingCurve::Type type);
    void setInstant(bool instant);
    bool instant() const { return m_instant; }
    int duration() const override { return m_duration; }

    const Logic::Entities::Arrangement &from() const { return m_from; }
    const Logic::Entities::Arrangement &to() const { return m_to; }

signals:
    void runningChanged();
    void stopped();
    void curveTypeChanged();

public slots:
    void begin();
    void end();
    void calcDuration();
    // To the current location's arrangement of the root UI control's index,
    // animated even in operator-report mode; arrChanged at the end.
    void nextArrangement();
    void resetArrangement(bool animated);
    void setArrangement(Quor::Ferlo::Logic::Entities::Arrangement arr, bool animated);
    // To the first arrangement of locId (the camera stays when it has none),
    // entering it at the end; nothing for an id the project does not have.
    void changeLocation(uint locId);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    Mnemo *scene() const;
    const Logic::Entities::ILocation *currentLocation() const;
    void startMove();

    // By id: the project (and its locations) may go while a move runs.
    int m_toLocationId = -1;
    Logic::Entities::Arrangement m_from;
    Logic::Entities::Arrangement m_to;
    int m_duration = moveMs;
    bool m_notifyArrangement = false;
    bool m_instant = false;
    QEasingCurve::Type m_curveType = QEasingCurve::InOutCubic;
};

// Fades the markers of every control outside a highlighted set of devices
// (out over 500 ms when a set is given, all back in when it is cleared; 5 ms
// in operator-report mode).
// Threads: GUI thread.
class ShadingAnimator : public QAbstractAnimation
{
public:
    explicit ShadingAnimator(Mnemo *mnemo);

    void animate(bool highlight, const QSet<qint32> &ids);
    int duration() const override;
    bool highlight() const { return m_highlight; }

protected:
    void updateCurrentTime(int currentTime) override;

private:
    Mnemo *m_mnemo;
    QSet<qint32> m_ids;
    bool m_highlight = false;
};

} // namespace Quor::Ferlo::Engine
