// The scene's GL side in a real context (Mesa on the Xvfb display): the
// shader programs link with their fixed locations, render models pack their
// meshes into exactly sized buffers, billboards draw by instancing, and
// pixels read back show what the shaders compute.
#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/sceneprograms.h"
#include "engine/mnemo/sgrecords.h"
#include "scenetesting.h"
#include "support/messagecapture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Quor::Ferlo::Engine;
using namespace SceneTesting;
using TestSupport::MessageCapture;

namespace {

// Runs the scene's GL code in one real context and checks buffer sizes, index ranges and pixels
// read back. initTestCase() makes the context and a 64 by 64 framebuffer once, and init() binds,
// clears and resets them before each test. A test typically builds meshes, packs them into a
// render model or billboard array, prepares a shader program, draws one range and compares chosen
// pixels with values worked out on the CPU. The context has to be current and the framebuffer
// bound whenever GL objects are made, drawn or read.
constexpr int s_size = 64;

// GL_PROGRAM_POINT_SIZE and GL_POINT_SPRITE (needed for gl_PointCoord in a
// compatibility context) are not in the ES headers Qt may use.
constexpr GLenum s_programPointSize = 0x8642;
constexpr GLenum s_pointSprite = 0x8861;

// A square from (-1, -1) to (1, 1) in the plane z = 0, facing normal.
MnemoSurface square(const QVector3D &normal = QVector3D(0, 0, 1))
{
    // The two triangles share the diagonal from vertex 0 to vertex 2. With identity matrices the
    // corners are clip coordinates, so the square fills the whole viewport.
    MnemoSurface surface = mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    for (Vertex &v : surface.vertices) {
        // The normal is stored at the length given, so a lighting row can hand the shader one that
        // is not normalised.
        v.nx = normal.x();
        v.ny = normal.y();
        v.nz = normal.z();
    }
    return surface;
}

// The allocated size of a buffer (which must be bound to be asked).
int sizeOf(QOpenGLBuffer &buffer)
{
    // Releasing leaves the buffer's target unbound. For an index buffer that binding belongs to
    // the bound vertex array object, so ask for sizes while no array is bound for drawing.
    buffer.bind();
    const int size = buffer.size();
    buffer.release();
    return size;
}

// Needs the program and the range's own array bound. With an index buffer bound, GL takes the last
// argument as a byte offset, not an address: a range whose first index is 5 starts at byte 20.
void draw(const SG::DrawRange &range)
{
    QOpenGLContext::currentContext()->functions()->glDrawElements(GLenum(range.mode), range.count, GL_UNSIGNED_INT,
                                                                    reinterpret_cast<const void *>(range.byteOffset()));
}

// Up to two steps of 255 apart, as rounding and interpolation leave them.
bool near(const QColor &got, const QColor &expected)
{
    // Alpha is held to the same tolerance, so the right colour with the wrong opacity fails: 253
    // passes for 255, 252 does not.
    return qAbs(got.red() - expected.red()) <= 2 && qAbs(got.green() - expected.green()) <= 2
           && qAbs(got.blue() - expected.blue()) <= 2 && qAbs(got.alpha() - expected.alpha()) <= 2;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

// A macro, because QVERIFY2 returns from the function it stands in; inside a helper it would end
// the helper and let the test run on. The arguments are written twice, so a pixel may be read
// twice, which leaves the framebuffer unchanged.
#define COMPARE_PIXEL(got, expected) \
    QVERIFY2(near(got, expected), qPrintable(describe(got) + QStringLiteral(" != ") + describe(expected)))

} // namespace

class TestSceneRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void programLocations();
    void packing();
    void lighting_data();
    void lighting();
    void spriteEdge();
    void vignette();
    void billboards();
    void developerOverlay();

private:
    // Valid once m_context has been created; calls through it also need the context to be current.
    // The extra functions are needed for instanced drawing.
    QOpenGLExtraFunctions *gl() const { return m_context.extraFunctions(); }
    // The pixel at (x, y), counted from the bottom left, as stored.
    QColor pixel(int x, int y) const;
    // The scene program, loaded, with identity matrices, no light, full opacity.
    bool plainProgram(MnemoProgram &program);

    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    // Held by pointer because a framebuffer object can be made only with a current context, which
    // does not exist yet when the test object is constructed.
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
};

