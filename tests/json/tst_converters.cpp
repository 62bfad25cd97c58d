// Every converter through readJsonValue: a good value, a missing member
// (required and optional), null and a value of the wrong kind, with the exact
// critical messages each produces and the value it falls back to.
#include "json/jsonconverters.h"
#include "json/jsonreaders.h"
#include "samplerecords.h"
#include "support/messagecapture.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <type_traits>

using namespace Quor::Ferlo;
using TestSupport::MessageCapture;

namespace {

// The show overloads turn each result into text, so a single table with a QString column can hold
// the expected value of every type.
QString show(bool v) { return v ? "true" : "false"; }
// Shown as a number, because a zero or non-ASCII char would be unreadable in a failure message:
// 'a' gives 97.
QString show(char v) { return QString::number(int(v)); }
QString show(signed char v) { return QString::number(int(v)); }
QString show(unsigned char v) { return QString::number(int(v)); }
QString show(short v) { return QString::number(v); }
QString show(unsigned short v) { return QString::number(v); }
QString show(int v) { return QString::number(v); }
QString show(unsigned int v) { return QString::number(v); }
QString show(long long v) { return QString::number(v); }
// NaN compares unequal to itself, so the text "nan" is what lets a row expect it.
QString show(double v) { return std::isnan(v) ? QString("nan") : QString::number(v); }
// The quotes keep an empty string ('') apart from a null one (<null>), which operator== of QString
// treats as equal.
QString show(const QString &v) { return v.isNull() ? QString("<null>") : "'" + v + "'"; }
QString show(const QUrl &v) { return v.isEmpty() ? QString("<empty>") : v.toString(QUrl::FullyEncoded); }
QString show(const QUuid &v) { return v.isNull() ? QString("<null>") : v.toString(QUuid::WithoutBraces); }
// The instant is printed in UTC, so expected texts hold in any time zone of the machine; the
// suffix records separately whether the value itself is in local time. Null is tested first
// because a null date is also invalid.
QString show(const QDateTime &v)
{
    if (v.isNull())
        return "<null>";
    if (!v.isValid())
        return "<invalid>";
    return v.toUTC().toString(Qt::ISODateWithMs) + (v.timeSpec() == Qt::LocalTime ? " local" : " not local");
}
QString show(const QHostAddress &v) { return v.isNull() ? QString("<null>") : v.toString(); }
// Undefined and null are told apart before serialising. QJsonDocument takes only an array or
// object at its top, so other values are wrapped in an array: 5 shows as [5].
QString show(const QJsonValue &v)
{
    if (v.isUndefined())
        return "<undefined>";
    if (v.isNull())
        return "<null>";
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}
QString show(const QJsonArray &v) { return QString::fromUtf8(QJsonDocument(v).toJson(QJsonDocument::Compact)); }
QString show(const QJsonObject &v) { return QString::fromUtf8(QJsonDocument(v).toJson(QJsonDocument::Compact)); }
// The components are floats; widening them picks the double overload, so a NaN component shows as
// "nan".
QString show(const QVector3D &v) { return QString("%1,%2,%3").arg(show(double(v.x())), show(double(v.y())), show(double(v.z()))); }
QString show(const QColor &v) { return v.isValid() ? v.name(QColor::HexArgb) : QString("<invalid>"); }
QString show(const QRGBWhite &v) { return QString("%1,%2,%3,%4").arg(v.r()).arg(v.g()).arg(v.b()).arg(v.w()); }
QString show(const QRGBBase &v) { return QString("%1,%2,%3").arg(v.r()).arg(v.g()).arg(v.b()); }
// Restricted to enumerations, so it never competes with the overloads above. Printing the number
// also shows values that have no key, such as the -1 of a failed lookup.
template<typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
QString show(E v)
{
    return QString::number(int(v));
}
// Result, duration, rated duration and timestamp, in that order; the result is a number.
QString show(const QTestInfo &v)
{
    return QString("%1,%2,%3,%4").arg(int(v.result())).arg(v.duration()).arg(v.ratedDuration()).arg(show(v.timestamp()));
}
// Five places in fixed order, with "-" for a member that is not set. Each accessor is dereferenced
// only after its has method returned true, so an unset member is not read.
QString show(const QGenericSurface &v)
{
    QStringList parts;
    parts << (v.hasFillColor() ? show(*v.fillColor()) : "-");
    parts << (v.hasEdgeColor() ? show(*v.edgeColor()) : "-");
    parts << (v.hasUseLight() ? show(*v.useLight()) : "-");
    parts << (v.hasWriteToDepth() ? show(*v.writeToDepth()) : "-");
    parts << (v.hasSignature() ? show(*v.signature()) : "-");
    return parts.join('|');
}

using Reader = std::function<QString(const QJsonObject &, bool)>;

// Hides T behind one signature, which lets readers of all types share a table. The member read is
// always "v", the key that read() puts in its object.
template<typename T>
Reader reader()
{
    return [](const QJsonObject &object, bool required) { return show(readJsonValue<T>(object, "v", required)); };
}

// Maps the type column of a row to its reader; built once, on the first call. A type tested in
// read_data needs an entry here, or read() stops at its check of the reader.
const QHash<QString, Reader> &readers()
{
    static const QHash<QString, Reader> table{
        {"bool", reader<bool>()},
        {"quint8", reader<quint8>()},
        {"quint16", reader<quint16>()},
        {"quint32", reader<quint32>()},
        {"qint8", reader<qint8>()},
        {"qint16", reader<qint16>()},
        {"qint32", reader<qint32>()},
        {"qint64", reader<qint64>()},
        {"qreal", reader<qreal>()},
        {"char", reader<char>()},
        {"QString", reader<QString>()},
        {"QUrl", reader<QUrl>()},
        {"QUuid", reader<QUuid>()},
        {"QDateTime", reader<QDateTime>()},
        {"QHostAddress", reader<QHostAddress>()},
        {"QJsonValue", reader<QJsonValue>()},
        {"QJsonArray", reader<QJsonArray>()},
        {"QJsonObject", reader<QJsonObject>()},
        {"QVector3D", reader<QVector3D>()},
        {"QColor", reader<QColor>()},
        {"QRGBBase", reader<QRGBBase>()},
        {"QRGBWhite", reader<QRGBWhite>()},
        {"QTestResult", reader<QTestResult::Enum>()},
        {"QTestInfo", reader<QTestInfo>()},
        {"QGenericSurface", reader<QGenericSurface>()},
        {"Kind", reader<Sample::Kind::Enum>()},
    };
    return table;
}

// Marks a row without the member. It is not valid JSON, so it cannot be confused with the text of
// a real value.
const char absent[] = "<absent>";
const QString notExists = "not exists";
// Takes the type name as the converter reports it, which can differ from the row's type:
// QTestResult reports QTestResult:Enum and Kind reports Kind::Enum.
QString invalid(const QString &type) { return "invalid type of " + type; }

} // namespace

