#pragma once

#include "bam/attributes/exchangeattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/ieventsscheduler.h"

namespace Quor::Ferlo::Logic::Entities {

// The Exchange mailbox of a room or of bookable equipment, known by its
// alias and resolved through the owning Exchange manager.
class EwsResourceObject : public ProviderObjTemplate<Bam::EwsMailboxAttributes, void>, public INameSolver
{
public:
    static constexpr const char *className = "EwsResourceObject";

    EwsResourceObject(const Bam::Provider *provider, Synchronizer::IKiroManager *sender);

    int classId() const override { return 0; }

    QString alias() const override;
    void resolve() override;
    void clear() override { m_resolutions = QJsonArray(); }
    int count() const override { return m_resolutions.size(); }
    QVariant mailboxData(int row, int column) const override;
    QVariant contactData(int row, int column) const override;

private:
    QJsonObject part(int row, const QString &key) const;

    QJsonArray m_resolutions;
};

} // namespace Quor::Ferlo::Logic::Entities
