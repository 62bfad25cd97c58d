#pragma once

#include "engine/charts/axes.h"

#include <QColor>
#include <QRect>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGNode>

#include <vector>

// The chart's scene-graph tree: frame, grid and one node per graph under a
// clip that reveals the graphs from the left. Everything here runs on the
// render thread while the GUI thread waits.
namespace Quor::Ferlo::Engine::Charts {

// The fill under a graph: its colour fades from full strength at the top of
// the chart to nothing at the bottom. One shader program serves all graphs.
class GraphSGMaterial : public QSGMaterial
{
public:
    GraphSGMaterial();
    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader() const override;

    QColor color;
    float gridHeight = 0;
};

class GraphSGMaterialShader : public QSGMaterialShader
{
public:
    void updateState(const RenderState &state, QSGMaterial *newMaterial, QSGMaterial *oldMaterial) override;
    char const *const *attributeNames() const override;

protected:
    void initialize() override;
    const char *vertexShader() const override;
    const char *fragmentShader() const override;

private:
    int m_matrix = -1;
    int m_opacity = -1;
    int m_color = -1;
    int m_gridHeight = -1;
};

// The area under one graph and its line over it.
class GraphSGNode : public QSGNode
{
public:
    GraphSGNode();
    ~GraphSGNode() override;

    QSGGeometry *fillGeometry() { return m_fill->geometry(); }
    QSGGeometry *lineGeometry() { return m_line->geometry(); }
    QSGGeometryNode *fillNode() { return m_fill; }
    QSGGeometryNode *lineNode() { return m_line; }
    // Each returns whether it changed anything; a change marks the material dirty.
    bool setLineColor(const QColor &colour);
    bool setFillColor(const QColor &colour);
    bool setGridHeight(float height);
    const GraphSGMaterial &fillMaterial() const { return m_fillMaterial; }
    QColor lineColor() const { return m_lineMaterial.color(); }

    // Resizes a geometry only when its vertex count changes.
    static void ensureVertexCount(QSGGeometry *geometry, int count);
    // Gives the node's geometry these vertices; marks it dirty and returns
    // true only when they differ from the ones it has.
    static bool setVertices(QSGGeometryNode *node, const std::vector<QSGGeometry::Point2D> &vertices);

private:
    // The materials outlive the child nodes that use them: children go in ~QSGNode.
    QSGFlatColorMaterial m_lineMaterial;
    GraphSGMaterial m_fillMaterial;
    QSGGeometryNode *m_fill;
    QSGGeometryNode *m_line;
};

class ChartSGNode : public QSGNode
{
public:
    ChartSGNode();
    ~ChartSGNode() override;

    // Exactly n graph nodes under the clip; all are rebuilt when n changes.
    void setGraphCount(int n);
    int graphCount() const { return m_clip->childCount(); }
    GraphSGNode *graphNode(int i) const;
    // The clip covers the corners (x1, y1) and (x2, y2), both included.
    // These two mark dirty and return true only when something changed.
    bool setClipRect(const QRect &rect);
    QRectF clipRect() const { return m_clip->clipRect(); }
    bool updateFrame(const QRectF &rect, const std::vector<AxisPoint> *bottom, const std::vector<AxisPoint> *left,
                     const QColor &colour);
    QSGGeometry *gridGeometry() { return m_grid->geometry(); }
    QSGGeometry *frameGeometry() { return m_frame->geometry(); }
    QSGClipNode *clipNode() { return m_clip; }

private:
    QSGFlatColorMaterial m_material;
    QSGGeometryNode *m_grid;
    QSGGeometryNode *m_frame;
    QSGClipNode *m_clip;
};

} // namespace Quor::Ferlo::Engine::Charts
