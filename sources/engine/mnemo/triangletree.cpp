/*
 * Sorts triangles into a tree of halved boxes and answers segment queries by visiting only the
 * boxes whose surface the segment's line crosses. Building swaps the triangles about within one
 * shared array until each node owns one contiguous run, so a node holds just a start and a count,
 * and the array must keep its order while the nodes exist. Both queries walk the tree alike: one
 * stops at the first triangle met, the other gathers the meeting points, sorts them along the
 * segment and merges those on one face.
 */
#include "engine/mnemo/triangletree.h"

#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemosurface.h"

#include <algorithm>
#include <utility>

namespace Quor::Ferlo::Engine {

namespace {

// Bounds are inclusive, so a triangle touching a split plane still counts as inside, and a flat
// box can hold triangles.
bool inside(const QVector4D &p, const TriangleTree::Box &box)
{
    return p.x() >= box.min.x() && p.x() <= box.max.x() && p.y() >= box.min.y() && p.y() <= box.max.y()
           && p.z() >= box.min.z() && p.z() <= box.max.z();
}

// A box is convex, so three corners inside mean that the whole triangle is.
bool inside(const TriangleTree::Triangle &triangle, const TriangleTree::Box &box)
{
    return inside(triangle.a, box) && inside(triangle.b, box) && inside(triangle.c, box);
}

void grow(TriangleTree::Box &box, const QVector4D &p)
{
    for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] = qMin(box.min[axis], p[axis]);
        box.max[axis] = qMax(box.max[axis], p[axis]);
    }
}

QVector4D corner(const Vertex &v)
{
    return QVector4D(v.x, v.y, v.z, v.w);
}

// Whether the line o + t d meets the face of the box at axis = value.
bool crossesFace(const TriangleTree::Box &box, const QVector3D &o, const QVector3D &d, int axis, float value)
{
    // The divisor is not zero, as lineCrosses skips such axes. With origin 1, direction 4 and
    // value 3 on the axis, t is 0.5; a t outside 0 to 1 is accepted too.
    const float t = (value - o[axis]) / d[axis];
    // The two remaining axes in turn: axis 1 gives u = 2 and v = 0.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const float pu = o[u] + t * d[u];
    const float pv = o[v] + t * d[v];
    return pu >= box.min[u] && pu <= box.max[u] && pv >= box.min[v] && pv <= box.max[v];
}

} // namespace

// The whole line is tested because a segment lying wholly inside the box crosses no face itself
// and would otherwise be missed.
bool TriangleTree::Box::lineCrosses(const Segment &segment) const
{
    const QVector3D &o = segment.origin;
    const QVector3D &d = segment.direction;
    for (int axis = 0; axis < 3; ++axis) {
        // With a zero component the line runs parallel to both faces of this axis and the division
        // would fail; a line through the box then shows up at the faces of another axis.
        if (d[axis] != 0.0f
            && (crossesFace(*this, o, d, axis, min[axis]) || crossesFace(*this, o, d, axis, max[axis])))
            return true;
    }
    return false;
}

void TriangleTree::build(const QVector<const MnemoSurface *> &constructionSurfaces)
{
    size_t count = 0;
    for (const MnemoSurface *mesh : constructionSurfaces) {
        if (mesh->fill.alpha() == 255)
            count += size_t(mesh->fillIndices.size() / 3);
    }
    std::vector<Triangle> triangles;
    triangles.reserve(count);
    for (const MnemoSurface *mesh : constructionSurfaces) {
        if (mesh->fill.alpha() != 255)
            continue;
        const QVector<quint32> &indices = mesh->fillIndices;
        // One or two leftover indices are ignored, in step with the division by three in the
        // count.
        for (int i = 0; i + 2 < indices.size(); i += 3)
            triangles.push_back({corner(mesh->vertices.at(int(indices.at(i)))),
                                 corner(mesh->vertices.at(int(indices.at(i + 1)))),
                                 corner(mesh->vertices.at(int(indices.at(i + 2))))});
    }
    build(std::move(triangles));
}

void TriangleTree::build(std::vector<Triangle> triangles)
{
    clear();
    m_triangles = std::move(triangles);
    // One or two triangles are kept in the list but get no root, so the queries find nothing.
    if (m_triangles.size() < 3)
        return;
    // Starts at a real corner: a box starting at zero would stretch to the origin wherever the
    // model lies.
    Box box{m_triangles.front().a, m_triangles.front().a};
    for (const Triangle &triangle : m_triangles) {
        grow(box, triangle.a);
        grow(box, triangle.b);
        grow(box, triangle.c);
    }
    m_root = buildNode(box, 0, int(m_triangles.size()), 0);
}

