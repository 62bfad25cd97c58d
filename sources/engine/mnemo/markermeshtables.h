#pragma once

#include <QtGlobal>

namespace Quor::Ferlo::Engine {

// The tables of one built-in marker mesh: six floats per vertex (x, y, z,
// nx, ny, nz) and triangle indices. Written by tools/markermeshes.
struct MarkerMeshTable
{
    const float *floats;
    int floatCount;
    const quint16 *indices;
    int indexCount;
};

constexpr int markerMeshKinds = 3;
extern const MarkerMeshTable markerMeshTables[markerMeshKinds];

} // namespace Quor::Ferlo::Engine
