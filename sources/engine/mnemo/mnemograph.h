#pragma once

#include "engine/mnemo/mnemosurface.h"

#include <QColor>
#include <QVector>

namespace Quor::Ferlo::Engine {

// The drawn graph of a lighting area: lines between its lights' markers and
// a round point on every light. Points equal in all three coordinates share
// one vertex (x, y, z, 1) with the normal (0, 0, 1).
struct MnemoGraph
{
    QColor colour;                // invalid until the area's control sets it
    QVector<Vertex> vertices;
    QVector<quint16> lineIndices;  // two per line
    QVector<quint16> pointIndices; // one per light
};

} // namespace Quor::Ferlo::Engine
