#pragma once

// Archive geometry for the scene tests: subsurfaces as an archive carries
// them (base64 of a 4-byte header and little-endian records) and small meshes.
#include "bam/model.h"
#include "engine/mnemo/mnemosurface.h"

#include <QtEndian>

namespace SceneTesting {

using Quor::Ferlo::Engine::MnemoSurface;
using Quor::Ferlo::Engine::Vertex;

// Vertices as position and normal; encoded as six doubles each.
struct Corner
{
    QVector3D position;
    QVector3D normal = QVector3D(0, 0, 1);
};

inline QByteArray vertexBytes(const QVector<Corner> &corners)
{
    QByteArray out(4 + 48 * corners.size(), 0);
    qToLittleEndian(quint32(corners.size()), out.data());
    for (int v = 0; v < corners.size(); ++v) {
        const QVector3D &p = corners.at(v).position;
        const QVector3D &n = corners.at(v).normal;
        const double values[6] = {p.x(), p.y(), p.z(), n.x(), n.y(), n.z()};
        for (int k = 0; k < 6; ++k)
            qToLittleEndian(values[k], out.data() + 4 + 48 * v + 8 * k);
    }
    return out;
}

inline QByteArray indexBytes(const QVector<quint16> &indices)
{
    QByteArray out(4 + 2 * indices.size(), 0);
    qToLittleEndian(quint32(indices.size()), out.data());
    for (int i = 0; i < indices.size(); ++i)
        qToLittleEndian(indices.at(i), out.data() + 4 + 2 * i);
    return out;
}

inline QSharedDataPointer<Quor::Ferlo::Bam::Subsurface> subsurface(const QVector<Corner> &corners,
                                                                   const QVector<quint16> &indices, quint32 fillCount)
{
    QSharedDataPointer<Quor::Ferlo::Bam::Subsurface> piece(new Quor::Ferlo::Bam::Subsurface);
    piece->vertices = vertexBytes(corners);
    piece->indices = indexBytes(indices);
    piece->fillCount = fillCount;
    return piece;
}

// A mesh straight from positions (normal +z) and fill indices.
inline MnemoSurface mesh(const QVector<QVector3D> &positions, const QVector<quint32> &fill, const QColor &colour = Qt::white,
                         const QVector<quint32> &edges = {})
{
    MnemoSurface surface;
    for (const QVector3D &p : positions)
        surface.vertices.append(Vertex{p.x(), p.y(), p.z(), 1, 0, 0, 1});
    surface.fillIndices = fill;
    surface.edgeIndices = edges;
    surface.fill = colour;
    return surface;
}

} // namespace SceneTesting
