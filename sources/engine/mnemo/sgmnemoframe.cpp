/*
 * Draws the building scene into an off-screen texture and hands it to the Qt scene graph through a
 * texture node. The node sizes the target, and renderFrame binds it, lets draw3D draw the models
 * and the vignette, adds the developer overlay if wanted and resolves the samples. Inside a model,
 * the helpers share one shader program, one matrix stack and the GL state, so each helper relies
 * on what the one before it left bound or switched on. Everything here needs the GL context
 * current, including construction.
 */
#include "engine/mnemo/sgmnemoframe.h"

#include "engine/ferloui.h"
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/mnemo/sceneskin.h"
#include "engine/mnemo/sgrecords.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cmath>

namespace Quor::Ferlo::Engine {

namespace {

// Not in the ES headers Qt may use: desktop OpenGL's point-size switch, and
// the point sprites a compatibility context needs for gl_PointCoord.
constexpr GLenum s_programPointSize = 0x8642;
constexpr GLenum s_pointSprite = 0x8861;

bool isDesktop()
{
    return !QOpenGLContext::currentContext()->isOpenGLES();
}

bool hasPointSprites()
{
    // Core profiles and OpenGL ES always supply point coordinates and do not know this switch, so
    // it is for compatibility contexts alone.
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    return !context->isOpenGLES() && context->format().profile() != QSurfaceFormat::CoreProfile;
}

// An unset colour is no colour: nothing is drawn with it.
int alphaOf(const QColor &colour)
{
    // A default QColor reports alpha 255, so without the validity test an unset colour would count
    // as opaque.
    return colour.isValid() ? colour.alpha() : 0;
}

// The entry of a record list at index, or null with a critical line.
template<typename C>
auto entryAt(C &list, quint32 index, const char *what) -> decltype(&list[0])
{
    if (index < quint32(list.size()))
        return &list[index];
    qCritical() << "Scene frame:" << what << "index" << index << "out of range" << list.size();
    return nullptr;
}

bool devMode()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    return options && options->devMode();
}

bool operReportMode()
{
    const System::SessionSettings *settings = System::SessionSettings::instance();
    return settings && settings->operReportMode();
}

} // namespace

SGMnemoFrame3D::SGMnemoFrame3D()
    : m_gl(QOpenGLContext::currentContext()->extraFunctions())
{
    m_target.create();
    if (isDesktop())
        m_gl->glEnable(s_programPointSize);
    const FerloUI *ui = FerloUI::instance();
    m_modelLineWidth = ui ? ui->i() / 3.0f * float(ui->dpr()) : 1.0f;
    // One array per marker mesh in the same order, so that a control's marker kind can serve as
    // the index into m_billboardArrays.
    for (const MnemoSurface &mesh : builtinMarkerMeshes())
        m_billboardArrays.push_back(std::make_unique<SG::BillboardArray>(mesh));
    m_program.load();
    setupLights();
}

SGMnemoFrame3D::~SGMnemoFrame3D() = default;

int SGMnemoFrame3D::textureId() const
{
    return int(m_target.texture());
}

QSize SGMnemoFrame3D::textureSize() const
{
    return QSize(m_target.width(), m_target.height());
}

void SGMnemoFrame3D::bind()
{
    m_gl->glBindTexture(GL_TEXTURE_2D, m_target.texture());
}

int SGMnemoFrame3D::billboardInstances(int kind) const
{
    // The arrays are refilled for each model, so this counts the markers of the model rendered
    // last, not of the whole scene. A kind out of range gives 0.
    return kind >= 0 && kind < int(m_billboardArrays.size()) ? int(m_billboardArrays[size_t(kind)]->instanceCount()) : 0;
}

void SGMnemoFrame3D::setupLights()
{
    m_ambient = ambientColour();
    m_diffuse = Qt::white;
    m_lightDirection = lightFrom();
    // Uniform values stay with the linked program, so the lights need no setting in each frame.
    // The program must be bound while they are written.
    m_program.bind();
    m_program.setLightDir(m_lightDirection);
    m_program.setAmbient(m_ambient);
    m_program.setDiffuse(m_diffuse);
    m_program.release();
}

void SGMnemoFrame3D::updateSkinColors()
{
    // Fetched at every draw, so a changed skin shows in the next picture without a signal.
    const SceneSkinColours colours = sceneSkinColours();
    setSkinColours(colours.background, colours.constructionEdge);
}

void SGMnemoFrame3D::clearFrame()
{
    m_target.bind();
    m_gl->glViewport(0, 0, m_target.width(), m_target.height());
    m_gl->glClearColor(0, 0, 0, 1);
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_target.resolve();
}

