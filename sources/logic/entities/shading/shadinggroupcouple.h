#pragma once

#include "logic/entities/subginerycouple.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/jilbkshading.h"
#include "zenkot/units/lbkinstances.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo shading group: its motion and rotation commands drive the
// engines of its blinds, curtains and shutters of either generation (with
// the null request id, so each member reports its own states); rotation
// reaches the blinds only. Only set items act. It keeps no state of the
// group beyond the last commands and publishes nothing of its own.
class ShadingCouple : public SubgineryCplTemplate<Bam::Attributes>, public Zenkot::JILbkShadingEngine
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JILbkShadingEngine)

public:
    ShadingCouple(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *session);
    ~ShadingCouple() override;

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    Zenkot::MotionShadingCommand::Enum motion() const override { return m_motion.value; }
    Zenkot::RotationShadingCommand::Enum rotation() const override { return m_rotation.value; }

    const Couples &members() const { return m_members; }

private:
    void onCommand(Zenkot::Action::Enum action, const QUuid &request, int code, bool rotation);

    Zenkot::LbkEnumFUnit<Zenkot::MotionShadingCommand::Enum> m_motion;
    Zenkot::LbkEnumFUnit<Zenkot::RotationShadingCommand::Enum> m_rotation;
    Couples m_members;
};

} // namespace Quor::Ferlo::Logic::Entities