void TestSceneRender::initTestCase()
{
    m_surface.create();
    // The order matters: the context is made current only after it and the surface exist. A skip
    // here skips the test functions too, so a machine without GL reports a skip and not a row of
    // failures.
    if (!m_context.create() || !m_surface.isValid() || !m_context.makeCurrent(&m_surface))
        QSKIP("no OpenGL context can be created on this display");
    const auto text = [this](GLenum name) {
        return QString::fromLatin1(reinterpret_cast<const char *>(m_context.functions()->glGetString(name)));
    };
    qInfo().noquote() << "GL renderer:" << text(GL_RENDERER) << "version:" << text(GL_VERSION);
    // The depth attachment gives init() a depth buffer to clear, and the default colour format
    // keeps the alpha that the pixel checks compare.
    m_target = std::make_unique<QOpenGLFramebufferObject>(s_size, s_size, QOpenGLFramebufferObject::CombinedDepthStencil);
    QVERIFY(m_target->isValid());
}

void TestSceneRender::init()
{
    // Tests leave state behind: spriteEdge() keeps blending on, vignette() sets another blend
    // function and developerOverlay() ends with the depth test on. Setting it all here makes each
    // test independent of the order they run in.
    QVERIFY(m_context.makeCurrent(&m_surface));
    QVERIFY(m_target->bind());
    QOpenGLExtraFunctions *f = gl();
    f->glViewport(0, 0, s_size, s_size);
    // Transparent black, so a pixel that nothing covered reads back as (0, 0, 0, 0) and differs
    // from opaque black.
    f->glClearColor(0, 0, 0, 0);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_BLEND);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TestSceneRender::cleanupTestCase()
{
    // The framebuffer's GL objects have to be deleted while their context is current, so this
    // cannot be left to the destructor.
    if (m_context.makeCurrent(&m_surface))
        m_target.reset();
    m_context.doneCurrent();
}