// Table-driven: read_data lists the inputs with the expected value and messages, and read() runs
// each row. The other slots cover what a row cannot express, such as direct calls of a converter.
class TestConverters : public QObject
{
    Q_OBJECT

    // One row: the member "v" holds json (or is absent), read with the flag.
    static void row(const QString &type, const QString &json, bool required, const QString &expected,
                    const QStringList &messages = {})
    {
        // The name is made of the inputs, so a failing row identifies itself, for example "quint8
        // 300 required".
        const QString name = QString("%1 %2%3").arg(type, json, required ? " required" : "");
        QTest::newRow(qPrintable(name)) << type << json << required << expected << messages;
    }
    // Missing (both ways) and null, for a type whose fallback is the default.
    static void missingAndNull(const QString &type, const QString &fallback, const QString &defaultValue)
    {
        // Only a missing required member reports "not exists" and gives the default value. A
        // missing optional one reaches the converter as a wrong kind, as null does, and gives the
        // converter's fallback. The two differ for qreal (0 against nan) and char (0 against 48).
        row(type, absent, true, defaultValue, {notExists});
        row(type, absent, false, fallback, {invalid(type)});
        row(type, "null", false, fallback, {invalid(type)});
        row(type, "null", true, fallback, {invalid(type)});
    }

private slots:
    void read_data()
    {
        // Names and types here must match the QFETCH calls in read(), and the order must match the
        // values streamed in row().
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("messages");

        row("bool", "true", true, "true");
        row("bool", "false", false, "false");
        // Neither numbers nor strings are converted to bool; both are reported and read as false.
        row("bool", "1", true, "false", {invalid("bool")});
        row("bool", "\"true\"", true, "false", {invalid("bool")});
        missingAndNull("bool", "false", "false");

        row("quint8", "7", true, "7");
        // Out of range wraps without a message: 300 - 256 = 44, and -1 becomes 255.
        row("quint8", "300", true, "44");
        row("quint8", "-1", true, "255");
        row("quint8", "\"7\"", true, "0", {invalid("quint8")});
        missingAndNull("quint8", "0", "0");

        // Wraps modulo 65536: 70000 - 65536 = 4464.
        row("quint16", "70000", true, "4464");
        row("quint16", "65535", true, "65535");
        row("quint16", "[1]", true, "0", {invalid("quint16")});
        missingAndNull("quint16", "0", "0");

        // Every value the type holds reads back, and -1 keeps its bit pattern.
        row("quint32", "0", true, "0");
        row("quint32", "2147483647", true, "2147483647");
        row("quint32", "2147483648", true, "2147483648");
        row("quint32", "4294967295", true, "4294967295");
        row("quint32", "-1", true, "4294967295");
        // One past the largest value gives 0. Wrapping would give 0 here as well; the next row
        // tells the two apart.
        row("quint32", "4294967296", true, "0");
        // Wrapping would give 2147483647, so the expected 0 shows that the value is refused, and
        // without a message.
        row("quint32", "-2147483649", true, "0");
        // A fraction is a number, so it is not reported as a wrong kind, but it reads as 0 and is
        // not truncated to 3.
        row("quint32", "3.5", true, "0");
        row("quint32", "true", true, "0", {invalid("quint32")});
        missingAndNull("quint32", "0", "0");

        row("qint8", "-5", true, "-5");
        // Wraps into the signed range: 200 - 256 = -56.
        row("qint8", "200", true, "-56");
        row("qint8", "{}", true, "0", {invalid("qint8")});
        missingAndNull("qint8", "0", "0");

        row("qint16", "-300", true, "-300");
        // 40000 - 65536 = -25536.
        row("qint16", "40000", true, "-25536");
        row("qint16", "\"1\"", true, "0", {invalid("qint16")});
        missingAndNull("qint16", "0", "0");

        row("qint32", "-2147483648", true, "-2147483648");
        row("qint32", "2147483647", true, "2147483647");
        // Unlike the 8 and 16 bit types, qint32 does not wrap: one past its maximum gives 0, not
        // -2147483648.
        row("qint32", "2147483648", true, "0");
        row("qint32", "3.5", true, "0");
        // Exponent form is accepted as long as the value is whole.
        row("qint32", "1e3", true, "1000");
        row("qint32", "\"3\"", true, "0", {invalid("qint32")});
        missingAndNull("qint32", "0", "0");

        // The full 64-bit range reads exactly, beyond 2^53 too.
        row("qint64", "-2147483648", true, "-2147483648");
        row("qint64", "3000000000", true, "3000000000");
        // This is 2^53 + 1, which a double cannot hold; a conversion through double would end in
        // 992.
        row("qint64", "9007199254740993", true, "9007199254740993");
        row("qint64", "9223372036854775807", true, "9223372036854775807");
        row("qint64", "-9223372036854775808", true, "-9223372036854775808");
        row("qint64", "1e18", true, "1000000000000000000");
        // 2^63 is one more than qint64 holds, so it reads as 0 without a message.
        row("qint64", "9223372036854775808", true, "0");
        row("qint64", "2.5", true, "0");
        row("qint64", "false", true, "0", {invalid("qint64")});
        missingAndNull("qint64", "0", "0");

        row("qreal", "2.5", true, "2.5");
        row("qreal", "-1e-3", true, "-0.001");
        // The fallback is nan, which keeps a mistyped number apart from a real 0.
        row("qreal", "\"2.5\"", true, "nan", {invalid("qreal")});
        missingAndNull("qreal", "nan", "0");

        // Only the first character counts: 'a' is 97.
        row("char", "\"abc\"", true, "97");
        // An empty string is of the right kind, so it gives 0 silently, whereas a wrong kind gives
        // 48, the code of '0', with a message.
        row("char", "\"\"", true, "0");
        // The byte is 0xC3, or 195, which as a signed char is 195 - 256 = -61.
        row("char", QString::fromUtf8("\"\xC3\xA9\""), true, "-61"); // first byte of the UTF-8 form
        row("char", "5", true, "48", {invalid("char")});
        missingAndNull("char", "48", "0");

        row("QString", "\"hi\"", true, "'hi'");
        // An empty string stays empty and does not become null, which is kept for a wrong kind or
        // a missing member.
        row("QString", "\"\"", true, "''");
        row("QString", "5", true, "<null>", {invalid("QString")});
        missingAndNull("QString", "<null>", "<null>");

        // The %20 also comes from show(), which prints the fully encoded form.
        row("QUrl", "\"http://host/a b\"", true, "http://host/a%20b");
        row("QUrl", "\"\"", true, "<empty>");
        row("QUrl", "{}", true, "<empty>", {invalid("QUrl")});
        missingAndNull("QUrl", "<empty>", "<empty>");

        row("QUuid", "\"{01234567-89ab-cdef-0123-456789abcdef}\"", true, "01234567-89ab-cdef-0123-456789abcdef");
        row("QUuid", "\"01234567-89ab-cdef-0123-456789abcdef\"", true, "01234567-89ab-cdef-0123-456789abcdef");
        // Malformed text is still a string, so the id is null without any message; only a wrong
        // JSON kind is reported.
        row("QUuid", "\"no uuid\"", true, "<null>");
        // Text after the id is ignored, however long, whatever its characters.
        row("QUuid", "\"{01234567-89ab-cdef-0123-456789abcdef}tail\"", true, "01234567-89ab-cdef-0123-456789abcdef");
        row("QUuid", "\"01234567-89ab-cdef-0123-456789abcdef and more text that runs past sixty-four characters\"", true,
            "01234567-89ab-cdef-0123-456789abcdef");
        row("QUuid", QString::fromUtf8("\"{01234567-89ab-cdef-0123-456789abcdef}\xC3\xA9\""), true,
            "01234567-89ab-cdef-0123-456789abcdef");
        row("QUuid", "\"{01234567-89AB-CDEF-0123-456789ABCDEF}\"", true, "01234567-89ab-cdef-0123-456789abcdef");
        // Near misses, each with one thing wrong: a letter that is no hex digit, a plus in place
        // of a hyphen, and round brackets in place of braces.
        row("QUuid", "\"{01234567-89ab-cdef-0123-456789abcdeg}\"", true, "<null>");
        row("QUuid", "\"{01234567-89ab-cdef-0123+456789abcdef}\"", true, "<null>");
        row("QUuid", "\"(01234567-89ab-cdef-0123-456789abcdef)\"", true, "<null>");
        row("QUuid", "1", true, "<null>", {invalid("QUuid")});
        missingAndNull("QUuid", "<null>", "<null>");

        row("QDateTime", "\"2021-03-04T05:06:07.089Z\"", true, "2021-03-04T05:06:07.089Z local");
        // The offset is applied: 08:06:07 at +03:00 is 05:06:07 in UTC, the same instant as the
        // row above.
        row("QDateTime", "\"2021-03-04T08:06:07.089+03:00\"", true, "2021-03-04T05:06:07.089Z local");
        // Not an ISO date, so the result is null, without a message as the kind is right.
        row("QDateTime", "\"04.03.2021\"", true, "<null>");
        row("QDateTime", "0", true, "<null>", {invalid("QDateTime")});
        missingAndNull("QDateTime", "<null>", "<null>");

        row("QHostAddress", "\"10.1.2.3\"", true, "10.1.2.3");
        row("QHostAddress", "\"::1\"", true, "::1");
        // Only literal addresses are read; a host name gives a null address and no message.
        row("QHostAddress", "\"example.com\"", true, "<null>");
        row("QHostAddress", "167837955", true, "<null>", {invalid("QHostAddress")});
        missingAndNull("QHostAddress", "<null>", "<null>");

        // Unchecked: nothing is ever reported by the converter itself.
        row("QJsonValue", "5", true, "[5]");
        // Null is a value like any other here. A missing member gives null with a message when
        // required, and undefined without one when optional.
        row("QJsonValue", "null", true, "<null>");
        row("QJsonValue", absent, true, "<null>", {notExists});
        row("QJsonValue", absent, false, "<undefined>");

        row("QJsonArray", "[1,\"a\"]", true, "[1,\"a\"]");
        row("QJsonArray", "{}", true, "[]", {invalid("QJsonArray")});
        missingAndNull("QJsonArray", "[]", "[]");

        row("QJsonObject", "{\"a\":1}", true, "{\"a\":1}");
        row("QJsonObject", "[]", true, "{}", {invalid("QJsonObject")});
        missingAndNull("QJsonObject", "{}", "{}");

        row("QVector3D", "{\"x\":1,\"y\":2.5,\"z\":-3}", true, "1,2.5,-3");
        // Each missing component is reported on its own and reads as 0, while the mistyped one in
        // the next row reads as nan and leaves the others intact.
        row("QVector3D", "{\"x\":1}", true, "1,0,0", {notExists, notExists});
        row("QVector3D", "{\"x\":\"1\",\"y\":2,\"z\":3}", true, "nan,2,3", {invalid("qreal")});
        row("QVector3D", "[1,2,3]", true, "0,0,0", {invalid("QVector3D")});
        missingAndNull("QVector3D", "0,0,0", "0,0,0");

        row("QColor", "\"#102030\"", true, "#ff102030");
        row("QColor", "\"red\"", true, "#ffff0000");
        row("QColor", "\"no colour\"", true, "<invalid>");
        // isDouble selects the scale of the components: 0 to 1 when true, 0 to 255 when false. In
        // the next row 16, 32, 48 and alpha 128 are 0x10, 0x20, 0x30 and 0x80, hence #80102030.
        row("QColor", "{\"isDouble\":true,\"r\":1,\"g\":0,\"b\":0,\"a\":1}", true, "#ffff0000");
        row("QColor", "{\"isDouble\":false,\"r\":16,\"g\":32,\"b\":48,\"a\":128}", true, "#80102030");
        // Without isDouble the one message is for that key, and the components are taken on the 0
        // to 255 scale.
        row("QColor", "{\"r\":255,\"g\":0,\"b\":0,\"a\":255}", true, "#ffff0000", {notExists});
        // The null component reads as nan, and that makes the whole colour invalid.
        row("QColor", "{\"isDouble\":true,\"r\":null,\"g\":0,\"b\":0,\"a\":1}", true, "<invalid>", {invalid("qreal")});
        row("QColor", "255", true, "<invalid>", {invalid("QColor")});
        missingAndNull("QColor", "<invalid>", "<invalid>");

        row("QRGBBase", "{\"red\":1,\"green\":2,\"blue\":3}", true, "1,2,3");
        // Components are not limited to 255; the two messages are for green and blue.
        row("QRGBBase", "{\"red\":10000}", true, "10000,0,0", {notExists, notExists});
        // A null component counts as a wrong kind, giving one qint32 message and 0, and the others
        // are still read.
        row("QRGBBase", "{\"red\":1,\"green\":null,\"blue\":3}", true, "1,0,3", {invalid("qint32")});
        row("QRGBBase", "\"red\"", true, "0,0,0", {invalid("QRGBBase")});
        missingAndNull("QRGBBase", "0,0,0", "0,0,0");

        row("QRGBWhite", "{\"red\":1,\"green\":2,\"blue\":3,\"white\":4}", true, "1,2,3,4");
        row("QRGBWhite", "{\"red\":1,\"green\":2,\"blue\":3}", true, "1,2,3,0", {notExists});
        row("QRGBWhite", "[]", true, "0,0,0,0", {invalid("QRGBWhite")});
        missingAndNull("QRGBWhite", "0,0,0,0", "0,0,0,0");

        row("QTestResult", "\"Passed\"", true, "8");
        // Keys are case sensitive. An unknown key gives -1, a wrong kind gives 10 and a missing
        // required member gives 0, so the three failures stay distinct.
        row("QTestResult", "\"passed\"", true, "-1", {"unknown key passed of QTestResult"});
        row("QTestResult", "8", true, "10", {invalid("QTestResult:Enum")});
        row("QTestResult", absent, true, "0", {notExists});
        row("QTestResult", absent, false, "10", {invalid("QTestResult:Enum")});
        row("QTestResult", "null", true, "10", {invalid("QTestResult:Enum")});

        const QString stamp = "\"timestamp\":\"2021-03-04T05:06:07.089Z\"";
        const QString shown = "2021-03-04T05:06:07.089Z local";
        // Durations that are absent stay at -1 without a message.
        row("QTestInfo", "{\"result\":\"Passed\"," + stamp + "}", true, "8,-1,-1," + shown);
        row("QTestInfo", "{\"result\":\"Failed\",\"duration\":30,\"ratedDuration\":3600," + stamp + "}", true,
            "0,30,3600," + shown);
        // A duration that is present but null is read, so it becomes the qint32 fallback 0 and not
        // -1.
        row("QTestInfo", "{\"result\":\"Passed\",\"duration\":null," + stamp + "}", true, "8,0,-1," + shown,
            {invalid("qint32")});
        // The two messages are for result and timestamp, the required members. The result is then
        // 0, not the 10 that a value of the wrong kind gives.
        row("QTestInfo", "{}", true, "0,-1,-1,<null>", {notExists, notExists});
        row("QTestInfo", "{\"result\":4," + stamp + "}", true, "10,-1,-1," + shown, {invalid("QTestResult:Enum")});
        // Not an object at all: one message for the whole, none for its members.
        row("QTestInfo", "\"Passed\"", true, "10,-1,-1,<null>", {invalid("QTestInfo")});
        missingAndNull("QTestInfo", "10,-1,-1,<null>", "10,-1,-1,<null>");

        // Every member is optional, so an empty object is read without a message.
        row("QGenericSurface", "{}", true, "-|-|-|-|-");
        row("QGenericSurface",
            "{\"fillColor\":\"#112233\",\"edgeColor\":{\"isDouble\":false,\"r\":1,\"g\":2,\"b\":3,\"a\":4},"
            "\"useLight\":true,\"writeToDepth\":false,\"signature\":\"Ab\"}",
            true, "#ff112233|#04010203|true|false|65");
        // An empty signature counts as set, with the value 0; an absent one would show "-".
        row("QGenericSurface", "{\"signature\":\"\"}", true, "-|-|-|-|0");
        // A mistyped member ends up set to its fallback, false, and not unset.
        row("QGenericSurface", "{\"useLight\":\"yes\"}", true, "-|-|false|-|-", {invalid("bool")});
        // The signature is read as a string first: the message names QString, and the result is 0,
        // where the char converter would give 48.
        row("QGenericSurface", "{\"fillColor\":1,\"signature\":2}", true, "<invalid>|-|-|-|0",
            {invalid("QColor"), invalid("QString")});
        row("QGenericSurface", "[]", true, "-|-|-|-|-", {invalid("QGenericSurface")});
        missingAndNull("QGenericSurface", "-|-|-|-|-", "-|-|-|-|-");

        // An enumeration converter built on enumFromJsonValue, with a fallback of its own.
        row("Kind", "\"Fancy\"", true, "1");
        row("Kind", "\"Unknown\"", true, "-1");
        // An unknown key and a wrong kind both give the fallback -1 but report differently, the
        // first naming the full scope of the enumeration.
        row("Kind", "\"fancy\"", true, "-1", {"unknown key fancy of Sample::Kind"});
        row("Kind", "1", true, "-1", {invalid("Kind::Enum")});
        // A missing required kind gives 0, which is Plain, not the fallback: the converter is not
        // consulted. The optional case in the next row does reach it and gives -1.
        row("Kind", absent, true, "0", {notExists});
        row("Kind", absent, false, "-1", {invalid("Kind::Enum")});
        row("Kind", "null", false, "-1", {invalid("Kind::Enum")});
    }

