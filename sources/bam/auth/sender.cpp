/*
 * Reads, writes and shares the record of who caused an item. Sender reads its type first, as the
 * type selects the payload class that then reads "data". Copies of a Sender share one payload, so
 * writers go through mutableData(), which separates them first. The display name is reached
 * through SenderDataDefaultDesc, whichever payload class is held.
 */
#include "bam/auth/sender.h"

#include "json/jsonreaders.h"

#include <QDebug>

#include <memory>

namespace Quor::Ferlo::Auth {

SenderData::~SenderData() = default;

void SenderDataDefaultDesc::fill(const QJsonObject &object)
{
    readJsonField(object, displayName, "displayName", true);
}

QJsonObject SenderDataDefaultDesc::save() const
{
    return QJsonObject{{QStringLiteral("displayName"), displayName}};
}

void SenderDefaultData::fill(const QJsonObject &object)
{
    SenderDataDefaultDesc::fill(object);
}

QJsonObject SenderDefaultData::save() const
{
    return SenderDataDefaultDesc::save();
}

void SenderUserData::fill(const QJsonObject &object)
{
    SenderDataDefaultDesc::fill(object);
    readJsonField(object, id, "id", true);
}

QJsonObject SenderUserData::save() const
{
    QJsonObject object = SenderDataDefaultDesc::save();
    object.insert(QStringLiteral("id"), id);
    return object;
}

Sender::Sender(SenderType::Enum type, SenderData *data) : type(type), m_data(data) {}

void Sender::fill(const QJsonObject &object)
{
    type = readJsonValue<SenderType::Enum>(object, "type", true);
    const QString dataKey = QStringLiteral("data");
    if (!object.contains(dataKey))
        return;
    // A missing "data" has already returned above without a warning; from here on the key exists,
    // and anything but an object is reported.
    const QJsonValue value = object.value(dataKey);
    if (!value.isObject()) {
        QMessageLogger(nullptr, 0, nullptr).warning() << QStringLiteral("data is not object");
        return;
    }
    std::unique_ptr<SenderData> payload;
    switch (type) {
    case SenderType::User:
        payload = std::make_unique<SenderUserData>();
        break;
    case SenderType::Service:
        payload = std::make_unique<SenderDefaultData>();
        break;
    default:
        // An unknown type has no payload kind: keep what there is.
        return;
    }
    // The new payload is filled before it replaces the old one. Should fill throw, the unique_ptr
    // frees it and m_data is unchanged; release() then passes ownership to the reference count.
    payload->fill(value.toObject());
    m_data = payload.release();
}

QJsonObject Sender::save() const
{
    QJsonObject object;
    object.insert(QStringLiteral("type"), enumValueToKey(type));
    if (m_data)
        object.insert(QStringLiteral("data"), m_data->save());
    return object;
}

QJsonObject Sender::saveWithTimestamp(const QDateTime &timestamp) const
{
    QJsonObject object = save();
    // Added only to this published form; fill does not read it back.
    object.insert(QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs));
    return object;
}

SenderData *Sender::mutableData()
{
    // An explicitly shared pointer never detaches by itself. A count above 1 means another holder
    // would see the write, so this sender moves to its own clone.
    if (m_data && m_data->ref.loadRelaxed() > 1)
        m_data = cloneRecord<SenderData>(m_data.constData());
    return m_data.data();
}

void Sender::setData(SenderData *data)
{
    // Assigning the held payload again is a no-op.
    m_data = data;
}

void senderDisplayName(const Sender *sender, QString &target)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is
    // above Service (1).
    if (!sender || quint32(sender->type) > quint32(SenderType::Service))
        return;
    // A cross-cast between two bases of the payload, so it has to be dynamic; a null payload gives
    // null and target keeps its text.
    const auto *desc = dynamic_cast<const SenderDataDefaultDesc *>(sender->data());
    if (desc)
        target = desc->displayName;
}

} // namespace Quor::Ferlo::Auth