QColor TestSceneRender::pixel(int x, int y) const
{
    uchar rgba[4] = {};
    // Reads from the bound framebuffer, which init() has made the test's own target. One RGBA
    // pixel is four bytes, which fits the buffer exactly.
    gl()->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

bool TestSceneRender::plainProgram(MnemoProgram &program)
{
    // On success the program stays bound, so callers can set more uniforms and draw at once; they
    // release it themselves. On failure nothing has been set.
    if (!program.load())
        return false;
    program.setModel(QMatrix4x4());
    program.setView(QMatrix4x4());
    program.setProjection(QMatrix4x4());
    program.setDrawBillboards(false);
    program.setUseLight(false);
    program.setSceneOpacity(1);
    // The default pass; spriteEdge() replaces it by calling spritePass() afterwards.
    program.colorPass();
    return true;
}

void TestSceneRender::programLocations()
{
    MnemoProgram program;
    QCOMPARE(program.ambientLocation(), -1); // not loaded yet
    QVERIFY2(program.load(), qPrintable(program.log()));
    QVERIFY(program.isLinked());
    // Vertex arrays feed attributes by number, so the linked shader has to use the very numbers of
    // the enum, or meshes would be read into the wrong inputs.
    QCOMPARE(program.attributeLocation("Vertex"), int(MnemoProgram::VertexAttribute));
    QCOMPARE(program.attributeLocation("VertexNormal"), int(MnemoProgram::NormalAttribute));
    QCOMPARE(program.attributeLocation("instanceMatrix"), int(MnemoProgram::InstanceMatrixAttribute));
    QCOMPARE(program.attributeLocation("instanceColor"), int(MnemoProgram::InstanceColourAttribute));
    // Still -1 after loading: the linked shader has no such active uniform. GL ignores a value set
    // at location -1, which lighting() relies on when it sets a red ambient colour.
    QCOMPARE(program.normMatrixLocation(), -1);
    QCOMPARE(program.ambientLocation(), -1);
    QCOMPARE(program.offsetLocation(), -1);
    // Linking may drop uniforms the shader does not use, so a valid location also shows that the
    // name takes part in the shader.
    for (const char *name : {"l0Dir", "l0Diff", "Color", "useLight", "drawBillboards", "renderPass", "pointSize",
                             "globalOpacity", "model", "view", "proj"})
        QVERIFY2(program.uniformLocation(name) >= 0, name);

    // Linked on construction: no load() comes before the check, unlike the other two programs.
    InterfaceProgram vignette;
    QVERIFY2(vignette.isLinked(), qPrintable(vignette.log()));
    QVERIFY(vignette.attributeLocation("Vertex") >= 0);
    QVERIFY(vignette.uniformLocation("vColor") >= 0 && vignette.uniformLocation("vigettingRange") >= 0);

    DevNetProgram overlay;
    QVERIFY2(overlay.load(), qPrintable(overlay.log()));
    QVERIFY(overlay.attributeLocation("vertex") >= 0);
    QVERIFY(overlay.uniformLocation("color") >= 0 && overlay.uniformLocation("mvp") >= 0);
}

// Two construction meshes (opaque and at alpha 254), a navigation mesh and two
// controls, one anchored with two parts and a graph, one with a marker kind
// but no anchor: exact buffer sizes, ranges at their index positions, indices
// offset by the vertices before them, and a range drawn from its offset.
void TestSceneRender::packing()
{
    // This triangle covers the lower right half of the view and the next one the upper left, so
    // the pixels at the end tell which range was drawn.
    const MnemoSurface opaque = mesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, {0, 1, 2}, QColor(255, 0, 0, 255), {0, 1});
    const MnemoSurface translucent = mesh({{-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2}, QColor(0, 255, 0, 254));
    const MnemoSurface navigation = square();
    const MnemoSurface partA = mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, Qt::blue, {1, 2});
    // Edges without triangles: its fill range must be empty and still have a correct position.
    const MnemoSurface partB = mesh({{0, 0, 1}, {1, 0, 1}}, {}, Qt::blue, {0, 1});
    MnemoGraph graph;
    graph.vertices = {Vertex{0, 0, 0, 1, 0, 0, 1}, Vertex{1, 0, 0, 1, 0, 0, 1}, Vertex{1, 1, 0, 1, 0, 0, 1}};
    graph.lineIndices = {0, 1, 1, 2};
    graph.pointIndices = {0, 1, 2};

    // The source holds pointers to the meshes and the graph, so these must live at least until the
    // render model has been built.
    SG::ModelSource source;
    source.construction = {&opaque, &translucent};
    source.navigation = {&navigation};
    SG::ControlSource anchored;
    anchored.parts = {&partA, &partB};
    // Not in ascending order, so that a sorted copy would be noticed below.
    anchored.drawnParts = {1, 0};
    anchored.anchored = true;
    anchored.anchorPosition = QVector3D(4, 5, 6);
    anchored.markerKind = 1;
    anchored.drawLayer = 1;
    anchored.graph = &graph;
    SG::ControlSource loose;
    loose.markerKind = 2;
    loose.anchorPosition = QVector3D(1, 1, 1);
    source.controls = {anchored, loose};

    MessageCapture capture;
    SG::RenderModel model(source);
    QVERIFY(capture.messages().isEmpty()); // no record was copied

    // The lists hold indices into constructionSurfaces. Alpha 254, one step below full, is enough
    // to put the second mesh among the translucent ones.
    QCOMPARE(model.opaqueSurfaces, QVector<quint32>{0});
    QCOMPARE(model.translucentSurfaces, QVector<quint32>{1});
    QCOMPARE(model.position, QVector3D());
    QCOMPARE(model.opacity, 0.0f);
    QCOMPARE(model.constructionSurfaces.size(), size_t(2));
    QCOMPARE(model.navigationSurfaces.size(), size_t(1));
    QCOMPARE(model.controls.size(), size_t(2));

    const SG::RenderControl &first = model.controls[0];
    QCOMPARE(first.markerKind, 1);
    QVERIFY(first.anchored);
    QCOMPARE(first.anchorPosition, QVector3D(4, 5, 6));
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // in the braces.
    QCOMPARE(first.drawnParts, (QVector<quint32>{1, 0}));
    QCOMPARE(first.drawLayer, 1);
    QCOMPARE(first.parts.size(), size_t(2));
    QCOMPARE(first.parts[0].fill, QColor(Qt::blue));
    QVERIFY(!first.isShown());
    // The source asked for kind 2, but without an anchor the kind becomes -1.
    QCOMPARE(model.controls[1].markerKind, -1);
    QVERIFY(!model.controls[1].anchored);
    QCOMPARE(model.controls[1].graphLines.count, 0);

    // Vertices 3 + 3 + 4 + 3 + 2; indices (3 + 2) + 3 + 6 + (3 + 2) + 2.
    QCOMPARE(sizeOf(model.mainArray.vertexBuffer), 15 * 28);
    // A vertex is seven 4-byte floats, 28 bytes, and an index 4 bytes. Comparing for equality also
    // rules out spare capacity.
    QCOMPARE(sizeOf(model.mainArray.indexBuffer), 21 * 4);
    QCOMPARE(sizeOf(model.graphArray.vertexBuffer), 3 * 28);
    QCOMPARE(sizeOf(model.graphArray.indexBuffer), 7 * 4);

    // Refers to ranges inside the model, so the model must outlive the table and its surface lists
    // must not be changed meanwhile.
    struct Expected
    {
        const SG::DrawRange &range;
        int mode, count, first;
        QVector<quint32> indices;
    };
    // Each surface writes its triangles, then its edges. The first mesh takes 3 + 2 indices, so
    // the second starts at 5 and its empty edge range sits at 8. Stored indices are raised by the
    // vertices written before: the navigation mesh follows 3 + 3 vertices and becomes 6 to 9, the
    // first part starts at 10 and the second at 13.
    const std::vector<Expected> ranges{
        {model.constructionSurfaces[0].fillRange, GL_TRIANGLES, 3, 0, {0, 1, 2}},
        {model.constructionSurfaces[0].edgeRange, GL_LINES, 2, 3, {0, 1}},
        {model.constructionSurfaces[1].fillRange, GL_TRIANGLES, 3, 5, {3, 4, 5}},
        {model.constructionSurfaces[1].edgeRange, GL_LINES, 0, 8, {}},
        {model.navigationSurfaces[0].fillRange, GL_TRIANGLES, 6, 8, {6, 7, 8, 6, 8, 9}},
        {first.parts[0].fillRange, GL_TRIANGLES, 3, 14, {10, 11, 12}},
        {first.parts[0].edgeRange, GL_LINES, 2, 17, {11, 12}},
        {first.parts[1].fillRange, GL_TRIANGLES, 0, 19, {}},
        {first.parts[1].edgeRange, GL_LINES, 2, 19, {13, 14}},
    };
    model.mainArray.indexBuffer.bind();
    for (const Expected &e : ranges) {
        QCOMPARE(e.range.mode, e.mode);
        QCOMPARE(e.range.count, e.count);
        QCOMPARE(e.range.first, e.first);
        QVector<quint32> stored(e.count);
        // An empty range has nothing to read; the empty list is compared as it is.
        if (e.count)
            QVERIFY(model.mainArray.indexBuffer.read(int(e.range.byteOffset()), stored.data(), e.count * 4));
        QCOMPARE(stored, e.indices);
    }
    model.mainArray.indexBuffer.release();

    // Lines and points share one index buffer: the four line indices come first, so the points
    // start at 4.
    QCOMPARE(first.graphLines.mode, GL_LINES);
    QCOMPARE(first.graphLines.first, 0);
    QCOMPARE(first.graphLines.count, 4);
    QCOMPARE(first.graphPoints.mode, GL_POINTS);
    QCOMPARE(first.graphPoints.first, 4);
    QCOMPARE(first.graphPoints.count, 3);

    // The translucent mesh's range drawn alone covers only its triangle (upper left).
    MnemoProgram program;
    // The colour comes from the uniform set next, not from the mesh. Were the range's offset
    // ignored, the first triangle would be drawn and the lower right pixel would be green.
    QVERIFY(plainProgram(program));
    program.setColor(Qt::green);
    model.mainArray.bind();
    draw(model.constructionSurfaces[1].fillRange);
    model.mainArray.release();
    program.release();
    COMPARE_PIXEL(pixel(8, 56), QColor(0, 255, 0, 255));
    COMPARE_PIXEL(pixel(56, 8), QColor(0, 0, 0, 0));

    // Parts sharing their lists (identical geometry) are written once and
    // drawn from the same ranges.
    const MnemoSurface twin = partA;
    SG::ControlSource twins;
    twins.parts = {&partA, &partB, &twin};
    SG::ModelSource sharedSource;
    sharedSource.controls = {twins};
    SG::RenderModel sharing(sharedSource);
    // Three vertices of the first part and two of the second, with the twin adding none: 5 and not
    // 8. Indices likewise are (3 + 2) + 2 = 7 and not 12.
    QCOMPARE(sizeOf(sharing.mainArray.vertexBuffer), 5 * 28);
    QCOMPARE(sizeOf(sharing.mainArray.indexBuffer), 7 * 4);
    const std::vector<SG::Surface> &twinParts = sharing.controls[0].parts;
    QCOMPARE(twinParts[2].fillRange.first, twinParts[0].fillRange.first);
    QCOMPARE(twinParts[2].fillRange.count, 3);
    QCOMPARE(twinParts[2].edgeRange.first, twinParts[0].edgeRange.first);
    QCOMPARE(twinParts[2].edgeRange.count, 2);
    // Different lists keep their own ranges: the first part's edges start at 3, the second's at 5.
    QVERIFY(twinParts[1].edgeRange.first != twinParts[0].edgeRange.first);

    // An empty model allocates nothing, not even its GL objects; nor does
    // a model without graphs for them.
    SG::RenderModel empty{SG::ModelSource()};
    QVERIFY(!empty.mainArray.isCreated());
    QVERIFY(!empty.graphArray.isCreated());
    QVERIFY(!sharing.graphArray.isCreated());
    QVERIFY(sharing.mainArray.isCreated());
}

