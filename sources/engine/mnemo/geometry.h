#pragma once

#include <QMatrix4x4>
#include <QRectF>
#include <QVector3D>

// Picking and occlusion geometry of the scene, shared by the scene and the
// UI shell's layout helper.
namespace Quor::Ferlo::Engine {

// True when p lies inside the triangle abc or on one of its edges: for each
// edge, p and the opposite corner lie on the same side (the normals of the
// edge with p and with the corner have a dot product of 0 or more). p is
// expected in the triangle's plane.
bool pointInTriangle(const QVector3D &p, const QVector3D &a, const QVector3D &b, const QVector3D &c);

// Whether the segment from origin to origin + direction meets the triangle
// abc. A segment parallel to the triangle's plane (and a degenerate
// triangle) never does. On a hit, t (when given) receives the parameter in
// [0, 1] of the meeting point.
bool segmentHitsTriangle(const QVector3D &origin, const QVector3D &direction, const QVector3D &a, const QVector3D &b,
                         const QVector3D &c, float *t = nullptr);

// Whether the segment from start to end meets the triangle abc; on a hit, t
// (when given) receives the parameter in [0, 1] of the meeting point.
bool intersectSegmentTriangle(const QVector3D &start, const QVector3D &end, const QVector3D &a, const QVector3D &b,
                              const QVector3D &c, float *t = nullptr);

// The point under window point (x, y) at window depth depth (0 near, 1 far):
// the normalised coordinates ((x - x0) * 2 / width - 1, (y - y0) * 2 / height
// - 1, 2 * depth - 1) through the inverse of matrix, divided by w. The y axis
// is not flipped: pass y in the orientation matrix expects. A matrix without
// inverse, or a point at w = 0, gives (0, 0, 0).
QVector3D unprojectWindowPoint(float x, float y, float depth, const QMatrix4x4 &matrix, const QRectF &viewport);

// Where a control's parts stand in its model: turned by angle degrees about
// the x axis through pivot, the offset then not applying; else moved by the
// offset.
QMatrix4x4 placedParts(const QVector3D &offset, const QVector3D &pivot, float angle);

} // namespace Quor::Ferlo::Engine
