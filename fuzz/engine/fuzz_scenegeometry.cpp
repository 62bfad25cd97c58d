// Arbitrary bytes as the geometry of one surface: decoded into meshes (a
// construction and a navigation mesh), then a triangle tree built over them
// and asked segments taken from the decoded vertices and from the input.
// The tree tests real triangles with the exact test, so every hit it reports
// must be a hit of testing every triangle (the converse can differ by a
// rounding step where a segment grazes the edge of a box). The meshes of the
// scene and of the record layer must agree, every index must be in range,
// and a subsurface whose indices are all in range must never be dropped.
//
// Layout: byte 0 is the fill count; the rest are up to eight subsurfaces
// separated by "@@", each a mode byte, a split byte that divides the rest
// between the vertex and the index block, and the blocks. Mode bits:
// 0 brings every index into range, so that one bad subsurface leaves the
// others to the tree; 1 takes the vertex block as one signed byte per
// coordinate (a quarter unit each) instead of raw doubles; 2 replaces the
// indices by a strip of 64 to 2048 triangles over all vertices, so that the
// tree gets enough triangles to split; 3 sends the blocks as raw text
// rather than base64, so the decoder's skipping meets every byte.
#include "bam/surfacegeometry.h"
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/mnemo/triangletree.h"

#include "fuzzsupport.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool bruteForce(const std::vector<TriangleTree::Triangle> &triangles, const Segment &segment)
{
    for (const auto &t : triangles) {
        if (segmentHitsTriangle(segment.origin, segment.direction, t.a.toVector3D(), t.b.toVector3D(), t.c.toVector3D()))
            return true;
    }
    return false;
}

// Equal to the bit, NaNs included.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr int headerSize = Bam::SubsurfaceGeometry::headerSize;
constexpr int vertexSize = Bam::SubsurfaceGeometry::vertexSize;

// Six signed bytes per vertex, each coordinate a quarter unit per step.
QByteArray compactVertices(const QByteArray &bytes)
{
    QByteArray block(headerSize, '\0');
    for (int at = 0; at + 6 <= bytes.size(); at += 6) {
        for (int k = 0; k < 6; ++k) {
            const double value = double(qint8(bytes.at(at + k))) / 4;
            char raw[8];
            qToLittleEndian(value, raw);
            block.append(raw, 8);
        }
    }
    return block;
}

int vertexCountOf(const QByteArray &block)
{
    return block.size() < headerSize ? 0 : (block.size() - headerSize) / vertexSize;
}

struct MadeSubsurface
{
    QSharedDataPointer<Bam::Subsurface> record;
    bool inRange = false; // every index below the vertex count
};

MadeSubsurface makeSubsurface(QByteArray chunk, quint32 fillCount)
{
    const quint8 mode = chunk.size() > 0 ? quint8(chunk.at(0)) : 0;
    const size_t split = chunk.size() > 1 ? size_t(quint8(chunk.at(1))) : 0;
    chunk = chunk.mid(2);
    const int cut = int(size_t(chunk.size()) * split / 255);
    QByteArray vertices = chunk.left(cut);
    QByteArray indices = chunk.mid(cut);
    const bool rawText = mode & 8;

    MadeSubsurface made;
    made.record = new Bam::Subsurface;
    made.record->fillCount = fillCount;
    if (!rawText) {
        if (mode & 2)
            vertices = compactVertices(vertices);
        const int count = vertexCountOf(vertices);
        if ((mode & 4) && count > 0) {
            // A strip: triangle t is vertices t, t + 1, t + 2 (mod the count).
            const int triangles = 64 * (1 + (indices.isEmpty() ? 0 : quint8(indices.at(0)) % 32));
            indices = QByteArray(headerSize, '\0');
            for (int t = 0; t < triangles; ++t) {
                for (int k = 0; k < 3; ++k) {
                    char raw[2];
                    qToLittleEndian(quint16((t + k) % count), raw);
                    indices.append(raw, 2);
                }
            }
            made.record->fillCount = quint32(3 * triangles);
        } else if ((mode & 1) && count > 0) {
            for (int at = headerSize; at + 2 <= indices.size(); at += 2) {
                const quint16 index = qFromLittleEndian<quint16>(indices.constData() + at);
                qToLittleEndian(quint16(index % count), indices.data() + at);
            }
        }
        made.inRange = count > 0 && (mode & 5);
        made.record->vertices = vertices;
        made.record->indices = indices;
    } else {
        made.record->vertices = Bam::decodeBase64(QString::fromLatin1(vertices));
        made.record->indices = Bam::decodeBase64(QString::fromLatin1(indices));
        // Bytes read in place (in blocks where the processor allows) decode as
        // the same bytes, NULs included, read from a QString do.
        for (const QByteArray &text : {vertices, indices}) {
            if (Bam::decodeBase64(QLatin1String(text.constData(), text.size()))
                != Bam::decodeBase64(QString::fromLatin1(text.constData(), text.size())))
                std::abort();
        }
    }
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    FuzzSupport::Input input(data, size);
    const quint32 fillCount = input.byte();

    Bam::ConstructionSurface construction;
    Bam::NavigationSurface navigation;
    for (int i = 0; i < 8 && !input.atEnd(); ++i) {
        const MadeSubsurface made = makeSubsurface(input.until(QByteArrayLiteral("@@")), fillCount + quint32(i));
        require(!made.inRange || !Bam::SubsurfaceGeometry(*made.record, {}).isDropped());
        construction.subsurfaces.append(made.record);
        navigation.subsurfaces.append(made.record);
    }
    construction.color = Qt::white;
    const MnemoSurface wall = MnemoSurface::fromConstruction(construction);
    const MnemoNavSurface floor(navigation);
    for (const quint32 index : wall.fillIndices + wall.edgeIndices + floor.fillIndices)
        require(index < quint32(wall.vertices.size()));
    require(wall.fillIndices.size() % 3 == 0 && wall.edgeIndices.size() % 2 == 0);

    // The record layer builds the same mesh.
    Bam::SurfaceMesh mesh;
    Bam::appendSurface(construction, mesh);
    require(mesh.vertices.size() == wall.vertices.size() && mesh.triangles == wall.fillIndices
            && mesh.edges == wall.edgeIndices);
    for (int v = 0; v < mesh.vertices.size(); ++v) {
        const Vertex &w = wall.vertices.at(v);
        const QVector3D &p = mesh.vertices.at(v).position;
        require(sameBits(p.x(), w.x) && sameBits(p.y(), w.y) && sameBits(p.z(), w.z));
    }
    (void)wall.centroid();
    (void)floor.isHorizontal();

    TriangleTree tree;
    tree.build(QVector<const MnemoSurface *>{&wall, &floor});
    std::vector<Segment> segments;
    for (int v = 0; v + 1 < wall.vertices.size() && segments.size() < 64; v += 2)
        segments.push_back({wall.vertices.at(v).position(), wall.vertices.at(v + 1).position() - wall.vertices.at(v).position()});
    for (size_t at = 1; at + 24 <= size && segments.size() < 128; at += 24) {
        float f[6];
        std::memcpy(f, data + at, sizeof f);
        segments.push_back({QVector3D(f[0], f[1], f[2]), QVector3D(f[3], f[4], f[5])});
    }
    segments.push_back({wall.centroid(), QVector3D()});
    for (const Segment &segment : segments)
        require(!tree.hitsSegment(segment) || bruteForce(tree.triangles(), segment));
    return 0;
}