void TestSceneRender::lighting_data()
{
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QVector3D>("light");
    QTest::addColumn<bool>("useLight");
    QTest::addColumn<float>("opacity");
    // The expected light factor: the absolute dot product of unit normal and light direction, but
    // at least 0.2.
    QTest::addColumn<float>("k");
    QTest::newRow("facing the light") << QVector3D(0, 0, 1) << QVector3D(0, 0, 1) << true << 1.0f << 1.0f;
    // The dot product is -0.6; its absolute value gives 0.6.
    QTest::newRow("back face lit alike") << QVector3D(0, 0, 1) << QVector3D(0, 0.8f, -0.6f) << true << 1.0f << 0.6f;
    QTest::newRow("grazing: floor of 0.2") << QVector3D(0, 0, 1) << QVector3D(0.995f, 0, 0.0999f) << true << 1.0f << 0.2f;
    // Without normalising in the shader the dot product would be 4 instead of 0.8.
    QTest::newRow("unnormalised normal") << QVector3D(0, 0, 5) << QVector3D(0, 0.6f, 0.8f) << true << 1.0f << 0.8f;
    // This light is at right angles to the normal, so if it were applied by mistake the result
    // would drop to the floor of 0.2.
    QTest::newRow("no light") << QVector3D(0, 0, 1) << QVector3D(1, 0, 0) << false << 1.0f << 1.0f;
    // Opacity scales alpha and leaves the colour alone: 0.8 * 0.5 = 0.4, stored as 102.
    QTest::newRow("scene opacity") << QVector3D(0, 0, 1) << QVector3D(0, 0, 1) << true << 0.5f << 1.0f;
}

