// The scene frame in a real GL context (Mesa on the Xvfb display): the
// fixture building drawn in the fixed order of passes, read back pixel by
// pixel, and the render target, the light, the billboards' heading, the
// developer overlay and multisampling.
#include "scenefixture.h"

#include "engine/ferloui.h"
#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/sgmnemoframe.h"
#include "engine/mnemo/sgrecords.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include <QOffscreenSurface>
#include <QQuickItem>
#include <QQuickWindow>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using TestSupport::MessageCapture;

namespace {

constexpr int s_size = 256;

// The frame with the skin colours the tests choose.
class TestFrame : public SGMnemoFrame2D
{
public:
    void updateSkinColors() override { setSkinColours(background, edge); }
    using SGMnemoFrame3D::updateBillboardRotation;

    QColor background = QColor(20, 30, 40);
    QColor edge = QColor(255, 0, 255);
};

bool near(const QColor &got, const QColor &expected, int tolerance = 2)
{
    return qAbs(got.red() - expected.red()) <= tolerance && qAbs(got.green() - expected.green()) <= tolerance
           && qAbs(got.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

#define COMPARE_PIXEL(got, expected) \
    QVERIFY2(near(got, expected), qPrintable(describe(got) + QStringLiteral(" != ") + describe(expected)))

// k times the colour, as the scene's light gives a face of normal n.
QColor lit(const QColor &colour, const QVector3D &normal)
{
    const double k = qMax(double(qAbs(QVector3D::dotProduct(normal, SGMnemoFrame3D::lightFrom()))), 0.2);
    return QColor::fromRgbF(k * colour.redF(), k * colour.greenF(), k * colour.blueF());
}

QColor over(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// Draws a mesh through the scene's node, as the scene item will.
class FrameItem : public QQuickItem
{
public:
    explicit FrameItem(const MnemoSurface *mesh)
        : m_mesh(mesh)
    {
        setFlag(ItemHasContents);
    }
    std::atomic<int> renders{0};

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<SGMnemoNode *>(old);
        if (!node) {
            node = new SGMnemoNode;
            SG::ModelSource source;
            source.construction = {m_mesh};
            SGMnemoFrame2D *frame = node->frame();
            frame->renderModels().push_back(std::make_unique<SG::RenderModel>(source));
            frame->renderModels().back()->opacity = 1;
            frame->setVignette(Qt::transparent, QVector3D(0.5f, 0.7f, 0));
            QMatrix4x4 projection;
            projection.ortho(-100, 100, -100, 100, -10, 10);
            frame->setProjection(projection);
        }
        node->setRect(boundingRect());
        node->frame()->renderFrame();
        window()->resetOpenGLState();
        node->markDirty(QSGNode::DirtyMaterial);
        ++renders;
        return node;
    }

private:
    const MnemoSurface *m_mesh;
};

} // namespace

class TestSceneFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void construction();
    void heading_data();
    void heading();
    void building();
    void billboards();
    void graphs();
    void vignette();
    void developerOverlay();
    void edges();
    void multisampling_data();
    void multisampling();
    void wireframeHidesBackEdges();
    void hiddenModelsAndEmptyFrames();
    void partialRedraw_data();
    void partialRedraw();
    void controlStates();
    void nodeInWindow();

private:
    QOpenGLExtraFunctions *gl() const { return m_context.extraFunctions(); }
    // The pixel at (x, y), y counted from the top as in the window.
    QColor pixel(TestFrame &frame, int x, int y) const;
    // Where a point of the model lands, in window pixels from the top left.
    QPointF project(const QVector3D &point) const;
    QColor pixelAt(TestFrame &frame, const QVector3D &point) const;
    // A frame of s_size with the hall's camera and the ground floor.
    std::unique_ptr<TestFrame> hallFrame();
    void render(TestFrame &frame);
    void setCamera(const QVector3D &eye, const QVector3D &centre);

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<FerloUI> m_ui;
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<MnemoModel> m_floor;
    QMatrix4x4 m_view;
    QMatrix4x4 m_projection;
    Logic::Entities::Arrangement m_arrangement;
};

void TestSceneFrame::initTestCase()
{
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_session = std::make_unique<System::SessionSettings>();
    m_ui = std::make_unique<FerloUI>();
    // 18 cells on the short side of 2160 pixels: c = 108, i = 12.
    m_ui->calculate(3840, 2160);
    QCOMPARE(m_ui->i(), 12.0f);

    m_surface.create();
    if (!m_context.create() || !m_surface.isValid() || !m_context.makeCurrent(&m_surface))
        QSKIP("no OpenGL context can be created on this display");

    MessageCapture quiet;
    m_scene = std::make_unique<Scene>();
    m_floor = m_scene->buildModel(GroundFloor);
    m_floor->bindLocationModel(m_scene->locationModel(Hall, GroundFloor));
    m_floor->setVisibility(1);
    for (MnemoControl *control : m_floor->controls())
        control->updateColors();
}

void TestSceneFrame::init()
{
    QVERIFY(m_context.makeCurrent(&m_surface));
    m_options->setInterfaceV5(true);
    m_options->setDevMode(false);
    m_options->setUseAntialiasing(false);
    m_session->setOperReportMode(true);
    setCamera({500, -700, 800}, {500, 300, 0});
}

void TestSceneFrame::cleanupTestCase()
{
    if (m_context.makeCurrent(&m_surface))
        m_floor.reset();
    m_scene.reset();
    m_context.doneCurrent();
}

void TestSceneFrame::setCamera(const QVector3D &eye, const QVector3D &centre)
{
    m_view.setToIdentity();
    m_view.lookAt(eye, centre, QVector3D(0, 0, 1));
    m_projection.setToIdentity();
    m_projection.perspective(45.0f, 1.0f, 10.0f, 90000.0f);
    m_arrangement.viewBox = Logic::Entities::ViewBox(eye, centre);
}

QColor TestSceneFrame::pixel(TestFrame &frame, int x, int y) const
{
    uchar rgba[4] = {};
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, frame.target().resolveFramebuffer());
    gl()->glReadPixels(x, frame.target().height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, m_context.defaultFramebufferObject());
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

QPointF TestSceneFrame::project(const QVector3D &point) const
{
    const QVector3D ndc = (m_projection * m_view).map(point);
    return QPointF((ndc.x() + 1) / 2 * s_size, s_size - (ndc.y() + 1) / 2 * s_size);
}

QColor TestSceneFrame::pixelAt(TestFrame &frame, const QVector3D &point) const
{
    const QPointF at = project(point);
    return pixel(frame, int(at.x()), int(at.y()));
}

void TestSceneFrame::render(TestFrame &frame)
{
    frame.target().resize(m_options->useAntialiasing(), int(m_options->antialiasingSamples()), s_size, s_size);
    frame.setView(m_view);
    frame.setProjection(m_projection);
    frame.setArrangement(m_arrangement);
    for (const auto &model : frame.renderModels()) {
        if (model->controls.size() == m_floor->controls().size())
            m_floor->writeControlStates(*model);
    }
    frame.renderFrame();
}

std::unique_ptr<TestFrame> TestSceneFrame::hallFrame()
{
    auto frame = std::make_unique<TestFrame>();
    frame->setVignette(Qt::transparent, QVector3D(0.5f, 0.7f, 0));
    auto model = std::make_unique<SG::RenderModel>(*m_floor);
    model->opacity = 1;
    frame->renderModels().push_back(std::move(model));
    return frame;
}

// Built at 0 x 0, the target reports itself incomplete; the light is fixed;
// edges are a third of the layout's spacing wide; a resize to the same size
// and settings does nothing; more samples than the context has are clamped.
void TestSceneFrame::construction()
{
    MessageCapture capture;
    TestFrame frame;
    QCOMPARE(capture.texts(QtDebugMsg), QStringList{"Fbo_MSAA FramebufferStatus: 36054"});
    QCOMPARE(frame.textureSize(), QSize(0, 0));
    QVERIFY(!frame.hasAlphaChannel() && !frame.hasMipmaps());
    QCOMPARE(frame.ambient(), QColor::fromRgba64(0x4D4D, 0x4D4D, 0x4D4D, 0x4D4D));
    QCOMPARE(frame.diffuse(), QColor(Qt::white));
    QVERIFY(qFuzzyCompare(frame.lightDirection(), QVector3D(-0.5f, -0.7f, 1.0f).normalized()));
    QCOMPARE(frame.modelLineWidth(), 4.0f);
    QCOMPARE(frame.billboardRotation(), QMatrix4x4());

    MsaaFramebuffer &target = frame.target();
    const int built = target.rebuildCount();
    target.resize(false, 4, 64, 32);
    QCOMPARE(target.rebuildCount(), built + 1);
    QCOMPARE(frame.textureSize(), QSize(64, 32));
    target.resize(false, 4, 64, 32);
    QCOMPARE(target.rebuildCount(), built + 1);
    target.resize(true, 4, 64, 32);
    QCOMPARE(target.rebuildCount(), built + 2);
    target.resize(true, 64, 64, 32);
    GLint max = 0;
    gl()->glGetIntegerv(GL_MAX_SAMPLES, &max);
    QCOMPARE(target.samples(), 64);
    QCOMPARE(target.effectiveSamples(), qMin(64, int(max)));
    QCOMPARE(capture.count(QtDebugMsg), 1); // complete at every size since

    frame.clearFrame();
    COMPARE_PIXEL(pixel(frame, 10, 10), QColor(Qt::black));
}

void TestSceneFrame::heading_data()
{
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<float>("degrees");
    QTest::newRow("north") << QVector3D(0, 1, -1) << 180.0f;
    QTest::newRow("east") << QVector3D(1, 0, -1) << 90.0f;
    QTest::newRow("north-east") << QVector3D(1, 1, -1) << 135.0f;
    // atan, not atan2: the opposite heading turns the billboards alike.
    QTest::newRow("south-west") << QVector3D(-1, -1, -1) << 135.0f;
    QTest::newRow("north-west") << QVector3D(-1, 1, -1) << 45.0f;
}

void TestSceneFrame::heading()
{
    QFETCH(QVector3D, direction);
    QFETCH(float, degrees);
    MessageCapture quiet;
    TestFrame frame;
    const QVector3D eye(100, 200, 300);
    m_arrangement.viewBox = Logic::Entities::ViewBox(eye, eye + 50 * direction);
    frame.setArrangement(m_arrangement);
    frame.updateBillboardRotation();
    QMatrix4x4 expected;
    expected.rotate(std::atan(direction.y() / direction.x()) * 57.29578f + 90.0f, 0, 0, 1);
    QCOMPARE(frame.billboardRotation(), expected);
    QMatrix4x4 plain;
    plain.rotate(degrees, 0, 0, 1);
    QVERIFY(qFuzzyCompare(frame.billboardRotation(), plain));

    // Straight down: the heading is kept.
    m_arrangement.viewBox = Logic::Entities::ViewBox(eye, eye - QVector3D(0, 0, 100));
    frame.setArrangement(m_arrangement);
    frame.updateBillboardRotation();
    QCOMPARE(frame.billboardRotation(), expected);
}

// The construction lit by the scene's light: the floor from above, the north
// wall's inner face, the west wall's inner face; a light's symbol seen
// through the glass pane, which is drawn last over it.
void TestSceneFrame::building()
{
    MessageCapture quiet;
    const auto frame = hallFrame();
    render(*frame);
    COMPARE_PIXEL(pixelAt(*frame, {500, 100, 0}), lit(slabColour(), {0, 0, 1}));
    COMPARE_PIXEL(pixelAt(*frame, {500, 580, 200}), lit(wallColour(), {0, -1, 0}));
    COMPARE_PIXEL(pixelAt(*frame, {20, 300, 150}), lit(wallColour(), {1, 0, 0}));
    COMPARE_PIXEL(pixel(*frame, 2, 2), frame->background);

    const QColor glass = withAlpha(lit(glassColour(), {0, -1, 0}), glassColour().alpha());
    const QColor symbol = lit(QColor(255, 140, 0), {0, 0, 1});
    COMPARE_PIXEL(pixelAt(*frame, markerCentre(Light1) + QVector3D(0, 0, Geometry::markerTop)), over(glass, symbol));
    // Floor behind the glass, and the same floor beside it.
    COMPARE_PIXEL(pixelAt(*frame, {500, 300, 0}), over(glass, lit(slabColour(), {0, 0, 1})));
    COMPARE_PIXEL(pixelAt(*frame, {200, 300, 0}), lit(slabColour(), {0, 0, 1}));
}

// Markers of kinds 0, 1 and 2 stand at their controls' anchors, turned
// towards the camera; a transparent marker colour draws none.
void TestSceneFrame::billboards()
{
    MessageCapture quiet;
    m_floor->findControl(Light2)->setMarkerKind(0);
    m_floor->findControl(Light2)->setMarkerColor(Qt::blue);
    m_floor->findControl(Indicator)->setMarkerKind(2);
    m_floor->findControl(Indicator)->setMarkerColor(Qt::green);
    m_floor->findControl(Light1)->setMarkerKind(0);
    m_floor->findControl(Light1)->setMarkerColor(Qt::transparent);
    const auto frame = hallFrame();
    render(*frame);
    for (int devId : {int(Light1), int(Light2), int(Indicator)})
        m_floor->findControl(devId)->setMarkerKind(-1);
    QCOMPARE(frame->billboardInstances(0), 1);
    QCOMPARE(frame->billboardInstances(1), 1);
    QCOMPARE(frame->billboardInstances(2), 1);

    struct Marker
    {
        int devId;
        int channel; // 0 red, 1 green, 2 blue
    };
    for (const Marker &marker : {Marker{Light2, 2}, Marker{Fire, 0}, Marker{Indicator, 1}}) {
        // Somewhere around the middle of the marker (60 units above its anchor).
        const QPointF at = project(labelPosition(marker.devId) + QVector3D(0, 0, 60));
        int found = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = pixel(*frame, int(at.x()) + dx, int(at.y()) + dy);
                const int channels[3] = {c.red(), c.green(), c.blue()};
                if (channels[marker.channel] > 80 && channels[(marker.channel + 1) % 3] < 20
                    && channels[(marker.channel + 2) % 3] < 20)
                    ++found;
            }
        }
        QVERIFY2(found > 12, qPrintable(QStringLiteral("marker of %1: %2 pixels").arg(marker.devId).arg(found)));
        // Nothing of it below the anchor.
        const QColor below = pixelAt(*frame, labelPosition(marker.devId) - QVector3D(0, 0, 20));
        const int channels[3] = {below.red(), below.green(), below.blue()};
        QVERIFY(!(channels[marker.channel] > 80 && channels[(marker.channel + 1) % 3] < 20));
    }
}

