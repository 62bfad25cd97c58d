/*
 * Builds a chart's scene-graph tree and updates it in place. ChartSGNode draws the grid and frame
 * in one shared flat colour and keeps the graph nodes under its clip; a GraphSGNode pairs a fill,
 * drawn by the gradient shader, with a flat-coloured line. The setters for colours, vertices and
 * the clip compare the new value with the stored one first, and store it and mark a node dirty
 * only when they differ. Their bool results tell the caller whether anything changed.
 */
#include "engine/charts/chartnodes.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <vector>

namespace Quor::Ferlo::Engine::Charts {

namespace {

// The renderer merges geometries of 16-bit indices into shared batches, whose
// indices wrap past 65,535 vertices and draw stray triangles: a graph's
// geometry declares 32-bit indices (it has none) to be drawn on its own.
QSGGeometry *newGeometry(int vertices, int indices, unsigned int mode, QSGGeometry::DataPattern pattern,
                         int indexType = QSGGeometry::UnsignedShortType)
{
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), vertices, indices, indexType);
    geometry->setDrawingMode(mode);
    geometry->setVertexDataPattern(pattern);
    return geometry;
}

// The parent takes the new node, and the node frees its geometry. The material is not handed over:
// callers pass a member of their own node, so OwnsMaterial stays unset.
QSGGeometryNode *geometryNode(QSGNode *parent, QSGGeometry *geometry, QSGMaterial *material)
{
    auto *node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(material);
    parent->appendChildNode(node);
    return node;
}

// Item y grows downward, so pY is the height above the chart's bottom edge; the fragment shader
// divides it by the same uniform.
const char *const vertexSource = R"(
attribute highp vec4 vertex;
uniform highp mat4 matrix;
uniform lowp float gridHeight;
varying lowp float pY;
void main()
{
    gl_Position = matrix * vertex;
    pY = gridHeight - vertex.y;
}
)";

const char *const fragmentSource = R"(
uniform lowp vec4 color;
uniform lowp float opacity;
uniform lowp float gridHeight;
varying lowp float pY;
void main()
{
    gl_FragColor = color * color.a * opacity * pY / gridHeight;
}
)";

} // namespace

// --- material ---------------------------------------------------------------

GraphSGMaterial::GraphSGMaterial()
{
    // The fill is translucent, and without this flag the renderer would draw it as opaque
    // geometry.
    setFlag(Blending);
}