void TestSceneRender::lighting()
{
    QFETCH(QVector3D, normal);
    QFETCH(QVector3D, light);
    QFETCH(bool, useLight);
    QFETCH(float, opacity);
    QFETCH(float, k);
    const MnemoSurface quad = square(normal);
    SG::ModelSource source;
    source.construction = {&quad};
    SG::RenderModel model(source);

    MnemoProgram program;
    QVERIFY(plainProgram(program));
    // The channels differ between colour and diffuse, so mixed-up factors show. At k = 1 the
    // product is (0.4, 0.4, 1.0), stored as (102, 102, 255). Blending is off, so the shader's
    // alpha is stored unchanged.
    const QColor colour = QColor::fromRgbF(0.4, 0.8, 1.0, 0.8);
    const QColor diffuse = QColor::fromRgbF(1.0, 0.5, 1.0);
    program.setColor(colour);
    program.setDiffuse(diffuse);
    program.setLightDir(light);
    program.setAmbient(Qt::red); // no uniform: no effect
    program.setUseLight(useLight);
    program.setSceneOpacity(opacity);
    model.mainArray.bind();
    draw(model.constructionSurfaces[0].fillRange);
    model.mainArray.release();
    program.release();

    const double lit = useLight ? double(k) : 1.0;
    // Without light the diffuse colour drops out as well, leaving the plain colour (102, 204,
    // 255).
    const QColor expected = QColor::fromRgbF(useLight ? lit * diffuse.redF() * colour.redF() : colour.redF(),
                                             useLight ? lit * diffuse.greenF() * colour.greenF() : colour.greenF(),
                                             useLight ? lit * diffuse.blueF() * colour.blueF() : colour.blueF(),
                                             colour.alphaF() * double(opacity));
    COMPARE_PIXEL(pixel(s_size / 2, s_size / 2), expected);
}

