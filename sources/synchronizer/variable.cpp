/*
 * Builds and serialises one keyed protocol value with its flags and time stamp. The setters keep
 * m_flags in step with the stored data, and both output paths read those flags: writeTo() uses
 * them to choose what follows the key on the wire, while toJson() names them and masks a secret
 * value. packDateTime() supplies the time stamp bytes, and unpackDateTime() is its tolerant
 * counterpart, building its result through dateTimeFromFields().
 */
#include "synchronizer/variable.h"

#include <QDataStream>
#include <QJsonArray>
#include <QLocale>
#include <QMetaEnum>

namespace Quor::Ferlo::Synchronizer {

namespace {

// The fields of a packed time stamp in wire order with their sizes.
constexpr int fieldSizes[7] = {2, 1, 1, 1, 1, 1, 2};

const QString maskedSecret = QStringLiteral("********");

} // namespace

Variable::Variable()
    : m_timeStamp(QDateTime::currentDateTime())
{
}

Variable::Variable(quint32 key)
    : m_key(key)
    , m_timeStamp(QDateTime::currentDateTime())
{
}

Variable::Variable(quint32 key, const Value &value)
    : m_key(key)
    , m_flags(VariableFlag::isValid)
    , m_value(value)
    , m_timeStamp(QDateTime::currentDateTime())
{
}

// Data written through the non-const value() leaves isValid as it was, and writeTo() sends a value
// only with that bit set, so the first value of a bare key has to come in here.
void Variable::setValue(const Value &value)
{
    m_value = value;
    m_flags |= VariableFlag::isValid;
}

void Variable::setTimeStamp(const QDateTime &timeStamp)
{
    m_flags |= VariableFlag::hasTimeStamp;
    m_timeStamp = timeStamp;
}

void Variable::setFlag(quint32 flag, bool on)
{
    if (on)
        m_flags |= flag;
    else
        m_flags &= ~flag;
}

void Variable::setRequest(bool request)
{
    setFlag(VariableFlag::isRequest, request);
}

void Variable::setRawData(bool rawData)
{
    setFlag(VariableFlag::isRawData, rawData);
}

void Variable::setPassword(bool password)
{
    setFlag(VariableFlag::hasPassword, password);
}

void Variable::writeTo(QDataStream &stream, bool request, bool rawData) const
{
    // The arguments can only add their bits; passing false does not clear a flag set by
    // setRequest() or setRawData().
    quint8 flagByte = quint8(m_flags & 0xFF);
    if (request)
        flagByte |= VariableFlag::isRequest;
    if (rawData)
        flagByte |= VariableFlag::isRawData;
    stream << qint32(m_key) << qint8(flagByte);
    if (m_flags & VariableFlag::isValid)
        m_value.writeTo(stream);
    if (m_flags & VariableFlag::hasTimeStamp) {
        const QByteArray packed = packDateTime(m_timeStamp);
        stream.writeRawData(packed.constData(), packed.size());
    }
}

QJsonObject Variable::toJson(bool request, bool rawData) const
{
    QJsonObject object;
    // Key 0x1203 is shown as id 18 and command 3; the default key gives id 16777215 and command
    // 255.
    object.insert(QStringLiteral("id"), qint64(m_key >> 8));
    object.insert(QStringLiteral("command"), int(m_key & 0xFF));

    quint32 shown = m_flags;
    if (request)
        shown |= VariableFlag::isRequest;
    if (rawData)
        shown |= VariableFlag::isRawData;
    const QMetaEnum meta = QMetaEnum::fromType<VariableFlag::Enum>();
    QJsonArray attributes;
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (shown & quint32(meta.value(i)))
            attributes.append(QString::fromLatin1(meta.key(i)));
    }
    object.insert(QStringLiteral("attributes"), attributes);

    // The masked branch does not touch m_value at all, so neither the type nor the length of a
    // secret shows in the log form.
    if (m_flags & VariableFlag::hasPassword)
        object.insert(QStringLiteral("value"), maskedSecret);
    else
        m_value.toJson(object, (shown & VariableFlag::isRawData) != 0);

    if (m_flags & VariableFlag::hasTimeStamp)
        object.insert(QStringLiteral("timeStamp"), QLocale::c().toString(m_timeStamp, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return object;
}

QByteArray packDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const qint16 year = qint16(date.year());
    // An invalid QTime reports -1 for its parts, which would be packed as 0xFF, so negative parts
    // become 0.
    const quint16 ms = quint16(time.msec() < 0 ? 0 : time.msec());
    QByteArray packed(10, '\0');
    packed[0] = char(0x7F);
    // Low byte first: 2024 is 0x07E8 and is stored as E8 07.
    packed[1] = char(quint16(year) & 0xFF);
    packed[2] = char(quint16(year) >> 8);
    packed[3] = char(date.month() < 0 ? 0 : date.month());
    packed[4] = char(date.day() < 0 ? 0 : date.day());
    packed[5] = char(time.hour() < 0 ? 0 : time.hour());
    packed[6] = char(time.minute() < 0 ? 0 : time.minute());
    packed[7] = char(time.second() < 0 ? 0 : time.second());
    packed[8] = char(ms & 0xFF);
    packed[9] = char(ms >> 8);
    return packed;
}

QDateTime dateTimeFromFields(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millisecond), Qt::LocalTime);
}

// Bit n of the mask stands for fieldSizes[n], and the offset moves only for set bits. Mask 0x07
// reads year, month and day and gives used = 5 with midnight as the time; 0x7F gives 10. Empty
// input reads as mask 0 and gives used = 1 and an invalid date-time, so used can exceed the size
// of packed.
QDateTime unpackDateTime(const QByteArray &packed, int *used)
{
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    int at = 0;
    const auto byteAt = [&packed](int index) -> quint8 {
        return index < packed.size() ? quint8(packed.at(index)) : 0;
    };
    const quint8 mask = byteAt(at++);
    for (int field = 0; field < 7; ++field) {
        if (!(mask & (1 << field)))
            continue;
        if (fieldSizes[field] == 2) {
            const quint16 word = quint16(byteAt(at) | (byteAt(at + 1) << 8));
            values[field] = field == 0 ? int(qint16(word)) : int(word);
        } else {
            values[field] = byteAt(at);
        }
        at += fieldSizes[field];
    }
    if (used)
        *used = at;
    return dateTimeFromFields(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
}

} // namespace Quor::Ferlo::Synchronizer
