/*
 * Turns the meshes, controls and graphs of a scene model into draw records plus two packed vertex
 * arrays. The RenderModel constructor counts what the lists will hold, builds the records, and
 * lets a Packer append each mesh's geometry while filling in the record's draw ranges. Meshes and
 * graphs go through separate Packers, since each array numbers its vertices from zero. Both arrays
 * are uploaded once packing is done, and the construction surfaces are then sorted by opacity into
 * two index lists.
 */
#include "engine/mnemo/sgrecords.h"

#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemosurface.h"

#include <QDebug>
#include <QOpenGLContext>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace Quor::Ferlo::Engine::SG {

Surface::Surface(const MnemoSurface &mesh)
    : fill(mesh.fill)
    , edge(mesh.edge)
    , depthWrite(mesh.depthWrite)
    , drawFlag(mesh.drawFlag)
    , lit(mesh.lit)
    , lineWidth(mesh.lineWidth)
    , lineWidthFactor(mesh.lineWidthFactor)
{
}

Surface::Surface(const Surface &)
{
    // Records live where they were built; a copy means a container moved
    // them behind our back.
    qCritical("SG::Surface copy constructor");
}

// An unanchored control gets marker kind -1 and a zero anchor position, whatever its source holds
// in those fields.
RenderControl::RenderControl(const ControlSource &source)
    : markerKind(source.anchored ? source.markerKind : -1)
    , anchorPosition(source.anchored ? source.anchorPosition : QVector3D())
    , anchored(source.anchored)
    , drawnParts(source.drawnParts)
    , drawLayer(source.drawLayer)
{
    // With the capacity reserved, emplace_back never has to relocate the records already built.
    parts.reserve(size_t(source.parts.size()));
    for (const MnemoSurface *mesh : source.parts)
        parts.emplace_back(*mesh);
}

namespace {

// The lists a mesh draws from: meshes with the same key share them.
struct SharedMeshKey
{
    // Identity is by buffer address, not content: equal lists in separate buffers give different
    // keys. constData() does not detach, so implicitly shared QVector copies keep matching. A key
    // is meaningful only while the source lists stay alive and unmodified.
    explicit SharedMeshKey(const MnemoSurface &mesh)
        : lists{mesh.vertices.constData(), mesh.fillIndices.constData(), mesh.edgeIndices.constData()}
    {
    }
    bool operator<(const SharedMeshKey &other) const
    {
        // std::less gives a total order over pointers into unrelated buffers, which the built-in <
        // does not guarantee.
        return std::lexicographical_compare(lists.cbegin(), lists.cend(), other.lists.cbegin(), other.lists.cend(),
                                            std::less<const void *>());
    }

    std::array<const void *, 3> lists;
};

// Writes meshes into one vertex list and one index list, each mesh's indices
// offset by the vertices before it, and gives each its two draw ranges.
class Packer
{
public:
    Packer(std::vector<Vertex> &vertices, std::vector<quint32> &indices)
        : m_vertices(vertices)
        , m_indices(indices)
    {
    }

    // Meshes sharing their lists (identical geometry) are written once and
    // drawn from the same ranges.
    void pack(const MnemoSurface &mesh, Surface &record)
    {
        const auto packed = m_packed.find(SharedMeshKey(mesh));
        if (packed != m_packed.end()) {
            record.fillRange = packed->second.first;
            record.edgeRange = packed->second.second;
            return;
        }
        // Both index lists must be written before append(), while m_vertexBase still counts only
        // the earlier meshes. Say the first mesh has 4 vertices, 6 fill and 8 edge indices: its
        // ranges start at 0 and 6. The next mesh's fill range then starts at 14, and its index 0
        // is stored as 4.
        record.fillRange = write(GL_TRIANGLES, mesh.fillIndices);
        record.edgeRange = write(GL_LINES, mesh.edgeIndices);
        append(mesh.vertices);
        m_packed.emplace(SharedMeshKey(mesh), std::make_pair(record.fillRange, record.edgeRange));
    }

    DrawRange write(qint32 mode, const QVector<quint32> &indices)
    {
        // Taken before the loop, because the current size of m_indices is where this range begins,
        // counted in indices, not bytes.
        const DrawRange range{mode, qint32(indices.size()), qint32(m_indices.size())};
        for (const quint32 index : indices)
            m_indices.push_back(m_vertexBase + index);
        return range;
    }

    // Widens 16-bit indices: the sum is computed in 32 bits, so it does not wrap once the base
    // passes 65535.
    DrawRange write(qint32 mode, const QVector<quint16> &indices)
    {
        const DrawRange range{mode, qint32(indices.size()), qint32(m_indices.size())};
        for (const quint16 index : indices)
            m_indices.push_back(m_vertexBase + index);
        return range;
    }

