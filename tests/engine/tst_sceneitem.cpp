// The scene item without drawing: the model set and its parallel build, the
// camera animator and the highlight fade, the subginery layers, and the
// item's view, label and lookup operations, on the fixture building with
// the real root UI control.
#include "scenefixture.h"

#include "bam/projectindex.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemoprivate.h"
#include "engine/mnemo/subginerycontrol.h"
#include "engine/rootuicontrol.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include <QQmlParserStatus>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::Arrangement;
using Logic::Entities::ViewBox;
using TestSupport::MessageCapture;

namespace {

QJsonObject vector3(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

// A project of locations only (no equipment, no models): 1 with one view,
// 2 below it with none.
struct BareProject
{
    QSharedDataPointer<Bam::Root> root{new Bam::Root};
    std::unique_ptr<Logic::Entities::Project> project;

    BareProject()
    {
        MessageCapture quiet;
        root->readHeader(QJsonDocument(QJsonObject{
            {"header", QJsonObject{{"version", "QF08"},
                                   {"project", QJsonObject{{"id", 4}, {"name", "Bare"}, {"title", "Bare"},
                                                           {"cloudCode", "000000000000"}, {"rootLocationID", 1},
                                                           {"pin", "1"}}}}}}));
        const QJsonObject view{{"title", "Top"}, {"position", vector3(0, -50, 80)}, {"center", vector3(0, 0, 0)}};
        root->readSection(QJsonDocument(QJsonObject{
                              {"locations", QJsonArray{QJsonObject{{"id", 1}, {"key", "l1"}, {"name", "One"},
                                                                   {"navigations", QJsonArray{1}},
                                                                   {"arrangements", QJsonArray{view}}},
                                                       QJsonObject{{"id", 2}, {"key", "l2"}, {"name", "Two"},
                                                                   {"navigations", QJsonArray{1, 2}}}}}}),
                          Bam::EntityType::Location);
        const Bam::ProjectIndex index(root, QString());
        project = std::make_unique<Logic::Entities::Project>(nullptr, *root);
        project->setUserLocId(1);
        project->buildLocations(*root, index);
    }
};

// A control class whose constructor throws, as a broken family might.
MnemoControlCreators throwingFor(const QString &className)
{
    MnemoControlCreators creators = controlCreators();
    creators.controls.insert(className, [](EngineryShell *) -> MnemoControl * {
        throw std::runtime_error("broken control");
    });
    return creators;
}

QVector3D placementOf(const Arrangement &arrangement, int model)
{
    const auto found = arrangement.models.find(model);
    return found == arrangement.models.end()
               ? QVector3D(-1, -1, -1)
               : QVector3D(found->second.x, found->second.y, found->second.z);
}

} // namespace

class TestSceneItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The model set.
    void emptyAndNullProjects();
    void latestWriteInstalled();
    void throwingModelDropped();
    void locationsFollowed();
    // The camera.
    void animatedMove();
    void projectGoesDuringMove();
    void quickMoves_data();
    void quickMoves();
    void changeArrangementWhileRunning();
    void unknownAndBareLocations();
    void highlight_data();
    void highlight();
    // The layers.
    void layerTransitions_data();
    void layerTransitions();
    void layerRetargets();
    void layerPageMarksControls();
    // The item.
    void innerBounds();
    void unchangedWritesEmitNothing();
    void findControl();
    void labels();
    void labelsOfEquipmentInWalls_data();
    void labelsOfEquipmentInWalls();
    void boundToControl();
    void resetArrangement();

private:
    // A scene of the given size, completed as QML would, following the root UI control.
    std::unique_ptr<Mnemo> makeScene(const QSizeF &size = QSizeF(800, 600));
    // The fixture (or another project of its plan) shown in the hall, every
    // move done.
    void showFixture(Logic::Entities::Project *project = nullptr);
    const Logic::Entities::ILocation *location(int id) const { return m_scene->project()->location(id); }

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<BareProject> m_bare;
    std::unique_ptr<Mnemo> m_mnemo;
    QSharedDataPointer<Bam::Root> m_emptyDocument{new Bam::Root};
};

void TestSceneItem::initTestCase()
{
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_session = std::make_unique<System::SessionSettings>();
    m_root = std::make_unique<RootUIControl>();
    MessageCapture quiet;
    m_scene = std::make_unique<Scene>();
    m_bare = std::make_unique<BareProject>();
    // The fixture's document for its project; none of models for the bare one.
    const QSharedDataPointer<Bam::Root> fixture = projectRoot();
    const Logic::Entities::Project *bare = m_bare->project.get();
    const QSharedDataPointer<Bam::Root> empty = m_emptyDocument;
    MnemoPrivate::setDocumentSource([fixture, bare, empty](const Logic::Entities::Project *project) {
        return project == bare ? empty : fixture;
    });
}

