#pragma once

#include "engine/mnemo/matrixstack.h"
#include "engine/mnemo/msaaframebuffer.h"
#include "engine/mnemo/sceneprograms.h"
#include "logic/entities/arrangement.h"

#include <QColor>
#include <QMatrix4x4>
#include <QRectF>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

#include <memory>
#include <vector>

class QOpenGLExtraFunctions;

namespace Quor::Ferlo::Engine {

namespace SG {
class BillboardArray;
class RenderModel;
struct DrawRange;
struct RenderControl;
struct Surface;
} // namespace SG

// The building scene drawn with OpenGL into an off-screen texture: every
// render model in a fixed order of passes (opaque construction, navigation,
// controls of layer 0, lighting-area graphs, controls of layer 1, marker
// billboards, translucent construction last), then the vignette. The scene
// item copies its state in (render models, colours, camera, flags) while
// the scene graph synchronises and asks for a frame.
//
// Threads: the scene-graph render thread with the scene's GL context
// current, while the GUI thread waits; no locks. An index of a record that
// is out of range is skipped with a critical line, never thrown.
class SGMnemoFrame3D : public QSGTexture
{
    Q_OBJECT

public:
    // Needs the GL context current: builds the programs, the target (0 x 0,
    // which reports itself incomplete), the marker arrays and the light.
    SGMnemoFrame3D();
    ~SGMnemoFrame3D() override;

    int textureId() const override;
    QSize textureSize() const override;
    bool hasAlphaChannel() const override { return false; }
    bool hasMipmaps() const override { return false; }
    void bind() override;

    // The skin's clear colour and construction-edge colour; called at the
    // start of every drawing.
    virtual void updateSkinColors();

    // What the scene item writes on each sync that redraws.
    bool wireframe() const { return m_wireframe; }
    void setVignette(const QColor &colour, const QVector3D &range)
    {
        m_vignetteColour = colour;
        m_vignetteRange = range;
    }
    void setBackground(const QColor &colour) { m_background = colour; }
    void setCtrlsOpacity(float opacity) { m_ctrlsOpacity = opacity; }
    void setArrangement(const Logic::Entities::Arrangement &arrangement) { m_arrangement = arrangement; }
    void setView(const QMatrix4x4 &view) { m_view = view; }
    void setProjection(const QMatrix4x4 &projection) { m_projection = projection; }
    // One per scene model, drawn in order; the scene item rebuilds them when
    // its models change and refreshes them on every sync.
    std::vector<std::unique_ptr<SG::RenderModel>> &renderModels() { return m_renderModels; }
    MsaaFramebuffer &target() { return m_target; }

    // Draws every render model and the vignette into the bound target; with
    // an area (target pixels, y down), only there: the rest keeps the last
    // frame's picture.
    void draw3D(const QRect &area = QRect());
    // Opaque black, for a scene without project.
    void clearFrame();

    QColor edgeColour() const { return m_edgeColour; }
    QColor background() const { return m_background; }
    QColor ambient() const { return m_ambient; }
    QColor diffuse() const { return m_diffuse; }
    QVector3D lightDirection() const { return m_lightDirection; }
    QMatrix4x4 billboardRotation() const { return m_billboardRotation; }
    float modelLineWidth() const { return m_modelLineWidth; }
    // Marker billboards of that kind in the last frame drawn.
    int billboardInstances(int kind) const;

    // Scene colours on the l0 uniforms.
    static QColor ambientColour() { return QColor::fromRgba64(0x4D4D, 0x4D4D, 0x4D4D, 0x4D4D); }
    static QVector3D lightFrom() { return QVector3D(-0.5f, -0.7f, 1.0f).normalized(); }
    // Wireframe fills: invisible, yet they write depth and hide what lies behind.
    static QColor wireframeFill() { return QColor::fromRgba64(0, 0, 0, 0x0101); }
    static constexpr float graphLineWidth = 3.0f;
    static constexpr float graphPointSize = 9.0f;
    // Degrees per radian as the heading of the billboards uses it.
    static constexpr float degreesPerRadian = 57.29578f;

public slots:
    void setWireframe(bool bVal) { m_wireframe = bVal; }

protected:
    void setSkinColours(const QColor &background, const QColor &edge)
    {
        m_background = background;
        m_edgeColour = edge;
    }
    QOpenGLExtraFunctions *gl() const { return m_gl; }
    // Turns the billboards towards the camera's heading; kept when the camera
    // looks straight down.
    void updateBillboardRotation();

    MnemoProgram m_program;
    InterfaceProgram m_vignetteProgram;
    MsaaFramebuffer m_target;

private:
    void setupLights();
    void renderModel(const SG::RenderModel &model);
    void drawSolidSurfaces(const SG::RenderModel &model, const QVector<quint32> &list, bool prepass);
    void drawSurface(const SG::Surface &surface);
    void drawControl(const SG::RenderControl &control);
    void drawGraphs(const SG::RenderModel &model);
    void drawBillboards(const SG::RenderModel &model);
    void drawRange(const SG::DrawRange &range);

    QOpenGLExtraFunctions *m_gl = nullptr;
    QColor m_edgeColour;
    MatrixStack m_matrixStack;
    bool m_wireframe = false;
    float m_modelLineWidth = 1.0f;
    std::vector<std::unique_ptr<SG::BillboardArray>> m_billboardArrays;
    QColor m_background;
    QColor m_vignetteColour;
    std::vector<std::unique_ptr<SG::RenderModel>> m_renderModels;
    Logic::Entities::Arrangement m_arrangement;
    float m_ctrlsOpacity = 1.0f;
    QColor m_ambient;
    QColor m_diffuse;
    QVector3D m_lightDirection;
    QMatrix4x4 m_billboardRotation;
    QVector3D m_vignetteRange;
    QMatrix4x4 m_view;
    QMatrix4x4 m_projection;
};

// The scene frame with the developer overlay: with CoreOptions devMode the
// corner brackets of every layout cell in translucent blue and the virtual
// view rectangle in red, drawn over the scene.
class SGMnemoFrame2D : public SGMnemoFrame3D
{
    Q_OBJECT

public:
    SGMnemoFrame2D();
    ~SGMnemoFrame2D() override;

    // The scene item's virtualView, in item pixels.
    void setVirtualView(const QRectF &view) { m_virtualView = view; }
    // Binds the target, draws the scene (and the overlay), resolves; with an
    // area (target pixels, y down), redraws and resolves only that part of
    // the last frame.
    void renderFrame(const QRect &area = QRect());

    const QVector<QVector2D> &gridLines() const { return m_gridLines; }
    QMatrix4x4 overlayMatrix() const { return m_overlayMatrix; }

public slots:
    // Rebuilds the grid from the layout, or empties it without devMode.
    void devModeChanged();

private:
    void drawDevOverlay();

    DevNetProgram m_devProgram;
    QVector<QVector2D> m_gridLines;
    QVector<QVector2D> m_viewRectLines;
    QMatrix4x4 m_overlayMatrix;
    QRectF m_virtualView;
};

// The scene-graph node showing the frame's texture; it owns the frame.
// Created by the scene item's first updatePaintNode (GL context current).
class SGMnemoNode : public QSGSimpleTextureNode
{
public:
    SGMnemoNode();

    // Sets the node's rectangle and sizes the frame's target to it, with the
    // antialiasing settings of the moment.
    void setRect(const QRectF &rect);
    SGMnemoFrame2D *frame() const { return m_frame; }

private:
    SGMnemoFrame2D *m_frame;
};

} // namespace Quor::Ferlo::Engine