// A white point of 40 pixels with blending over black: opaque within 0.4 of
// its size from the centre, faded by smoothstep(0.5, 0.4, d) beyond, gone past 0.5.
void TestSceneRender::spriteEdge()
{
    const float pointSize = 40;
    // One vertex at the origin, used for its vertex list. It lands on window position (32, 32),
    // the corner where four pixels meet.
    const MnemoSurface dot = mesh({{0, 0, 0}}, {});
    MnemoGraph graph;
    graph.vertices = dot.vertices;
    graph.pointIndices = {0};
    SG::ControlSource control;
    control.graph = &graph;
    SG::ModelSource source;
    source.controls = {control};
    SG::RenderModel model(source);

    QOpenGLExtraFunctions *f = gl();
    // Desktop GL ignores the point size written by a shader unless this is enabled.
    f->glEnable(s_programPointSize);
    // Core profiles and OpenGL ES treat points as sprites without a switch and do not accept this
    // one.
    if (!m_context.isOpenGLES() && m_context.format().profile() != QSurfaceFormat::CoreProfile)
        f->glEnable(s_pointSprite);
    f->glEnable(GL_BLEND);
    MnemoProgram program;
    QVERIFY(plainProgram(program));
    program.setColor(Qt::white);
    program.spritePass(pointSize);
    model.graphArray.bind();
    draw(model.controls[0].graphPoints);
    model.graphArray.release();
    program.release();
    // init() does not reset this switch, so it is turned off here.
    f->glDisable(s_programPointSize);

    const auto alpha = [](double d) {
        // The falling smoothstep written as one minus the rising one: at d = 0.45, t is 0.5 and
        // alpha 0.5.
        const double t = qBound(0.0, (d - 0.4) / 0.1, 1.0);
        return 1.0 - t * t * (3 - 2 * t);
    };
    // Pixel centres along the row above the point's centre (32, 32).
    for (const int x : {32, 40, 44, 47, 49, 50, 51, 53}) {
        // Pixel centres lie at half positions, hence 0.5 in both directions. For x = 49, d is
        // about 0.438 and alpha about 0.681, which gives grey 174.
        const double d = std::hypot(x + 0.5 - 32, 0.5) / double(pointSize);
        // White blended over black: the colour is a, the stored alpha a times a.
        const int grey = int(std::lround(255 * alpha(d)));
        // The blend function multiplies the alpha channel by the source alpha too, so x = 49
        // stores 118 as its alpha, not 174.
        COMPARE_PIXEL(pixel(x, 32), QColor(grey, grey, grey, int(std::lround(255 * alpha(d) * alpha(d)))));
    }
}