void TestSceneItem::init()
{
    m_options->setMnemoAnimated(false);
    m_session->setOperReportMode(false);
}

void TestSceneItem::cleanup()
{
    m_mnemo.reset();
    m_root->setProject(nullptr, -1);
    for (SubgineryState *state : m_root->subgStates())
        state->reset();
}

void TestSceneItem::cleanupTestCase()
{
    MnemoPrivate::setDocumentSource(nullptr);
    m_mnemo.reset();
    m_root.reset();
    m_bare.reset();
    m_scene.reset();
}

std::unique_ptr<Mnemo> TestSceneItem::makeScene(const QSizeF &size)
{
    return SceneFixture::makeSceneItem(size, m_root.get());
}

void TestSceneItem::showFixture(Logic::Entities::Project *project)
{
    MessageCapture quiet;
    m_mnemo = makeScene();
    m_mnemo->setInnerBounds(QVector4D(0, 0, 800, 0));
    m_root->setProject(project ? project : m_scene->project(), Hall);
    QTRY_COMPARE(m_mnemo->models().size(), size_t(2));
    QTRY_VERIFY(m_mnemo->currentLocationId() == Hall && !m_mnemo->animator()->running());
}

// An empty project: emptied on the write, an empty set installed later (two
// signals, one "Models build " line); null: emptied once, nothing logged.
// The sixteen layers are made fresh on every write.
void TestSceneItem::emptyAndNullProjects()
{
    m_mnemo = makeScene();
    QSignalSpy models(m_mnemo.get(), &Mnemo::modelsChanged);
    QSignalSpy project(m_mnemo.get(), &Mnemo::projectChanged);
    MessageCapture capture;
    m_mnemo->setProject(m_bare->project.get());
    QCOMPARE(models.count(), 1);
    QCOMPARE(project.count(), 1);
    QCOMPARE(m_mnemo->subgineryControls().size(), size_t(16));
    for (unsigned kind = 0; kind < 16; ++kind)
        QCOMPARE(m_mnemo->subgineryControls()[kind]->subginery(), kind);
    QCOMPARE(capture.countContaining(QtDebugMsg, "mnemo load time "), 1);
    QTRY_COMPARE(models.count(), 2);
    QCOMPARE(capture.countContaining(QtDebugMsg, "Models build "), 1);
    QVERIFY(m_mnemo->models().empty());

    const auto layer = m_mnemo->subgineryControls().front();
    m_mnemo->setProject(nullptr);
    QCOMPARE(models.count(), 3);
    QVERIFY(m_mnemo->subgineryControls().front() != layer);
    QCOMPARE(m_mnemo->subgineryControls().size(), size_t(16));
    QTest::qWait(50);
    QCOMPARE(models.count(), 3);
    QCOMPARE(capture.countContaining(QtDebugMsg, "Models build "), 1);
    QVERIFY(!m_mnemo->project());
}

// Two writes in one pass of the event loop: only the later set is
// installed; the earlier one is released unseen.
void TestSceneItem::latestWriteInstalled()
{
    m_mnemo = makeScene();
    QSignalSpy models(m_mnemo.get(), &Mnemo::modelsChanged);
    MessageCapture capture;
    m_mnemo->setProject(m_scene->project());
    m_mnemo->setProject(m_bare->project.get());
    QCOMPARE(models.count(), 2);
    QTRY_COMPARE(models.count(), 3);
    QTest::qWait(50);
    QCOMPARE(models.count(), 3);
    QVERIFY(m_mnemo->models().empty());
    QCOMPARE(capture.countContaining(QtDebugMsg, "Models build "), 1);

    // The other way round: the fixture's two models, parented to the item.
    m_mnemo->setProject(m_bare->project.get());
    m_mnemo->setProject(m_scene->project());
    QTRY_COMPARE(models.count(), 6);
    QTest::qWait(50);
    QCOMPARE(models.count(), 6);
    QCOMPARE(m_mnemo->models().size(), size_t(2));
    QCOMPARE(m_mnemo->models()[0]->id(), int(GroundFloor));
    QCOMPARE(m_mnemo->models()[1]->id(), int(RoomModel));
    for (const auto &model : m_mnemo->models()) {
        QCOMPARE(model->parent(), m_mnemo.get());
        QCOMPARE(model->thread(), m_mnemo->thread());
    }
}

