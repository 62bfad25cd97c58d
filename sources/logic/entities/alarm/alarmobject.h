#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/subgineryobject.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrlshading.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLSecurityManager, "Zenkot::JIFRLSecurityManager")

namespace Quor::Ferlo::Logic::Entities {

// An alarm group: whether all its intruder sensors are armed (inconsistent
// when they are mixed), and arming or disarming them all with one command.
// The state comes from the controller or the demo group couple, never from
// the members' objects. Fire and leakage sensors play no part here.
class AlarmObject : public SubgineryObjTemplate<Bam::Attributes>, public Zenkot::JIFRLSecurityManager
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "AlarmObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLSecurityManager)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *guard READ guard CONSTANT)

public:
    // Variables of the group: arm all (0) and disarm all (2) go out, whether
    // all are armed (1) and all disarmed (3) come back.
    enum Index { ArmAll = 0, AllArmed = 1, DisarmAll = 2, AllDisarmed = 3 };

    AlarmObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *manager);
    ~AlarmObject() override;

    Zenkot::FRLFUnit<bool, 2> *guard() override { return &m_guard; }
    Q_INVOKABLE bool hasIntruderSensors() const { return !m_intruders.isEmpty(); }
    const QVector<QSharedPointer<EngineryObject>> &intruders() const { return m_intruders; }

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

private:
    Zenkot::FRLFUnit<bool, 2> m_guard;
    bool m_allGuarded = false;
    bool m_allUnguarded = false;
    QVector<QSharedPointer<EngineryObject>> m_intruders;
    // What the first subscription registered, removed by the last one.
    bool m_subscribedItems = false;
    QStringList m_topics;
};

} // namespace Quor::Ferlo::Logic::Entities
