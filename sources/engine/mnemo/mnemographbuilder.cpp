/*
 * Builds the line graph drawn over each lighting area. One builder per area collects the positions
 * of its anchored lights, joins them by short lines, cuts gaps where lines of later areas cross,
 * and writes vertices and indices into the control's graph. The passes run over all builders in
 * turn, since cutting reads the lines of other builders. Lines are kept as a flat list in which
 * two consecutive points make one line.
 */
#include "engine/mnemo/mnemographbuilder.h"

#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/scenelinks.h"

#include <QDebug>

#include <algorithm>
#include <map>

namespace Quor::Ferlo::Engine {

namespace {

// Squared lengths order the same way as lengths, so comparisons need no square root.
float lengthSquared(const QVector3D &v)
{
    return QVector3D::dotProduct(v, v);
}

bool isZero(const QVector3D &v)
{
    return v.x() == 0.0f && v.y() == 0.0f && v.z() == 0.0f;
}

// The parameter along the segment s + E P where the segment q0 + u Q crosses
// it in the x-y plane, when 0 < E < 1 and 0 < u < 1.
bool crossing(const QVector3D &s, const QVector3D &P, const QVector3D &q0, const QVector3D &Q, float *parameter)
{
    // Solves s + E P = q0 + u Q in x and y; z is ignored, so lines at different heights still
    // cross. With s = (0, 0), P = (4, 0), q0 = (1, -1) and Q = (0, 2), dx = 1 and dy = -1, so u =
    // -4 / -8 = 0.5 and E = 1 / 4 = 0.25: the point (1, 0).
    const float dx = q0.x() - s.x();
    const float dy = q0.y() - s.y();
    float u, E;
    if (P.x() != 0.0f) {
        u = (P.x() * dy - dx * P.y()) / (Q.x() * P.y() - P.x() * Q.y());
        E = (dx + Q.x() * u) / P.x();
    } else {
        // With P.x zero the x equation alone gives u, and E must come from y because the other
        // form divides by P.x.
        u = -dx / Q.x();
        E = (dy + Q.y() * u) / P.y();
    }
    // Parallel segments give infinities or NaNs, which fail these tests.
    if (E > 0.0f && E < 1.0f && u > 0.0f && u < 1.0f) {
        *parameter = E;
        return true;
    }
    return false;
}

// Collinear segments: the overlap as the drawing defines it, on the
// first axis along which this segment moves.
bool overlap(const QVector3D &e, const QVector3D &P, const QVector3D &q0, const QVector3D &q1, float *parameter)
{
    // The caller has ruled out a zero P, so if x and y do not move, z does and the divisions below
    // are valid.
    int axis = 0;
    while (axis < 2 && P[axis] == 0.0f)
        ++axis;
    const float I = (e[axis] - q0[axis]) / P[axis];
    const float J = (e[axis] - q1[axis]) / P[axis];
    if (I > 0.0f && I < 1.0f && J > 0.0f && J < 1.0f) {
        *parameter = qMin(I, J);
        return true;
    }
    return false;
}

} // namespace

// Orders by x, then y, then z with exact comparison, so as a map key only equal points coincide. A
// NaN coordinate would break the strict ordering std::map needs.
bool vectorLess(const QVector3D &a, const QVector3D &b)
{
    if (a.x() != b.x())
        return a.x() < b.x();
    if (a.y() != b.y())
        return a.y() < b.y();
    return a.z() < b.z();
}

MnemoGraphBuilder::MnemoGraphBuilder(MnemoControl *control, std::vector<MnemoControl *> members)
    : m_control(control)
    , m_members(std::move(members))
{
}

// Grows a minimum spanning tree from the light nearest the centroid, giving n - 1 lines for n
// lights. For lights at x = 0, 1 and 5 the centroid is 2, so growth starts at 1, joins 0 and then
// joins 5 to 1. Nodes and lines are appended, so it is to run once per builder.
void MnemoGraphBuilder::connectNodes()
{
    std::vector<int> remaining;
    for (const MnemoControl *member : m_members) {
        if (member && member->anchor().anchored) {
            m_nodes.push_back(member->anchor().position);
            remaining.push_back(int(m_nodes.size()) - 1);
        }
    }
    // Without this an empty area would divide by zero and read m_nodes[0].
    if (m_nodes.empty())
        return;

    QVector3D centroid;
    for (const QVector3D &node : m_nodes)
        centroid += node;
    centroid /= float(m_nodes.size());
    int start = 0;
    float best = lengthSquared(m_nodes[0] - centroid);
    for (int i = 1; i < int(m_nodes.size()); ++i) {
        const float distance = lengthSquared(m_nodes[size_t(i)] - centroid);
        if (distance < best) {
            best = distance;
            start = i;
        }
    }

    remaining.erase(std::find(remaining.begin(), remaining.end(), start));
    std::vector<int> connected{start};
    std::vector<std::pair<int, int>> edges;
    // Each round compares all unconnected nodes with all connected ones, so the time grows with
    // the cube of the number of lights. On equal distances the first pair found stays.
    while (!remaining.empty()) {
        std::pair<int, int> pair(remaining.front(), connected.front());
        float shortest = lengthSquared(m_nodes[size_t(pair.first)] - m_nodes[size_t(pair.second)]);
        for (const int r : remaining) {
            for (const int c : connected) {
                const float distance = lengthSquared(m_nodes[size_t(r)] - m_nodes[size_t(c)]);
                if (distance < shortest) {
                    shortest = distance;
                    pair = {r, c};
                }
            }
        }
        edges.push_back(pair);
        remaining.erase(std::find(remaining.begin(), remaining.end(), pair.first));
        connected.push_back(pair.first);
    }
    for (const auto &[a, b] : edges) {
        if (a == b)
            continue;
        m_lines.push_back(m_nodes[size_t(a)]);
        m_lines.push_back(m_nodes[size_t(b)]);
    }
}

// Cuts only this builder's lines; those of the other are just read. Pieces go to a separate list,
// so they are not cut again in this call but count as ordinary lines in the next one.
void MnemoGraphBuilder::cutCrossings(const MnemoGraphBuilder &other)
{
    std::vector<QVector3D> result;
    result.reserve(m_lines.size());
    for (size_t k = 0; k + 1 < m_lines.size(); k += 2) {
        const QVector3D s = m_lines[k];
        const QVector3D e = m_lines[k + 1];
        const QVector3D P = e - s;
        bool emitted = false;
        for (size_t m = 0; m + 1 < other.m_lines.size(); m += 2) {
            const QVector3D q0 = other.m_lines[m];
            const QVector3D q1 = other.m_lines[m + 1];
            const QVector3D Q = q1 - q0;
            // Two lights at the same position give a line of zero length, which has no direction
            // to cut along; it is kept as it is.
            if (!(lengthSquared(P) > 0.0f) || !(lengthSquared(Q) > 0.0f))
                continue;
            float c = 0.0f;
            // Both products are zero only when q0 and q1 lie on the line through s and e, where
            // crossing() has no single answer.
            const bool general = !isZero(QVector3D::crossProduct(P, q0 - s))
                                 || !isZero(QVector3D::crossProduct(P, q1 - s));
            const bool crosses = general ? crossing(s, P, q0, Q, &c) : overlap(e, P, q0, q1, &c);
            if (!crosses)
                continue;
            emitted = true;
            // Near the start only the far piece is kept, and near the end only the front piece, so
            // no tiny stub is left beside the light.
            if (c <= headLimit) {
                result.push_back(s + gapAfter * c * P);
                result.push_back(e);
            } else if (c >= tailLimit) {
                result.push_back(s);
                result.push_back(s + gapBefore * c * P);
            } else {
                result.push_back(s);
                result.push_back(s + gapBefore * c * P);
                result.push_back(s + gapAfter * c * P);
                result.push_back(e);
            }
        }
        if (!emitted) {
            result.push_back(s);
            result.push_back(e);
        }
    }
    m_lines = std::move(result);
}

void MnemoGraphBuilder::writeGraph()
{
    // An existing graph is refilled in place, so holders of the shared pointer see the new content
    // and its colour is kept.
    std::shared_ptr<MnemoGraph> graph = m_control->graph();
    if (!graph) {
        graph = std::make_shared<MnemoGraph>();
        m_control->setGraph(graph);
    }
    graph->vertices.clear();
    graph->lineIndices.clear();
    graph->pointIndices.clear();

    std::map<QVector3D, quint16, bool (*)(const QVector3D &, const QVector3D &)> indexOf(&vectorLess);
    bool full = false;
    const auto append = [&](const QVector3D &point, QVector<quint16> &indices) {
        auto found = indexOf.find(point);
        if (found == indexOf.end()) {
            // Indices are 16 bits wide, so maxVertices must not exceed 65536. Points that already
            // have a vertex are still accepted once the limit is reached.
            if (graph->vertices.size() >= maxVertices) {
                if (!full)
                    qWarning() << "Lighting area" << m_control->devId() << "has more graph points than can be drawn";
                full = true;
                return false;
            }
            graph->vertices.append(Vertex{point.x(), point.y(), point.z(), 1.0f, 0.0f, 0.0f, 1.0f});
            found = indexOf.emplace(point, quint16(graph->vertices.size() - 1)).first;
        }
        indices.append(found->second);
        return true;
    };
    for (size_t k = 0; k + 1 < m_lines.size(); k += 2) {
        // A line whose end has no vertex left is dropped whole.
        const int before = graph->lineIndices.size();
        // If the second end fails, the first index is already in the list; resizing removes it and
        // keeps the indices in pairs.
        if (!append(m_lines[k], graph->lineIndices) || !append(m_lines[k + 1], graph->lineIndices))
            graph->lineIndices.resize(before);
    }
    // Lights come after the lines and reuse the vertices of uncut line ends. A light that finds no
    // vertex left gets no point.
    for (const QVector3D &node : m_nodes)
        append(node, graph->pointIndices);
    m_control->setChanged();
}

void MnemoModel::buildLightingAreaGraphs(const std::vector<MnemoControl *> &controls)
{
    std::vector<MnemoGraphBuilder> builders;
    for (MnemoControl *control : controls) {
        // The cast gives null for a null entry as well as for a control that is not an area, so
        // both are passed over.
        if (const auto *area = dynamic_cast<const ILightingAreaLinks *>(control))
            builders.emplace_back(control, area->memberControls());
    }
    for (MnemoGraphBuilder &builder : builders)
        builder.connectNodes();
    // Of two areas the earlier one gets the gaps: with three, 0 is cut by 1 and 2, 1 by 2, and 2
    // stays whole. Since j is greater than i, the lines cut against are still uncut.
    for (size_t i = 0; i < builders.size(); ++i)
        for (size_t j = i + 1; j < builders.size(); ++j)
            builders[i].cutCrossings(builders[j]);
    for (MnemoGraphBuilder &builder : builders)
        builder.writeGraph();
}

} // namespace Quor::Ferlo::Engine