// A model whose build throws is dropped with a line naming it; the others
// are installed.
void TestSceneItem::throwingModelDropped()
{
    m_mnemo = makeScene();
    m_mnemo->setControlCreators(throwingFor(mnemoControlClass(Bam::EngineryType::TemperatureSensor, false)));
    MessageCapture capture;
    m_mnemo->setProject(m_scene->project());
    QTRY_COMPARE(capture.countContaining(QtDebugMsg, "Models build "), 1);
    QCOMPARE(m_mnemo->models().size(), size_t(1));
    QCOMPARE(m_mnemo->models()[0]->id(), int(GroundFloor));
    QCOMPARE(capture.countContaining(QtCriticalMsg, "Scene model 101 not built: broken control"), 1);
}

// Entering a location binds the models it lists and activates its
// subgineries; leaving unbinds them. The item follows the root UI control.
void TestSceneItem::locationsFollowed()
{
    showFixture();
    MnemoModel *floor = m_mnemo->models()[0].get();
    MnemoModel *room = m_mnemo->models()[1].get();
    QVERIFY(floor->findControl(Light1)->isPlaced());
    QVERIFY(!room->findControl(Temperature)->isPlaced());
    QCOMPARE(m_mnemo->currentArrangement().viewBox, location(Hall)->arrangements().front().viewBox);
    QCOMPARE(floor->visibility(), 1.0f);
    QCOMPARE(room->visibility(), 0.0f);

    QSignalSpy located(m_mnemo.get(), &Mnemo::curLocChanged);
    m_root->setCurrentLocId(Room);
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));
    QCOMPARE(located.count(), 1);
    QVERIFY(!floor->findControl(Light1)->isPlaced());
    QVERIFY(room->findControl(Temperature)->isPlaced());
    QCOMPARE(room->visibility(), 1.0f);
}

// A move of 500 ms (InOutCubic) fades the controls out and back in; a
// location change takes effect at its end; a model the target does not
// place goes home and fades out.
void TestSceneItem::animatedMove()
{
    showFixture();
    m_options->setMnemoAnimated(true);
    MnemoAnimator *animator = m_mnemo->animator();
    QCOMPARE(animator->duration(), 500);
    QCOMPARE(animator->curveType(), QEasingCurve::InOutCubic);
    // The hall's floor, placed somewhere, then the room's arrangement without it.
    Arrangement start = m_mnemo->currentArrangement();
    start.models[GroundFloor].x = 40;
    m_mnemo->applyArrangement(start);

    QSignalSpy located(m_mnemo.get(), &Mnemo::curLocChanged);
    QSignalSpy stopped(animator, &MnemoAnimator::stopped);
    QSignalSpy animated(m_mnemo.get(), &Mnemo::animatedChanged);
    QElapsedTimer clock;
    clock.start();
    m_root->setCurrentLocId(Room);
    QVERIFY(animator->running());
    QVERIFY(m_mnemo->animated());
    QCOMPARE(m_mnemo->ctrlsOpacity(), 0.0f);
    QCOMPARE(m_mnemo->currentLocationId(), int(Hall)); // until the end
    QVERIFY(stopped.wait(5000));
    QVERIFY(clock.elapsed() >= 500);
    QCOMPARE(located.count(), 1);
    QCOMPARE(m_mnemo->ctrlsOpacity(), 1.0f);
    QCOMPARE(m_mnemo->currentLocationId(), int(Room));
    QVERIFY(animated.count() >= 2);
    QVERIFY(!m_mnemo->animated());
    const Arrangement &now = m_mnemo->currentArrangement();
    QCOMPARE(now.viewBox, location(Room)->arrangements().front().viewBox);
    QCOMPARE(placementOf(animator->to(), GroundFloor), QVector3D(0, 0, 0));
    QCOMPARE(m_mnemo->models()[0]->visibility(), 0.0f);
    QCOMPARE(m_mnemo->models()[0]->position(), QVector3D(0, 0, 0));
}

// The project goes while a move to one of its locations runs: the move
// still ends, without entering a location of the project that went.
void TestSceneItem::projectGoesDuringMove()
{
    auto scene = std::make_unique<Scene>();
    showFixture(scene->project());
    m_options->setMnemoAnimated(true);
    MnemoAnimator *animator = m_mnemo->animator();
    m_root->setCurrentLocId(Room);
    QVERIFY(animator->running());
    MessageCapture quiet;
    m_root->setProject(m_bare->project.get(), -1);
    scene.reset();
    QTRY_VERIFY(!animator->running());
    QVERIFY(m_mnemo->currentLocationId() != int(Room));
    QCOMPARE(m_mnemo->ctrlsOpacity(), 1.0f);
}

// "MnemoAnimated" off: every move takes 1 ms and still ends (controls back
// at 1). Operator-report mode: setArrangement jumps, nextArrangement and
// changeLocation still run for 1 ms.
void TestSceneItem::quickMoves_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<bool>("report");
    QTest::newRow("MnemoAnimated off") << false << false;
    QTest::newRow("operator report") << true << true;
}

