#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <utility>

class QDataStream;
class QJsonObject;

namespace Quor::Ferlo::Synchronizer {

// The tagged value of a framed-protocol variable.
//
// Invariants: all members exist side by side; a setter writes its own member
// and the tag and leaves the others as they were, so setType(0) after
// setInt(5) keeps 5 readable. An accessor accepts its own tag or the empty
// tag 0 and throws TypeError for any other.
class Value
{
public:
    enum Tag : quint8 {
        Empty = 0,
        Int = 1,
        Bool = 2,
        Double = 3,
        String = 4,
        Bytes = 5,
        List = 6,
        DateTime = 7,
    };

    // Thrown by value from the accessors; no base class on purpose, so a
    // catch-all for std::exception does not swallow it.
    struct TypeError
    {
        quint8 expected = 0;
        quint8 actual = 0;
        QString message; // empty except "Wrong color format"
    };

    Value() = default;

    quint8 type() const { return m_type; }
    void setType(quint8 tag) { m_type = tag; }
    // Returns the tag; throws TypeError (expected, tag) unless it is expected or 0.
    quint8 checkType(quint8 expected) const;

    int toInt() const;
    bool toBool() const;
    double toDouble() const;
    const QString &toString() const;
    QByteArray toByteArray() const;
    QVector<Value> toList() const;
    QDateTime toDateTime() const;

    void setInt(int value);
    void setBool(bool value);
    void setDouble(double value);
    void setString(const QString &value);
    void setByteArray(const QByteArray &value);
    void setList(const QVector<Value> &value);
    void setDateTime(const QDateTime &value);

    // A list of three ints in hundredths (100 = full). rgbSpec false gives the
    // colour in the HSV model.
    QColor toRGB(bool rgbSpec) const;
    // A list of four ints: the colour from the first three (hundredths, RGB
    // model) and the fourth unscaled as the white level.
    std::pair<QColor, int> toRGBW() const;

    // Binary form: int8 tag, then the member of the tag (see the protocol's
    // reader). The stream's byte order is the caller's (little-endian).
    void writeTo(QDataStream &stream) const;
    // Writes the key "value" of object; plainString keeps strings as text
    // instead of parsing them as JSON objects.
    void toJson(QJsonObject &object, bool plainString) const;

    // Throws TypeError (other's tag, this tag) when the tags differ and this
    // value is not empty. An empty value equals nothing, itself included.
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

private:
    quint8 m_type = Empty;
    qint32 m_int = 0;
    bool m_bool = false;
    double m_double = 0.0;
    QString m_string;
    QByteArray m_bytes;
    QVector<Value> m_list;
    QDateTime m_dateTime;
};

} // namespace Quor::Ferlo::Synchronizer
