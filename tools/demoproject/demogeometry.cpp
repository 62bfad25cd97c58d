/*
 * Builds simple solids and flat polygons as meshes and encodes them twice: as base64 subsurfaces
 * inside the project JSON and as binary records in the shared raw sections. The Mesh factories
 * collect vertices, fill triangles and outline segments, and surfaceJson turns a list of such
 * pieces into one surface. While doing so it appends the same pieces to the caller's RawSections,
 * whose running counts give the offsets noted in the surface. The order of surfaceJson calls is
 * therefore the order of the raw data.
 */
#include "demogeometry.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace DemoProject {

namespace {

// The byte order is set explicitly, here and in the two helpers below, so the output is the same
// on every host.
void appendU32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendU16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

void appendDouble(QByteArray &bytes, double value)
{
    // Copies the bit pattern; a plain conversion to an integer would cut off the fraction.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char buffer[8];
    qToLittleEndian(bits, buffer);
    bytes.append(buffer, 8);
}

Point3 at(double x, double y, double z)
{
    Point3 p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// The corners of a regular polygon, counter-clockwise seen from above; the
// first corner sits half a step past the x axis so squares stand square.
QVector<QPointF> ring(double cx, double cy, double radius, int n)
{
    QVector<QPointF> corners;
    for (int i = 0; i < n; ++i) {
        // For n = 4 the corners lie at 45, 135, 225 and 315 degrees, so the sides run along the
        // axes. The radius reaches to the corners, not to the sides.
        const double angle = (2 * i + 1) * M_PI / n;
        corners.append(QPointF(cx + radius * std::cos(angle), cy + radius * std::sin(angle)));
    }
    return corners;
}

} // namespace

// Returns the index of the new vertex. Equal positions are not merged, because each vertex carries
// the normal of its own face.
int Mesh::add(const Point3 &position, const Point3 &normal)
{
    m_vertices.append({position, normal});
    return m_vertices.size() - 1;
}

void Mesh::quad(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &d, const Point3 &normal)
{
    const int first = add(a, normal);
    add(b, normal);
    add(c, normal);
    add(d, normal);
    // Both triangles share the diagonal a-c and keep the winding of the quad. A quad that starts
    // at vertex 4 adds 4, 5, 6 and 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3})
        m_fill.append(quint16(first + i));
}

Mesh Mesh::box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    // Expects x0 <= x1, y0 <= y1 and z0 <= z1: the normals are fixed, so swapped bounds would turn
    // faces against them.
    Mesh mesh;
    // Bottom and top first: their corners (0-3 and 4-7) carry the outline.
    mesh.quad(at(x0, y0, z0), at(x0, y1, z0), at(x1, y1, z0), at(x1, y0, z0), at(0, 0, -1));
    mesh.quad(at(x0, y0, z1), at(x1, y0, z1), at(x1, y1, z1), at(x0, y1, z1), at(0, 0, 1));
    mesh.quad(at(x0, y0, z0), at(x1, y0, z0), at(x1, y0, z1), at(x0, y0, z1), at(0, -1, 0));
    mesh.quad(at(x0, y1, z0), at(x0, y1, z1), at(x1, y1, z1), at(x1, y1, z0), at(0, 1, 0));
    mesh.quad(at(x0, y0, z0), at(x0, y0, z1), at(x0, y1, z1), at(x0, y1, z0), at(-1, 0, 0));
    mesh.quad(at(x1, y0, z0), at(x1, y1, z0), at(x1, y1, z1), at(x1, y0, z1), at(1, 0, 0));
    // The bottom is wound the other way round than the top, so the uprights do not pair i with i +
    // 4: corner 1 at (x0, y1) lies under corner 7, and corner 3 under corner 5.
    const quint16 outline[] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 7, 2, 6, 3, 5};
    for (quint16 index : outline)
        mesh.m_edges.append(index);
    return mesh;
}

Mesh Mesh::prism(double cx, double cy, double radius, int n, double z0, double z1)
{
    Mesh mesh;
    const QVector<QPointF> corners = ring(cx, cy, radius, n);
    const Point3 up = at(0, 0, 1);
    const Point3 down = at(0, 0, -1);
    // Top and bottom caps as fans; their corners carry the outline.
    const int top = mesh.m_vertices.size();
    for (const QPointF &p : corners)
        mesh.add(at(p.x(), p.y(), z1), up);
    // A fan from corner 0 gives n - 2 triangles: for n = 8, six of them, from 0, 1, 2 to 0, 6, 7.
    for (int i = 1; i + 1 < n; ++i)
        for (int k : {0, i, i + 1})
            mesh.m_fill.append(quint16(top + k));
    const int bottom = mesh.m_vertices.size();
    for (const QPointF &p : corners)
        mesh.add(at(p.x(), p.y(), z0), down);
    // The last two corners are swapped against the top cap, so the triangles are counter-clockwise
    // seen from below.
    for (int i = 1; i + 1 < n; ++i)
        for (int k : {0, i + 1, i})
            mesh.m_fill.append(quint16(bottom + k));
    for (int i = 0; i < n; ++i) {
        const QPointF &a = corners.at(i);
        const QPointF &b = corners.at((i + 1) % n);
        // The direction halfway between the two corners, which is the side's normal: for n = 4 and
        // i = 0 the corners are at 45 and 135 degrees and the normal at 90.
        const double angle = 2 * (i + 1) * M_PI / n;
        mesh.quad(at(a.x(), a.y(), z0), at(b.x(), b.y(), z0), at(b.x(), b.y(), z1), at(a.x(), a.y(), z1),
                  at(std::cos(angle), std::sin(angle), 0));
        // Three segments per side: its top edge, its bottom edge and the upright at corner i. The
        // modulo joins the last side to the first corner.
        for (int k : {top + i, top + (i + 1) % n, bottom + i, bottom + (i + 1) % n, top + i, bottom + i})
            mesh.m_edges.append(quint16(k));
    }
    return mesh;
}