// The vignette in red over black: clear at the centre, alpha r^1.5 towards
// the corners, r = clamp((distance - 0.5) / 0.9, 0, 1) in normalised coordinates.
void TestSceneRender::vignette()
{
    InterfaceProgram program;
    QVERIFY(program.isLinked());
    // The source is written as it is, whether or not drawVignette() turns blending on. With the
    // function from init(), blending would store alpha squared.
    gl()->glBlendFunc(GL_ONE, GL_ZERO); // keep the vignette's own alpha
    program.drawVignette(Qt::red, QVector3D(0.5f, 0.9f, 0));
    for (const QPoint &at : {QPoint(31, 31), QPoint(40, 40), QPoint(50, 50), QPoint(56, 60), QPoint(0, 0), QPoint(63, 0)}) {
        // Maps the pixel's centre to -1 to 1. Pixel (0, 0) becomes (-0.984, -0.984) at distance
        // 1.392, so r is about 0.991 and the alpha 252.
        const QVector2D ndc((at.x() + 0.5f) * 2 / s_size - 1, (at.y() + 0.5f) * 2 / s_size - 1);
        const double r = qBound(0.0, (double(ndc.length()) - 0.5) / 0.9, 1.0);
        COMPARE_PIXEL(pixel(at.x(), at.y()), QColor(255, 0, 0, int(std::lround(255 * std::pow(r, 1.5)))));
    }
    // Repeats the centre with a fixed value, independent of the formula above. Red stays 255 at
    // alpha 0 because nothing is blended.
    COMPARE_PIXEL(pixel(31, 31), QColor(255, 0, 0, 0));
}

