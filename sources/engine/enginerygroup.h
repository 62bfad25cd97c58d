#pragma once

#include "bam/entitykinds.h"

#include <QPointF>
#include <QQuickItem>

namespace Quor::Ferlo::Logic::Entities {
class SubgineryShell;
}

namespace Quor::Ferlo::Engine {

class SubgineryState;

// One side bar of the main screen: the subginery kind it shows, the edge it
// stands on, the kind's subginery in the current location and whether the
// bar has anything to show there (`active`). Equipment of the generics
// subginery that reports another kind makes that kind's bar active too.
//
// The shell is looked up again when the root UI control's project or
// current location changes (and once when QML completes the bar), not when
// `subginery` is written.
class EngineryGroup : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "anonymous")
    Q_PROPERTY(Quor::Ferlo::Bam::SubgineryType::Enum subginery READ subginery WRITE setSubginery NOTIFY subgineryChanged)
    Q_PROPERTY(Side side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::SubgineryShell *subgShell READ subgShell NOTIFY subgShellChanged)

public:
    enum Side : int { Left = 0, Right = 1 };
    Q_ENUM(Side)

    explicit EngineryGroup(QQuickItem *parent = nullptr);
    ~EngineryGroup() override;

    Bam::SubgineryType::Enum subginery() const { return m_subginery; }
    void setSubginery(Bam::SubgineryType::Enum subginery);
    Side side() const { return m_side; }
    void setSide(Side side);
    bool active() const { return m_active; }
    void setActive(bool active);
    Logic::Entities::SubgineryShell *subgShell() const { return m_subgShell; }

signals:
    void subgineryChanged();
    void subgShellChanged();
    void sideChanged();
    void activeChanged();

public slots:
    void updateSubgineryObject();

protected:
    void componentComplete() override;
    // The state object of the bar's kind; null for a kind without one.
    SubgineryState *subgineryState() const;

private:
    void followRootControl();
    void refreshActive();

    Side m_side = Left;
    Bam::SubgineryType::Enum m_subginery = Bam::SubgineryType::Unknown;
    Logic::Entities::SubgineryShell *m_subgShell = nullptr;
    bool m_active = false;
};

// The side bar with its swipe: a horizontal swipe that starts on the bar
// and crosses one of its edges (or the line two cells beyond the one it
// faces) moves its subginery one state toward MONOPOLY (away from its
// screen edge) or toward COLLAPSED (toward it), at most once per press,
// while the swipe hints follow the finger. The bar's children still receive
// every event. A bar of a kind without state ignores gestures.
class EngineryGroupMA : public EngineryGroup
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EngineryGroup")
    Q_PROPERTY(bool ignoreSwap READ ignoreSwap WRITE setIgnoreSwap NOTIFY ignoreSwapChanged)

public:
    // Steeper swipes than this (|dx| / length) decide nothing.
    static constexpr double minHorizontalRatio = 0.85;

    explicit EngineryGroupMA(QQuickItem *parent = nullptr);
    ~EngineryGroupMA() override;

    bool ignoreSwap() const { return m_ignoreSwap; }
    void setIgnoreSwap(bool ignore);

signals:
    void ignoreSwapChanged();

public slots:
    void calcDG();
    void setNewState(int nNewState);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

private:
    static QPointF noGesture() { return QPointF(-100000, -10000); }
    void evaluateSwipe(const QPointF &local);

    bool m_armed = true;
    bool m_ignoreSwap = false;
    QPointF m_pressPos = noGesture();
    QPointF m_lastPos;
    int m_direction = 1;
};

} // namespace Quor::Ferlo::Engine