void TestSceneItem::quickMoves()
{
    QFETCH(bool, animated);
    QFETCH(bool, report);
    showFixture();
    m_options->setMnemoAnimated(animated);
    m_session->setOperReportMode(report);
    MnemoAnimator *animator = m_mnemo->animator();
    QCOMPARE(animator->duration(), 1);

    Arrangement target = m_mnemo->currentArrangement();
    target.viewBox.position += QVector3D(0, -100, 0);
    animator->setArrangement(target, true);
    if (report) {
        QVERIFY(!animator->running());
        QCOMPARE(m_mnemo->currentArrangement().viewBox, target.viewBox);
    } else {
        QVERIFY(animator->running());
        QTRY_VERIFY(!animator->running());
        QCOMPARE(m_mnemo->currentArrangement().viewBox, target.viewBox);
        QCOMPARE(m_mnemo->ctrlsOpacity(), 1.0f);
    }

    QSignalSpy arranged(m_mnemo.get(), &Mnemo::arrChanged);
    QSignalSpy stopped(animator, &MnemoAnimator::stopped);
    animator->nextArrangement();
    QVERIFY(animator->running());
    QVERIFY(stopped.wait(2000));
    QCOMPARE(m_mnemo->currentArrangement().viewBox, location(Hall)->arrangements().front().viewBox);
    QCOMPARE(m_mnemo->ctrlsOpacity(), 1.0f);
    QVERIFY(arranged.count() >= 2); // the steps, then the end's own

    // The same view again is no move, animated or not.
    animator->setArrangement(m_mnemo->currentArrangement(), true);
    animator->setArrangement(m_mnemo->currentArrangement(), false);
    QVERIFY(!animator->running());
}

void TestSceneItem::changeArrangementWhileRunning()
{
    showFixture();
    m_options->setMnemoAnimated(true);
    MnemoAnimator *animator = m_mnemo->animator();
    Arrangement target = m_mnemo->currentArrangement();
    target.viewBox.center += QVector3D(10, 0, 0);
    animator->setArrangement(target, true);
    QVERIFY(animator->running());
    m_mnemo->changeArrangement();
    QCOMPARE(animator->to().viewBox, target.viewBox);
    QSignalSpy stopped(animator, &MnemoAnimator::stopped);
    QVERIFY(stopped.wait(5000));
    QCOMPARE(m_mnemo->currentArrangement().viewBox, target.viewBox);
}

// An id the project lacks moves nothing and enters nothing; a location
// without arrangements is entered with the camera where it was, and
// resetArrangement, finding no view of index 0 there, answers false.
void TestSceneItem::unknownAndBareLocations()
{
    showFixture();
    const ViewBox hall = m_mnemo->currentArrangement().viewBox;
    m_mnemo->animator()->changeLocation(999);
    m_mnemo->animator()->changeLocation(uint(-1));
    QVERIFY(!m_mnemo->animator()->running());
    QSignalSpy located(m_mnemo.get(), &Mnemo::curLocChanged);
    m_mnemo->setCurrentLocation(999);
    QCOMPARE(located.count(), 0);
    QCOMPARE(m_mnemo->currentLocationId(), int(Hall));
    QVERIFY(m_mnemo->findControl(Light1)->isPlaced());
    QCOMPARE(m_mnemo->currentArrangement().viewBox, hall);

    m_mnemo.reset();
    m_mnemo = makeScene();
    m_root->setProject(m_bare->project.get(), 1);
    QTRY_VERIFY(m_mnemo->currentLocationId() == 1 && !m_mnemo->animator()->running());
    const ViewBox one = m_mnemo->currentArrangement().viewBox;
    QCOMPARE(one, location(Hall)->arrangements().front().viewBox == one ? one : m_bare->project->location(1)->arrangements().front().viewBox);
    m_root->setCurrentLocId(2);
    QTRY_VERIFY(m_mnemo->currentLocationId() == 2 && !m_mnemo->animator()->running());
    QCOMPARE(m_mnemo->currentArrangement().viewBox, one);
    QVERIFY(!m_mnemo->resetArrangement());
}

// Highlighting a set fades every other control's marker out, clearing it
// fades all back in: over 500 ms, or 5 ms in operator-report mode.
void TestSceneItem::highlight_data()
{
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("duration");
    QTest::newRow("normal") << false << 500;
    QTest::newRow("operator report") << true << 5;
}