// The corners must be convex and counter-clockwise seen from above, as the fan keeps their order
// and the normal always points up.
Mesh Mesh::flat(const QVector<QPointF> &corners, double z)
{
    Mesh mesh;
    for (const QPointF &p : corners)
        mesh.add(at(p.x(), p.y(), z), at(0, 0, 1));
    const int n = corners.size();
    for (int i = 1; i + 1 < n; ++i)
        for (int k : {0, i, i + 1})
            mesh.m_fill.append(quint16(k));
    for (int i = 0; i < n; ++i) {
        mesh.m_edges.append(quint16(i));
        mesh.m_edges.append(quint16((i + 1) % n));
    }
    return mesh;
}

QByteArray Mesh::rawVertexRecords() const
{
    QByteArray bytes;
    // Six doubles of eight bytes each make 48 bytes per vertex.
    bytes.reserve(m_vertices.size() * 48);
    for (const Vertex &v : m_vertices)
        for (double value : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z})
            appendDouble(bytes, value);
    return bytes;
}

QByteArray Mesh::vertexBytes() const
{
    QByteArray bytes;
    appendU32(bytes, quint32(m_vertices.size()));
    return bytes + rawVertexRecords();
}

QByteArray Mesh::indexBytes() const
{
    QByteArray bytes;
    // One count covers both lists; a reader needs fillCount to tell where the triangles end and
    // the segments begin.
    appendU32(bytes, quint32(m_fill.size() + m_edges.size()));
    for (quint16 index : m_fill)
        appendU16(bytes, index);
    for (quint16 index : m_edges)
        appendU16(bytes, index);
    return bytes;
}

// Joins the pieces into one vertex range. Indices restart at 0 for each surface, not for each
// piece: with two boxes of 24 vertices, index 0 of the second is written as 24. Offsets count
// vertices and indices, not bytes. Outline indices are counted in edgesCount but not written here.
QJsonObject RawSections::append(const QVector<Mesh> &pieces)
{
    const quint32 firstVertex = m_vertexCount;
    const quint32 firstIndex = m_indexCount;
    quint32 base = 0;
    quint32 edges = 0;
    for (const Mesh &piece : pieces) {
        m_vertices += piece.rawVertexRecords();
        for (quint16 index : piece.fillIndices())
            appendU32(m_indices, base + index);
        base += quint32(piece.vertexCount());
        m_indexCount += quint32(piece.fillCount());
        edges += quint32(piece.edgeCount());
    }
    m_vertexCount += base;
    const quint32 fill = m_indexCount - firstIndex;
    return QJsonObject{
        {QStringLiteral("fillCount"), qint64(fill)},
        {QStringLiteral("edgesCount"), qint64(edges)},
        {QStringLiteral("verticesSchema"), QStringLiteral("Default")},
        {QStringLiteral("verticesOffset"), qint64(firstVertex)},
        {QStringLiteral("verticesCount"), qint64(base)},
        {QStringLiteral("indecesSchema"), QStringLiteral("Default")},
        {QStringLiteral("indecesOffset"), qint64(firstIndex)},
        {QStringLiteral("indecesCount"), qint64(fill)},
    };
}

QJsonObject surfaceJson(const QVector<Mesh> &pieces, RawSections &raw)
{
    Q_ASSERT(pieces.size() <= maxSubsurfaces);
    QJsonArray subsurfaces;
    for (const Mesh &piece : pieces) {
        // Keeps the vertex indices within the 16 bits they are stored in. Like the assertion
        // above, it is compiled out of builds without assertions, so callers have to keep the
        // limits.
        Q_ASSERT(piece.vertexCount() <= 0xffff);
        subsurfaces.append(QJsonObject{
            {QStringLiteral("vertices"), QString::fromLatin1(piece.vertexBytes().toBase64())},
            {QStringLiteral("indices"), QString::fromLatin1(piece.indexBytes().toBase64())},
            {QStringLiteral("fillCount"), piece.fillCount()},
            {QStringLiteral("edgesCount"), piece.edgeCount()},
        });
    }
    return QJsonObject{{QStringLiteral("subsurfaces"), subsurfaces},
                       {QStringLiteral("attributes"), raw.append(pieces)}};
}

QJsonObject colorJson(const QColor &color)
{
    // Whole 1/255 steps, so the 8-bit channels read back exactly.
    return QJsonObject{{QStringLiteral("isDouble"), true},
                       {QStringLiteral("r"), color.red() / 255.0},
                       {QStringLiteral("g"), color.green() / 255.0},
                       {QStringLiteral("b"), color.blue() / 255.0},
                       {QStringLiteral("a"), color.alpha() / 255.0}};
}

QJsonObject vectorJson(double x, double y, double z)
{
    return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("z"), z}};
}

QJsonObject vectorJson(const QVector3D &vector)
{
    return vectorJson(vector.x(), vector.y(), vector.z());
}

} // namespace DemoProject
