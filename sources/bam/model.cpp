#include "bam/model.h"

#include "bam/surfacegeometry.h"
#include "bam/attributes/fieldtable.h"
#include "json/jsonreaders.h"

#include <array>
#include <cstring>

namespace Quor::Ferlo::Bam {

namespace {

// Equipment of one kind repeats one marker geometry thousands of times, as
// the same base64 text: the texts met twice lately on this thread are kept
// with their decoded bytes, which the records then share (no decoding, no
// allocation). A slot takes a text only when its fingerprint comes again, so
// geometry that never repeats costs the fingerprint alone. Small texts only:
// the kept memory stays under a megabyte per thread.
class RepeatedBase64
{
public:
    static constexpr int maxText = 16 * 1024;

    // The decoded bytes of text, from a slot or decoded now.
    QByteArray decode(QLatin1String text)
    {
        if (text.size() < 16 || text.size() > maxText)
            return decodeBase64(text);
        const quint64 print = fingerprint(text);
        Slot &slot = m_slots[print % slotCount];
        if (slot.print == print && slot.text.size() == text.size()
            && std::memcmp(slot.text.constData(), text.data(), size_t(text.size())) == 0)
            return slot.bytes;
        QByteArray bytes = decodeBase64(text);
        if (slot.print == print) {
            slot.text = QByteArray(text.data(), text.size());
            slot.bytes = bytes;
        } else {
            slot.print = print;
            slot.text.clear();
            slot.bytes.clear();
        }
        return bytes;
    }

private:
    static constexpr int slotCount = 16;

    struct Slot
    {
        quint64 print = 0;
        QByteArray text;
        QByteArray bytes;
    };

    // The size and three words of the text (its start, middle and end).
    static quint64 fingerprint(QLatin1String text)
    {
        const char *at = text.data();
        const qsizetype size = text.size();
        quint64 words[3];
        std::memcpy(&words[0], at, 8);
        std::memcpy(&words[1], at + size / 2 - 4, 8);
        std::memcpy(&words[2], at + size - 8, 8);
        quint64 print = quint64(size) * 0x9E3779B97F4A7C15ull;
        for (quint64 word : words)
            print = (print ^ word) * 0xFF51AFD7ED558CCDull;
        return print ^ (print >> 29);
    }

    std::array<Slot, slotCount> m_slots;
};

// A required base64 text member, decoded; reported as a text member would be.
// The text is read where the document keeps it, without a copy.
void readBase64Member(QByteArray &field, const QJsonValue &value)
{
    if (value.isUndefined()) {
        JsonReport::notExists();
        field.clear();
    } else if (!value.isString()) {
        JsonReport::invalidType("QString");
        field.clear();
    } else {
        const QLatin1String ascii = jsonAsciiText(value);
        static thread_local RepeatedBase64 repeated;
        field = ascii.isNull() ? decodeBase64(value.toString()) : repeated.decode(ascii);
    }
}

} // namespace

FERLO_FIELD_TABLE(Subsurface,
                  custom<C>(
                      "indices", [](C &record, const QJsonValue &value) { readBase64Member(record.indices, value); },
                      [](const C &record, QJsonObject &out) { out.insert(QStringLiteral("indices"), QLatin1String(record.indices.toBase64())); }),
                  custom<C>(
                      "vertices", [](C &record, const QJsonValue &value) { readBase64Member(record.vertices, value); },
                      [](const C &record, QJsonObject &out) { out.insert(QStringLiteral("vertices"), QLatin1String(record.vertices.toBase64())); }),
                  required(&C::fillCount, "fillCount"), optionalValue(&C::edgesCount, "edgesCount"))

FERLO_FIELD_TABLE(SurfaceAttributes, required(&C::fillCount, "fillCount"), optionalValue(&C::edgesCount, "edgesCount"),
                  required(&C::verticesSchema, "verticesSchema"), required(&C::verticesOffset, "verticesOffset"),
                  required(&C::verticesCount, "verticesCount"), required(&C::indecesSchema, "indecesSchema"),
                  required(&C::indecesOffset, "indecesOffset"), required(&C::indecesCount, "indecesCount"))

std::vector<FieldSpec<SurfaceDesc>> SurfaceDesc::surfaceFields()
{
    // Any attributes value other than null makes a record (from an empty
    // object when it is no object), without a report.
    return {Fields::recordList(&SurfaceDesc::subsurfaces, "subsurfaces"),
            Fields::custom<SurfaceDesc>("attributes", [](SurfaceDesc &record, const QJsonValue &value) {
                if (hasJsonValue(value))
                    record.attributes = QSharedDataPointer<SurfaceAttributes>(SurfaceAttributes::create(value.toObject()));
            })};
}

FERLO_FIELD_TABLE_AFTER(ConstructionSurface, surfaceFields(), required(&C::color, "color"))
FERLO_FIELD_TABLE_AFTER(NavigationSurface, surfaceFields(), required(&C::LocationId, "LocationId"))
FERLO_FIELD_TABLE_AFTER(EnginerySurface, surfaceFields(), required(&C::DeviceId, "DeviceId"),
                        required(&C::Signature, "Signature"))
FERLO_FIELD_TABLE(Label, required(&C::id, "id"), required(&C::lId, "lId"), required(&C::pos, "pos"))
FERLO_FIELD_TABLE(Model, required(&C::id, "id"), required(&C::key, "key"),
                  recordList(&C::constructionSurfaces, "constructionSurfaces"),
                  recordList(&C::navigationSurfaces, "navigationSurfaces"),
                  recordList(&C::enginerySurfaces, "enginerySurfaces"), recordList(&C::labels, "labels"))

FERLO_FILL_BY_TABLE(Subsurface)
FERLO_FILL_BY_TABLE(SurfaceAttributes)
FERLO_FILL_BY_TABLE(ConstructionSurface)
FERLO_FILL_BY_TABLE(NavigationSurface)
FERLO_FILL_BY_TABLE(EnginerySurface)
FERLO_FILL_BY_TABLE(Label)
FERLO_FILL_BY_TABLE(Model)

} // namespace Quor::Ferlo::Bam