// The lighting area's graph: a line 3 pixels wide between its lights and a
// round point of 9 on each, only with interfaceV5.
void TestSceneFrame::graphs()
{
    MessageCapture quiet;
    const QColor cyan(0, 255, 255);
    const QVector3D middle = (labelPosition(Light1) + labelPosition(Light2)) / 2;
    const auto frame = hallFrame();
    render(*frame);
    const QPointF mid = project(middle);
    int width = 0;
    for (int dy = -6; dy <= 6; ++dy)
        width += near(pixel(*frame, int(mid.x()), int(mid.y()) + dy), cyan) ? 1 : 0;
    QCOMPARE(width, 3);
    const QPointF node = project(labelPosition(Light1));
    for (const int dy : {-3, 3})
        COMPARE_PIXEL(pixel(*frame, int(node.x()), int(node.y()) + dy), cyan);
    for (const int dy : {-6, 6})
        QVERIFY(!near(pixel(*frame, int(node.x()), int(node.y()) + dy), cyan, 60));

    m_options->setInterfaceV5(false);
    render(*frame);
    QVERIFY(!near(pixel(*frame, int(mid.x()), int(mid.y())), cyan, 60));
    QVERIFY(!near(pixel(*frame, int(node.x()), int(node.y())), cyan, 60));
}

