#pragma once

#include "zenkot/alarm.h"
#include "zenkot/units/frlkeyedvalfunit.h"

namespace Quor::Ferlo::Zenkot {

// The alarm states of many sources, one per address tag, as one list of
// named alerts (an indicator's alarms). A payload without a state changes
// nothing but lastTag.
class FRLGroupAlertFUnit : public FRLKeyedFUnit<QString, NamedAlert, StoredChannelProp>
{
protected:
    void apply(const SynDataBase *payload, const QString &tag, const QUuid &request, const QDateTime &time,
               const Auth::Sender *sender, ActionModes flags) override;
};

} // namespace Quor::Ferlo::Zenkot