std::unique_ptr<TriangleTree::Node> TriangleTree::buildNode(const Box &box, int start, int count, int depth)
{
    auto node = std::make_unique<Node>();
    node->box = box;
    if (count <= leafSize || depth >= maxDepth) {
        node->first = start;
        node->count = count;
        return node;
    }

    const QVector3D extent = (box.max - box.min).toVector3D();
    const int axis = extent.x() >= extent.y() && extent.x() >= extent.z() ? 0 : extent.y() >= extent.z() ? 1 : 2;
    // Halves by position, not by number of triangles: a box from 2 to 10 splits at 6. The children
    // get these halves as they are, not shrunk to their triangles.
    const float split = box.min[axis] + extent[axis] / 2;
    Box leftBox = box;
    Box rightBox = box;
    leftBox.max[axis] = split;
    rightBox.min[axis] = split;

    const int end = start + count;
    int leftCount = 0;
    for (int i = start; i < end; ++i) {
        // The target slot is never after i, so a triangle swapped out of it has already been
        // tested and needs no second look.
        if (inside(m_triangles[size_t(i)], leftBox))
            std::swap(m_triangles[size_t(i)], m_triangles[size_t(start + leftCount++)]);
    }
    int rightCount = 0;
    for (int i = start + leftCount; i < end; ++i) {
        if (inside(m_triangles[size_t(i)], rightBox))
            std::swap(m_triangles[size_t(i)], m_triangles[size_t(start + leftCount + rightCount++)]);
    }
    // A split that moves everything into one child gains nothing and would
    // not end (identical triangles, say).
    if (leftCount == count || rightCount == count) {
        node->first = start;
        node->count = count;
        return node;
    }

    // The run now reads left, right, own. With start 0, count 1000, 400 left and 450 right, the
    // node keeps 150 from index 850, and the children take 0 to 399 and 400 to 849. Each child
    // reorders only its own run.
    node->first = start + leftCount + rightCount;
    node->count = count - leftCount - rightCount;
    if (leftCount > 0)
        node->left = buildNode(leftBox, start, leftCount, depth + 1);
    if (rightCount > 0)
        node->right = buildNode(rightBox, start + leftCount, rightCount, depth + 1);
    return node;
}

bool TriangleTree::hitsSegment(const Segment &segment) const
{
    return nodeHitsSegment(m_root.get(), segment);
}

bool TriangleTree::nodeHitsSegment(const Node *node, const Segment &segment) const
{
    // Recurses into the left child and loops on to the right one. A child's box lies within its
    // parent's, so a missed box rules out the whole subtree; a null node, as in an empty tree,
    // ends the loop.
    while (node && node->box.lineCrosses(segment)) {
        for (int i = node->first; i < node->first + node->count; ++i) {
            const Triangle &t = m_triangles[size_t(i)];
            if (segmentHitsTriangle(segment.origin, segment.direction, t.a.toVector3D(), t.b.toVector3D(),
                                    t.c.toVector3D()))
                return true;
        }
        if (node->left && nodeHitsSegment(node->left.get(), segment))
            return true;
        node = node->right.get();
    }
    return false;
}

int TriangleTree::crossings(const Segment &segment) const
{
    std::vector<Crossing> found;
    collectCrossings(m_root.get(), segment, found);
    std::sort(found.begin(), found.end(), [](const Crossing &a, const Crossing &b) { return a.t < b.t; });
    // The two triangles of an edge give the same point up to rounding: a
    // millionth of the segment, so that it holds in any unit.
    constexpr float samePoint = 1e-6f;
    int count = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        bool sameFace = false;
        // The hits are sorted, so the scan back stops at the first one further off than samePoint.
        // Hits at 0.25, 0.25 and 0.75 count as two when the first two normals agree, and as three
        // when those are opposed.
        for (size_t j = i; j-- > 0 && found[i].t - found[j].t <= samePoint;)
            sameFace = sameFace || QVector3D::dotProduct(found[i].normal, found[j].normal) > 0;
        count += !sameFace;
    }
    return count;
}

void TriangleTree::collectCrossings(const Node *node, const Segment &segment, std::vector<Crossing> &found) const
{
    while (node && node->box.lineCrosses(segment)) {
        for (int i = node->first; i < node->first + node->count; ++i) {
            const QVector3D a = m_triangles[size_t(i)].a.toVector3D();
            const QVector3D b = m_triangles[size_t(i)].b.toVector3D();
            const QVector3D c = m_triangles[size_t(i)].c.toVector3D();
            float t = 0;
            // The normal is left unnormalised, since crossings() uses only the sign of a dot
            // product.
            if (segmentHitsTriangle(segment.origin, segment.direction, a, b, c, &t))
                found.push_back({t, QVector3D::crossProduct(b - a, c - a)});
        }
        if (node->left)
            collectCrossings(node->left.get(), segment, found);
        node = node->right.get();
    }
}

void TriangleTree::clear()
{
    m_root.reset();
    m_triangles.clear();
    // Clearing alone would keep the capacity; this asks for the memory back.
    m_triangles.shrink_to_fit();
}

} // namespace Quor::Ferlo::Engine
