#pragma once

#include <QVector3D>

#include <vector>

namespace Quor::Ferlo::Engine {

class MnemoControl;

// Orders points by x, then y, then z (exact float comparison).
bool vectorLess(const QVector3D &a, const QVector3D &b);

// Builds the graph of one lighting area while its model is built: a minimum
// spanning tree over the anchors of its lights (Prim's, from the light
// nearest to their centroid), the lines cut where an earlier area's line
// passes under a later one's, then written into the control's MnemoGraph.
class MnemoGraphBuilder
{
public:
    // control: the lighting area's control (not owned); members: the
    // controls of its lights, in the area's order.
    MnemoGraphBuilder(MnemoControl *control, std::vector<MnemoControl *> members);

    // The tree's lines over the anchored members; nothing without anchors.
    void connectNodes();
    // Cuts this builder's lines where other's lines cross them in the x-y
    // plane, leaving a gap around each crossing (0.9 to 1.1 of its
    // parameter; a crossing in the first or last tenth removes the stub).
    void cutCrossings(const MnemoGraphBuilder &other);
    // Creates the control's graph when it has none and fills it: one vertex
    // per distinct point, lines, then one point per light; marks the control changed.
    void writeGraph();

    // Consecutive pairs are segments.
    const std::vector<QVector3D> &lines() const { return m_lines; }
    void setLines(std::vector<QVector3D> lines) { m_lines = std::move(lines); }
    const std::vector<QVector3D> &nodes() const { return m_nodes; }

    // Points below share a vertex; 16-bit indices hold at most this many.
    static constexpr int maxVertices = 0x10000;
    // Where a crossing at parameter c cuts: before 0.9 c and after 1.1 c.
    static constexpr float gapBefore = 0.9f;
    static constexpr float gapAfter = 1.1f;
    // A crossing at or before headLimit removes the start, at or after
    // tailLimit the end.
    static constexpr float headLimit = 0.1f;
    static constexpr float tailLimit = 0.9f;

private:
    MnemoControl *m_control;
    std::vector<MnemoControl *> m_members;
    std::vector<QVector3D> m_lines;
    std::vector<QVector3D> m_nodes;
};

} // namespace Quor::Ferlo::Engine
