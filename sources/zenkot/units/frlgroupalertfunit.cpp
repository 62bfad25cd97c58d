/*
 * Turns an alarm item into the named alert kept under its address tag, then lets merge republish
 * the whole list with its combined quality.
 */
#include "zenkot/units/frlgroupalertfunit.h"

namespace Quor::Ferlo::Zenkot {

void FRLGroupAlertFUnit::apply(const SynDataBase *payload, const QString &tag, const QUuid &request,
                               const QDateTime &time, const Auth::Sender *sender, ActionModes flags)
{
    setLastTag(tag);
    const AlertStateData *data = payloadAs<AlertStateData>(payload);
    if (!data || !data->value)
        return;
    // Set only past the payload check, so unlike lastTag it skips items without a state.
    m_lastName = tag;
    NamedAlert alert;
    alert.name = tag;
    alert.object = data->value->save();
    alert.invalid = flags.testFlag(ActionMode::invalid);
    alert.timestamp = time;
    merge(tag, tag, alert, request, time, sender, flags);
}

} // namespace Quor::Ferlo::Zenkot