    void read()
    {
        QFETCH(QString, type);
        QFETCH(QString, json);
        QFETCH(bool, required);
        QFETCH(QString, expected);
        QFETCH(QStringList, messages);

        // Parsed as received: a parsed integer keeps all 64 bits, which an
        // inserted value would not.
        QJsonObject object;
        // For an absent row the object stays empty, so the reader finds no "v".
        if (json != absent) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(("{\"v\":" + json + "}").toUtf8(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
            object = document.object();
        }
        // value() returns an empty function for a type without an entry, so a misspelt type fails
        // here and is not called.
        const Reader read = readers().value(type);
        QVERIFY(read);

        // Must exist before the read, as the messages are produced during it.
        MessageCapture capture;
        QCOMPARE(read(object, required), expected);

        // Captured texts carry the quoted form of a streamed string, so the expected ones are
        // brought to the same form.
        QStringList quoted;
        for (const QString &message : messages)
            quoted << TestSupport::quoted(message);
        // Compares order and number too: two missing members must give two messages.
        QCOMPARE(capture.texts(QtCriticalMsg), quoted);
        QCOMPARE(capture.messages().size(), messages.size()); // nothing at any other level
        for (const auto &message : capture.messages())
            QCOMPARE(message.category, QString("default"));
    }

    void dateTimeIsTheInstantInLocalTime()
    {
        const QDateTime read = fromJsonValue<QDateTime>(QJsonValue("2021-03-04T05:06:07.089Z"));
        // Equality of QDateTime compares instants and ignores the time spec, so the spec needs a
        // check of its own.
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
        QCOMPARE(read, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 89), Qt::UTC));
        QCOMPARE(read.toString(Qt::ISODateWithMs), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 89), Qt::UTC)
                                                       .toLocalTime()
                                                       .toString(Qt::ISODateWithMs));
    }

    // Ids are read in place when in the usual form: any character at any place
    // of one (braced or not) reads as QUuid reads the text.
    void uuidAsQUuidReadsIt()
    {
        // The ids are 38 and 36 characters long, and each place takes the codes 1 to 255, which
        // makes 74 * 255 = 18870 texts. QUuid::fromString serves as the reference, so no expected
        // values are listed.
        for (const QString &id : {QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"),
                                  QStringLiteral("01234567-89AB-cdef-0123-456789abcdef")}) {
            for (int place = 0; place < id.size(); ++place) {
                for (ushort code = 1; code < 0x100; ++code) {
                    QString text = id;
                    text[place] = QChar(code);
                    // Parsed from JSON text, as a document keeps it.
                    const QJsonValue value =
                        QJsonDocument::fromJson(QJsonDocument(QJsonArray{text}).toJson()).array().at(0);
                    // Stops at the first difference and prints the text that caused it.
                    if (fromJsonValue<QUuid>(value) != QUuid::fromString(text))
                        QFAIL(qPrintable(text));
                }
            }
        }
    }

    void rawValue()
    {
        MessageCapture capture;
        const QJsonObject object{{"k", 1}, {"n", QJsonValue::Null}};
        // Missing and optional: undefined comes back and nothing is reported.
        QVERIFY(readJsonRawValue(object, "x", false).isUndefined());
        QCOMPARE(capture.messages().size(), 0);
        QCOMPARE(readJsonRawValue(object, "k", true), QJsonValue(1));
        // A null that is present satisfies "required"; the count below confirms that it is not
        // reported.
        QVERIFY(readJsonRawValue(object, "n", true).isNull());
        QCOMPARE(capture.messages().size(), 0);
        // A missing required member comes back as null, not undefined, so only the message tells
        // it from a real null.
        const QJsonValue missing = readJsonRawValue(object, "x", true);
        QVERIFY(missing.isNull());
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{TestSupport::quoted(notExists)});
    }

    void directConverterOfUndefined()
    {
        // The converters themselves take undefined as a wrong kind, like null.
        MessageCapture capture;
        // Calls the converter directly, without the check for a missing member in readJsonValue,
        // so the message is about the type and not "not exists".
        QVERIFY(std::isnan(fromJsonValue<qreal>(QJsonValue(QJsonValue::Undefined))));
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{TestSupport::quoted(invalid("qreal"))});
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestConverters)
#include "tst_converters.moc"
