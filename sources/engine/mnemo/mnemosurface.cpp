/*
 * Builds the vertex and index lists of surfaces from document records or built-in tables, and lets
 * equal surfaces hold one copy of their lists. Records go through appendSubsurfaces, which joins
 * the decoded parts into one set of lists, and then shareLists, which looks for an equal set in a
 * process-wide pool. The sharing rests on Qt's implicit sharing: a surface that later edits a list
 * detaches its own copy. The pool holds entries only while a SharingScope is alive, and its mutex
 * lets surfaces be built on several threads.
 */
#include "engine/mnemo/mnemosurface.h"

#include "engine/mnemo/markermeshtables.h"
#include "engine/mnemo/sgrecords.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <vector>

namespace Quor::Ferlo::Engine {

namespace {

struct SharedSurfaceLists
{
    QVector<Vertex> vertices;
    QVector<quint32> fillIndices;
    QVector<quint32> edgeIndices;
};

// Compares bytes, not values, so 0.0 and -0.0 count as different; that costs a missed share but
// never changes geometry.
template<typename T>
bool sameSurfaceList(const QVector<T> &a, const QVector<T> &b)
{
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(T)) == 0);
}

// Hashes the same bytes that sameSurfaceList compares, so equal lists get equal hashes for the
// same seed. The seed chains several lists into one value.
template<typename T>
uint surfaceListHash(const QVector<T> &list, uint seed)
{
    return qHashBits(list.constData(), size_t(list.size()) * sizeof(T), seed);
}

struct SurfaceListPool
{
    QMutex mutex;
    // Number of live sharing scopes; the pool is empty whenever this is 0.
    int scopes = 0;
    QMultiHash<uint, SharedSurfaceLists> lists;
};

SurfaceListPool &surfaceListPool()
{
    static SurfaceListPool pool;
    return pool;
}

} // namespace

MnemoSurface::~MnemoSurface() = default;

MnemoSurface::SharingScope::SharingScope()
{
    SurfaceListPool &pool = surfaceListPool();
    QMutexLocker lock(&pool.mutex);
    ++pool.scopes;
}

MnemoSurface::SharingScope::~SharingScope()
{
    SurfaceListPool &pool = surfaceListPool();
    // Declared outside the locked block so that the lists are freed after the mutex is released.
    // Surfaces that took lists from the pool keep them through their own references.
    QMultiHash<uint, SharedSurfaceLists> released;
    {
        QMutexLocker lock(&pool.mutex);
        // Only the last scope empties the pool: when two builds overlap, the first to finish takes
        // the count from 2 to 1 and the entries stay for the other.
        if (--pool.scopes == 0)
            released.swap(pool.lists);
    }
}

void MnemoSurface::shareLists()
{
    if (vertices.isEmpty())
        return;
    // Hashed before the lock is taken, so threads wait for each other only during the lookup and
    // the comparison.
    const uint hash =
        surfaceListHash(edgeIndices, surfaceListHash(fillIndices, surfaceListHash(vertices, 0)));
    SurfaceListPool &pool = surfaceListPool();
    QMutexLocker lock(&pool.mutex);
    // With no scope alive the surface keeps its own lists, since an entry added now would stay
    // until some later scope ended.
    if (!pool.scopes)
        return;
    // Different lists can have the same hash, so each entry under this key is compared in full
    // before it is used.
    for (auto it = pool.lists.constFind(hash); it != pool.lists.cend() && it.key() == hash; ++it) {
        const SharedSurfaceLists &shared = it.value();
        if (sameSurfaceList(shared.vertices, vertices) && sameSurfaceList(shared.fillIndices, fillIndices)
            && sameSurfaceList(shared.edgeIndices, edgeIndices)) {
            vertices = shared.vertices;
            fillIndices = shared.fillIndices;
            edgeIndices = shared.edgeIndices;
            return;
        }
    }
    pool.lists.insert(hash, SharedSurfaceLists{vertices, fillIndices, edgeIndices});
}

MnemoSurface MnemoSurface::fromConstruction(const Bam::ConstructionSurface &record, const Bam::GeometryOrigin &origin)
{
    MnemoSurface surface;
    surface.appendSubsurfaces(record, origin);
    surface.shareLists();
    // Colour is set per surface and is not part of the pool, so walls of the same shape but
    // different colours still share their lists.
    surface.fill = record.color;
    surface.depthWrite = true;
    return surface;
}

MnemoSurface MnemoSurface::fromEnginery(const Bam::EnginerySurface &record, const Bam::GeometryOrigin &origin)
{
    MnemoSurface surface;
    surface.appendSubsurfaces(record, origin);
    surface.shareLists();
    surface.depthWrite = false;
    // Keeps the low byte and reads it as signed whatever the platform's plain char is: 200 becomes
    // -56 and 255 becomes -1.
    surface.key = qint32(static_cast<signed char>(record.Signature));
    return surface;
}

MnemoSurface MnemoSurface::fromArrays(const float *floats, const quint16 *indices, int floatCount, int indexCount)
{
    MnemoSurface surface;
    // Six floats make one vertex, with 1.0 inserted after the third. An incomplete tail is
    // dropped: 20 floats give 3 vertices.
    const int vertexCount = floatCount / 6;
    surface.vertices.reserve(vertexCount);
    for (int v = 0; v < vertexCount; ++v) {
        const float *f = floats + 6 * v;
        surface.vertices.append(Vertex{f[0], f[1], f[2], 1.0f, f[3], f[4], f[5]});
    }
    surface.fillIndices.reserve(indexCount);
    for (int i = 0; i < indexCount; ++i) {
        // Checked in debug builds only, so callers must pass indices below the vertex count.
        Q_ASSERT(indices[i] < vertexCount);
        surface.fillIndices.append(indices[i]);
    }
    surface.fill = Qt::transparent;
    surface.edge = Qt::transparent;
    surface.depthWrite = true;
    return surface;
}

