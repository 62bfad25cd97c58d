/*
 * Adds mail data to the provider and manager pages by asking the entity, through dynamic_cast,
 * which interfaces it implements. On completion each page copies the table it finds into a JSON
 * array, stores it in a property of the page and then updates the rows. An entity that is missing
 * or lacks the interface gives an empty array and no extra rows. The page's own rows go in before
 * the base's updateInfo, which announces them all.
 */
#include "engine/controls/hardware/ewsctrls.h"

#include "logic/entities/hardwareshell.h"
#include "logic/entities/ieventsscheduler.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaEnum>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace {

using Entities::ContactColumn;
using Entities::MailBoxColumn;

// One JSON object with a member per enumerator of E, in the enumeration's
// order; a field the source cannot give (an invalid variant) is null.
template<typename E, typename Field>
QJsonObject ewsColumnsObject(Field field)
{
    const QMetaEnum columns = QMetaEnum::fromType<typename E::Enum>();
    QJsonObject object;
    // The field is asked with the enumerator's value, not with the index i, so the values need not
    // be consecutive or start at zero.
    for (int i = 0; i < columns.keyCount(); ++i)
        object.insert(QLatin1String(columns.key(i)), QJsonValue::fromVariant(field(columns.value(i))));
    return object;
}

} // namespace

void EwsPvdCtrl::componentComplete()
{
    ProviderCtrl::componentComplete();
    QJsonArray names;
    // The cast gives null both for a null provider and for one of another kind.
    if (const auto *solver = dynamic_cast<const Entities::INameSolver *>(m_provider.data())) {
        for (int row = 0; row < solver->count(); ++row) {
            const QJsonObject mailbox = ewsColumnsObject<MailBoxColumn>(
                [solver, row](int column) { return solver->mailboxData(row, column); });
            const QJsonObject contact = ewsColumnsObject<ContactColumn>(
                [solver, row](int column) { return solver->contactData(row, column); });
            // One element per row with its two halves side by side, so a solver with two rows
            // yields two objects, each holding a MailBox and a Contact.
            names.append(QJsonObject{{QStringLiteral("MailBox"), mailbox}, {QStringLiteral("Contact"), contact}});
        }
    }
    // Set in every case, before updateInfo, so that a listener of infoChanged already finds the
    // names.
    setProperty("resolvedNames", QVariant::fromValue(names));
    updateInfo();
}

void EwsPvdCtrl::updateInfo()
{
    if (const auto *solver = dynamic_cast<const Entities::INameSolver *>(m_provider.data()))
        setInfo("barInspectorEwsResAlias", solver->alias());
    ProviderCtrl::updateInfo();
}

void EwsMgrCtrl::componentComplete()
{
    ManagerCtrl::componentComplete();
    QJsonArray members;
    if (const auto *group = dynamic_cast<const Entities::IDistributionGroup *>(m_manager.data())) {
        // Unlike the resolved names, a member is a single flat object of mailbox columns without
        // an enclosing key.
        for (int row = 0; row < group->memberCount(); ++row)
            members.append(ewsColumnsObject<MailBoxColumn>(
                [group, row](int column) { return group->memberData(row, column); }));
    }
    setProperty("distributionGroup", QVariant::fromValue(members));
    updateInfo();
}

void EwsMgrCtrl::updateInfo()
{
    if (const auto *scheduler = dynamic_cast<const Entities::IEventsScheduler *>(m_manager.data())) {
        setInfo("barInspectorPollRate", scheduler->pollRate());
        setInfo("barInspectorEwsLogin", scheduler->login());
        setInfo("barInspectorEwsDomain", scheduler->domain());
        setInfo("barInspectorEwsTimeZone", QString::fromLatin1(scheduler->timeZoneWindowsId()));
    }
    // Tested separately from the scheduler, so a manager that implements both interfaces shows
    // both sets of rows.
    if (const auto *group = dynamic_cast<const Entities::IDistributionGroup *>(m_manager.data()))
        setInfo("barInspectorEwsDistributionGroup", group->distributionGroup());
    ManagerCtrl::updateInfo();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
