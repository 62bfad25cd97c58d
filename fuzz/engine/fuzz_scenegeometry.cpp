// Arbitrary bytes as the geometry of one surface: decoded into meshes (a
// construction and a navigation mesh), then a triangle tree built over them
// and asked segments taken from the decoded vertices and from the input.
// The tree tests real triangles with the exact test, so every hit it reports
// must be a hit of testing every triangle (the converse can differ by a
// rounding step where a segment grazes the edge of a box).
//
// Layout: byte 0 is the fill count, byte 1 picks the number of subsurfaces
// (low two bits, 1 to 4) and whether the blocks are sent as base64 (bit 2) or
// as raw text; byte 2 splits the rest between the vertex and index blocks.
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/mnemo/triangletree.h"

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

QString blockText(const QByteArray &bytes, bool asBase64)
{
    return asBase64 ? QString::fromLatin1(bytes.toBase64()) : QString::fromLatin1(bytes);
}

bool bruteForce(const std::vector<TriangleTree::Triangle> &triangles, const Segment &segment)
{
    for (const auto &t : triangles) {
        if (segmentHitsTriangle(segment.origin, segment.direction, t.a.toVector3D(), t.b.toVector3D(), t.c.toVector3D()))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    if (size < 3)
        return 0;
    const quint32 fillCount = data[0];
    const int pieces = 1 + (data[1] & 3);
    const bool asBase64 = data[1] & 4;
    const size_t rest = size - 3;
    const size_t split = rest * data[2] / 255;
    const QByteArray vertices(reinterpret_cast<const char *>(data + 3), int(split));
    const QByteArray indices(reinterpret_cast<const char *>(data + 3 + split), int(rest - split));

    Bam::ConstructionSurface construction;
    Bam::NavigationSurface navigation;
    for (int i = 0; i < pieces; ++i) {
        QSharedDataPointer<Bam::Subsurface> piece(new Bam::Subsurface);
        piece->vertices = blockText(vertices, asBase64);
        piece->indices = blockText(indices, asBase64);
        piece->fillCount = fillCount + quint32(i);
        construction.subsurfaces.append(piece);
        navigation.subsurfaces.append(piece);
    }
    construction.color = Qt::white;
    const MnemoSurface wall = MnemoSurface::fromConstruction(construction);
    const MnemoNavSurface floor(navigation);
    for (const quint32 index : wall.fillIndices + wall.edgeIndices + floor.fillIndices) {
        if (index >= quint32(wall.vertices.size()))
            std::abort();
    }
    if (wall.fillIndices.size() % 3 || wall.edgeIndices.size() % 2)
        std::abort();
    (void)wall.centroid();
    (void)floor.isHorizontal();

    TriangleTree tree;
    tree.build(QVector<const MnemoSurface *>{&wall, &floor});
    std::vector<Segment> segments;
    for (int v = 0; v + 1 < wall.vertices.size() && segments.size() < 64; v += 2)
        segments.push_back({wall.vertices.at(v).position(), wall.vertices.at(v + 1).position() - wall.vertices.at(v).position()});
    for (size_t at = 3; at + 24 <= size && segments.size() < 128; at += 24) {
        float f[6];
        std::memcpy(f, data + at, sizeof f);
        segments.push_back({QVector3D(f[0], f[1], f[2]), QVector3D(f[3], f[4], f[5])});
    }
    segments.push_back({wall.centroid(), QVector3D()});
    for (const Segment &segment : segments) {
        if (tree.hitsSegment(segment) && !bruteForce(tree.triangles(), segment))
            std::abort();
    }
    return 0;
}
