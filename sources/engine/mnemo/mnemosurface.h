#pragma once

#include "bam/surfacegeometry.h"

#include <QColor>
#include <QDebug>
#include <QVector3D>
#include <QVector>

namespace Quor::Ferlo::Engine {

namespace SG {
struct Surface;
}

using Bam::decodeBase64;

// One vertex as every vertex buffer of the scene holds it: position with
// w = 1, then the normal.
struct Vertex
{
    float x = 0, y = 0, z = 0, w = 1;
    float nx = 0, ny = 0, nz = 0;

    QVector3D position() const { return QVector3D(x, y, z); }
};
static_assert(sizeof(Vertex) == 28, "vertex buffers have a stride of 28 bytes");

// One mesh of the scene: vertices, triangle and line indices into them,
// colours and drawing flags. Built on the GUI thread with its model or
// control; its geometry does not change afterwards. Every stored index is
// below the vertex count.
class MnemoSurface
{
public:
    MnemoSurface() = default;
    MnemoSurface(const MnemoSurface &) = default;
    MnemoSurface(MnemoSurface &&) = default;
    MnemoSurface &operator=(const MnemoSurface &) = default;
    MnemoSurface &operator=(MnemoSurface &&) = default;
    virtual ~MnemoSurface();

    // A wall, floor or piece of furniture, drawn in the record's colour and
    // writing depth.
    static MnemoSurface fromConstruction(const Bam::ConstructionSurface &record, const Bam::GeometryOrigin &origin = {});
    // A part of an equipment marker, keyed by its signature character.
    static MnemoSurface fromEnginery(const Bam::EnginerySurface &record, const Bam::GeometryOrigin &origin = {});
    // A built-in mesh from tables: six floats per vertex (x, y, z, nx, ny, nz)
    // and triangle indices, which must be below the vertex count.
    static MnemoSurface fromArrays(const float *floats, const quint16 *indices, int floatCount, int indexCount);

    // Appends the decoded subsurfaces of record: vertices in record order,
    // each subsurface's indices offset by the vertices before it. Lists are
    // reserved before they grow.
    void appendSubsurfaces(const Bam::SurfaceDesc &record, const Bam::GeometryOrigin &origin = {});

    // While a scope lives (a scene build), surfaces built from records with
    // identical geometry share one copy of their lists: the lists are never
    // written after the build, and equipment of one kind repeats one marker
    // mesh thousands of times. Scopes may overlap, on any threads; the last
    // to end empties the pool, and the surfaces keep sharing what they took.
    class SharingScope
    {
    public:
        SharingScope();
        ~SharingScope();
        SharingScope(const SharingScope &) = delete;
        SharingScope &operator=(const SharingScope &) = delete;
    };

    void setDrawFlag(bool on) { drawFlag = on; }
    bool hasEdges() const { return !edgeIndices.isEmpty(); }
    // Mean position over the fill indices (a vertex counts once per use);
    // (0, 0, 0) without fill indices.
    QVector3D centroid() const;
    // Gives a draw record this mesh's style (not its drawFlag): how a
    // control's recoloured part reaches the render thread.
    void copyStyle(SG::Surface &record) const;

    QColor fill;
    QColor edge;
    bool depthWrite = false;
    bool depthPrepass = false;
    bool drawFlag = true; // the part answers taps
    bool lit = true;
    float lineWidth = 2.0f;
    float lineWidthFactor = 1.0f;
    qint32 key = -1; // signature character of a control part, else -1
    QVector<Vertex> vertices;
    QVector<quint32> fillIndices; // three per triangle
    QVector<quint32> edgeIndices; // two per line

protected:
    // Takes the lists of an identical surface built in the current scope.
    void shareLists();

private:
    void appendIndices(const Bam::SubsurfaceGeometry &geometry);
    void appendVertices(const Bam::SubsurfaceGeometry &geometry);
};

QDebug operator<<(QDebug debug, const MnemoSurface &surface);

// A navigation mesh: tapping it leads to another location.
class MnemoNavSurface : public MnemoSurface
{
public:
    MnemoNavSurface() = default;
    explicit MnemoNavSurface(const Bam::NavigationSurface &record, const Bam::GeometryOrigin &origin = {});

    qint32 locationId() const { return m_locationId; }
    // Every fill triangle is flat: the heights of its corners differ
    // pairwise by at most maxFlatRise.
    bool isHorizontal() const { return m_horizontal; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    static constexpr float maxFlatRise = 1.0f;

private:
    qint32 m_locationId = 0;
    bool m_horizontal = true;
    bool m_active = false;
};

// The three marker meshes of sensors (0: a standing figure, 1: a flame,
// 2: a drop), built on first use and kept until exit. The index is the
// marker kind.
const QVector<MnemoSurface> &builtinMarkerMeshes();

} // namespace Quor::Ferlo::Engine
