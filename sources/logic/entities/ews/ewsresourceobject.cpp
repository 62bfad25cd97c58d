/*
 * Looks up its alias through the owning manager and keeps the entries for reading by row and
 * column; until resolve has run, there are no rows.
 */
#include "logic/entities/ews/ewsresourceobject.h"

namespace Quor::Ferlo::Logic::Entities {

EwsResourceObject::EwsResourceObject(const Bam::Provider *provider, Synchronizer::IKiroManager *sender)
    : ProviderObjTemplate(provider, sender)
{
}

QString EwsResourceObject::alias() const
{
    // Without attributes the alias is a null string.
    return attributes() ? attributes()->alias : QString();
}

void EwsResourceObject::resolve()
{
    // Held for the call: the answer may take a while, and the manager must
    // outlive it.
    const QSharedPointer<IEntity> owner = this->owner();
    auto *scheduler = dynamic_cast<IEventsScheduler *>(owner.data());
    if (!scheduler)
        return;
    // Replaces the earlier entries, even with an empty answer.
    m_resolutions = scheduler->getAliasEntries(alias());
}

QJsonObject EwsResourceObject::part(int row, const QString &key) const
{
    // A row out of range gives an empty object, so callers may ask without checking count first.
    if (row < 0 || row >= m_resolutions.size())
        return {};
    return m_resolutions.at(row).toObject().value(key).toObject();
}

QVariant EwsResourceObject::mailboxData(int row, int column) const
{
    return columnValue<MailBoxColumn>(part(row, QStringLiteral("Mailbox")), column);
}

QVariant EwsResourceObject::contactData(int row, int column) const
{
    return columnValue<ContactColumn>(part(row, QStringLiteral("Contact")), column);
}

} // namespace Quor::Ferlo::Logic::Entities
