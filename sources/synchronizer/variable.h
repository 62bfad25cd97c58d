#pragma once

#include "synchronizer/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>

class QDataStream;

namespace Quor::Ferlo::Synchronizer {

// Bits of a variable's flags; the key names are the JSON attribute texts of
// the log form. Only the low 8 bits travel.
class VariableFlag
{
    Q_GADGET
public:
    enum Enum : quint32 {
        isValid = 1,      // a value follows
        hasTimeStamp = 2, // a packed time stamp follows
        isList = 4,       // reserved; readers do not support it
        hasPassword = 8,  // reserved; the value is a secret and is masked in logs
        isRequest = 64,   // a command request
        isRawData = 128,  // string values are raw text, not JSON objects
    };
    Q_ENUM(Enum)
};

// One addressed value of the framed protocol: key = (entity id << 8) + index.
class Variable
{
public:
    // Key 0xFFFFFFFF, no flags, empty value, stamped now (without hasTimeStamp).
    Variable();
    explicit Variable(quint32 key);
    // Flags isValid.
    Variable(quint32 key, const Value &value);

    quint32 key() const { return m_key; }
    quint32 flags() const { return m_flags; }
    const Value &value() const { return m_value; }
    Value &value() { return m_value; }
    const QDateTime &timeStamp() const { return m_timeStamp; }
    QDateTime &timeStamp() { return m_timeStamp; }

    void setValue(const Value &value);
    void setTimeStamp(const QDateTime &timeStamp);
    void setRequest(bool request);
    void setRawData(bool rawData);
    // Marks the value as a secret: the log form masks it. Not sent.
    void setPassword(bool password);
    // A read posted as a value (a history request): the sending side lets it
    // pass for a Reviewer. Not sent.
    void setQuery(bool query) { m_query = query; }
    bool isQuery() const { return m_query; }

    // Binary form: int32 key, flag byte (request and rawData or-ed in), the
    // value when isValid, then the packed time stamp when hasTimeStamp.
    void writeTo(QDataStream &stream, bool request, bool rawData) const;
    // The log form {"id", "command", "attributes", "value"[, "timeStamp"]}.
    // The value of a hasPassword variable is masked.
    QJsonObject toJson(bool request, bool rawData) const;

private:
    void setFlag(quint32 flag, bool on);

    quint32 m_key = 0xFFFFFFFFu;
    quint32 m_flags = 0;
    Value m_value;
    QDateTime m_timeStamp;
    bool m_query = false;
};

// The 10-byte packed time stamp: mask 0x7F, int16 year, month, day, hour,
// minute, second, uint16 millisecond (little-endian), from the date-time in
// its own time zone.
QByteArray packDateTime(const QDateTime &dateTime);
// Reads the mask byte and then only the fields whose bit is set; missing
// fields (and bytes beyond the end of packed) count as 0. The result is
// local time and invalid when the date is incomplete. used receives the
// number of bytes the mask calls for.
QDateTime unpackDateTime(const QByteArray &packed, int *used = nullptr);
// The date-time of the packed fields, in local time.
QDateTime dateTimeFromFields(int year, int month, int day, int hour, int minute, int second, int millisecond);

} // namespace Quor::Ferlo::Synchronizer
