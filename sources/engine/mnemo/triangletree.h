#pragma once

#include <QVector3D>
#include <QVector4D>
#include <QVector>

#include <memory>
#include <vector>

namespace Quor::Ferlo::Engine {

class MnemoSurface;

// The segment from origin to origin + direction.
struct Segment
{
    QVector3D origin;
    QVector3D direction;
};

// A bounding-box tree over the triangles of a model's opaque construction
// meshes, built once with the model, answering whether a segment meets any
// of them (labels behind walls are hidden by it). It does not follow later
// colour changes of the meshes.
//
// Nodes halve the longest axis of their box; a triangle that lies wholly in
// one half goes to that child (the left one when it touches the split),
// the others stay with the node. Splitting stops at leafSize triangles, when
// a split would move every triangle into one child, or at maxDepth.
class TriangleTree
{
public:
    static constexpr int leafSize = 500;
    static constexpr int maxDepth = 32;

    struct Triangle
    {
        QVector4D a, b, c; // w = 1, unused
    };

    struct Box
    {
        QVector4D min, max; // only x, y and z take part

        // Whether the whole line through the segment crosses a face of the
        // box; a zero direction crosses nothing.
        bool lineCrosses(const Segment &segment) const;
    };

    struct Node
    {
        Box box;
        qint32 first = 0; // the node's own triangles: those no child took
        qint32 count = 0;
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
    };

    TriangleTree() = default;
    TriangleTree(TriangleTree &&) noexcept = default;
    TriangleTree &operator=(TriangleTree &&) noexcept = default;

    // Collects the triangles of the meshes whose fill alpha is 255 and builds
    // the nodes, when there are at least three triangles.
    void build(const QVector<const MnemoSurface *> &constructionSurfaces);
    // Builds over the given triangles (reordered).
    void build(std::vector<Triangle> triangles);
    // True when the segment meets at least one triangle; false without nodes.
    bool hitsSegment(const Segment &segment) const;
    // How many faces the segment passes through: the triangles it meets,
    // where triangles facing the same way and met at one point (the segment
    // through the edge between the two halves of a quad) count as one face;
    // 0 without nodes.
    int crossings(const Segment &segment) const;
    void clear();

    const Node *root() const { return m_root.get(); }
    const std::vector<Triangle> &triangles() const { return m_triangles; }

private:
    std::unique_ptr<Node> buildNode(const Box &box, int start, int count, int depth);
    bool nodeHitsSegment(const Node *node, const Segment &segment) const;
    struct Crossing
    {
        float t;          // along the segment, 0 to 1
        QVector3D normal; // of the triangle met, by its winding
    };
    void collectCrossings(const Node *node, const Segment &segment, std::vector<Crossing> &found) const;

    std::unique_ptr<Node> m_root;
    std::vector<Triangle> m_triangles;
};

} // namespace Quor::Ferlo::Engine
