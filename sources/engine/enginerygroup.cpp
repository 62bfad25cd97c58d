/*
 * Finds out what a side bar has to show in the current location and turns swipes over its children
 * into state changes. Project and location changes lead to updateSubgineryObject, which looks up
 * the shell and then works out the active flag. For swipes, childMouseEventFilter records the
 * first position, evaluateSwipe checks later ones for a crossed line, and setNewState makes the
 * final checks before it changes the shared SubgineryState. m_armed and m_pressPos carry a gesture
 * from event to event until a release resets them.
 */
#include "engine/enginerygroup.h"

#include "engine/ferloui.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "engine/swipehelper.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/entities/subgineryshell.h"

#include <QMouseEvent>

#include <cmath>

namespace Quor::Ferlo::Engine {

namespace {

using Logic::Entities::ILocation;
using Logic::Entities::SubgineryShell;

const ILocation *currentLocation()
{
    const RootUIControl *root = RootUIControl::instance();
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    return project ? project->location(root->currentLocId()) : nullptr;
}

SubgineryShell *firstOfKind(const ILocation *location, Bam::SubgineryType::Enum kind)
{
    if (!location)
        return nullptr;
    for (SubgineryShell *shell : location->subgineries()) {
        if (shell && shell->group() == kind)
            return shell;
    }
    return nullptr;
}

// The shell must not be null; both uses in refreshActive check it first.
bool anyEngineryOfKind(const SubgineryShell *shell, Bam::SubgineryType::Enum kind)
{
    for (const auto &enginery : shell->children()) {
        if (enginery && enginery->group() == kind)
            return true;
    }
    return false;
}

} // namespace

EngineryGroup::EngineryGroup(QQuickItem *parent)
    : QQuickItem(parent)
{
    followRootControl();
}

EngineryGroup::~EngineryGroup() = default;

void EngineryGroup::followRootControl()
{
    // QML builds the root UI control after the bars of the main page, so
    // completion connects again; a connection is made once.
    const RootUIControl *root = RootUIControl::instance();
    if (!root)
        return;
    // Qt::UniqueConnection works with member function slots but not with lambdas, so a lambda here
    // would run once more for every repeated call.
    connect(root, &RootUIControl::projectChanged, this, &EngineryGroup::updateSubgineryObject, Qt::UniqueConnection);
    connect(root, &RootUIControl::currentLocIdChanged, this, &EngineryGroup::updateSubgineryObject,
            Qt::UniqueConnection);
}

void EngineryGroup::componentComplete()
{
    QQuickItem::componentComplete();
    followRootControl();
    // QML has assigned the initial properties by now, so the lookup uses the bar's real kind
    // instead of Unknown.
    updateSubgineryObject();
}

void EngineryGroup::setSubginery(Bam::SubgineryType::Enum subginery)
{
    if (m_subginery == subginery)
        return;
    m_subginery = subginery;
    emit subgineryChanged();
}

void EngineryGroup::setSide(Side side)
{
    if (m_side == side)
        return;
    m_side = side;
    emit sideChanged();
}

// A value written from outside lasts until the next refreshActive, which overwrites it.
void EngineryGroup::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

SubgineryState *EngineryGroup::subgineryState() const
{
    const RootUIControl *root = RootUIControl::instance();
    return root ? root->subgStates().at(int(m_subginery)) : nullptr;
}

void EngineryGroup::updateSubgineryObject()
{
    SubgineryShell *shell = firstOfKind(currentLocation(), m_subginery);
    if (shell != m_subgShell) {
        m_subgShell = shell;
        emit subgShellChanged();
    }
    // Runs even when the shell is unchanged: two locations may both lack this kind, leaving the
    // shell null, while only one has generic equipment that reports it. Handlers of
    // subgShellChanged still see the old active value.
    refreshActive();
}

void EngineryGroup::refreshActive()
{
    bool active = false;
    // The generics shell alone is not enough, since all its equipment may report other kinds and
    // belong to their bars. For another kind, having its own shell suffices, even an empty one.
    if (m_subginery == Bam::SubgineryType::Generics) {
        active = m_subgShell && anyEngineryOfKind(m_subgShell, Bam::SubgineryType::Generics);
    } else if (m_subgShell) {
        active = true;
    } else if (const SubgineryShell *generics = firstOfKind(currentLocation(), Bam::SubgineryType::Generics)) {
        // Generic equipment shown under another kind brings that kind's bar.
        active = anyEngineryOfKind(generics, m_subginery);
    }
    setActive(active);
}

EngineryGroupMA::EngineryGroupMA(QQuickItem *parent)
    : EngineryGroup(parent)
{
    // Without this flag Qt does not call childMouseEventFilter, and swipes that start on the bar's
    // children would go unnoticed.
    setFiltersChildMouseEvents(true);
    connect(this, &EngineryGroup::sideChanged, this, &EngineryGroupMA::calcDG);
}

EngineryGroupMA::~EngineryGroupMA() = default;

void EngineryGroupMA::setIgnoreSwap(bool ignore)
{
    if (m_ignoreSwap == ignore)
        return;
    m_ignoreSwap = ignore;
    emit ignoreSwapChanged();
}

void EngineryGroupMA::calcDG()
{
    // The sign turns a movement to the right into a state step: up for a left bar, down for a
    // right one. The initial 1 matches the default side Left, for which setSide emits no signal.
    m_direction = side() == Left ? 1 : -1;
}

bool EngineryGroupMA::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        // A release ends the gesture whatever came of it: the next press may change the state
        // again and records a new start.
        m_armed = true;
        m_pressPos = noGesture();
        if (SwipeHelper *helper = SwipeHelper::instance())
            helper->startTracking(true);
    } else if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove) && m_armed && item) {
        const SubgineryState *state = subgineryState();
        if (state) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The event's position is relative to the child that received it. Going through the
            // scene gives bar coordinates, so positions from different children can be compared.
            const QPointF scene = item->mapToScene(mouse->localPos());
            const QPointF local = mapFromScene(scene);
            SwipeHelper *helper = SwipeHelper::instance();
            // The placeholder is assigned and never calculated, so the exact comparison is
            // reliable. The first event after a release only sets the start; a swipe needs at
            // least one more.
            if (m_pressPos.x() == noGesture().x()) {
                m_pressPos = local;
                if (helper) {
                    helper->showAt(scene);
                    const int s = state->state();
                    // A swipe toward the bar's edge collapses, one away from it expands.
                    const bool toEdge = s > SubgineryState::COLLAPSED;
                    const bool awayFromEdge = s < SubgineryState::MONOPOLY;
                    // Only possible steps get a hint: a left bar that is COLLAPSED shows no left
                    // hint but does show the right one.
                    helper->showLeft(side() == Left ? toEdge : awayFromEdge);
                    helper->showRight(side() == Left ? awayFromEdge : toEdge);
                }
            } else {
                evaluateSwipe(local);
                if (helper)
                    helper->trackMove(scene);
            }
        }
    }
    return QQuickItem::childMouseEventFilter(item, event);
}

