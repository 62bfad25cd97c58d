// Arbitrary bytes as a section document: reading never crashes, a missing
// section only throws JsonError, what the records write reads back to the
// same JSON, the one-pass member finder finds what the lookup finds, and
// where the item scan finds a section's items they are Qt's, one by one.
#include "json/jsondocument.h"
#include "json/jsonmembers.h"
#include "json/jsonreaders.h"
#include "json/jsonsectionscan.h"
#include "samplerecords.h"

#include <QJsonDocument>

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>


using namespace Quor::Ferlo;

namespace {

// Reads one member of every converter type, required when absent so that both
// paths of the readers run.
class Probe : public JsonItem, public JsonObject<Probe>
{
public:
    template<typename T>
    void probe(const QJsonObject &object, const char *key)
    {
        T value = readJsonValue<T>(object, key, !object.contains(QLatin1String(key)));
        readJsonField(object, value, key, false);
    }

    void fill(const QJsonObject &object) override
    {
        probe<bool>(object, "bool");
        probe<quint8>(object, "quint8");
        probe<quint16>(object, "quint16");
        probe<quint32>(object, "quint32");
        probe<qint8>(object, "qint8");
        probe<qint16>(object, "qint16");
        probe<qint32>(object, "qint32");
        probe<qint64>(object, "qint64");
        probe<qreal>(object, "qreal");
        probe<char>(object, "char");
        probe<QString>(object, "string");
        probe<QUrl>(object, "url");
        probe<QUuid>(object, "uuid");
        probe<QDateTime>(object, "dateTime");
        probe<QHostAddress>(object, "address");
        probe<QJsonValue>(object, "value");
        probe<QJsonArray>(object, "array");
        probe<QJsonObject>(object, "object");
        probe<QVector3D>(object, "vector");
        probe<QColor>(object, "colour");
        probe<QRGBBase>(object, "rgb");
        probe<QRGBWhite>(object, "rgbw");
        probe<QTestResult::Enum>(object, "result");
        probe<QTestInfo>(object, "test");
        probe<QGenericSurface>(object, "surface");
        probe<Sample::Kind::Enum>(object, "kind");
        readJsonField(object, &Probe::setFlag, "flag", this, false);
        if (object.contains(QLatin1String("tastes")))
            readJsonFlags(tastes, object, "tastes");
        if (object.contains(QLatin1String("bytes")))
            readJsonValueList(bytes, object, "bytes");
    }

    void setFlag(QValueShell<bool> *shell) { flag = shell; }

    QSharedDataPointer<QValueShell<bool>> flag;
    QFlags<Sample::Taste::Enum> tastes;
    JsonValueList<quint8> bytes;
};


// Wherever the one pass takes an object, it gives each key's member as the
// lookup does (the keys of the probe, in ascending byte order).
void checkOnePass(const QJsonObject &object)
{
    static const QLatin1String keys[] = {QLatin1String("address"), QLatin1String("array"), QLatin1String("bool"),
                                         QLatin1String("bytes"), QLatin1String("char"), QLatin1String("colour"),
                                         QLatin1String("dateTime"), QLatin1String("dishes"), QLatin1String("flag"),
                                         QLatin1String("kind"), QLatin1String("object"), QLatin1String("probes"),
                                         QLatin1String("qint16"), QLatin1String("qint32"), QLatin1String("qint64"),
                                         QLatin1String("qint8"), QLatin1String("qreal"), QLatin1String("quint16"),
                                         QLatin1String("quint32"), QLatin1String("quint8"), QLatin1String("result"),
                                         QLatin1String("rgb"), QLatin1String("rgbw"), QLatin1String("string"),
                                         QLatin1String("surface"), QLatin1String("tastes"), QLatin1String("test"),
                                         QLatin1String("url"), QLatin1String("uuid"), QLatin1String("value"),
                                         QLatin1String("vector")};
    // Also with the shape of the objects before (which this one may or may
    // not have) and of this one: the same members either way.
    static JsonMemberShape shape;
    for (JsonMemberShape *given : {static_cast<JsonMemberShape *>(nullptr), &shape, &shape}) {
        QJsonValue values[std::size(keys)];
        if (!jsonMembersInOrder(object, keys, qsizetype(std::size(keys)), values, given))
            return;
        for (size_t k = 0; k < std::size(keys); ++k) {
            if (values[k] != jsonMember(object, keys[k]) || values[k].isUndefined() != !object.contains(keys[k]))
                std::abort();
        }
    }
}

// Items found by the scan are the items of the document Qt parses whole.
void checkItemScan(const QByteArray &bytes)
{
    const JsonSectionScan scan = scanJsonSection(bytes, QLatin1String("probes"));
    if (!scan.found)
        return;
    QJsonParseError error;
    const QJsonDocument whole = QJsonDocument::fromJson(bytes, &error);
    const QJsonValue section = whole.object().value(QLatin1String("probes"));
    if (error.error != QJsonParseError::NoError || !section.isArray() || section.toArray().size() != scan.items.size())
        std::abort();
    for (int i = 0; i < scan.items.size(); ++i) {
        bool parsed = false;
        if (parseJsonSectionItem(bytes, scan.items.at(i), &parsed) != section.toArray().at(i) || !parsed)
            std::abort();
    }
}

QByteArray text(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QJsonDocument document = FuzzSupport::parseJson(bytes);

    checkOnePass(document.object());
    checkItemScan(bytes);
    for (const QJsonValue &probe : document.object().value(QLatin1String("probes")).toArray())
        checkOnePass(probe.toObject());

    JsonRecordList<Probe> probes;
    try {
        readJsonDocumentList(probes, document, "probes");
    } catch (const JsonError &) {
        if (!probes.isEmpty())
            std::abort(); // a failed section read must leave the list alone
    }

    JsonRecordList<Sample::Dish> dishes;
    try {
        readJsonDocumentList(dishes, document, "dishes");
    } catch (const JsonError &) {
        if (!dishes.isEmpty() || document.object().contains(QLatin1String("dishes")))
            std::abort();
        return 0;
    }

    // Written records read back to the same JSON.
    QJsonObject written;
    writeJsonObjectList(dishes, written, "dishes", dishes.size());
    JsonRecordList<Sample::Dish> again;
    readJsonObjectList(again, written, "dishes");
    if (again.size() != dishes.size())
        std::abort();
    QJsonObject rewritten;
    writeJsonObjectList(again, rewritten, "dishes", again.size());
    if (text(rewritten) != text(written))
        std::abort();
    return 0;
}
