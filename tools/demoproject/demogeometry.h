#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QVector3D>
#include <QVector>

// Meshes of the demo building and their encoding as project surfaces: each
// piece becomes one subsurface (base64 vertex records of six doubles and
// 16-bit indices, filled triangles first, outline segments after), at most
// maxSubsurfaces per surface.
namespace DemoProject {

struct Point3
{
    double x = 0;
    double y = 0;
    double z = 0;
};

// One piece: vertices with unit normals, triangles (counter-clockwise seen
// from the side the normal points to) and outline segments.
class Mesh
{
public:
    // An axis-aligned box from (x0, y0, z0) to (x1, y1, z1), outlined along its twelve edges.
    static Mesh box(double x0, double y0, double z0, double x1, double y1, double z1);
    // An upright prism over a regular polygon of n corners around (cx, cy).
    static Mesh prism(double cx, double cy, double radius, int n, double z0, double z1);
    // A horizontal convex polygon at height z facing up, outlined.
    static Mesh flat(const QVector<QPointF> &corners, double z);

    int vertexCount() const { return m_vertices.size(); }
    int fillCount() const { return m_fill.size(); }
    int edgeCount() const { return m_edges.size(); }

    // The subsurface texts: a 4-byte count, then the records or indices, little-endian.
    QByteArray vertexBytes() const;
    QByteArray indexBytes() const;
    // The vertex records alone, for the raw geometry section.
    QByteArray rawVertexRecords() const;
    const QVector<quint16> &fillIndices() const { return m_fill; }

private:
    struct Vertex
    {
        Point3 position;
        Point3 normal;
    };

    int add(const Point3 &position, const Point3 &normal);
    // A planar quad a-b-c-d (counter-clockwise around normal) as two triangles.
    void quad(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &d, const Point3 &normal);

    QVector<Vertex> m_vertices;
    QVector<quint16> m_fill;
    QVector<quint16> m_edges;
};

constexpr int maxSubsurfaces = 100;

// The raw "vertices.Default" and "indices.Default" sections: every surface's
// vertex records, and its fill indices as 32-bit numbers counted from the
// surface's first vertex. Surfaces note their ranges in their "attributes".
class RawSections
{
public:
    QJsonObject append(const QVector<Mesh> &pieces);

    const QByteArray &vertices() const { return m_vertices; }
    const QByteArray &indices() const { return m_indices; }

private:
    QByteArray m_vertices;
    QByteArray m_indices;
    quint32 m_vertexCount = 0;
    quint32 m_indexCount = 0;
};

// The "subsurfaces" and "attributes" of one surface made of pieces (at most maxSubsurfaces).
QJsonObject surfaceJson(const QVector<Mesh> &pieces, RawSections &raw);

// The colour as the project tools write it: channels from 0 to 1.
QJsonObject colorJson(const QColor &color);
QJsonObject vectorJson(const QVector3D &vector);
QJsonObject vectorJson(double x, double y, double z);

} // namespace DemoProject