void EngineryGroupMA::evaluateSwipe(const QPointF &local)
{
    const SubgineryState *state = subgineryState();
    if (!state)
        return;
    const int s = state->state();
    // Stored before setNewState runs, because that method measures the swipe from m_pressPos to
    // m_lastPos.
    m_lastPos = local;
    const double p = m_pressPos.x();
    const double l = m_lastPos.x();
    const double x0 = x();
    const double w = width();
    const FerloUI *ui = FerloUI::instance();
    const double c = ui ? ui->c() : 0.0;
    int next;
    // The first matching line decides, so one call moves at most one step. With x0 0, w 100 and c
    // 10, a left bar pressed at 80 and dragged to 120 crosses w and goes to s + 1. A press at 110
    // dragged to 125 misses both edges but crosses w + 2 * c, which is 120, with the same result.
    // When there is no FerloUI, c is 0 and the outer lines fall on the edges.
    if (p < x0 && l > x0)
        next = s + m_direction;
    else if (p > 0 && l < 0)
        next = s - m_direction;
    else if (p < w && l > w)
        next = s + m_direction;
    else if (p > w && l < w)
        next = s - m_direction;
    else if (p < w + 2 * c && l > w + 2 * c)
        next = s + m_direction;
    else if (p > -2 * c && l < -2 * c)
        next = s - m_direction;
    else
        return;
    setNewState(next);
    // The gesture is spent even if setNewState refused it as too steep or out of range; later
    // moves are ignored until a release.
    m_armed = false;
}

void EngineryGroupMA::setNewState(int nNewState)
{
    if (SwipeHelper *helper = SwipeHelper::instance(); helper && helper->isVisible())
        helper->startTracking(false);
    if (m_ignoreSwap)
        return;
    const double dx = m_lastPos.x() - m_pressPos.x();
    const double dy = m_lastPos.y() - m_pressPos.y();
    const double length = std::hypot(dx, dy);
    // Not horizontal enough (also no movement at all).
    if (!(std::abs(dx) / length >= minHorizontalRatio))
        return;
    // A step past either end is dropped, so the cast below only sees values between COLLAPSED and
    // MONOPOLY.
    if (nNewState < SubgineryState::COLLAPSED || nNewState > SubgineryState::MONOPOLY)
        return;
    if (SubgineryState *state = subgineryState())
        state->changeState(SubgineryState::Enum(nNewState));
}

} // namespace Quor::Ferlo::Engine
