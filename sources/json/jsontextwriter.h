#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>

namespace Quor::Ferlo {

class JsonItem;

// Writes compact JSON text straight into one buffer, byte for byte as
// QJsonDocument::toJson(QJsonDocument::Compact) writes the same document, but
// without building the document first: records that are written often (the
// protocol's items) write their members themselves, in the sorted key order a
// QJsonObject would give them. Commas are placed by the writer.
class JsonTextWriter
{
public:
    JsonTextWriter() = default;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member name; the value written next belongs to it.
    void key(QLatin1String name);

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    void string(const QString &text);
    void string(QLatin1String text);
    // As QDateTime::toString(Qt::ISODateWithMs).
    void dateTime(const QDateTime &value);
    // Any value; objects and arrays are written by Qt's own writer.
    void value(const QJsonValue &value);
    // A record: its writeJson, which defaults to its save().
    void item(const JsonItem &item);

    const QByteArray &text() const { return m_text; }
    QByteArray takeText() { return std::move(m_text); }
    void reserve(int bytes) { m_text.reserve(bytes); }

    // The JSON string form of text, with the quotes, as Qt escapes it.
    static void appendString(QByteArray &out, const QString &text);

private:
    void separate();

    QByteArray m_text;
    QVarLengthArray<bool, 16> m_first; // per open container: nothing written in it yet
    bool m_afterKey = false;
};

} // namespace Quor::Ferlo