// The vignette darkens the corners towards its colour; the operator-report
// mode draws none.
void TestSceneFrame::vignette()
{
    MessageCapture quiet;
    const auto frame = hallFrame();
    frame->setVignette(Qt::red, QVector3D(0.5f, 0.7f, 0));
    m_session->setOperReportMode(false);
    render(*frame);
    COMPARE_PIXEL(pixel(*frame, 0, 0), QColor(Qt::red));
    COMPARE_PIXEL(pixelAt(*frame, {500, 300, 0}), over(withAlpha(lit(glassColour(), {0, -1, 0}), glassColour().alpha()),
                                                       lit(slabColour(), {0, 0, 1})));
    m_session->setOperReportMode(true);
    render(*frame);
    COMPARE_PIXEL(pixel(*frame, 0, 0), frame->background);
}

// With devMode: the corner brackets of the layout's cells in translucent
// blue and the virtual view in red; without it, neither.
void TestSceneFrame::developerOverlay()
{
    MessageCapture quiet;
    const auto frame = hallFrame();
    frame->setVirtualView(QRectF(10.5, 20.5, 200, 150));
    m_ui->calculate(s_size, s_size);
    frame->target().resize(false, 4, s_size, s_size);
    m_options->setDevMode(true);
    QCOMPARE(frame->gridLines().size(), int(m_ui->xCells() * m_ui->yCells() * 16));
    render(*frame);
    const QColor bracket = pixel(*frame, int(m_ui->xStart()), int(m_ui->yStart() + m_ui->c() / 8));
    QVERIFY2(bracket.blue() >= 120 && bracket.blue() > bracket.red() + 60, qPrintable(describe(bracket)));
    COMPARE_PIXEL(pixel(*frame, 110, 20), QColor(Qt::red));
    COMPARE_PIXEL(pixel(*frame, 210, 100), QColor(Qt::red));

    m_options->setDevMode(false);
    QVERIFY(frame->gridLines().isEmpty());
    render(*frame);
    QVERIFY(!near(pixel(*frame, 110, 20), Qt::red, 60));
    m_ui->calculate(3840, 2160);
}