void TestSceneItem::highlight()
{
    QFETCH(bool, report);
    QFETCH(int, duration);
    showFixture();
    m_session->setOperReportMode(report);
    ShadingAnimator *shading = m_mnemo->shadingAnimator();
    QCOMPARE(shading->duration(), duration);
    QSignalSpy changed(m_mnemo.get(), &Mnemo::highlightControlsChanged);
    QElapsedTimer clock;
    clock.start();
    m_mnemo->setHighlightControls({Light1, Temperature});
    QCOMPARE(changed.count(), 1);
    QVERIFY(shading->highlight());
    QTRY_COMPARE(shading->state(), QAbstractAnimation::Stopped);
    QVERIFY(clock.elapsed() >= duration);
    QCOMPARE(m_mnemo->findControl(Light1)->highlightFactor(), 1.0f);
    QCOMPARE(m_mnemo->findControl(Temperature)->highlightFactor(), 1.0f);
    QCOMPARE(m_mnemo->findControl(Light2)->highlightFactor(), 0.0f);
    QCOMPARE(m_mnemo->findControl(Fire)->highlightFactor(), 0.0f);

    m_mnemo->setHighlightControls({Temperature, Light1});
    QCOMPARE(changed.count(), 1);
    m_mnemo->setHighlightControls({});
    QCOMPARE(changed.count(), 2);
    QTRY_COMPARE(shading->state(), QAbstractAnimation::Stopped);
    for (const auto &model : m_mnemo->models())
        for (const MnemoControl *control : model->controls())
            QCOMPARE(control->highlightFactor(), 1.0f);
}

// A change of visibility alone moves only the opacity, of state alone only
// the state position; 250 ms later both are exactly at the target and no
// timer remains; the lighting controls follow (step table 0, 1, 1).
void TestSceneItem::layerTransitions_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<float>("controlOpacity");
    QTest::newRow("hidden") << int(SubgineryState::EXPANDED) << false << 0.0f;
    QTest::newRow("collapsed") << int(SubgineryState::COLLAPSED) << true << 0.0f;
    QTest::newRow("exclusive") << int(SubgineryState::MONOPOLY) << true << 1.0f;
}

void TestSceneItem::layerTransitions()
{
    QFETCH(int, state);
    QFETCH(bool, visible);
    QFETCH(float, controlOpacity);
    showFixture();
    SubgineryControl *layer = m_mnemo->subgineryControls()[size_t(Bam::SubgineryType::Lighting)].get();
    QCOMPARE(layer->stateValue(), 1.0f);
    QCOMPARE(layer->opacity(), 1.0f);
    QElapsedTimer clock;
    clock.start();
    m_root->subgStates().at(int(Bam::SubgineryType::Lighting))->setStateAndVisible(SubgineryState::Enum(state), visible);
    QVERIFY(layer->isAnimating());
    QTRY_VERIFY(layer->stateValue() != 1.0f || layer->opacity() != 1.0f);
    if (state == SubgineryState::EXPANDED)
        QCOMPARE(layer->stateValue(), 1.0f);
    if (visible)
        QCOMPARE(layer->opacity(), 1.0f);
    QTRY_VERIFY(!layer->isAnimating());
    QVERIFY(clock.elapsed() >= SubgineryControl::transitionMs);
    QCOMPARE(layer->stateValue(), float(state));
    QCOMPARE(layer->opacity(), visible ? 1.0f : 0.0f);
    QCOMPARE(m_mnemo->findControl(Light1)->opacity(), controlOpacity);
    // Other kinds are untouched.
    QCOMPARE(m_mnemo->findControl(Fire)->opacity(), 1.0f);
    QVERIFY(!m_mnemo->subgineryControls()[size_t(Bam::SubgineryType::Alarm)]->isAnimating());
}

// Back and forth before the first tick ends where it started: the latest
// target wins; a change to where an idle layer already is starts nothing.
void TestSceneItem::layerRetargets()
{
    showFixture();
    SubgineryControl *layer = m_mnemo->subgineryControls()[size_t(Bam::SubgineryType::Alarm)].get();
    SubgineryState *state = m_root->subgStates().at(int(Bam::SubgineryType::Alarm));
    state->setVisible(false);
    state->setVisible(true);
    QTRY_VERIFY(!layer->isAnimating());
    QCOMPARE(layer->opacity(), 1.0f);
    QCOMPARE(layer->stateValue(), 1.0f);

    state->setVisible(false);
    QTRY_VERIFY(layer->opacity() < 1.0f);
    state->setVisible(true); // mid-way back
    QTRY_VERIFY(!layer->isAnimating());
    QCOMPARE(layer->opacity(), 1.0f);
    QCOMPARE(m_mnemo->findControl(Fire)->opacity(), 1.0f);

    layer->stateChanged(state);
    QVERIFY(!layer->isAnimating());
}

