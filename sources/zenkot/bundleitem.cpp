/*
 * Builds, reads and writes the messages about function units: a common envelope of address,
 * request id, sender and timestamp, to which a SynItem adds action, flags and payload and an
 * AckItem an optional error. The derived fill() methods run the envelope's first, because the
 * payload class is chosen by the address it reads. Output has two paths, save() for an object and
 * writeJson() for text, which must agree on the members. Parts sit in shared holders, so copying
 * an item copies no payload.
 */
#include "zenkot/bundleitem.h"

#include "app/enumhelpers.h"
#include "app/readreports.h"
#include "json/isodatetime.h"
#include "json/jsonlists.h"
#include "json/jsonreaders.h"
#include "json/jsontextwriter.h"

#include <QDebug>
#include <QJsonDocument>

namespace Quor::Ferlo {

template<>
Zenkot::Action::Enum fromJsonValue<Zenkot::Action::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "Action::Enum", Zenkot::Action::list);
}

} // namespace Quor::Ferlo

namespace Quor::Ferlo::Zenkot {

void logInvalidAction(Action::Enum action)
{
    // The logger is given no file, line or function, so the message context stays empty.
    QMessageLogger(nullptr, 0, nullptr).critical() << (QStringLiteral("invalid Action: ") + enumValueToKey(action));
}

namespace {

// Reading problems of their own, told (or collected) as warnings.
void warn(const char *text)
{
    ReadReports::report(QString::fromLatin1(text), QtWarningMsg);
}

} // namespace

// The id is copied, so the caller's pointer need not outlive the call.
BundleItem::BundleItem(const QUuid *requestId, const QDateTime &timestamp)
    : timestamp(timestamp),
      m_requestId(new QValueShell<QUuid>(requestId ? *requestId : QUuid::createUuid()))
{
}

// A delay of 1500 stamps the item one and a half seconds ahead; a negative one puts it in the
// past.
BundleItem::BundleItem(const QUuid *requestId, qint64 delayMs)
    : BundleItem(requestId, QDateTime::currentDateTime().addMSecs(delayMs))
{
}

BundleItem::~BundleItem() = default;

// The holders' assignment already ignores the pointer they hold.
void BundleItem::setAddress(Address *address)
{
    m_address = address;
}

void BundleItem::setRequestId(const QUuid &id)
{
    // A new shell replaces the old one, so copies of this item that share the old shell keep their
    // id.
    m_requestId = new QValueShell<QUuid>(id);
}

void BundleItem::setSender(Auth::Sender *sender)
{
    m_sender = sender;
}

void BundleItem::fill(const QJsonObject &object)
{
    if (hasJsonValue(object, "address"))
        m_address = Address::create(readJsonValue<QJsonObject>(object, "address", false));
    // Unlike address and sender, a key that is present but null is not skipped. Any key member
    // sets a request id, so hasRequestId() tells that the member was there, not that it held a
    // readable UUID.
    if (object.contains(QStringLiteral("key")))
        m_requestId = new QValueShell<QUuid>(readJsonValue<QUuid>(object, "key", true));
    readJsonField(object, timestamp, "timestamp", false);
    if (hasJsonValue(object, "sender"))
        m_sender = Auth::Sender::create(readJsonValue<QJsonObject>(object, "sender", false));
}

QJsonObject BundleItem::save() const
{
    QJsonObject object;
    if (m_address)
        object.insert(QStringLiteral("address"), m_address->save());
    if (m_requestId)
        object.insert(QStringLiteral("key"), m_requestId->value.toString());
    // An invalid time is left out here, not written as "".
    if (timestamp.isValid())
        object.insert(QStringLiteral("timestamp"), isoDateTimeText(timestamp));
    if (m_sender)
        object.insert(QStringLiteral("sender"), m_sender->save());
    return object;
}

void BundleItem::writeAddress(JsonTextWriter &writer) const
{
    if (!m_address)
        return;
    writer.key(QLatin1String("address"));
    writer.item(*m_address);
}

// These three come last in sorted order, after "data", "error" and "flags", so callers write their
// own members first. A new member that sorts between "key" and "timestamp" would have to be
// written in here.
void BundleItem::writeKeySenderTimestamp(JsonTextWriter &writer) const
{
    if (m_requestId) {
        writer.key(QLatin1String("key"));
        // The Latin-1 view points into a temporary byte array that lives until the call ends, so
        // it must not be moved into a variable.
        writer.string(QLatin1String(m_requestId->value.toByteArray()));
    }
    if (m_sender) {
        writer.key(QLatin1String("sender"));
        writer.item(*m_sender);
    }
    if (timestamp.isValid()) {
        writer.key(QLatin1String("timestamp"));
        writer.dateTime(timestamp);
    }
}

void SynItem::setData(SynDataBase *data)
{
    m_data = data;
}

QJsonObject SynItem::dataJson() const
{
    // An item without payload and one whose payload saves as empty both give {}; data() tells them
    // apart.
    return m_data ? m_data->save() : QJsonObject();
}

void SynItem::reportPayloadMismatch() const
{
    QMessageLogger(nullptr, 0, nullptr).warning()
        << QStringLiteral("payload does not match class %1").arg(address() ? address()->classId : 0);
}

SynDataBase *SynItem::makeSetData() const
{
    return address() ? makeData(Action::set, address()->classId) : nullptr;
}

SynDataBase *SynItem::makeStateData() const
{
    return address() ? makeData(Action::state, address()->classId) : nullptr;
}

void SynItem::fill(const QJsonObject &object)
{
    BundleItem::fill(object);
    // Without an action the reading ends here: flags and data are ignored, and action keeps its
    // earlier value.
    if (!object.contains(QStringLiteral("action"))) {
        warn("action not exists");
        return;
    }
    action = enumKeyToValue<Action::Enum>(readJsonValue<QString>(object, "action", true));
    if (hasJsonValue(object, "flags"))
        readJsonFlags(flags, object, "flags");

    const QString dataKey = QStringLiteral("data");
    // A missing payload is normal and passes silently; a null or any other non-object is warned
    // about below.
    if (!object.contains(dataKey))
        return;
    const QJsonValue raw = object.value(dataKey);
    if (!raw.isObject()) {
        warn("data is not object");
        return;
    }
    // Without an address there is no class id to choose by: no payload.
    if (!address())
        return;
    // Needs both the action read above and the address read by the base. A null result drops the
    // data without a warning.
    SynDataBase *payload = makeData(action, address()->classId);
    if (!payload)
        return;
    // Filled while still a bare pointer; setData() then takes the first share, and the holders
    // free the payload from then on.
    payload->fill(raw.toObject());
    setData(payload);
}

QJsonObject SynItem::save() const
{
    QJsonObject object = BundleItem::save();
    object.insert(QStringLiteral("action"), enumValueToKey(action));
    writeJsonFlags(flags, object, "flags", false);
    if (m_data)
        object.insert(QStringLiteral("data"), m_data->save());
    return object;
}

// save() as text: "action", "address", "data", "flags", "key", "sender",
// "timestamp", the order of a QJsonObject's keys.
void SynItem::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writer.key(QLatin1String("action"));
    // valueToKey() returns null for a number the enum does not name, and such an action is written
    // as "".
    const char *actionKey = Quor::Ferlo::detail::enumMeta<Action::Enum>().valueToKey(action);
    writer.string(QLatin1String(actionKey ? actionKey : ""));
    writeAddress(writer);
    if (m_data) {
        writer.key(QLatin1String("data"));
        writer.item(*m_data);
    }
    writeJsonFlags(flags, writer, "flags", false);
    writeKeySenderTimestamp(writer);
    writer.endObject();
}