QSGMaterialType *GraphSGMaterial::type() const
{
    // The renderer tells material types apart by this object's address, so there has to be a
    // single one for the class.
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader *GraphSGMaterial::createShader() const
{
    return new GraphSGMaterialShader;
}

void GraphSGMaterialShader::updateState(const RenderState &state, QSGMaterial *newMaterial, QSGMaterial *)
{
    if (state.isMatrixDirty())
        program()->setUniformValue(m_matrix, state.combinedMatrix());
    if (state.isOpacityDirty())
        program()->setUniformValue(m_opacity, state.opacity());
    // Colour and height belong to one graph's material while the program is shared, so they are
    // sent on every call; the matrix and opacity above go out only when the render state reports a
    // change.
    const auto *material = static_cast<GraphSGMaterial *>(newMaterial);
    const QColor &c = material->color;
    program()->setUniformValue(m_color, float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
    program()->setUniformValue(m_gridHeight, material->gridHeight);
}

char const *const *GraphSGMaterialShader::attributeNames() const
{
    // An entry's place is its attribute number: vertex takes 0, the position in the Point2D
    // layout, and the null pointer ends the list.
    static const char *const names[] = {"vertex", nullptr};
    return names;
}

void GraphSGMaterialShader::initialize()
{
    // The names must match the uniforms in the shader sources. A name that does not match gives
    // -1, and its value then never reaches the shader.
    m_matrix = program()->uniformLocation("matrix");
    m_opacity = program()->uniformLocation("opacity");
    m_color = program()->uniformLocation("color");
    m_gridHeight = program()->uniformLocation("gridHeight");
}

const char *GraphSGMaterialShader::vertexShader() const
{
    return vertexSource;
}

const char *GraphSGMaterialShader::fragmentShader() const
{
    return fragmentSource;
}

// --- graph node ---------------------------------------------------------------

GraphSGNode::GraphSGNode()
{
    setFlag(OwnedByParent);
    // Siblings are drawn in child order: the fill goes in first so that the line lies over it.
    m_fill = geometryNode(this,
                          newGeometry(0, 0, QSGGeometry::DrawTriangles, QSGGeometry::AlwaysUploadPattern,
                                      QSGGeometry::UnsignedIntType),
                          &m_fillMaterial);
    // DrawLines takes vertices in pairs, one pair for each segment, so neighbouring segments need
    // not join.
    QSGGeometry *line =
        newGeometry(0, 0, QSGGeometry::DrawLines, QSGGeometry::AlwaysUploadPattern, QSGGeometry::UnsignedIntType);
    line->setLineWidth(3);
    m_line = geometryNode(this, line, &m_lineMaterial);
}

GraphSGNode::~GraphSGNode() = default;

void GraphSGNode::ensureVertexCount(QSGGeometry *geometry, int count)
{
    // allocate() leaves the vertices undefined and, called with one argument, sets the index count
    // to 0. Callers therefore rewrite every vertex, and the frame keeps its five indices only
    // because its count stays at four.
    if (geometry->vertexCount() != count)
        geometry->allocate(count);
}

bool GraphSGNode::setVertices(QSGGeometryNode *node, const std::vector<QSGGeometry::Point2D> &vertices)
{
    QSGGeometry *geometry = node->geometry();
    const int count = int(vertices.size());
    // The counts are compared first, which keeps std::equal from reading past the old vertices.
    if (geometry->vertexCount() == count
        && std::equal(vertices.begin(), vertices.end(), geometry->vertexDataAsPoint2D(),
                      [](const QSGGeometry::Point2D &a, const QSGGeometry::Point2D &b) {
                          return a.x == b.x && a.y == b.y;
                      }))
        return false;
    ensureVertexCount(geometry, count);
    std::copy(vertices.begin(), vertices.end(), geometry->vertexDataAsPoint2D());
    // The renderer leaves a node that had no vertices out of its batches, and
    // a changed geometry alone does not bring it back in: the material mark
    // has them built again.
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return true;
}

bool GraphSGNode::setLineColor(const QColor &colour)
{
    if (m_lineMaterial.color() == colour)
        return false;
    m_lineMaterial.setColor(colour);
    m_line->markDirty(QSGNode::DirtyMaterial);
    return true;
}

bool GraphSGNode::setFillColor(const QColor &colour)
{
    if (m_fillMaterial.color == colour)
        return false;
    m_fillMaterial.color = colour;
    m_fill->markDirty(QSGNode::DirtyMaterial);
    return true;
}

bool GraphSGNode::setGridHeight(float height)
{
    if (m_fillMaterial.gridHeight == height)
        return false;
    // The height is a uniform and not part of the vertices, so the material is what becomes dirty.
    m_fillMaterial.gridHeight = height;
    m_fill->markDirty(QSGNode::DirtyMaterial);
    return true;
}

// --- chart node ----------------------------------------------------------------

ChartSGNode::ChartSGNode()
{
    // Grid, frame and clip are added in drawing order, which puts the graphs on top.
    m_grid = geometryNode(this, newGeometry(0, 0, QSGGeometry::DrawLines, QSGGeometry::StreamPattern), &m_material);
    QSGGeometry *frame = newGeometry(4, 5, QSGGeometry::DrawLineStrip, QSGGeometry::StreamPattern);
    // Four corners and five indices: the strip returns to corner 0 to close the rectangle.
    const quint16 order[] = {0, 1, 2, 3, 0};
    std::copy(std::begin(order), std::end(order), frame->indexDataAsUShort());
    m_frame = geometryNode(this, frame, &m_material);
    m_clip = new QSGClipNode;
    // Lets the renderer cut with a scissor rectangle where it can, instead of a stencil.
    m_clip->setIsRectangular(true);
    appendChildNode(m_clip);
}

ChartSGNode::~ChartSGNode() = default;

void ChartSGNode::setGraphCount(int n)
{
    if (m_clip->childCount() == n)
        return;
    // Pointers from an earlier graphNode() call dangle after this. The replacements start without
    // vertices and have to be filled again.
    while (QSGNode *child = m_clip->firstChild()) {
        m_clip->removeChildNode(child);
        delete child;
    }
    for (int i = 0; i < n; ++i)
        m_clip->appendChildNode(new GraphSGNode);
}

GraphSGNode *ChartSGNode::graphNode(int i) const
{
    // The cast is unchecked and holds because setGraphCount() puts nothing but GraphSGNode objects
    // under the clip.
    return static_cast<GraphSGNode *>(m_clip->childAtIndex(i));
}

bool ChartSGNode::setClipRect(const QRect &rect)
{
    // QRect's right and bottom are the last pixels inside it, hence the added 1: a left of 0 and a
    // right of 149 give a width of 150, and a right of -1 gives 0, the start of a reveal.
    const QRectF clip(rect.x(), rect.y(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    if (m_clip->clipRect() == clip)
        return false;
    m_clip->setClipRect(clip);
    m_clip->markDirty(QSGNode::DirtyGeometry);
    return true;
}

bool ChartSGNode::updateFrame(const QRectF &rect, const std::vector<AxisPoint> *bottom,
                              const std::vector<AxisPoint> *left, const QColor &colour)
{
    bool changed = false;
    if (m_material.color() != colour) {
        m_material.setColor(colour);
        m_frame->markDirty(QSGNode::DirtyMaterial);
        m_grid->markDirty(QSGNode::DirtyMaterial);
        changed = true;
    }
    const float x = float(rect.x());
    const float y = float(rect.y());
    const float w = float(rect.width());
    const float h = float(rect.height());
    std::vector<QSGGeometry::Point2D> frame(4);
    frame[0].set(x, y);
    frame[1].set(x + w, y);
    frame[2].set(x + w, y + h);
    frame[3].set(x, y + h);
    // The assignment form runs setVertices() even when the colour has already counted as a change;
    // a short-circuit would skip the new geometry.
    changed |= GraphSGNode::setVertices(m_frame, frame);
    const int nBottom = bottom ? int(bottom->size()) : 0;
    const int nLeft = left ? int(left->size()) : 0;
    // Two vertices for each tick, so 3 bottom and 5 left ticks need 16. An axis that is null
    // counts as empty, and its lines disappear.
    std::vector<QSGGeometry::Point2D> grid(size_t(2 * nBottom + 2 * nLeft));
    QSGGeometry::Point2D *v = grid.data();
    for (int i = 0; i < nBottom; ++i) {
        const float pos = float((*bottom)[size_t(i)].pos);
        (v++)->set(pos, 0);
        (v++)->set(pos, h);
    }
    for (int i = 0; i < nLeft; ++i) {
        const float pos = float((*left)[size_t(i)].pos);
        (v++)->set(0, pos);
        (v++)->set(w, pos);
    }
    changed |= GraphSGNode::setVertices(m_grid, grid);
    return changed;
}

} // namespace Quor::Ferlo::Engine::Charts