// Construction edges in the skin's colour, i / 3 pixels wide; the fill of a
// face lit by the scene's light.
void TestSceneFrame::edges()
{
    MessageCapture quiet;
    const MnemoSurface tile = constructionMesh({DemoProject::Mesh::flat({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 0)},
                                               QColor(100, 100, 100));
    SG::ModelSource source;
    source.construction = {&tile};
    TestFrame frame;
    frame.setVignette(Qt::transparent, QVector3D(0.5f, 0.7f, 0));
    frame.renderModels().push_back(std::make_unique<SG::RenderModel>(source));
    frame.renderModels().back()->opacity = 1;
    // Straight down onto the tile, which fills the middle of the frame.
    m_view.setToIdentity();
    m_projection.setToIdentity();
    m_projection.ortho(-100, 100, -100, 100, -10, 10);
    render(frame);
    COMPARE_PIXEL(pixel(frame, 128, 128), lit(QColor(100, 100, 100), {0, 0, 1}));
    // The tile's left edge at x = -50 lies on the column boundary 64.
    int width = 0;
    for (int x = 56; x < 72; ++x)
        width += near(pixel(frame, x, 128), frame.edge) ? 1 : 0;
    QCOMPARE(width, 4);
    COMPARE_PIXEL(pixel(frame, 64, 128), frame.edge);
    COMPARE_PIXEL(pixel(frame, 128, 64), frame.edge);
}

void TestSceneFrame::multisampling_data()
{
    QTest::addColumn<bool>("multisample");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("blended");
    QTest::newRow("off") << false << 4 << false;
    QTest::newRow("4 samples") << true << 4 << true;
    QTest::newRow("more than the context has") << true << 256 << true;
}

// A slanted edge: multisampled, pixels between fill and background appear
// along it; without, none.
void TestSceneFrame::multisampling()
{
    QFETCH(bool, multisample);
    QFETCH(int, samples);
    QFETCH(bool, blended);
    MessageCapture quiet;
    SG::ModelSource source;
    const MnemoSurface wedge = constructionMesh({DemoProject::Mesh::flat({{-90, -90}, {90, -60}, {-60, 90}}, 0)},
                                                Qt::white);
    source.construction = {&wedge};
    m_options->setUseAntialiasing(multisample);
    m_options->setAntialiasingSamples(uint(samples));
    TestFrame frame;
    frame.edge = Qt::white;
    frame.background = Qt::black;
    frame.setVignette(Qt::transparent, QVector3D(0.5f, 0.7f, 0));
    frame.renderModels().push_back(std::make_unique<SG::RenderModel>(source));
    frame.renderModels().back()->opacity = 1;
    m_view.setToIdentity();
    m_projection.setToIdentity();
    m_projection.ortho(-100, 100, -100, 100, -10, 10);
    render(frame);
    const int fill = lit(Qt::white, {0, 0, 1}).red();
    COMPARE_PIXEL(pixel(frame, 100, 150), lit(Qt::white, {0, 0, 1}));
    int between = 0;
    for (int y = 0; y < s_size; ++y) {
        for (int x = 0; x < s_size; ++x) {
            const int v = pixel(frame, x, y).red();
            if (v > 3 && v < fill - 3 && v < 250)
                ++between;
        }
    }
    QCOMPARE(between > 0, blended);
    m_options->setUseAntialiasing(false);
    m_options->setAntialiasingSamples(4);
}

// In wireframe mode the fills are all but invisible and still write depth:
// the far vertical edge of a box stays hidden, the near one shows.
void TestSceneFrame::wireframeHidesBackEdges()
{
    MessageCapture quiet;
    const MnemoSurface box = constructionMesh({DemoProject::Mesh::box(0, 0, 0, 100, 100, 100)}, QColor(90, 90, 90));
    SG::ModelSource source;
    source.construction = {&box};
    TestFrame frame;
    frame.setVignette(Qt::transparent, QVector3D(0.5f, 0.7f, 0));
    frame.renderModels().push_back(std::make_unique<SG::RenderModel>(source));
    frame.renderModels().back()->opacity = 1;
    frame.setWireframe(true);
    setCamera({300, -200, 250}, {50, 50, 50});
    render(frame);
    QVERIFY(frame.wireframe());
    COMPARE_PIXEL(pixelAt(frame, {100, 0, 50}), frame.edge);
    COMPARE_PIXEL(pixelAt(frame, {0, 100, 40}), frame.background);
    COMPARE_PIXEL(pixelAt(frame, {60, 20, 100}), frame.background); // a face, nearly transparent

    frame.setWireframe(false);
    render(frame);
    QVERIFY(!near(pixelAt(frame, {60, 20, 100}), frame.background));
}

// A model at opacity 0 is skipped: only the background shows; with no
// models the frame is the background alone.
void TestSceneFrame::hiddenModelsAndEmptyFrames()
{
    MessageCapture quiet;
    const auto frame = hallFrame();
    frame->renderModels().front()->opacity = 0;
    render(*frame);
    for (const QPoint &p : {QPoint(128, 128), QPoint(60, 200), QPoint(200, 60)})
        COMPARE_PIXEL(pixel(*frame, p.x(), p.y()), frame->background);
    frame->renderModels().clear();
    render(*frame);
    COMPARE_PIXEL(pixel(*frame, 128, 128), frame->background);
}

void TestSceneFrame::partialRedraw_data()
{
    QTest::addColumn<bool>("multisample");
    QTest::newRow("single sample") << false;
    QTest::newRow("multisampled") << true;
}

// A frame drawn over an area changes the last picture there only: at the
// area's place in the item (y down), not mirrored, and whole up to its edge;
// multisampled, it resolves that area alone.
void TestSceneFrame::partialRedraw()
{
    QFETCH(bool, multisample);
    MessageCapture quiet;
    m_options->setUseAntialiasing(multisample);
    const auto restore = qScopeGuard([this] { m_options->setUseAntialiasing(false); });
    const auto frame = hallFrame();
    frame->renderModels().front()->opacity = 0;
    const QColor before = frame->background;
    render(*frame);
    frame->background = QColor(200, 120, 40);
    const QRect area(8, 180, 40, 30);
    frame->renderFrame(area);
    for (const QPoint &p : {area.topLeft(), area.bottomRight(), area.center()})
        COMPARE_PIXEL(pixel(*frame, p.x(), p.y()), frame->background);
    for (const QPoint &p : {QPoint(7, 190), QPoint(48, 190), QPoint(20, 179), QPoint(20, 210), QPoint(20, 40),
                            QPoint(128, 128)})
        COMPARE_PIXEL(pixel(*frame, p.x(), p.y()), before);
    // The texture takes the area alone: elsewhere it keeps what it holds,
    // whatever the samples hold there.
    const QColor painted(0, 200, 0);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, frame->target().resolveFramebuffer());
    gl()->glClearColor(float(painted.redF()), float(painted.greenF()), float(painted.blueF()), 1.0f);
    gl()->glClear(GL_COLOR_BUFFER_BIT);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, m_context.defaultFramebufferObject());
    frame->background = QColor(40, 60, 200);
    frame->renderFrame(area);
    for (const QPoint &p : {area.topLeft(), area.bottomRight(), area.center()})
        COMPARE_PIXEL(pixel(*frame, p.x(), p.y()), frame->background);
    for (const QPoint &p : {QPoint(7, 190), QPoint(48, 190), QPoint(20, 179), QPoint(20, 210), QPoint(128, 128)})
        COMPARE_PIXEL(pixel(*frame, p.x(), p.y()), painted);
    // The whole again without an area.
    frame->renderFrame();
    COMPARE_PIXEL(pixel(*frame, 128, 128), frame->background);
}

