/*
 * Reads and writes alarm states as nested JSON: the payload holds a state, the state an alarm, the
 * alarm a sender. Each level reads its child only when the member is present and not null, and
 * writes it only when held. A child missing from the input leaves an earlier one in place.
 */
#include "zenkot/alarm.h"

#include "app/enumhelpers.h"
#include "json/jsonreaders.h"

namespace Quor::Ferlo::Zenkot {

void Alarm::fill(const QJsonObject &object)
{
    readJsonField(object, timestamp, "timestamp", true);
    if (hasJsonValue(object, "sender"))
        sender = Auth::Sender::create(readJsonValue<QJsonObject>(object, "sender", false));
    readJsonField(object, count, "count", true);
}

QJsonObject Alarm::save() const
{
    QJsonObject object;
    object.insert(QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs));
    if (sender)
        object.insert(QStringLiteral("sender"), sender->save());
    // Widened because QJsonValue has no unsigned constructor and int cannot hold a count above
    // 2147483647.
    object.insert(QStringLiteral("count"), qint64(count));
    return object;
}

void AlertStateValue::fill(const QJsonObject &object)
{
    readJsonField(object, status, "status", true);
    // Depends on the status just read, so that must come first.
    if (status != AlertStatus::Normal && hasJsonValue(object, "alarm"))
        alarm = Alarm::create(readJsonValue<QJsonObject>(object, "alarm", false));
}

QJsonObject AlertStateValue::save() const
{
    QJsonObject object;
    object.insert(QStringLiteral("status"), QJsonValue(enumValueToKey(status)));
    // An alarm still held after a return to Normal is left out, not cleared.
    if (status != AlertStatus::Normal && alarm)
        object.insert(QStringLiteral("alarm"), alarm->save());
    return object;
}

void AlertStateData::fill(const QJsonObject &object)
{
    if (hasJsonValue(object, "value"))
        value = AlertStateValue::create(readJsonValue<QJsonObject>(object, "value", false));
}

QJsonObject AlertStateData::save() const
{
    QJsonObject object;
    if (value)
        object.insert(QStringLiteral("value"), value->save());
    return object;
}

} // namespace Quor::Ferlo::Zenkot
