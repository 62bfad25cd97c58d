#include "bam/model.h"

#include "bam/surfacegeometry.h"
#include "bam/attributes/fieldtable.h"
#include "json/jsonreaders.h"

namespace Quor::Ferlo::Bam {

namespace {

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
        field = ascii.isNull() ? decodeBase64(value.toString()) : decodeBase64(ascii);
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
