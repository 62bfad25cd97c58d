/*
 * Arms or disarms a whole alarm group once a PIN has been accepted. openPad stores the wanted
 * direction and opens the pad with this object as its control; the pad then calls checkPin, which
 * writes that direction to the group's guard. The PIN test and its waiting time are those of
 * IntruderSensorControl, so wrong entries here also hold up the single markers.
 */
#include "engine/controls/alarm/alarmgroupguard.h"

#include "bam/root.h"
#include "engine/controls/alarm/alarmsensorcontrols.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/quorview.h"
#include "logic/attemptthrottle.h"
#include "logic/entities/alarm/alarmobject.h"
#include "logic/lkiruisession.h"

#include <QVariant>
#include <QVariantMap>

namespace Quor::Ferlo::Engine::Controls {

AlarmGroupGuard::AlarmGroupGuard(QObject *parent)
    : QObject(parent)
{
}

void AlarmGroupGuard::setGroup(QObject *group)
{
    if (m_group == group)
        return;
    m_group = group;
    emit groupChanged();
}

void AlarmGroupGuard::setArm(bool arm)
{
    if (m_arm == arm)
        return;
    m_arm = arm;
    emit armChanged();
}

bool AlarmGroupGuard::openPad(bool arm)
{
    if (!qobject_cast<Logic::Entities::AlarmObject *>(m_group))
        return false;
    // Set before the pad opens, so the pad and the later write see the direction just asked for.
    setArm(arm);
    return openModalBar(QString::fromLatin1(IntruderSensorControl::pinpadBar),
                        {{QStringLiteral("control"), barObject(this)}})
           != nullptr;
}

bool AlarmGroupGuard::checkPin(const QString &pin)
{
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    const QSharedDataPointer<Bam::Root> root = session ? session->root() : QSharedDataPointer<Bam::Root>();
    return checkPinOf(root.constData(), pin);
}

int AlarmGroupGuard::pinWaitMs() const
{
    return int(IntruderSensorControl::pinThrottle().remainingMs());
}

// The group is tested before the PIN, so a call without an alarm group does not count as a failed
// attempt.
bool AlarmGroupGuard::checkPinOf(const Bam::Root *root, const QString &pin)
{
    auto *alarm = qobject_cast<Logic::Entities::AlarmObject *>(m_group);
    if (!alarm || !IntruderSensorControl::pinMatches(root, pin))
        return false;
    IStoredChannelProp *guard = alarm->guard();
    guard->setValue(QVariant(m_arm));
    return true;
}

} // namespace Quor::Ferlo::Engine::Controls
