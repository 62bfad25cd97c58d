#pragma once

#include "logic/entities/shading/variablechannels.h"
#include "logic/entities/subgineryobject.h"
#include "zenkot/classid.h"
#include "zenkot/units/jifrlshading.h"

#include <QStringList>

namespace Quor::Ferlo::Logic::Entities {

// The mechanics group: opens, closes and stops its members with one
// command, and shows whether they are all opened, closed and stopped, as
// the controller (in demo mode the group's couple) reports it over indexed
// variables. Used while its location is shown; on a Tolvex broker it then
// also asks for the group's state topics.
class MechanicsObject : public VariableChannels<SubgineryObjTemplate<Bam::Attributes>>,
                        public Zenkot::JIFRLMotionMechanics
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "MechanicsObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLMotionMechanics)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isOpened READ isOpened CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isClosed READ isClosed CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *isStopped READ isStopped CONSTANT)

public:
    MechanicsObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *session);
    ~MechanicsObject() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override { return Zenkot::ClassId::Mechanics; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void stop();

    Zenkot::FRLFUnit<bool, 1> *isOpened() override { return &m_opened; }
    Zenkot::FRLFUnit<bool, 1> *isClosed() override { return &m_closed; }
    Zenkot::FRLFUnit<bool, 1> *isStopped() override { return &m_stopped; }

private:
    Zenkot::FRLFUnit<bool, 1> m_opened;
    Zenkot::FRLFUnit<bool, 1> m_closed;
    Zenkot::FRLFUnit<bool, 1> m_stopped;
    // The state topics asked for by the first use, given back by the last.
    QStringList m_topics;
};

} // namespace Quor::Ferlo::Logic::Entities