// A new page of the kind only marks its controls changed.
void TestSceneItem::layerPageMarksControls()
{
    showFixture();
    QTRY_VERIFY(!m_mnemo->findControl(Fire)->isChanged()); // the poll has run
    m_root->subgStates().at(int(Bam::SubgineryType::Alarm))->setLayer(7);
    QVERIFY(m_mnemo->findControl(Fire)->isChanged());
    QVERIFY(!m_mnemo->findControl(Light1)->isChanged());
    QVERIFY(!m_mnemo->subgineryControls()[size_t(Bam::SubgineryType::Alarm)]->isAnimating());
}

// The free area (0, 0, W, 0) gives scale 1 and the whole item as virtual
// view; every write emits all three signals, the same value too; an item
// without size keeps the bounds and builds the projection once it has one.
void TestSceneItem::innerBounds()
{
    m_mnemo = makeScene(QSizeF(0, 0));
    QSignalSpy bounds(m_mnemo.get(), &Mnemo::innerBoundsChanged);
    QSignalSpy view(m_mnemo.get(), &Mnemo::viewPortChanged);
    QSignalSpy arranged(m_mnemo.get(), &Mnemo::arrChanged);
    m_mnemo->setInnerBounds(QVector4D(0, 0, 800, 0));
    QCOMPARE(bounds.count(), 1);
    QCOMPARE(view.count(), 0);
    QCOMPARE(m_mnemo->projectionMatrix(), QMatrix4x4());

    m_mnemo->setSize(QSizeF(800, 600));
    QCOMPARE(view.count(), 1);
    QMatrix4x4 expected;
    expected.perspective(45, 800.0f / 600.0f, 10, 90000);
    QCOMPARE(m_mnemo->projectionMatrix(), expected);
    QCOMPARE(m_mnemo->virtualView(), QRectF(0, 0, 800, 600));

    m_mnemo->setInnerBounds(QVector4D(0, 0, 800, 0));
    QCOMPARE(bounds.count(), 2);
    QCOMPARE(view.count(), 2);
    QCOMPARE(arranged.count(), 2);

    // Side bars of 200 on the left and 100 across the bottom: the narrower fit wins.
    m_mnemo->setInnerBounds(QVector4D(200, 0, 800, 100));
    const float s = qMin(600.0f / 800.0f, (600.0f - 200.0f) / 600.0f);
    QMatrix4x4 m;
    m.scale(s, s, 1);
    m.translate(200.0f / 800.0f, 0, 0);
    QCOMPARE(m_mnemo->projectionMatrix(), m * expected);
    QCOMPARE(m_mnemo->virtualView(), QRectF(200, (600 - 600 * s) / 2, 800 * s, 600 * s));
}

void TestSceneItem::unchangedWritesEmitNothing()
{
    showFixture();
    QSignalSpy opacity(m_mnemo.get(), &Mnemo::ctrlsOpacityChanged);
    QSignalSpy range(m_mnemo.get(), &Mnemo::vigettingRangeChanged);
    QSignalSpy navigation(m_mnemo.get(), &Mnemo::useNavigationChanged);
    QSignalSpy vignette(m_mnemo.get(), &Mnemo::vigettingColorChanged);
    QSignalSpy background(m_mnemo.get(), &Mnemo::backgroundColorChanged);
    QSignalSpy highlight(m_mnemo.get(), &Mnemo::highlightControlsChanged);
    m_mnemo->setCtrlsOpacity(m_mnemo->ctrlsOpacity());
    m_mnemo->setVigettingRange(QVector3D(0.5f, 0.7f, 0.0f));
    m_mnemo->setUseNavigation(true);
    m_mnemo->setVigettingColor(m_mnemo->vigettingColor());
    m_mnemo->setBackgroundColor(m_mnemo->backgroundColor());
    m_mnemo->setHighlightControls({});
    for (const QSignalSpy *spy : {&opacity, &range, &navigation, &vignette, &background, &highlight})
        QCOMPARE(spy->count(), 0);
    m_mnemo->setCtrlsOpacity(0.5f);
    m_mnemo->setVigettingRange(QVector3D(0.5f, 0.7f, 0.1f));
    m_mnemo->setUseNavigation(false);
    m_mnemo->setVigettingColor(Qt::red);
    m_mnemo->setBackgroundColor(Qt::green);
    for (const QSignalSpy *spy : {&opacity, &range, &navigation, &vignette, &background})
        QCOMPARE(spy->count(), 1);
    QCOMPARE(m_mnemo->fps(), 0);
}