void MnemoSurface::appendSubsurfaces(const Bam::SurfaceDesc &record, const Bam::GeometryOrigin &origin)
{
    // Everything is decoded first so that the totals are known and each list is reserved once.
    // Null entries are skipped with a warning but still use up their number.
    std::vector<Bam::SubsurfaceGeometry> decoded;
    decoded.reserve(size_t(record.subsurfaces.size()));
    Bam::GeometryOrigin at = origin;
    int vertexCount = 0, fillCount = 0, edgeCount = 0;
    for (int i = 0; i < record.subsurfaces.size(); ++i) {
        at.subsurface = i;
        const Bam::Subsurface *subsurface = record.subsurfaces.at(i).constData();
        if (!subsurface) {
            qWarning().noquote() << QStringLiteral("%1: null entry skipped").arg(at.text());
            continue;
        }
        decoded.emplace_back(*subsurface, at);
        vertexCount += decoded.back().vertexCount();
        fillCount += decoded.back().fillCount();
        edgeCount += decoded.back().edgeCount();
    }
    vertices.reserve(vertices.size() + vertexCount);
    fillIndices.reserve(fillIndices.size() + fillCount);
    edgeIndices.reserve(edgeIndices.size() + edgeCount);
    for (const auto &geometry : decoded) {
        // Indices go first because their offset is the vertex count before this part is added.
        // After a part of 4 vertices, index 2 of the next part becomes 6; with the calls swapped,
        // a part of 3 vertices would make it 9.
        appendIndices(geometry);
        appendVertices(geometry);
    }
}

void MnemoSurface::appendIndices(const Bam::SubsurfaceGeometry &geometry)
{
    const quint32 base = quint32(vertices.size());
    for (int i = 0; i < geometry.fillCount(); ++i)
        fillIndices.append(base + geometry.fillIndex(i));
    for (int i = 0; i < geometry.edgeCount(); ++i)
        edgeIndices.append(base + geometry.edgeIndex(i));
}

void MnemoSurface::appendVertices(const Bam::SubsurfaceGeometry &geometry)
{
    for (int i = 0; i < geometry.vertexCount(); ++i) {
        float f[6];
        geometry.vertex(i, f);
        vertices.append(Vertex{f[0], f[1], f[2], 1.0f, f[3], f[4], f[5]});
    }
}

// Averages over the indices, so a vertex counts once for each use: with indices 0 1 2 0 2 3,
// corners 0 and 2 weigh double. Vertices no triangle uses do not count, and a surface without
// triangles gives the origin.
QVector3D MnemoSurface::centroid() const
{
    if (fillIndices.isEmpty())
        return QVector3D();
    double x = 0, y = 0, z = 0;
    for (const quint32 index : fillIndices) {
        const Vertex &v = vertices.at(int(index));
        x += v.x;
        y += v.y;
        z += v.z;
    }
    const double n = fillIndices.size();
    return QVector3D(float(x / n), float(y / n), float(z / n));
}

// Copies only the look; the lists and the key are not touched.
void MnemoSurface::copyStyle(SG::Surface &record) const
{
    record.fill = fill;
    record.edge = edge;
    record.depthWrite = depthWrite;
    record.depthPrepass = depthPrepass;
    record.lit = lit;
    record.lineWidth = lineWidth;
    record.lineWidthFactor = lineWidthFactor;
}

QDebug operator<<(QDebug debug, const MnemoSurface &surface)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << surface.key;
    return debug;
}

MnemoNavSurface::MnemoNavSurface(const Bam::NavigationSurface &record, const Bam::GeometryOrigin &origin)
    : m_locationId(record.LocationId)
{
    appendSubsurfaces(record, origin);
    shareLists();
    // One tilted triangle settles it. Heights are compared within a triangle, not between
    // triangles, so flat steps at different levels still pass. All three pairs are needed, as two
    // corners can each be within the limit of the third and yet differ by up to twice as much.
    for (int i = 0; i + 2 < fillIndices.size(); i += 3) {
        const float a = vertices.at(int(fillIndices.at(i))).z;
        const float b = vertices.at(int(fillIndices.at(i + 1))).z;
        const float c = vertices.at(int(fillIndices.at(i + 2))).z;
        if (std::fabs(a - b) > maxFlatRise || std::fabs(a - c) > maxFlatRise || std::fabs(b - c) > maxFlatRise) {
            m_horizontal = false;
            break;
        }
    }
}

const QVector<MnemoSurface> &builtinMarkerMeshes()
{
    // Built once, on the first call, in table order; later calls return the same list.
    static const QVector<MnemoSurface> meshes = [] {
        QVector<MnemoSurface> built;
        for (const MarkerMeshTable &table : markerMeshTables)
            built.append(MnemoSurface::fromArrays(table.floats, table.indices, table.floatCount, table.indexCount));
        return built;
    }();
    return meshes;
}

} // namespace Quor::Ferlo::Engine