void SGMnemoFrame3D::updateBillboardRotation()
{
    const QVector3D heading(m_arrangement.viewBox.center.x() - m_arrangement.viewBox.position.x(),
                            m_arrangement.viewBox.center.y() - m_arrangement.viewBox.position.y(), 0.0f);
    if (heading.x() == 0.0f && heading.y() == 0.0f)
        return; // looking straight down: no heading, keep the last one
    const QVector3D d = heading.normalized();
    // atan, not atan2: opposite headings turn the billboards alike.
    const float a = std::atan(d.y() / d.x());
    // rotate multiplies onto the matrix, so last frame's turn has to be cleared first. A heading
    // of (1, 1) gives 45 + 90 = 135 degrees, and (-1, -1) gives the same.
    m_billboardRotation.setToIdentity();
    m_billboardRotation.rotate(a * degreesPerRadian + 90.0f, 0.0f, 0.0f, 1.0f);
}

// Draws into whatever framebuffer is bound; renderFrame binds the target first. An invalid area
// means the whole picture.
void SGMnemoFrame3D::draw3D(const QRect &area)
{
    updateSkinColors();
    m_gl->glViewport(0, 0, m_target.width(), m_target.height());
    // The clear, the models and the vignette all stay inside the area; the
    // target is the same texture frame after frame, so outside it the last
    // picture stands.
    if (area.isValid()) {
        m_gl->glEnable(GL_SCISSOR_TEST);
        // A clear ignores the viewport but obeys the scissor box. The box counts from the bottom:
        // with a height of 600, an area at y 100 that is 50 high starts at 450.
        m_gl->glScissor(area.x(), int(m_target.height()) - area.y() - area.height(), area.width(), area.height());
    }
    m_gl->glClearColor(float(m_background.redF()), float(m_background.greenF()), float(m_background.blueF()),
                       float(m_background.alphaF()));
    // Clearing depth works only while the depth mask is on, which is why the drawing helpers turn
    // it back on before they return.
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    updateBillboardRotation();
    m_gl->glEnable(GL_DEPTH_TEST);
    // Set once for the whole frame; the drawing below only switches blending on and off.
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto &model : m_renderModels) {
        m_gl->glDepthMask(GL_TRUE);
        if (model && model->opacity > 0.0f)
            renderModel(*model);
    }
    // The vignette lies over everything, so the depth left by the models must not hide it.
    m_gl->glDisable(GL_DEPTH_TEST);
    if (!operReportMode())
        m_vignetteProgram.drawVignette(m_vignetteColour, m_vignetteRange);
    m_gl->glDisable(GL_SCISSOR_TEST);
}

void SGMnemoFrame3D::drawRange(const SG::DrawRange &range)
{
    // The offset counts from the start of the index buffer that belongs to the bound vertex array,
    // so the array that the range was made for must be bound.
    m_gl->glDrawElements(GLenum(range.mode), range.count, GL_UNSIGNED_INT,
                         reinterpret_cast<const void *>(range.byteOffset()));
}

// The order matters because blended parts mix with what is already in the picture: opaque surfaces
// first, then navigation meshes, controls, graphs and markers, and translucent surfaces last, over
// all of them.
void SGMnemoFrame3D::renderModel(const SG::RenderModel &model)
{
    m_matrixStack.push();
    m_matrixStack.translate(model.position);

    m_program.bind();
    m_program.setProjection(m_projection);
    m_program.setView(m_view);
    m_program.setModel(m_matrixStack.top());
    m_program.setSceneOpacity(model.opacity);

    // Not const: binding a vertex array is no change of the record.
    // An empty model has no array (binding it does nothing) and no surface.
    auto &mainArray = const_cast<SG::SGVertexArrayObject &>(model.mainArray);
    mainArray.bind();
    if (m_wireframe || model.opacity < 1.0f)
        m_gl->glEnable(GL_BLEND);
    else
        m_gl->glDisable(GL_BLEND);

    // A fading model gets a depth pass first, so that its rear walls do not shine through its
    // front ones.
    drawSolidSurfaces(model, model.opaqueSurfaces, model.opacity < 1.0f);

    m_gl->glEnable(GL_BLEND);
    for (const SG::Surface &surface : model.navigationSurfaces) {
        if (alphaOf(surface.fill) > 0)
            drawSurface(surface);
    }

    // Controls fade with the model and on their own: a model at 0.5 with controls at 0.4 draws
    // them at 0.2.
    m_program.setSceneOpacity(model.opacity * m_ctrlsOpacity);
    for (const SG::RenderControl &control : model.controls) {
        if (control.isShown() && control.drawLayer == 0)
            drawControl(control);
    }

    // Graph ranges refer to a different vertex array. The main one is released here and bound
    // again before the next controls.
    mainArray.release();
    if (System::CoreOptions::currentInterfaceV5())
        drawGraphs(model);

    mainArray.bind();
    for (const SG::RenderControl &control : model.controls) {
        if (control.isShown() && control.drawLayer == 1)
            drawControl(control);
    }

    m_gl->glEnable(GL_BLEND);
    drawBillboards(model);

    mainArray.bind();
    // Undoes the controls' share of the opacity, which must not dim the translucent surfaces.
    m_program.setSceneOpacity(model.opacity);
    m_program.setModel(m_matrixStack.top());
    drawSolidSurfaces(model, model.translucentSurfaces, true);

    mainArray.release();
    m_program.release();
    m_matrixStack.pop();
    m_gl->glDisable(GL_BLEND);
}