    void append(const QVector<Vertex> &vertices)
    {
        m_vertices.insert(m_vertices.end(), vertices.cbegin(), vertices.cend());
        m_vertexBase += quint32(vertices.size());
    }

private:
    std::vector<Vertex> &m_vertices;
    std::vector<quint32> &m_indices;
    // Starts at zero, so a Packer has to be given empty lists.
    quint32 m_vertexBase = 0;
    std::map<SharedMeshKey, std::pair<DrawRange, DrawRange>> m_packed;
};

// Counts each mesh's lists once, however many meshes share them.
void addMesh(const MnemoSurface &mesh, size_t &vertices, size_t &indices, std::set<SharedMeshKey> &counted)
{
    // Uses the same key as Packer::pack(), so the reserved sizes match what is really written.
    if (!counted.insert(SharedMeshKey(mesh)).second)
        return;
    vertices += size_t(mesh.vertices.size());
    indices += size_t(mesh.fillIndices.size() + mesh.edgeIndices.size());
}

} // namespace

RenderModel::RenderModel(const ModelSource &source)
{
    Q_ASSERT(QOpenGLContext::currentContext());

    // Exact sizes first: every list is filled without growing.
    size_t vertexCount = 0, indexCount = 0, graphVertexCount = 0, graphIndexCount = 0;
    // One set spans construction, navigation and controls, just as one Packer later serves all
    // three.
    std::set<SharedMeshKey> counted;
    for (const MnemoSurface *mesh : source.construction)
        addMesh(*mesh, vertexCount, indexCount, counted);
    for (const MnemoSurface *mesh : source.navigation)
        addMesh(*mesh, vertexCount, indexCount, counted);
    for (const ControlSource &control : source.controls) {
        for (const MnemoSurface *mesh : control.parts)
            addMesh(*mesh, vertexCount, indexCount, counted);
        // Graphs are not deduplicated: each control's graph is counted here and written below,
        // even if two controls point to the same one.
        if (control.graph) {
            graphVertexCount += size_t(control.graph->vertices.size());
            graphIndexCount += size_t(control.graph->lineIndices.size() + control.graph->pointIndices.size());
        }
    }
    std::vector<Vertex> vertices, graphVertices;
    std::vector<quint32> indices, graphIndices;
    vertices.reserve(vertexCount);
    indices.reserve(indexCount);
    graphVertices.reserve(graphVertexCount);
    graphIndices.reserve(graphIndexCount);

    Packer main(vertices, indices);
    constructionSurfaces.reserve(size_t(source.construction.size()));
    for (const MnemoSurface *mesh : source.construction)
        main.pack(*mesh, constructionSurfaces.emplace_back(*mesh));
    navigationSurfaces.reserve(size_t(source.navigation.size()));
    for (const MnemoSurface *mesh : source.navigation)
        main.pack(*mesh, navigationSurfaces.emplace_back(*mesh));
    controls.reserve(size_t(source.controls.size()));
    for (const ControlSource &control : source.controls)
        controls.emplace_back(control);
    // Relies on controls[c].parts having been built from the source parts in the same order, so
    // position p names the same mesh on both sides.
    for (size_t c = 0; c < controls.size(); ++c) {
        const ControlSource &control = source.controls.at(int(c));
        for (int p = 0; p < control.parts.size(); ++p)
            main.pack(*control.parts.at(p), controls[c].parts[size_t(p)]);
    }

    Packer graphs(graphVertices, graphIndices);
    for (size_t c = 0; c < controls.size(); ++c) {
        const MnemoGraph *graph = source.controls.at(int(c)).graph;
        if (!graph)
            continue;
        // Lines and points index the same vertices, so both are written before append() moves the
        // base on. A control without a graph keeps its default ranges.
        controls[c].graphLines = graphs.write(GL_LINES, graph->lineIndices);
        controls[c].graphPoints = graphs.write(GL_POINTS, graph->pointIndices);
        graphs.append(graph->vertices);
    }

    mainArray.upload(vertices, indices);
    graphArray.upload(graphVertices, graphIndices);

    // Decided once from the 8-bit alpha: 255 goes to the opaque list, 254 already to the
    // translucent one. Both lists hold positions in constructionSurfaces, in ascending order.
    for (size_t s = 0; s < constructionSurfaces.size(); ++s)
        (constructionSurfaces[s].fill.alpha() == 255 ? opaqueSurfaces : translucentSurfaces).append(quint32(s));
}

RenderModel::RenderModel(const MnemoModel &model)
    : RenderModel(model.renderSource())
{
}

} // namespace Quor::Ferlo::Engine::SG
