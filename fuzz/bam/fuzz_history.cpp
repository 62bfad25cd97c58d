// Chart and journal answers as a server (or whoever answers in its place)
// could send them. The first byte picks the record (its low three bits: a
// chart answer, a journal answer, a chart request, a journal request, a time
// block series, one journal record; 6 and 7 take the rest as a raw zlib
// stream) and whether answers keep their payload as JSON (bit 3); the rest
// is the JSON text.
//
// What a record reads and writes must read back to the same text, and the
// compressed raw-history text must inflate within its limit: a stream that
// inflates past the limit is refused, and what inflates deflates and
// inflates back to the same bytes.
#include "bam/history/chartdata.h"
#include "bam/history/cvsstring.h"
#include "bam/history/journal.h"
#include "bam/history/timeblocks.h"
#include "json/jsonerror.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::unique_ptr<JsonItem> makeRecord(int kind, bool keepJson)
{
    switch (kind) {
    case 0: {
        auto chart = std::make_unique<ChartData>();
        chart->keepJson = keepJson;
        return chart;
    }
    case 1: {
        auto journal = std::make_unique<JournalData>();
        journal->keepJson = keepJson;
        return journal;
    }
    case 2:
        return std::make_unique<ChartRequest>();
    case 3:
        return std::make_unique<JournalRequest>();
    case 4:
        return std::make_unique<TimeBlocks>();
    default:
        return std::make_unique<JournalRecord>();
    }
}

// The record read from object, written; a null object when reading threw.
QJsonObject readAndWrite(int kind, bool keepJson, const QJsonObject &object)
{
    const std::unique_ptr<JsonItem> record = makeRecord(kind, keepJson);
    try {
        record->fill(object);
    } catch (const JsonError &) {
        return QJsonObject();
    }
    return record->save();
}

void checkStream(const QByteArray &stream, int limit)
{
    QByteArray inflated;
    bool tooLarge = false;
    const bool ok = CVSString::inflate(stream, limit, &inflated, &tooLarge);
    require(!(ok && tooLarge));
    if (!ok)
        return;
    require(inflated.size() <= limit);
    QByteArray again;
    require(CVSString::inflate(CVSString::deflate(inflated), limit, &again) && again == inflated);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    FuzzSupport::Input input(data, size);
    const quint8 selector = input.byte();
    const int kind = selector & 7;
    const bool keepJson = selector & 8;
    const QByteArray rest = input.rest();
    if (kind >= 6) {
        // A small limit, so that a little input can claim too much.
        checkStream(rest, 1 + (selector >> 4) * 4096);
        return 0;
    }

    const QJsonDocument document = FuzzSupport::parseJson(rest);
    if (!document.isObject())
        return 0;
    const QJsonObject written = readAndWrite(kind, keepJson, document.object());
    if (written.isEmpty())
        return 0;
    const QJsonObject again = readAndWrite(kind, keepJson, written);
    require(QJsonDocument(again).toJson(QJsonDocument::Compact) == QJsonDocument(written).toJson(QJsonDocument::Compact));

    // The raw-history text of a chart answer, read from a string as the
    // answer would hold it.
    const QJsonValue payload = document.object().value(QLatin1String("data"));
    if (payload.isString()) {
        CVSString text;
        text.fill(payload);
        CVSString back;
        back.fill(text.save());
        require(back.text == text.text);
    }
    return 0;
}
