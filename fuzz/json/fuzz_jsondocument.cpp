// Arbitrary bytes as a section document: reading never crashes, a missing
// section only throws JsonError, and what the records write reads back to the
// same JSON.
#include "json/jsondocument.h"
#include "json/jsonreaders.h"
#include "samplerecords.h"

#include <QJsonDocument>

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>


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