// By device over all models, or in the first model of an id only.
void TestSceneItem::findControl()
{
    m_mnemo = makeScene();
    MessageCapture quiet;
    MnemoControlCreators withoutLights = controlCreators();
    withoutLights.controls.remove(mnemoControlClass(Bam::EngineryType::DimmingLight, false));
    std::shared_ptr<MnemoModel> first(m_scene->buildModel(GroundFloor, withoutLights).release());
    std::shared_ptr<MnemoModel> second(m_scene->buildModel(GroundFloor).release());
    m_mnemo->modelSet()->setModels({first, second});
    QCOMPARE(m_mnemo->findControl(GroundFloor, Light1), nullptr);
    QCOMPARE(m_mnemo->findControl(Light1), second->findControl(Light1));
    QCOMPARE(m_mnemo->findControl(GroundFloor, Fire), first->findControl(Fire));
    QCOMPARE(m_mnemo->findControl(RoomModel, Fire), nullptr);
    QCOMPARE(m_mnemo->findControl(Missing), nullptr);
}

// Label anchors: projected to the item, hidden behind the walls, or
// (0, 0, 0) where there is nothing to project.
void TestSceneItem::labels()
{
    showFixture();
    const QVector3D anchor = labelPosition(Light1);
    const QVector4D clip = m_mnemo->projectionMatrix() * m_mnemo->viewMatrix() * QVector4D(anchor, 1);
    const QVector3D expected(800 * (clip.x() / clip.w() + 1) / 2, 600 - 600 * (clip.y() / clip.w() + 1) / 2,
                             clip.z() / clip.w());
    QCOMPARE(m_mnemo->labelToScreen(GroundFloor, Light1), expected);
    QVERIFY(expected.x() > 0 && expected.x() < 800 && expected.y() > 0 && expected.y() < 600);
    QCOMPARE(m_mnemo->labelToScreen(555, Light1), QVector3D());
    QCOMPARE(m_mnemo->labelToScreen(GroundFloor, Missing), QVector3D());
    QCOMPARE(m_mnemo->labelToScreen(GroundFloor, Area), QVector3D()); // no label
    QCOMPARE(m_mnemo->labelToScreen(RoomModel, Light1), QVector3D());

    // From the hall's camera every anchor is in sight.
    QSignalSpy visibility(m_mnemo.get(), &Mnemo::lvisChanged);
    m_mnemo->calcLVis();
    QCOMPARE(visibility.count(), 1);
    QVERIFY(m_mnemo->findControl(Light1)->anchor().unobstructed);
    QVERIFY(m_mnemo->findControl(Fire)->anchor().unobstructed);
    // The room is not placed by the hall's arrangement: its labels stay hidden.
    QVERIFY(!m_mnemo->findControl(Temperature)->anchor().unobstructed);

    // From behind the north wall the hall's labels are hidden, and one
    // behind the eye has no screen position.
    Arrangement behind = m_mnemo->currentArrangement();
    behind.viewBox = ViewBox(QVector3D(400, 1000, 150), QVector3D(400, 2000, 150));
    m_mnemo->applyArrangement(behind);
    m_mnemo->calcLVis();
    QVERIFY(!m_mnemo->findControl(Light1)->anchor().unobstructed);
    QVERIFY(!m_mnemo->findControl(Fire)->anchor().unobstructed);
    QCOMPARE(m_mnemo->labelToScreen(GroundFloor, Light1), QVector3D());
}

// A device in a wall (the blind, its anchor moved into the room's north
// wall; the camera, its anchor inside the west wall) is seen from its room,
// where its body stands, and hidden from the wall's far side, however far a
// wide part of its marker (the camera's view on the floor) reaches into the
// room; a device behind another wall stays hidden, and so does an anchor
// that a wall hides in the open, where its device's body shows, even where
// the body is the nearest part and beyond the wall (the pipe). A part
// holding the anchor (the pipe, whose middle lies beyond the wall) or sunk
// in the wall with it (the door phone's box) does not stand for the device:
// the part on the room's side does.
void TestSceneItem::labelsOfEquipmentInWalls_data()
{
    QTest::addColumn<int>("devId");
    QTest::addColumn<QVector3D>("anchor"); // (0, 0, 0): where the fixture puts it
    QTest::addColumn<QVector3D>("eye");
    QTest::addColumn<bool>("seen");
    // Inside the north wall (y 580 to 600, up to 300), over the blind's marker.
    const QVector3D inNorthWall(500, 590, 250);
    const QVector3D loaded;
    QTest::newRow("blind in its wall, from the room") << int(Blind) << inNorthWall << QVector3D(500, -500, 700) << true;
    QTest::newRow("blind in its wall, from beyond it") << int(Blind) << inNorthWall << QVector3D(500, 1500, 700) << false;
    QTest::newRow("blind in its wall, behind the west wall")
        << int(Blind) << inNorthWall << QVector3D(-600, 400, 200) << false;
    QTest::newRow("camera in its wall, from the room") << int(Camera) << loaded << QVector3D(500, -500, 700) << true;
    // The middle of the whole marker, out in the room, shows over the wall from here.
    QTest::newRow("camera in its wall, from beyond it") << int(Camera) << loaded << QVector3D(-600, 300, 700) << false;
    QTest::newRow("sensor in the room, from the room") << int(Temperature) << loaded << QVector3D(500, -500, 700) << true;
    QTest::newRow("sensor behind the west wall") << int(Temperature) << loaded << QVector3D(-600, 400, 200) << false;
    // Seen from high beyond the north wall: the sensor shows over it, the
    // anchor just behind it does not.
    QTest::newRow("sensor's anchor behind the north wall, its body seen")
        << int(Temperature) << QVector3D(200, 560, 20) << QVector3D(200, 1500, 2000) << false;
    QTest::newRow("pipe through its wall, from the room") << int(AirPipe) << loaded << QVector3D(500, -500, 700) << true;
    QTest::newRow("pipe through its wall, from beyond it") << int(AirPipe) << loaded << QVector3D(500, 1500, 700) << false;
    // Over the pipe in the room, nearer the pipe than the grille: the pipe
    // seen beyond the wall does not show it.
    QTest::newRow("pipe's anchor in the room, from beyond the wall")
        << int(AirPipe) << QVector3D(730, 570, 200) << QVector3D(500, 1500, 700) << false;
    QTest::newRow("door phone's box round the anchor, from the room")
        << int(DoorPhone) << loaded << QVector3D(500, -500, 700) << true;
    // Above the box, which is still the nearest part.
    QTest::newRow("door phone's box by the anchor, from the room")
        << int(DoorPhone) << QVector3D(270, 592, 195) << QVector3D(500, -500, 700) << true;
}

