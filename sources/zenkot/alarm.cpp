#include "zenkot/alarm.h"

#include "json/enumhelpers.h"
#include "json/jsonreaders.h"

namespace Quor::Ferlo::Zenkot {

namespace {

// A member that is there and not null.
bool hasValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

} // namespace

void Alarm::fill(const QJsonObject &object)
{
    readJsonField(object, timestamp, "timestamp", true);
    const QString senderKey = QStringLiteral("sender");
    if (hasValue(object, senderKey))
        sender = Auth::Sender::create(fromJsonValue<QJsonObject>(object.value(senderKey)));
    readJsonField(object, count, "count", true);
}

QJsonObject Alarm::save() const
{
    QJsonObject object;
    object.insert(QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs));
    if (sender)
        object.insert(QStringLiteral("sender"), sender->save());
    object.insert(QStringLiteral("count"), qint64(count));
    return object;
}

void AlertStateValue::fill(const QJsonObject &object)
{
    readJsonField(object, status, "status", true);
    const QString alarmKey = QStringLiteral("alarm");
    if (status != AlertStatus::Normal && hasValue(object, alarmKey))
        alarm = Alarm::create(fromJsonValue<QJsonObject>(object.value(alarmKey)));
}

QJsonObject AlertStateValue::save() const
{
    QJsonObject object;
    object.insert(QStringLiteral("status"), QJsonValue(enumValueToKey(status)));
    if (status != AlertStatus::Normal && alarm)
        object.insert(QStringLiteral("alarm"), alarm->save());
    return object;
}

void AlertStateData::fill(const QJsonObject &object)
{
    const QString valueKey = QStringLiteral("value");
    if (hasValue(object, valueKey))
        value = AlertStateValue::create(fromJsonValue<QJsonObject>(object.value(valueKey)));
}

QJsonObject AlertStateData::save() const
{
    QJsonObject object;
    if (value)
        object.insert(QStringLiteral("value"), value->save());
    return object;
}

} // namespace Quor::Ferlo::Zenkot
