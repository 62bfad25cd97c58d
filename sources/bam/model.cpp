#include "bam/model.h"

#include "bam/surfacegeometry.h"
#include "json/jsonreaders.h"

namespace Quor::Ferlo::Bam {

namespace {

void readEdgesCount(QSharedDataPointer<QValueShell<quint32>> &holder, const QJsonObject &object)
{
    const QJsonValue value = jsonMember(object, "edgesCount");
    if (!value.isUndefined())
        holder = QSharedDataPointer<QValueShell<quint32>>(new QValueShell<quint32>(fromJsonValue<quint32>(value)));
}

// A required base64 text member, decoded; reported as a text member would be.
// The text is read where the document keeps it, without a copy.
void readBase64Field(const QJsonObject &object, QByteArray &field, const char *key)
{
    const QJsonValue value = jsonMember(object, key);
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

void Subsurface::fill(const QJsonObject &object)
{
    readBase64Field(object, indices, "indices");
    readBase64Field(object, vertices, "vertices");
    readJsonField(object, fillCount, "fillCount", true);
    readEdgesCount(edgesCount, object);
}

void SurfaceAttributes::fill(const QJsonObject &object)
{
    readJsonField(object, fillCount, "fillCount", true);
    readEdgesCount(edgesCount, object);
    readJsonField(object, verticesSchema, "verticesSchema", true);
    readJsonField(object, verticesOffset, "verticesOffset", true);
    readJsonField(object, verticesCount, "verticesCount", true);
    readJsonField(object, indecesSchema, "indecesSchema", true);
    readJsonField(object, indecesOffset, "indecesOffset", true);
    readJsonField(object, indecesCount, "indecesCount", true);
}

void SurfaceDesc::fill(const QJsonObject &object)
{
    readOptionalRecords(subsurfaces, object, "subsurfaces");
    const QJsonValue value = jsonMember(object, "attributes");
    if (!value.isUndefined() && !value.isNull())
        attributes = QSharedDataPointer<SurfaceAttributes>(SurfaceAttributes::create(value.toObject()));
}

void ConstructionSurface::fill(const QJsonObject &object)
{
    SurfaceDesc::fill(object);
    readJsonField(object, color, "color", true);
}

void NavigationSurface::fill(const QJsonObject &object)
{
    SurfaceDesc::fill(object);
    readJsonField(object, LocationId, "LocationId", true);
}

void EnginerySurface::fill(const QJsonObject &object)
{
    SurfaceDesc::fill(object);
    readJsonField(object, DeviceId, "DeviceId", true);
    readJsonField(object, Signature, "Signature", true);
}

void Label::fill(const QJsonObject &object)
{
    BamNode::fill(object);
    readJsonField(object, lId, "lId", true);
    readJsonField(object, pos, "pos", true);
}

void Model::fill(const QJsonObject &object)
{
    BamKeyedNode::fill(object);
    readOptionalRecords(constructionSurfaces, object, "constructionSurfaces");
    readOptionalRecords(navigationSurfaces, object, "navigationSurfaces");
    readOptionalRecords(enginerySurfaces, object, "enginerySurfaces");
    readOptionalRecords(labels, object, "labels");
}

} // namespace Quor::Ferlo::Bam