void SGMnemoFrame3D::drawSolidSurfaces(const SG::RenderModel &model, const QVector<quint32> &list, bool prepass)
{
    m_gl->glEnable(GL_CULL_FACE);
    m_gl->glDepthMask(GL_TRUE);
    // Writes depth without colour. In the colour pass just the nearest face at each pixel then
    // passes, so overlapping translucent surfaces of the list are not blended on top of each
    // other.
    if (prepass) {
        m_gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        m_program.depthPass();
        for (const quint32 index : list) {
            if (const SG::Surface *surface = entryAt(model.constructionSurfaces, index, "construction surface"))
                drawRange(surface->fillRange);
        }
        m_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    // Fragments at exactly the depth of the first pass must be let through. GL's default GL_LESS
    // would reject them, and also edges that lie on their own surface.
    m_gl->glDepthFunc(GL_LEQUAL);
    m_program.colorPass();
    m_program.setUseLight(true);
    for (const quint32 index : list) {
        const SG::Surface *surface = entryAt(model.constructionSurfaces, index, "construction surface");
        if (!surface)
            continue;
        // Wireframe mode replaces the surface's own colour, so even a surface without a fill
        // colour is drawn with the wireframe one.
        const QColor colour = m_wireframe ? wireframeFill() : surface->fill;
        if (alphaOf(colour) > 0) {
            m_program.setColor(colour);
            drawRange(surface->fillRange);
        }
    }

    m_gl->glLineWidth(m_modelLineWidth);
    m_program.setUseLight(false);
    QColor edge = m_edgeColour.isValid() ? m_edgeColour : QColor(Qt::black);
    // The skin's own alpha is replaced by the model's opacity. It is clamped because QColor
    // accepts alpha from 0 to 1 only.
    edge.setAlphaF(qBound(0.0f, model.opacity, 1.0f));
    m_program.setColor(edge);
    // Edges wait until all fills of the list are done, since a later fill at equal depth would
    // paint over them.
    for (const quint32 index : list) {
        const SG::Surface *surface = entryAt(model.constructionSurfaces, index, "construction surface");
        if (surface && surface->edgeRange.count > 0)
            drawRange(surface->edgeRange);
    }
    // Navigation meshes, control parts and markers are drawn without culling, so both of their
    // sides show.
    m_gl->glDisable(GL_CULL_FACE);
}

void SGMnemoFrame3D::drawSurface(const SG::Surface &surface)
{
    if (alphaOf(surface.fill) != 0) {
        if (surface.depthPrepass) {
            // Fills the depth buffer with this mesh's nearest faces, so its own rear faces do not
            // blend into the front. It needs the depth mask on, as the last line of this method
            // leaves it.
            m_gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            m_program.depthPass();
            drawRange(surface.fillRange);
            m_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        m_program.setColor(surface.fill);
        m_program.setUseLight(surface.lit);
        // Without depth writing the mesh is still hidden by nearer things but does not hide what
        // is drawn later. The setting also holds for the edges below.
        m_gl->glDepthMask(surface.depthWrite ? GL_TRUE : GL_FALSE);
        m_program.colorPass();
        drawRange(surface.fillRange);
    }
    if (surface.edgeRange.count > 0 && alphaOf(surface.edge) != 0) {
        m_program.setColor(surface.edge);
        m_program.setUseLight(false);
        m_gl->glLineWidth(surface.lineWidth * surface.lineWidthFactor);
        m_program.colorPass();
        drawRange(surface.edgeRange);
    }
    // The next surface's depth pass and the next clear write nothing while the mask is off.
    m_gl->glDepthMask(GL_TRUE);
}

void SGMnemoFrame3D::drawControl(const SG::RenderControl &control)
{
    // Controls at rest skip the matrix upload and use the model matrix already set.
    const bool moved = !(control.offset.isNull() && control.angle == 0.0f);
    if (moved)
        m_program.setModel(m_matrixStack.top() * placedParts(control.offset, control.pivot, control.angle));
    for (const quint32 index : control.drawnParts) {
        if (const SG::Surface *part = entryAt(control.parts, index, "control part"))
            drawSurface(*part);
    }
    // The next control may be at rest and relies on finding the plain model matrix.
    if (moved)
        m_program.setModel(m_matrixStack.top());
}

void SGMnemoFrame3D::drawGraphs(const SG::RenderModel &model)
{
    auto &graphArray = const_cast<SG::SGVertexArrayObject &>(model.graphArray);
    if (!graphArray.isCreated())
        return; // no graph in this model
    graphArray.bind();
    // Graphs are tested against the scene's depth but leave none, so they cannot cut into each
    // other or hide markers drawn later.
    m_gl->glDepthMask(GL_FALSE);
    m_gl->glLineWidth(graphLineWidth);
    m_program.setUseLight(false);
    m_program.colorPass();
    for (const SG::RenderControl &control : model.controls) {
        if (control.isShown() && control.graphLines.count > 0) {
            m_program.setColor(control.graphColour);
            drawRange(control.graphLines);
        }
    }
    const bool sprites = hasPointSprites();
    if (sprites)
        m_gl->glEnable(s_pointSprite);
    // All points follow all lines, so the pass is switched once and points lie over lines of other
    // controls too. The sprite pass stays set; later drawing chooses its own pass.
    m_program.spritePass(graphPointSize);
    for (const SG::RenderControl &control : model.controls) {
        if (control.isShown() && control.graphPoints.count > 0) {
            m_program.setColor(control.graphColour);
            drawRange(control.graphPoints);
        }
    }
    if (sprites)
        m_gl->glDisable(s_pointSprite);
    m_gl->glDepthMask(GL_TRUE);
    graphArray.release();
}

void SGMnemoFrame3D::drawBillboards(const SG::RenderModel &model)
{
    // The arrays are shared by all models. Without the clear, the markers of the model before
    // would be drawn again.
    for (const auto &array : m_billboardArrays)
        array->clear();
    for (const SG::RenderControl &control : model.controls) {
        // A marker needs a shown control, a kind, a visible colour and an anchor; a control
        // lacking one of these simply has none.
        if (!control.isShown() || control.markerKind < 0 || alphaOf(control.markerColour) <= 0 || !control.anchored)
            continue;
        auto *array = entryAt(m_billboardArrays, quint32(control.markerKind), "marker kind");
        if (!array)
            continue;
        QMatrix4x4 instance = m_matrixStack.top();
        instance.translate(control.anchorPosition);
        // The rotation comes last in the product, so it turns the mesh about its own origin before
        // the mesh is moved to the anchor. The other way round the anchor itself would swing
        // around the model's origin.
        instance *= m_billboardRotation;
        (*array)->addInstance(instance, control.markerColour);
    }
    for (const auto &array : m_billboardArrays)
        array->upload();

    m_program.colorPass();
    m_program.setDrawBillboards(true);
    m_program.setUseLight(true);
    for (const auto &array : m_billboardArrays) {
        if (array->instanceCount() == 0)
            continue;
        array->bind();
        const SG::DrawRange &range = array->fillRange();
        // One call draws all markers of a kind: 50 sensors of one kind cost one draw, with the
        // matrix and colour taken from the uploaded instances.
        m_gl->glDrawElementsInstanced(GLenum(range.mode), range.count, GL_UNSIGNED_INT,
                                      reinterpret_cast<const void *>(range.byteOffset()), GLsizei(array->instanceCount()));
        array->release();
    }
    // Ordinary meshes use the same program and would otherwise be placed by instance data they do
    // not have.
    m_program.setDrawBillboards(false);
}

SGMnemoFrame2D::SGMnemoFrame2D()
{
    m_viewRectLines.resize(8);
    m_devProgram.load();
    if (const System::CoreOptions *options = System::CoreOptions::instance()) {
        connect(options, &System::CoreOptions::devModeChanged, this, &SGMnemoFrame2D::devModeChanged);
        // The grid is computed from the UI's cell sizes, so a new height needs the same rebuild as
        // a change of mode.
        connect(options, &System::CoreOptions::uiHeightChanged, this, &SGMnemoFrame2D::devModeChanged);
    }
}

SGMnemoFrame2D::~SGMnemoFrame2D() = default;

void SGMnemoFrame2D::devModeChanged()
{
    // Cleared before the mode is checked, so that switching the mode off also drops the old grid.
    m_gridLines.clear();
    m_overlayMatrix.setToIdentity();
    const FerloUI *ui = FerloUI::instance();
    if (!devMode() || !ui)
        return;
    // Window coordinates: y grows downwards.
    m_overlayMatrix.scale(1.0f, -1.0f, 1.0f);
    // The scale flips the projection's y axis: with a height of 600, y 0 lands at +1 and y 600 at
    // -1.
    m_overlayMatrix.ortho(0.0f, float(m_target.width()), 0.0f, float(m_target.height()), -1.0f, 1.0f);

    const float dpr = float(ui->dpr());
    const float c = ui->c() * dpr;
    // Cell plus gap: with c() 40, i() 10 and a ratio of 2, cells are 80 pixels wide and start 100
    // pixels apart.
    const float step = (ui->c() + ui->i()) * dpr;
    m_gridLines.reserve(int(ui->xCells() * ui->yCells() * 16));
    float x = ui->xStart();
    for (uint column = 0; column < ui->xCells(); ++column, x += step) {
        float y = ui->yStart();
        for (uint row = 0; row < ui->yCells(); ++row, y += step) {
            // Eight strokes in pairs of points, two at each corner and a quarter of the side long.
            // That makes 16 points per cell, so 3 x 2 cells fill the 96 reserved places.
            const QVector2D corners[16] = {
                {x, y + c / 4},         {x, y},         {x, y},             {x + c / 4, y},
                {x + 3 * c / 4, y},     {x + c, y},     {x + c, y},         {x + c, y + c / 4},
                {x, y + 3 * c / 4},     {x, y + c},     {x, y + c},         {x + c / 4, y + c},
                {x + 3 * c / 4, y + c}, {x + c, y + c}, {x + c, y + c},     {x + c, y + 3 * c / 4},
            };
            for (const QVector2D &corner : corners)
                m_gridLines.append(corner);
        }
    }
}

void SGMnemoFrame2D::renderFrame(const QRect &area)
{
    m_target.bind();
    // The overlay is drawn whole, over the whole frame.
    const bool overlay = devMode();
    // draw3D and resolve must get the same rectangle, or the texture would miss part of what was
    // drawn. An invalid one means the whole frame to both.
    const QRect drawn = overlay ? QRect() : area;
    draw3D(drawn);
    if (overlay)
        drawDevOverlay();
    m_target.resolve(drawn);
}

void SGMnemoFrame2D::drawDevOverlay()
{
    m_devProgram.begin(m_overlayMatrix, m_target.width(), m_target.height());
    // Blue at about half opacity (0x8080 of 0xFFFF), so the scene stays visible beneath the grid.
    m_devProgram.drawLines(QColor::fromRgba64(0, 0, 0xFFFF, 0x8080), m_gridLines);
    const float x = float(m_virtualView.x());
    const float y = float(m_virtualView.y());
    const float w = float(m_virtualView.width());
    const float h = float(m_virtualView.height());
    // Four sides as pairs of end points, so each corner appears twice.
    m_viewRectLines = {{x, y}, {x + w, y}, {x + w, y}, {x + w, y + h},
                       {x + w, y + h}, {x, y + h}, {x, y + h}, {x, y}};
    m_devProgram.drawLines(Qt::red, m_viewRectLines);
    m_devProgram.end();
}

SGMnemoNode::SGMnemoNode()
    : m_frame(new SGMnemoFrame2D)
{
    // Resizes the frame's target, so m_frame must already exist. The 100 x 100 is a starting size
    // until the real rectangle is set.
    setRect(QRectF(0, 0, 100, 100));
    // GL stores the bottom row first and the scene graph expects the top row first; unmirrored,
    // the picture would stand on its head.
    setTextureCoordinatesTransform(QSGSimpleTextureNode::MirrorVertically);
    setTexture(m_frame);
    // The node deletes the frame along with itself, so m_frame must not be deleted elsewhere.
    setOwnsTexture(true);
}

void SGMnemoNode::setRect(const QRectF &rect)
{
    QSGSimpleTextureNode::setRect(rect);
    const System::CoreOptions *options = System::CoreOptions::instance();
    // Fractions are dropped before the root scale is applied: a width of 100.7 counts as 100. The
    // sizes must not be negative. Settings are read again at each call, and an unchanged result
    // costs no rebuild.
    m_frame->target().resize(options && options->useAntialiasing(), options ? int(options->antialiasingSamples()) : 0,
                             uint(rect.width()), uint(rect.height()));
}

} // namespace Quor::Ferlo::Engine