AckErrorBase::~AckErrorBase() = default;

QByteArray AckErrorBase::toJson(const AckErrorBase &error)
{
    return QJsonDocument(error.save()).toJson(QJsonDocument::Compact);
}

void DefaultAckError::fill(const QJsonObject &object)
{
    readJsonField(object, code, "code", false);
    readJsonField(object, message, "message", false);
}

QJsonObject DefaultAckError::save() const
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

void AckItem::setError(AckErrorBase *error)
{
    m_error = error;
}

QJsonObject AckItem::errorJson() const
{
    return m_error ? m_error->save() : QJsonObject();
}

void AckItem::fill(const QJsonObject &object)
{
    BundleItem::fill(object);
    const QString errorKey = QStringLiteral("error");
    // An answer without this member reports no error, so nothing is warned about.
    if (!object.contains(errorKey))
        return;
    const QJsonValue raw = object.value(errorKey);
    if (!raw.isObject()) {
        warn("error is not object");
        return;
    }
    // Whatever error class the sender used, the reader makes a DefaultAckError, so members other
    // than code and message are lost.
    auto *error = new DefaultAckError;
    error->fill(raw.toObject());
    setError(error);
}

QJsonObject AckItem::save() const
{
    QJsonObject object = BundleItem::save();
    if (m_error)
        object.insert(QStringLiteral("error"), m_error->save());
    return object;
}

// save() as text: "address", "error", "key", "sender", "timestamp".
void AckItem::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writeAddress(writer);
    if (m_error) {
        writer.key(QLatin1String("error"));
        writer.item(*m_error);
    }
    writeKeySenderTimestamp(writer);
    writer.endObject();
}

} // namespace Quor::Ferlo::Zenkot
