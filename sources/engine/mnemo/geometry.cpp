/*
 * Intersects segments with triangles, maps window points back through a matrix and builds the
 * placement of a control's parts. Both public segment tests go through segmentParameter, which
 * finds where the segment crosses the triangle's plane and leaves the edge checks to
 * pointInTriangle. They differ only in taking a direction or an end point. No state is kept
 * between calls.
 */
#include "engine/mnemo/geometry.h"

#include <QVector4D>

namespace Quor::Ferlo::Engine {

namespace {

// Both the point and the corner opposite edge (from, to) lie on the same side of it.
bool sameSide(const QVector3D &p, const QVector3D &corner, const QVector3D &from, const QVector3D &to)
{
    const QVector3D edge = to - from;
    return QVector3D::dotProduct(QVector3D::crossProduct(edge, p - from), QVector3D::crossProduct(edge, corner - from)) >= 0.0f;
}

// The parameter along direction at which the segment meets the plane of abc,
// when it does within [0, 1] and inside the triangle.
bool segmentParameter(const QVector3D &origin, const QVector3D &direction, const QVector3D &a, const QVector3D &b,
                      const QVector3D &c, float &t)
{
    const QVector3D n = QVector3D::crossProduct(b - a, c - a);
    const float q = QVector3D::dotProduct(n, direction);
    if (q == 0.0f)
        return false;
    // For a triangle in the plane z = 0 with n = (0, 0, 1), origin (0, 0, 4) and direction (0, 0,
    // -8) give q = -8 and t = (0 - 4) / -8 = 0.5.
    t = (QVector3D::dotProduct(n, a) - QVector3D::dotProduct(n, origin)) / q;
    if (!(t >= 0.0f && t <= 1.0f)) // also refuses NaN
        return false;
    return pointInTriangle(origin + t * direction, a, b, c);
}

} // namespace

bool pointInTriangle(const QVector3D &p, const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    return sameSide(p, a, b, c) && sameSide(p, b, a, c) && sameSide(p, c, a, b);
}

bool segmentHitsTriangle(const QVector3D &origin, const QVector3D &direction, const QVector3D &a, const QVector3D &b,
                         const QVector3D &c, float *t)
{
    // segmentParameter may write its result before it finds a miss; the local variable keeps the
    // caller's t unchanged then.
    float found;
    if (!segmentParameter(origin, direction, a, b, c, found))
        return false;
    if (t)
        *t = found;
    return true;
}

bool intersectSegmentTriangle(const QVector3D &start, const QVector3D &end, const QVector3D &a, const QVector3D &b,
                              const QVector3D &c, float *t)
{
    float found;
    if (!segmentParameter(start, end - start, a, b, c, found))
        return false;
    if (t)
        *t = found;
    return true;
}

QVector3D unprojectWindowPoint(float x, float y, float depth, const QMatrix4x4 &matrix, const QRectF &viewport)
{
    bool invertible = false;
    const QMatrix4x4 inverse = matrix.inverted(&invertible);
    if (!invertible)
        return QVector3D();
    // In a viewport at x = 0 of width 200, window x = 50 becomes 50 * 2 / 200 - 1 = -0.5.
    const QVector4D normalised(float((x - viewport.x()) * 2 / viewport.width() - 1),
                               float((y - viewport.y()) * 2 / viewport.height() - 1), 2 * depth - 1, 1);
    return (inverse * normalised).toVector3DAffine();
}

QMatrix4x4 placedParts(const QVector3D &offset, const QVector3D &pivot, float angle)
{
    QMatrix4x4 placed;
    if (angle != 0.0f) {
        // Each call post-multiplies, so a vertex is first moved by -pivot, then turned, then moved
        // back, and points on the axis through the pivot stay in place.
        placed.translate(pivot);
        placed.rotate(angle, 1.0f, 0.0f, 0.0f);
        placed.translate(-pivot);
    } else {
        placed.translate(offset);
    }
    return placed;
}

} // namespace Quor::Ferlo::Engine
