#include "bam/model.h"

#include "app/utilities.h"
#include "json/jsonreaders.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace Quor::Ferlo::Bam {

namespace {

void readEdgesCount(QSharedDataPointer<QValueShell<quint32>> &holder, const QJsonObject &object)
{
    const QJsonValue value = object.value(QLatin1String("edgesCount"));
    if (!value.isUndefined())
        holder = QSharedDataPointer<QValueShell<quint32>>(new QValueShell<quint32>(fromJsonValue<quint32>(value)));
}

QByteArray decode(const QString &text)
{
    const std::string bytes = base64Decode(text.toStdString());
    return QByteArray(bytes.data(), int(bytes.size()));
}

void skipped(const char *why)
{
    qWarning() << QStringLiteral("subsurface skipped: %1").arg(QLatin1String(why));
}

double doubleAt(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void Subsurface::fill(const QJsonObject &object)
{
    readJsonField(object, indices, "indices", true);
    readJsonField(object, vertices, "vertices", true);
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
    const QJsonValue value = object.value(QLatin1String("attributes"));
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

bool appendSubsurface(const Subsurface &subsurface, SurfaceMesh &mesh)
{
    constexpr int vertexSize = 48;
    const QByteArray vertexBytes = decode(subsurface.vertices);
    const QByteArray indexBytes = decode(subsurface.indices);
    if (vertexBytes.size() < 4 || indexBytes.size() < 4) {
        skipped("buffer shorter than its count");
        return false;
    }
    const quint64 vertexCount = qFromLittleEndian<quint32>(vertexBytes.constData());
    const quint64 indexCount = qFromLittleEndian<quint32>(indexBytes.constData());
    if (quint64(vertexBytes.size() - 4) < vertexCount * vertexSize
        || quint64(indexBytes.size() - 4) < indexCount * 2) {
        skipped("buffer too short for its count");
        return false;
    }
    if (subsurface.fillCount > indexCount) {
        skipped("fill count past the index count");
        return false;
    }
    const char *indexData = indexBytes.constData() + 4;
    for (quint64 i = 0; i < indexCount; ++i) {
        if (qFromLittleEndian<quint16>(indexData + 2 * i) >= vertexCount) {
            skipped("index past the vertex count");
            return false;
        }
    }
    const quint32 base = quint32(mesh.vertices.size());
    const char *vertexData = vertexBytes.constData() + 4;
    for (quint64 v = 0; v < vertexCount; ++v) {
        const char *p = vertexData + v * vertexSize;
        mesh.vertices.append({QVector3D(float(doubleAt(p)), float(doubleAt(p + 8)), float(doubleAt(p + 16))),
                              QVector3D(float(doubleAt(p + 24)), float(doubleAt(p + 32)), float(doubleAt(p + 40)))});
    }
    for (quint64 i = 0; i < indexCount; ++i) {
        const quint32 index = base + qFromLittleEndian<quint16>(indexData + 2 * i);
        (i < subsurface.fillCount ? mesh.triangles : mesh.edges).append(index);
    }
    return true;
}

int appendSurface(const SurfaceDesc &surface, SurfaceMesh &mesh)
{
    if (surface.subsurfaces.size() > maxSubsurfaces)
        qWarning() << QStringLiteral("surface has %1 subsurfaces, only %2 are drawn")
                          .arg(surface.subsurfaces.size())
                          .arg(maxSubsurfaces);
    int taken = 0;
    const int n = qMin(int(surface.subsurfaces.size()), maxSubsurfaces);
    for (int i = 0; i < n; ++i) {
        const Subsurface *subsurface = surface.subsurfaces.at(i).constData();
        if (subsurface && appendSubsurface(*subsurface, mesh))
            ++taken;
    }
    return taken;
}

} // namespace Quor::Ferlo::Bam
