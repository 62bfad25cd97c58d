#pragma once

#include "bam/attributes/attributes.h"
#include "bam/attributes/descriptors.h"

// The Exchange account of an Ews manager and the mailbox of a bookable
// resource (providers EwsRoom and EwsEquipment).
namespace Quor::Ferlo::Bam {

class EwsMgrAttributes : public AttributesTemplate<EwsMgrAttributes, UrlDesc<true>, LoginDesc, PollRateDesc>
{
public:
    static const FieldTable<EwsMgrAttributes> &ownFields();

    QString domain;                              // "domain", required
    quint16 timeZoneIndex = 0;                   // "timeZoneIndex", required: a Windows time-zone index
    QString distributionGroup;                   // "distributionGroup", optional
    quint8 daysToPasswordExpirationWarning = 0;  // "daysToPasswordExpirationWarning", required
};

class EwsMailboxAttributes : public AttributesTemplate<EwsMailboxAttributes>
{
public:
    static const FieldTable<EwsMailboxAttributes> &ownFields();

    QString alias; // "alias", required: the resource's mailbox name
};

} // namespace Quor::Ferlo::Bam
