#pragma once

#include "zenkot/alarm.h"
#include "zenkot/units/frlkeyedvalfunit.h"

namespace Quor::Ferlo::Zenkot {

// The alarm states of many sources, one per address tag, as one list of
// named alerts (an indicator's alarms). A payload without a state changes
// nothing but lastTag.
class FRLGroupAlertFUnit : public FRLKeyedFUnit<QString, NamedAlert, StoredChannelProp>
{
public:
    // The name of the alert the last applied item concerned; empty before any.
    const QString &lastName() const { return m_lastName; }

protected:
    void apply(const SynDataBase *payload, const QString &tag, const QUuid &request, const QDateTime &time,
               const Auth::Sender *sender, ActionModes flags) override;

private:
    QString m_lastName;
};

} // namespace Quor::Ferlo::Zenkot