void TestSceneItem::labelsOfEquipmentInWalls()
{
    QFETCH(int, devId);
    QFETCH(QVector3D, anchor);
    QFETCH(QVector3D, eye);
    QFETCH(bool, seen);
    showFixture();
    m_root->setCurrentLocId(Room);
    QTRY_VERIFY(m_mnemo->currentLocationId() == Room && !m_mnemo->animator()->running());
    MnemoControl *control = m_mnemo->findControl(devId);
    QVERIFY(control && control->anchor().anchored);
    if (!anchor.isNull())
        control->setAnchor(anchor);
    Arrangement view = m_mnemo->currentArrangement();
    view.viewBox = ViewBox(eye, QVector3D(500, 300, 100));
    m_mnemo->applyArrangement(view);
    m_mnemo->calcLVis();
    QCOMPARE(control->anchor().unobstructed, seen);
}

// Frames one part: the camera looks at the part's centre along the same
// direction, from r / tan(22.5°); anything missing frames nothing.
void TestSceneItem::boundToControl()
{
    showFixture();
    m_session->setOperReportMode(true); // the move is applied at once
    const Arrangement before = m_mnemo->currentArrangement();
    m_mnemo->boundToControl(555, Light1, 'S');
    m_mnemo->boundToControl(GroundFloor, Missing, 'S');
    m_mnemo->boundToControl(GroundFloor, Light1, 'X');
    m_mnemo->boundToControl(RoomModel, Light1, 'S');
    QCOMPARE(m_mnemo->currentArrangement().viewBox, before.viewBox);

    const MnemoSurface *part = m_mnemo->findControl(Light1)->part('S');
    QVector3D c;
    for (const Vertex &v : part->vertices)
        c += v.position();
    c /= float(part->vertices.size());
    float farthest = 0;
    for (const Vertex &v : part->vertices)
        farthest = qMax(farthest, (v.position() - c).lengthSquared());
    const float distance = std::sqrt(1 + farthest) / 0.41421357f;
    QVERIFY(qAbs(c.x() - markerCentre(Light1).x()) < 1 && qAbs(c.y() - markerCentre(Light1).y()) < 1);

    m_mnemo->boundToControl(GroundFloor, Light1, 'S');
    const ViewBox framed = m_mnemo->currentArrangement().viewBox;
    QVERIFY(qFuzzyCompare(framed.center, c));
    const QVector3D direction = (c - before.viewBox.position).normalized();
    QVERIFY(qFuzzyCompare(framed.position, c - distance * direction));
}

// Back to the root UI control's arrangement of the location: true when the
// camera has to move.
void TestSceneItem::resetArrangement()
{
    showFixture();
    QVERIFY(!m_mnemo->resetArrangement());
    Arrangement moved = m_mnemo->currentArrangement();
    moved.viewBox.position += QVector3D(100, 0, 0);
    m_mnemo->applyArrangement(moved);
    QVERIFY(m_mnemo->resetArrangement());
    QTRY_VERIFY(!m_mnemo->animator()->running());
    QCOMPARE(m_mnemo->currentArrangement().viewBox, location(Hall)->arrangements().front().viewBox);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSceneItem)
#include "tst_sceneitem.moc"
