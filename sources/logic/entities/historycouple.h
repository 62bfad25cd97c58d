#pragma once

#include "logic/entities/ientity.h"
#include "zenkot/units/lbkdatasetfunit.h"

namespace Quor::Ferlo::Logic::Entities {

class HistoryLbkResource;

// The gateway-side history entity: answers the journal requests addressed
// to History_Journal of the project from its demo journal, which the
// lighting couples fill through resource(). Registered while used; it
// counts itself as a user from construction on.
class HistoryCouple : public IEntity
{
    Q_OBJECT

public:
    HistoryCouple(int projectId, const QString &name, Synchronizer::IKiroManager *manager);
    ~HistoryCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    Bam::EntityType::Enum entityType() const override { return Bam::EntityType::History; }

    HistoryLbkResource *resource() const { return m_resource; }
    Zenkot::LbkDataSetFUnit *journalUnit() { return &m_journal; }

private:
    Zenkot::LbkDataSetFUnit m_journal;
    HistoryLbkResource *m_resource = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