// A hidden model writes no control states; a shown one writes them all.
void TestSceneFrame::controlStates()
{
    MessageCapture quiet;
    SG::RenderModel record(*m_floor);
    m_floor->setVisibility(0);
    m_floor->writeControlStates(record);
    for (const SG::RenderControl &control : record.controls)
        QVERIFY(!control.visible && control.opacity == 0.0f);
    m_floor->setVisibility(1);
    m_floor->writeControlStates(record);
    for (const SG::RenderControl &control : record.controls)
        QVERIFY(control.visible && control.opacity == 1.0f);
    QCOMPARE(record.controls[0].drawnParts, QVector<quint32>{0});
}

// The node in a real window shows the frame upright and item-sized: a tile
// over the upper half of the frame's view fills the upper half of the item.
void TestSceneFrame::nodeInWindow()
{
    MessageCapture quiet;
    const MnemoSurface tile = constructionMesh({DemoProject::Mesh::flat({{-100, 0}, {100, 0}, {100, 100}, {-100, 100}}, 0)},
                                               QColor(100, 100, 100));
    QQuickWindow window;
    window.resize(200, 160);
    FrameItem item(&tile);
    item.setParentItem(window.contentItem());
    item.setSize(QSizeF(200, 160));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(item.renders > 0, 10000);
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    const QColor upper = image.pixelColor(image.width() / 2, image.height() / 4);
    const QColor lower = image.pixelColor(image.width() / 2, 3 * image.height() / 4);
    COMPARE_PIXEL(upper, lit(QColor(100, 100, 100), {0, 0, 1}));
    COMPARE_PIXEL(lower, QColor(Qt::black)); // no skin: the clear colour is unset
    QVERIFY(m_context.makeCurrent(&m_surface));
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSceneFrame)
#include "tst_sceneframe.moc"