// Two instances of one mesh, each with its own matrix and colour; then a
// frame with one instance draws only that one, and the storage stays.
void TestSceneRender::billboards()
{
    const MnemoSurface quad = square();
    SG::BillboardArray markers(quad);
    QCOMPARE(markers.fillRange().count, 6);
    QCOMPARE(markers.fillRange().first, 0);
    // The square has no edges, so the empty range sits right behind the six fill indices.
    QCOMPARE(markers.edgeRange().count, 0);
    QCOMPARE(markers.edgeRange().first, 6);
    QCOMPARE(sizeOf(markers.vertexBuffer), 4 * 28);
    QCOMPARE(sizeOf(markers.indexBuffer), 6 * 4);

    QMatrix4x4 left, right;
    // The later call applies to the vertices first: they are scaled, then moved. The left square
    // covers pixels 8 to 24 across and 24 to 40 up, the right one 40 to 56 both ways.
    left.translate(-0.5f, 0, 0);
    left.scale(0.25f);
    right.translate(0.5f, 0.5f, 0);
    right.scale(0.25f);
    markers.addInstance(left, Qt::red);
    markers.addInstance(right, Qt::green);
    // Instances are collected first and reach the buffers here, so this has to come before
    // drawing.
    markers.upload();
    QCOMPARE(markers.instanceCount(), 2u);
    // A matrix takes 68 bytes, four more than its sixteen floats, as a QMatrix4x4 does; the second
    // one therefore starts at byte 68. A colour is four floats.
    QCOMPARE(sizeOf(markers.matrixBuffer), 2 * 68);
    QCOMPARE(sizeOf(markers.colourBuffer), 2 * 16);

    MnemoProgram program;
    QVERIFY(plainProgram(program));
    program.setDrawBillboards(true);
    program.setColor(Qt::blue); // not used for instances
    // Captures by reference, so each call draws the instance count of that moment. Clearing first
    // removes the previous frame's squares; otherwise the red one would still be there in the
    // second frame.
    const auto drawFrame = [&] {
        gl()->glClear(GL_COLOR_BUFFER_BIT);
        program.bind();
        markers.bind();
        gl()->glDrawElementsInstanced(GLenum(markers.fillRange().mode), markers.fillRange().count, GL_UNSIGNED_INT,
                                      reinterpret_cast<const void *>(markers.fillRange().byteOffset()),
                                      GLsizei(markers.instanceCount()));
        markers.release();
        program.release();
    };
    drawFrame();
    // Left instance around pixel (16, 32), right one around (48, 48).
    COMPARE_PIXEL(pixel(16, 32), QColor(255, 0, 0, 255));
    COMPARE_PIXEL(pixel(48, 48), QColor(0, 255, 0, 255));
    COMPARE_PIXEL(pixel(32, 32), QColor(0, 0, 0, 0));
    COMPARE_PIXEL(pixel(48, 32), QColor(0, 0, 0, 0));

    markers.clear();
    QCOMPARE(markers.instanceCount(), 0u);
    markers.addInstance(right, Qt::white);
    markers.upload();
    // The stored count keeps its high mark of 2 after clear(), while the uploaded buffer is sized
    // for the one current instance.
    QCOMPARE(markers.storedInstances(), 2);
    QCOMPARE(sizeOf(markers.matrixBuffer), 68);
    drawFrame();
    COMPARE_PIXEL(pixel(16, 32), QColor(0, 0, 0, 0));
    COMPARE_PIXEL(pixel(48, 48), QColor(255, 255, 255, 255));

    markers.clear();
    // One more than the two kept slots, so the storage has to grow to three.
    for (int i = 0; i < 3; ++i)
        markers.addInstance(left, Qt::red);
    QCOMPARE(markers.storedInstances(), 3);
}

void TestSceneRender::developerOverlay()
{
    DevNetProgram program;
    QVERIFY(program.load());
    QMatrix4x4 pixels;
    // One unit per pixel with the origin at the bottom left, so line coordinates match those of
    // pixel().
    pixels.ortho(0, s_size, 0, s_size, -1, 1);
    program.begin(pixels, s_size, s_size);
    // An empty list between begin() and end() must be accepted and leave the next line unaffected.
    program.drawLines(Qt::yellow, {});
    // The height 20.5 is the centre of pixel row 20. At 20.0 the line would run on the border
    // between rows 19 and 20, and the row drawn would depend on rounding.
    program.drawLines(Qt::yellow, {QVector2D(0, 20.5f), QVector2D(s_size, 20.5f)});
    program.end();
    COMPARE_PIXEL(pixel(30, 20), QColor(255, 255, 0, 255));
    COMPARE_PIXEL(pixel(30, 40), QColor(0, 0, 0, 0));
    // init() had turned the depth test off, so the overlay does not put back the state it found:
    // it ends with depth testing on and blending off.
    QVERIFY(gl()->glIsEnabled(GL_DEPTH_TEST));
    QVERIFY(!gl()->glIsEnabled(GL_BLEND));
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSceneRender)
#include "tst_scenerender.moc"
