#pragma once

#include "bam/model.h"

#include <QByteArray>
#include <QString>
#include <QVector3D>
#include <QVector>

// The geometry of a surface's subsurfaces, decoded from its base64 text.
// Geometry comes from an archive and is outside input: every count is taken
// from the decoded byte sizes, and nothing is ever read past a buffer.
namespace Quor::Ferlo::Bam {

// Standard base64 (A-Z, a-z, 0-9, "+", "/"); every other character - line
// breaks, white space, "=" padding - is skipped, and bits left over at the end
// that make no whole byte are dropped.
QByteArray decodeBase64(const QString &text);
QByteArray decodeBase64(QLatin1String text);

// Where a piece of geometry comes from, for the lines that report it.
struct GeometryOrigin
{
    qint32 model = -1;                    // model id; -1 when not known
    const char *kind = "surface";         // "construction surface", ...
    int surface = -1;                     // position in its model's list
    int subsurface = -1;                  // position in its surface

    // "model 7 construction surface 2 subsurface 1", leaving out what is not known.
    QString text() const;
};

// One subsurface, decoded and checked. Decoded, "vertices" is a 4-byte
// header and 48-byte records of six little-endian doubles (position, normal);
// "indices" a 4-byte header and little-endian 16-bit indices from the
// subsurface's first vertex, the first fillCount forming triangles, the rest
// line segments. The headers are not read. What does not fit is cut, with one
// warning each: a block under 4 bytes is empty, an incomplete vertex or an odd
// index byte is dropped, fillCount is clamped to the index count and cut to
// whole triangles, an odd trailing edge index is dropped. An index at or past
// the vertex count drops the whole subsurface (critical line).
class SubsurfaceGeometry
{
public:
    static constexpr int headerSize = 4;
    static constexpr int vertexSize = 48;

    SubsurfaceGeometry() = default;
    SubsurfaceGeometry(const Subsurface &subsurface, const GeometryOrigin &origin);

    // True when the subsurface was dropped; it then has no vertices and no indices.
    bool isDropped() const { return m_dropped; }
    int vertexCount() const { return m_vertexCount; }
    int fillCount() const { return m_fillCount; }
    int edgeCount() const { return m_edgeCount; }

    // Vertex i (0 <= i < vertexCount()) as six floats: x, y, z, nx, ny, nz.
    void vertex(int i, float out[6]) const;
    // Fill index i (0 <= i < fillCount()) and edge index i (0 <= i < edgeCount()).
    quint16 fillIndex(int i) const { return indexAt(i); }
    quint16 edgeIndex(int i) const { return indexAt(m_edgeStart + i); }

private:
    quint16 indexAt(int i) const;
    void drop();

    QByteArray m_vertices;
    QByteArray m_indices;
    int m_vertexCount = 0;
    int m_fillCount = 0;
    int m_edgeStart = 0;
    int m_edgeCount = 0;
    bool m_dropped = false;
};

// A mesh built from a surface's subsurfaces, in record order; each
// subsurface's indices are offset by the vertices before it.
struct SurfaceMesh
{
    struct Vertex
    {
        QVector3D position;
        QVector3D normal;
    };

    QVector<Vertex> vertices;
    QVector<quint32> triangles; // three per triangle, into vertices
    QVector<quint32> edges;     // two per segment, into vertices
};

// Appends one subsurface to mesh; false (mesh unchanged) when it was dropped.
bool appendSubsurface(const Subsurface &subsurface, SurfaceMesh &mesh, const GeometryOrigin &origin = {});

// Appends every subsurface of surface; returns how many were taken. A null
// entry is skipped with a warning.
int appendSurface(const SurfaceDesc &surface, SurfaceMesh &mesh, const GeometryOrigin &origin = {});

} // namespace Quor::Ferlo::Bam
