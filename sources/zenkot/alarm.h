#pragma once

#include "bam/auth/sender.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"
#include "zenkot/protocolenums.h"
#include "zenkot/syndatabase.h"

#include <QDateTime>
#include <QSharedDataPointer>

namespace Quor::Ferlo::Zenkot {

// When an alarm was raised, by whom, and how many times.
class Alarm : public JsonItem, public JsonObject<Alarm>
{
public:
    // "timestamp" and "count" are required; "sender" is read when present and not null.
    void fill(const QJsonObject &object) override;
    // "timestamp" ("" when invalid), "sender" when set, "count".
    QJsonObject save() const override;

    QDateTime timestamp;
    QSharedDataPointer<Auth::Sender> sender;
    quint32 count = 0;
};

// The state of one named alarm; only an alarm that is not Normal carries its
// record, in either direction.
class AlertStateValue : public JsonItem, public JsonObject<AlertStateValue>
{
public:
    // "status" is required; "alarm" is read only when the status is not
    // Normal, and then only when present and not null.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    AlertStatus::Enum status = AlertStatus::Normal;
    QSharedDataPointer<Alarm> alarm;
};

// The payload of an indicator's alarm state: {"value": {...}}, {} without a
// state. A copy shares the state.
class AlertStateData : public XSynDataBase<AlertStateData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    QSharedDataPointer<AlertStateValue> value;
};

} // namespace Quor::Ferlo::Zenkot
