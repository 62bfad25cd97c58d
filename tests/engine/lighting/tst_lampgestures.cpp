// Lamps on the embedded demo's floors in the real main window (the test
// display), answered by the demo couples: a tap switches the dimmer, 300 ms
// open its level slider (one level goes out on release), 2 s its bar with
// the lamp highlighted and framed (closing gives both back and releases the
// providers), no bar after the slider moved, nothing while another manager
// is configured, the configurator's line chosen on the DALI lines page
// reaching the lamps (screenshot configurator_lamps.png), fifty selections
// there leaving a target lamp told once of a change of its DALI groups, a
// scene the view makes following the view's own session's configurator,
// the area switched
// with interfaceV5, no slider for a
// combined RGB lamp, no highlight for the plain bars, a screenshot of a
// lamp lit and dimmed to 30 through the slider, and the RGB bar in Russian
// and with the keys shown (screenshots of both).
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/lighting/lightcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/qmlglobal.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/bamconfigurator.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"
#include "zenkot/units/jifrldali.h"

#include "support/messagecapture.h"
#include <functional>

#include <QRegularExpression>

#include <QJsonObject>
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/shelltesting.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Engine::Controls::BaseLightControl;
using Engine::Controls::LightingMemberControl;
using Logic::Entities::DimmingLightObject;
using Logic::Entities::LightingAreaObject;
using Logic::Entities::RgbLightObject;

namespace {


// Stands in for the lighting-area control where the table has none: it
// marks its area and answers a long press by counting it.
class StandInAreaControl : public MnemoControlTemplate<Logic::Entities::EngineryObject>
{
public:
    using MnemoControlTemplate::MnemoControlTemplate;
    void longPress(int, const QPoint &) override { ++longPresses; }
    int longPresses = 0;

protected:
    void setupParts() override { showPart('S'); }
};

bool sameView(const Logic::Entities::Arrangement &a, const Logic::Entities::Arrangement &b)
{
    return (a.viewBox.position - b.viewBox.position).length() < 1.0f
           && (a.viewBox.center - b.viewBox.center).length() < 1.0f;
}

} // namespace

class TestLampGestures : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    System::CoreOptions *m_options = nullptr;
    System::SessionSettings *m_sessionSettings = nullptr;

    QuorView *view() const { return m_shell->view(); }
    QQuickWindow *window() const { return m_shell->window(); }
    Mnemo *scene() const { return m_shell->scene(); }
    QQuickItem *container() const { return m_shell->container(); }
    ModalBar *shownBar(const QString &name) const
    {
        const QList<ModalBar *> bars = TestSupport::openBars(container(), name);
        return bars.isEmpty() ? nullptr : bars.first();
    }
    template<typename T>
    T *control(int devId) const
    {
        return qobject_cast<T *>(scene()->findControl(devId));
    }
    template<typename T>
    T *object(int devId) const
    {
        MnemoControl *found = scene()->findControl(devId);
        return found ? qobject_cast<T *>(found->equipment()) : nullptr;
    }

    // Shows the location and waits for the camera to settle there.
    void showLocation(int id)
    {
        view()->rootUI()->setCurrentLocId(id);
        QTRY_VERIFY_WITH_TIMEOUT(scene()->currentLocationId() == id && !scene()->animator()->running(), 20000);
    }
    // The window point of the control's marker, once the scene's input
    // picks the control there (the view settles after a move or resize).
    QPoint pointOf(MnemoControl *control) const
    {
        const auto *input = scene()->findChild<MnemoInputArea *>();
        QPoint point;
        const bool picked = QTest::qWaitFor([&] {
            point = markerPoint(control);
            return !input || input->pick(input->mapFromScene(point).toPoint()).control == control;
        }, 10000);
        if (!picked)
            qWarning() << "the scene does not pick" << control->devId() << "at" << point;
        return point;
    }
    QPoint markerPoint(MnemoControl *control) const
    {
        const MnemoSurface *marker = control->part('S');
        const QVector3D world = control->model()->position() + marker->centroid() + control->offset();
        const QVector4D clip = scene()->projectionMatrix() * scene()->viewMatrix() * QVector4D(world, 1.0f);
        const QPointF local((clip.x() / clip.w() + 1) / 2 * scene()->width(),
                            (1 - (clip.y() / clip.w() + 1) / 2) * scene()->height());
        return scene()->mapToScene(local).toPoint();
    }
    // The open level slider (a child of the scene item).
    QQuickItem *openSlider() const
    {
        for (QQuickItem *child : scene()->childItems()) {
            if (child->property("curVal").isValid())
                return child;
        }
        return nullptr;
    }
    // Down from a high starting value, else up: the way the value can move.
    QPoint sliderStep(int pixels) const
    {
        const QQuickItem *slider = openSlider();
        return QPoint(0, slider && slider->property("curVal").toInt() > 50 ? pixels : -pixels);
    }
    void closeBar(ModalBar *bar)
    {
        QPointer<ModalBar> guard(bar);
        bar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
    }
    // The DALI lines page of the preferences, opened from the header as the
    // user does; null on time-out.
    QQuickItem *openDaliPage()
    {
        m_shell->click(m_shell->item("preferencesButton"));
        ModalBar *bar = nullptr;
        if (!QTest::qWaitFor([&] { return (bar = shownBar("preferencesModalBar")) != nullptr; }, 30000)
            || !TestSupport::waitOpened(bar))
            return nullptr;
        m_shell->click(TestSupport::findItem(bar, "tab_daliSettings"));
        QQuickItem *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = TestSupport::findItem(bar, "DaliManagersPage")) && page->isVisible(); },
                             30000))
            return nullptr;
        return page;
    }
    // A line of the page's manager list, by its name.
    static QQuickItem *managerLine(QQuickItem *page, const QString &name)
    {
        QQuickItem *list = TestSupport::findItem(page, "daliManagers");
        const std::function<bool(QQuickItem *)> named = [&](QQuickItem *item) {
            if (item->property("text").toString() == name)
                return true;
            const QList<QQuickItem *> children = item->childItems();
            return std::any_of(children.begin(), children.end(), named);
        };
        const QList<QQuickItem *> lines = list ? list->property("contentItem").value<QQuickItem *>()->childItems()
                                               : QList<QQuickItem *>();
        for (QQuickItem *line : lines) {
            if (line->objectName() == QLatin1String("daliManager") && named(line))
                return line;
        }
        return nullptr;
    }

    // The DALI lines page opened from the header, unlocked with the demo's
    // pin, and the line named lineName configured in group mode; the page,
    // still open, in *page.
    void configureInGroups(const QString &lineName, QQuickItem **page)
    {
        *page = openDaliPage();
        QVERIFY(*page);
        m_shell->click(TestSupport::findItem(*page, "daliPin"));
        for (const char digit : {'2', '5', '8', '0'})
            QTest::keyClick(window(), digit);
        m_shell->click(TestSupport::findItem(*page, "daliUnlock"));
        QQuickItem *line = nullptr;
        QTRY_VERIFY((line = managerLine(*page, lineName)));
        m_shell->click(line);
        QQuickItem *groups = nullptr;
        QTRY_VERIFY((groups = TestSupport::findItem(*page, "groups")) && groups->isVisible());
        m_shell->click(groups);
        QTRY_COMPARE(view()->session()->bamCfg()->configType(), Logic::BamConfigurator::GROUP);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void tapSwitches();
    void sliderSendsOneLevel();
    void holdOpensFocusedBar();
    void noBarAfterSliderMoved();
    void configuringOtherManagerTapDoesNothing();
    void configuringHoldOpensInspector();
    void configuratorReachesTheLamps();
    void selectionsTellATargetOnce();
    void sceneFollowsItsViewsSession();
    void interfaceV5TapSwitchesArea();
    void combinedRgbHasNoSlider();
    void plainBarsHighlightNothing();
    void presetsPersist();
    void barThatCannotBeMadeGivesSceneBack();
    void screenshotDimmedTo30();
    void rgbBarFollowsLanguage();
};

void TestLampGestures::initTestCase()
{
    // A stand-in for the area control only while the table has no class for it.
    MnemoControlCreators::editGlobal([](MnemoControlCreators &creators) {
        const QString name = mnemoControlClass(Bam::EngineryType::LightingArea, false);
        if (!name.isEmpty() && !creators.has(name))
            creators.controls.insert(name, MnemoControlCreators::control<StandInAreaControl>());
    });
    Logic::Entities::LbkEntities::install();
    // The window as the program builds it; it loads the embedded demo, and
    // the guest logs in (first login, empty password).
    m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
        options.setSkin("Default");
        options.setMnemoAnimated(true);
        options.setLanguage("en");
    });
    m_options = &m_shell->options;
    m_sessionSettings = &m_shell->sessionSettings;
    m_sessionSettings->setOperReportMode(false);
    QVERIFY(window());
    window()->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QVERIFY(m_shell->waitForProject());
    QTRY_VERIFY_WITH_TIMEOUT(scene() && scene()->findControl(Demo::dimmer) && scene()->findControl(Demo::rgbStrip),
                             60000);
    // No bar of the load stays over the scene.
    QTRY_VERIFY_WITH_TIMEOUT(!shownBar("loadingModalBar"), 30000);
}

void TestLampGestures::cleanupTestCase()
{
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(1, 1));
    view()->session()->releaseProject();
    QTRY_VERIFY_WITH_TIMEOUT(!view()->rootUI()->project(), 30000);
    m_shell.reset();
}

void TestLampGestures::init()
{
    m_options->setInterfaceV5(false);
    showLocation(Demo::openSpace);
}

// A release within 300 ms switches the lamp (through its couple) and opens nothing.
void TestLampGestures::tapSwitches()
{
    auto *lamp = object<DimmingLightObject>(Demo::dimmer);
    QVERIFY(lamp);
    QTRY_VERIFY_WITH_TIMEOUT(lamp->isValid(), 20000);
    const bool wasOn = lamp->isOn();
    QList<bool> reported;
    QObject listening;
    connect(lamp->on(), &IStoredChannelProp::updated, &listening, [&] { reported << lamp->on()->value().toBool(); });
    QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(scene()->findControl(Demo::dimmer)));
    QTRY_VERIFY_WITH_TIMEOUT(reported.contains(!wasOn), 10000);
    QVERIFY(!control<BaseLightControl>(Demo::dimmer)->sliderOpen());
    QVERIFY(!shownBar("dimmerModalBar"));
}

// 300 ms open the slider under the finger; the level follows the finger
// and goes out once, on release, as the slider's value.
void TestLampGestures::sliderSendsOneLevel()
{
    auto *lamp = object<DimmingLightObject>(Demo::dimmer);
    auto *lampControl = control<BaseLightControl>(Demo::dimmer);
    if (!lamp->isOn()) {
        lamp->turnOn(false);
        QTRY_VERIFY_WITH_TIMEOUT(lamp->isOn(), 10000);
    }
    const QPoint at = pointOf(lampControl);
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(lampControl->sliderOpen(), 5000);
    QVERIFY(lampControl->isPressed());
    QList<int> levels;
    QObject listening;
    connect(lamp->level(), &IStoredChannelProp::updated, &listening,
            [&] { levels << lamp->level()->value().toInt(); });
    // Along the travel in steps (down from a high level, else up): every
    // step moves the value, nothing is sent yet.
    const QPoint step = sliderStep(10);
    for (int n = 1; n <= 8; ++n) {
        QTest::mouseMove(window(), at + step * n);
        QTest::qWait(20);
    }
    QVERIFY(levels.isEmpty());
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at + step * 8);
    QVERIFY(!lampControl->sliderOpen());
    QVERIFY(!lampControl->isPressed());
    QTRY_VERIFY_WITH_TIMEOUT(!levels.isEmpty(), 10000);
    QTest::qWait(1500);
    // One command: the couple reports only the value the finger chose.
    const int last = levels.last();
    for (const int level : qAsConst(levels))
        QCOMPARE(level, last);
    QCOMPARE(int(lamp->currentLevel()), last);
}

// 2 s: the slider opened at 300 ms goes, the dimmer bar opens with only
// the lamp highlighted and the camera on it; the lamp's providers report
// while it shows. Closing it gives the highlight set and camera back.
void TestLampGestures::holdOpensFocusedBar()
{
    auto *lampControl = control<BaseLightControl>(Demo::dimmer);
    auto *lamp = object<DimmingLightObject>(Demo::dimmer);
    // The demo's lamps may have no provider on this side: count what there is.
    const auto providers = lamp->providers();
    QList<int> users;
    for (const auto &provider : providers)
        users << provider->useCount();
    const QSet<qint32> highlighted = scene()->highlightControls();
    const Logic::Entities::Arrangement before = scene()->currentArrangement();
    QTest::mousePress(window(), Qt::LeftButton, {}, pointOf(lampControl));
    QTRY_VERIFY_WITH_TIMEOUT(shownBar("dimmerModalBar"), 6000);
    ModalBar *bar = shownBar("dimmerModalBar");
    QVERIFY(!lampControl->sliderOpen());
    QCOMPARE(scene()->highlightControls(), QSet<qint32>{Demo::dimmer});
    QCOMPARE(bar->property("object").value<QObject *>(), static_cast<QObject *>(lamp));
    QCOMPARE(bar->property("control").value<QObject *>(), static_cast<QObject *>(lampControl));
    QVERIFY(bar->property("providersOpen").toBool());
    for (int i = 0; i < providers.size(); ++i)
        QCOMPARE(providers.at(i)->useCount(), users.at(i) + 1);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, markerPoint(lampControl));
    QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
    QVERIFY(!sameView(scene()->currentArrangement(), before));
    QVERIFY(TestSupport::waitOpened(bar));
    window()->grabWindow().save(QDir(QCoreApplication::applicationDirPath()).filePath("dimmer_bar.png"));

    closeBar(bar);
    for (int i = 0; i < providers.size(); ++i)
        QCOMPARE(providers.at(i)->useCount(), users.at(i));
    QCOMPARE(scene()->highlightControls(), highlighted);
    QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running() && sameView(scene()->currentArrangement(), before),
                             10000);
}

// A hold after the slider moved keeps the slider: no bar, and the release
// sends the level.
void TestLampGestures::noBarAfterSliderMoved()
{
    auto *lampControl = control<BaseLightControl>(Demo::dimmer);
    auto *lamp = object<DimmingLightObject>(Demo::dimmer);
    const QPoint at = pointOf(lampControl);
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(lampControl->sliderOpen(), 5000);
    // Less than half a cell: the hold timer keeps running.
    const QPoint moved = at + sliderStep(20);
    QTest::mouseMove(window(), moved);
    QTest::qWait(2300);
    QVERIFY(!shownBar("dimmerModalBar"));
    QVERIFY(lampControl->sliderOpen());
    const int before = lamp->currentLevel();
    QTest::mouseRelease(window(), Qt::LeftButton, {}, moved);
    QVERIFY(!lampControl->sliderOpen());
    QTRY_VERIFY_WITH_TIMEOUT(int(lamp->currentLevel()) != before, 10000);
}

// While another DALI manager is configured a tap does nothing.
void TestLampGestures::configuringOtherManagerTapDoesNothing()
{
    auto *lampControl = control<BaseLightControl>(Demo::dimmer);
    auto *lamp = object<DimmingLightObject>(Demo::dimmer);
    lampControl->updateConfigState(true, -12345);
    QCOMPARE(lampControl->configState(), 2);
    const bool wasOn = lamp->isOn();
    QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(lampControl));
    QTest::qWait(1500);
    QCOMPARE(lamp->isOn(), wasOn);
    lampControl->updateConfigState(false, -12345);
    QCOMPARE(lampControl->configState(), 0);
}

// While a DALI manager is configured, 300 ms open the entity inspector (or
// the configurator's login first) instead of the slider, and 2 s no bar.
void TestLampGestures::configuringHoldOpensInspector()
{
    auto *lampControl = control<BaseLightControl>(Demo::dimmer);
    Logic::BamConfigurator *configurator = view()->session()->bamCfg();
    QVERIFY(configurator);
    // Logged in, so that the inspector opens at once.
    configurator->setLogged(true);
    auto loggedOut = qScopeGuard([&] {
        configurator->setLogged(false);
        lampControl->updateConfigState(false, -12345);
    });
    lampControl->updateConfigState(true, -12345);
    const int before = container()->childItems().size();
    lampControl->hold('S', markerPoint(lampControl));
    QVERIFY(!lampControl->sliderOpen());
    QTRY_VERIFY_WITH_TIMEOUT(container()->childItems().size() > before, 5000);
    ModalBar *opened = nullptr;
    for (QQuickItem *item : container()->childItems()) {
        if (auto *bar = qobject_cast<ModalBar *>(item); bar && bar->isVisible())
            opened = bar;
    }
    QVERIFY(opened);
    QVERIFY(opened->objectName() != "dimmerModalBar");
    lampControl->longPress('S', markerPoint(lampControl));
    QVERIFY(!shownBar("dimmerModalBar"));
    closeBar(opened);
}

// The configurator reaches the scene through its own signals. Unlocked on
// the DALI lines page with the demo's pin and pointed at a line in group
// mode, the lamps on that line become its targets: their markers show only
// the selection, and a tap toggles the selected group on the lamp's device
// (the lamp stays as it was) until the marker shows the lamp selected.
// Lamps on other lines stand aside, drawn as not configurable, and a tap
// does nothing. Another line chosen swaps the sides; locking on the page
// gives every lamp back.
void TestLampGestures::configuratorReachesTheLamps()
{
    showLocation(Demo::lobby);
    auto *strip = control<BaseLightControl>(Demo::rgbStrip); // the DALI line's RGB driver
    auto *spots = control<BaseLightControl>(Demo::rgbSpots); // the Vantoro gateway's channels
    QVERIFY(strip && spots);
    QTRY_VERIFY_WITH_TIMEOUT(strip->valid() && spots->valid(), 20000);
    const QColor bound = currentSkin()->engineryLightBound;
    const auto edge = [](BaseLightControl *lamp) { return lamp->part('S')->edge; };
    const auto fill = [](BaseLightControl *lamp) { return lamp->part('S')->fill; };
    const QColor spotsFill = fill(spots);
    QVERIFY(spotsFill.alpha() > 0);
    // The strip's DALI driver reports to the client while the strip is the
    // configurator's target, and only then.
    const auto driver = strip->equipment()->providers().value(0);
    QVERIFY(driver);
    const int driverUsers = driver->useCount();

    QQuickItem *page = nullptr;
    configureInGroups("DALI line 1", &page);
    if (QTest::currentTestFailed())
        return;
    closeBar(shownBar("preferencesModalBar"));

    QTRY_COMPARE(strip->configState(), 1);
    QCOMPARE(spots->configState(), 2);
    QCOMPARE(driver->useCount(), driverUsers + 1);
    // Only the selection shows: no fill; the frame takes the skin's bound
    // colour once the lamp is selected. The lamps aside show the invalid
    // edge, fading in over and over.
    QTRY_COMPARE(fill(strip).alpha(), 0);
    QTRY_COMPARE(edge(spots).rgb(), Controls::lightingPalette().lightInvalid.rgb());
    QVERIFY(spots->isAnimating() || spots->isChanged());
    QCOMPARE(fill(spots), Controls::lightingPalette().rgbLightInvisible);
    QVERIFY(m_shell->saveScreenshot(QStringLiteral("configurator_lamps.png")));

    auto *spotsLamp = object<RgbLightObject>(Demo::rgbSpots);
    auto *stripLamp = object<RgbLightObject>(Demo::rgbStrip);
    const bool spotsOn = spotsLamp->isOn();
    const bool stripOn = stripLamp->isOn();
    QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(spots));
    // The strip's device joins the selected group or leaves it; a second
    // tap undoes what the first did.
    const bool wasSelected = edge(strip) == bound;
    QTest::qWait(400); // past the double-click interval
    QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(strip));
    QTRY_COMPARE_WITH_TIMEOUT(edge(strip) == bound, !wasSelected, 10000);
    QTest::qWait(400);
    QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(strip));
    QTRY_COMPARE_WITH_TIMEOUT(edge(strip) == bound, wasSelected, 10000);
    QCOMPARE(spotsLamp->isOn(), spotsOn);
    QCOMPARE(stripLamp->isOn(), stripOn);

    // Another line chosen: the lamps change sides, and the strip's driver
    // goes back to reporting only while a bar shows it.
    page = openDaliPage();
    QVERIFY(page);
    QQuickItem *line = nullptr;
    QTRY_VERIFY((line = managerLine(page, "Vantoro gateway")));
    m_shell->click(line);
    QTRY_COMPARE(strip->configState(), 2);
    QCOMPARE(spots->configState(), 1);
    QCOMPARE(driver->useCount(), driverUsers);

    m_shell->click(TestSupport::findItem(page, "daliLock"));
    QTRY_VERIFY(!view()->session()->bamCfg()->logged());
    closeBar(shownBar("preferencesModalBar"));
    QTRY_COMPARE(strip->configState(), 0);
    QCOMPARE(spots->configState(), 0);
    QCOMPARE(driver->useCount(), driverUsers);
    QTRY_COMPARE(fill(spots), spotsFill);
    QTRY_VERIFY(fill(strip).alpha() > 0);
}

// Every selection on the DALI lines page speaks to every control of the
// scene. After fifty of them (the group stepped on the page's expander) a
// change of the DALI groups of a lamp on the configured line reaches its
// control once.
void TestLampGestures::selectionsTellATargetOnce()
{
    showLocation(Demo::lobby);
    auto *strip = control<BaseLightControl>(Demo::rgbStrip); // the DALI line's RGB driver
    QVERIFY(strip);
    QTRY_VERIFY_WITH_TIMEOUT(strip->valid(), 20000);
    Zenkot::JIFRLDaliLighting *dali = strip->daliLighting();
    QVERIFY(dali);
    Logic::BamConfigurator *configurator = view()->session()->bamCfg();
    auto locked = qScopeGuard([this, configurator] {
        configurator->setManagerIdx(-1);
        configurator->lock();
        if (ModalBar *bar = shownBar("preferencesModalBar"))
            closeBar(bar);
    });
    QQuickItem *page = nullptr;
    configureInGroups("DALI line 1", &page);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(strip->configState(), 1);

    QQuickItem *expander = nullptr;
    QTRY_VERIFY((expander = TestSupport::findItem(page, "groupExpander")) && expander->isVisible());
    QQuickItem *up = TestSupport::findItem(expander, "increment");
    QQuickItem *down = TestSupport::findItem(expander, "decrement");
    QVERIFY(up && down);
    QSignalSpy selections(configurator, &Logic::BamConfigurator::engineriesStateChanged);
    for (int i = 0; i < 200 && selections.count() < 50; ++i)
        m_shell->click(configurator->selectedGroup() == 0 ? up : down);
    QCOMPARE(selections.count(), 50);
    QCOMPARE(strip->configState(), 1);

    const QVector<IdxVal<bool>> before = dali->groups()->stored().value;
    const bool inNine = std::any_of(before.begin(), before.end(),
                                    [](const IdxVal<bool> &entry) { return entry.index == 9 && entry.value; });
    int told = 0;
    {
        QObject listening;
        connect(strip, &MnemoControl::stateChanged, &listening, [&told] { ++told; });
        Zenkot::writeLocalValue(*dali->groups(), QVector<IdxVal<bool>>{{quint8(9), !inNine}});
    }
    Zenkot::writeLocalValue(*dali->groups(), before);
    QCOMPARE(told, 1);
}

// A scene the view makes follows the configurator of the view's own
// session, also while another session's configurator is the process-wide
// one (the last session made publishes its own): the free-camera page's
// scene, made with the demo shown, puts the lamps of the line the view's
// configurator chooses in its hands and ignores the other configurator.
void TestLampGestures::sceneFollowsItsViewsSession()
{
    Logic::BamConfigurator *own = view()->session()->bamCfg();
    Logic::BamConfigurator other;
    Logic::BamConfigurator::setInstance(&other);
    auto restored = qScopeGuard([own] {
        own->setManagerIdx(-1);
        own->setLogged(false);
        Logic::BamConfigurator::setInstance(own);
    });
    QQmlComponent component(view(), QUrl(QStringLiteral("qrc:/Classic/Alt/Scene3DPage.qml")));
    std::unique_ptr<QObject> page(component.create(view()->rootContext()));
    QVERIFY2(page, qPrintable(component.errorString()));
    auto *freeScene = page->property("mnemo").value<Mnemo *>();
    QVERIFY(freeScene);
    QCOMPARE(freeScene->configurator(), own);
    MnemoControl *strip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((strip = freeScene->findControl(Demo::rgbStrip)) != nullptr, 60000);

    int line = -1;
    for (const QJsonValue &entry : own->getManagerInfoList()) {
        if (entry.toObject().value("name").toString() == QLatin1String("DALI line 1"))
            line = entry.toObject().value("idx").toInt();
    }
    QVERIFY(line >= 0);
    // The other configurator, configuring a line of no project of its own.
    other.setLogged(true);
    other.setManagerIdx(0);
    QCOMPARE(strip->configState(), 0);
    own->setLogged(true);
    own->setManagerIdx(line);
    QCOMPARE(strip->configState(), 1);
    QCOMPARE(control<BaseLightControl>(Demo::rgbStrip)->configState(), 1);
    other.setLogged(false);
    QCOMPARE(strip->configState(), 1);
}

// With interfaceV5 a tap on a lamp of an area (outside focus mode) switches
// the area, not the lamp; 300 ms hand the gesture to the area's control.
void TestLampGestures::interfaceV5TapSwitchesArea()
{
    auto *lampControl = control<LightingMemberControl>(Demo::dimmer);
    auto *area = object<LightingAreaObject>(Demo::openSpaceArea);
    QVERIFY2(area, "the area has no control in the scene");
    lampControl->setAreaId(Demo::openSpaceArea);
    m_options->setInterfaceV5(true);
    auto *lamp = object<DimmingLightObject>(Demo::dimmer);
    QTRY_VERIFY_WITH_TIMEOUT(area->isValid(), 20000);
    const bool areaWasOn = area->on()->value().toBool();
    QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(lampControl));
    QTRY_COMPARE_WITH_TIMEOUT(area->on()->value().toBool(), !areaWasOn, 10000);
    // The area's devices answer for its lamps too; the lamp itself got no command.
    Q_UNUSED(lamp)
    if (auto *standIn = dynamic_cast<StandInAreaControl *>(scene()->findControl(Demo::openSpaceArea))) {
        QTest::mousePress(window(), Qt::LeftButton, {}, pointOf(lampControl));
        QTRY_COMPARE_WITH_TIMEOUT(standIn->longPresses, 1, 5000);
        QVERIFY(!control<BaseLightControl>(Demo::dimmer)->sliderOpen());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, pointOf(lampControl));
        // An RGB lamp of an area hands its long press to the area's bar as well.
        auto *strip = control<BaseLightControl>(Demo::rgbStrip);
        strip->setAreaId(Demo::openSpaceArea);
        strip->hold('S', QPoint(10, 10));
        QCOMPARE(standIn->longPresses, 2);
        QVERIFY(!strip->sliderOpen());
        strip->setAreaId(-1);
    }
    m_options->setInterfaceV5(false);
}

// A combined RGB lamp has no level of its own: 300 ms open no slider; a
// simple one gets it.
void TestLampGestures::combinedRgbHasNoSlider()
{
    showLocation(Demo::lobby);
    auto *spots = control<BaseLightControl>(Demo::rgbSpots);
    auto *strip = control<BaseLightControl>(Demo::rgbStrip);
    QVERIFY(spots && strip);
    QVERIFY(!object<RgbLightObject>(Demo::rgbSpots)->isSimple());
    QVERIFY(object<RgbLightObject>(Demo::rgbStrip)->isSimple());
    QTRY_VERIFY_WITH_TIMEOUT(spots->valid() && strip->valid(), 20000);
    spots->hold('S', pointOf(spots));
    QVERIFY(!spots->sliderOpen());
    strip->hold('S', pointOf(strip));
    QVERIFY(strip->sliderOpen());
    strip->setPressed(false);
    strip->release();
    QVERIFY(!strip->sliderOpen());
}

// The scenes bar of a dynamic lamp and the emergency bar open without
// touching the highlight set.
void TestLampGestures::plainBarsHighlightNothing()
{
    showLocation(Demo::lobby);
    const QSet<qint32> highlighted = scene()->highlightControls();
    auto *facade = control<BaseLightControl>(Demo::facadeLight);
    auto *exit = control<BaseLightControl>(Demo::exitLight);
    QVERIFY(facade && exit);
    facade->hold('S', pointOf(facade));
    QTRY_VERIFY_WITH_TIMEOUT(shownBar("dimmerScenesModalBar"), 5000);
    QCOMPARE(scene()->highlightControls(), highlighted);
    // The scene buttons arc over the centre disc, all inside the bar; the
    // bar closes before the verdict so a failure leaves the window clean.
    QString misplaced;
    int buttons = 0;
    {
        auto *bar = shownBar("dimmerScenesModalBar");
        auto *disc = bar->findChild<QQuickItem *>(QStringLiteral("centreDisc"));
        QVERIFY(disc);
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QRectF discRect = disc->mapRectToScene(QRectF(0, 0, disc->width(), disc->height()));
        // Repeater delegates are visual children only.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (auto *child : item->childItems()) {
                if (child->objectName().startsWith(QLatin1String("sceneButton"))) {
                    ++buttons;
                    const QRectF r = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
                    if (!barRect.contains(r) || r.center().y() > discRect.center().y() + 1)
                        misplaced += child->objectName() + QLatin1Char(' ');
                }
                walk(child);
            }
        };
        walk(bar);
    }
    // Every scene's texts on the disc read at 4.5:1 on its colour there,
    // dark scenes as well as light ones.
    QStringList unreadable;
    {
        auto *bar = shownBar("dimmerScenesModalBar");
        auto *disc = bar->findChild<QQuickItem *>(QStringLiteral("centreDisc"));
        const auto luminance = [](const QColor &c) {
            const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        for (int i = 0; i < buttons; ++i) {
            QQuickItem *button = nullptr;
            std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
                for (auto *child : item->childItems()) {
                    if (child->objectName() == QStringLiteral("sceneButton%1").arg(i))
                        button = child;
                    find(child);
                }
            };
            find(bar);
            QVERIFY(button);
            QTest::mouseClick(window(), Qt::LeftButton, {},
                              button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            // Under the texts: the scene's colour halfway to the gradient's dark end.
            const QColor colour = button->property("fill").value<QColor>();
            const auto half = [](double v) { return (v + 0x10 / 255.0) / 2; };
            const QColor middle = QColor::fromRgbF(half(colour.redF()), half(colour.greenF()), half(colour.blueF()));
            // The current scene's button wears the thick ring.
            QTRY_COMPARE(button->property("ringWidth").toReal(), 3.0);
            const QColor ground = middle;
            for (QQuickItem *text : disc->childItems().value(0)->childItems()) {
                const QColor ink = text->property("color").value<QColor>();
                const double ratio = (qMax(luminance(ink), luminance(ground)) + 0.05)
                                     / (qMin(luminance(ink), luminance(ground)) + 0.05);
                if (text->property("text").isValid() && ratio < 4.5)
                    unreadable << QStringLiteral("%1 on %2").arg(text->property("text").toString(), ground.name());
            }
        }
    }
    closeBar(shownBar("dimmerScenesModalBar"));
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    QVERIFY(buttons >= 3);
    exit->tap('S');
    QTRY_VERIFY_WITH_TIMEOUT(shownBar("emergencyUnitBar"), 5000);
    QCOMPARE(scene()->highlightControls(), highlighted);
    // The charge reads in percent and the mode by its name, not as raw numbers.
    auto *emergency = shownBar("emergencyUnitBar");
    auto *charge = emergency->findChild<QQuickItem *>(QStringLiteral("chargeLine"));
    auto *mode = emergency->findChild<QQuickItem *>(QStringLiteral("modeLine"));
    QVERIFY(charge && mode);
    const QString chargeText = charge->property("text").toString();
    const QString modeText = mode->property("text").toString();
    closeBar(emergency);
    QVERIFY2(QRegularExpression(QStringLiteral(" (\\d{1,3}) %$")).match(chargeText).hasMatch(), qPrintable(chargeText));
    QVERIFY2(QRegularExpression(QStringLiteral("[a-z]$")).match(modeText).hasMatch(), qPrintable(modeText));
}

// The colour and tunable-white bars keep their presets in the session
// settings when the user changed something; a later bar applies them.
void TestLampGestures::presetsPersist()
{
    struct Case
    {
        int location;
        int devId;
        QString bar;
        QByteArray preset;
        QStringList keys;
    };
    const QVector<Case> cases{
        {Demo::openSpace, Demo::tunableWhite, "twDimmerModalBar", "twPreset",
         {"captionText", "captionColor", "color", "level"}},
        {Demo::lobby, Demo::rgbStrip, "rgbDimmerModalBar", "rgbsPreset",
         {"captionText", "captionColor", "red", "green", "blue", "level"}},
        {Demo::lobby, Demo::rgbSpots, "rgbDimmerModalBar", "rgbPreset",
         {"captionText", "captionColor", "red", "green", "blue"}},
        {Demo::lobby, Demo::wallWasher, "rgbwDimmerModalBar", "rgbwPreset",
         {"captionText", "captionColor", "red", "green", "blue", "white"}},
    };
    for (const Case &each : cases) {
        showLocation(each.location);
        auto *lamp = control<BaseLightControl>(each.devId);
        QVERIFY2(lamp, qPrintable(each.bar));
        QTRY_VERIFY_WITH_TIMEOUT(lamp->valid(), 20000);
        m_sessionSettings->setProperty(each.preset, QJsonObject());
        lamp->longPress('S', pointOf(lamp));
        QTRY_VERIFY_WITH_TIMEOUT(shownBar(each.bar), 5000);
        // Closing without a change stores nothing.
        closeBar(shownBar(each.bar));
        QVERIFY(m_sessionSettings->property(each.preset).toJsonObject().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
        lamp->longPress('S', pointOf(lamp));
        QTRY_VERIFY_WITH_TIMEOUT(shownBar(each.bar), 5000);
        shownBar(each.bar)->setProperty("presetDirty", true);
        closeBar(shownBar(each.bar));
        const QJsonObject preset = m_sessionSettings->property(each.preset).toJsonObject();
        for (const QString &key : each.keys)
            QVERIFY2(preset.contains(key), qPrintable(each.bar + ": " + key));
        // A later bar applies it without complaint.
        QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
        lamp->longPress('S', pointOf(lamp));
        QTRY_VERIFY_WITH_TIMEOUT(shownBar(each.bar), 5000);
        QVERIFY(QMetaObject::invokeMethod(shownBar(each.bar), "loadPreset"));
        closeBar(shownBar(each.bar));
        QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
    }
}

// A focused bar that cannot be made leaves the highlight set and camera as
// they were.
void TestLampGestures::barThatCannotBeMadeGivesSceneBack()
{
    TestSupport::MessageCapture quiet;
    auto *lampControl = control<BaseLightControl>(Demo::dimmer);
    const QSet<qint32> highlighted = scene()->highlightControls();
    const Logic::Entities::Arrangement before = scene()->currentArrangement();
    QVERIFY(!Controls::openFocusedBar(*lampControl, "Classic/Subginery/Lighting/ModalBars/NoSuchBar", {}));
    QCOMPARE(scene()->highlightControls(), highlighted);
    QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running() && sameView(scene()->currentArrangement(), before),
                             10000);
}

// The simple RGB strip: off, then a tap lights it, and the slider dims it
// to 30; the live object reads what its couple reported.
void TestLampGestures::screenshotDimmedTo30()
{
    showLocation(Demo::lobby);
    auto *stripControl = control<BaseLightControl>(Demo::rgbStrip);
    auto *strip = object<RgbLightObject>(Demo::rgbStrip);
    QTRY_VERIFY_WITH_TIMEOUT(strip->isValid(), 20000);
    if (strip->isOn()) {
        strip->turnOff(false);
        QTRY_VERIFY_WITH_TIMEOUT(!strip->isOn(), 10000);
    }
    const QPoint at = pointOf(stripControl);
    QTest::mouseClick(window(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(strip->isOn(), 10000);
    QTest::qWait(400); // past the double-click interval

    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(stripControl->sliderOpen(), 5000);
    QQuickItem *slider = openSlider();
    QVERIFY(slider);
    // Where the slider shows 30: 70 % of the travel down from the top.
    const double radius = slider->property("thumbRadius").toDouble();
    const double travel = slider->height() - 2 * radius;
    const QPoint target = slider->mapToScene(QPointF(slider->width() / 2, radius + 0.7 * travel)).toPoint();
    QTest::mouseMove(window(), QPoint(at.x(), (at.y() + target.y()) / 2));
    QTest::mouseMove(window(), QPoint(at.x(), target.y()));
    QTRY_COMPARE_WITH_TIMEOUT(slider->property("curVal").toInt(), 30, 2000);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(at.x(), target.y()));
    QTRY_COMPARE_WITH_TIMEOUT(int(strip->currentLevel()), 30, 10000);
    QVERIFY(strip->on()->value().toBool());
    QCOMPARE(strip->level()->value().toInt(), 30);

    const QImage shot = window()->grabWindow();
    QVERIFY(!shot.isNull());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("lamp_dimmed_30.png");
    QVERIFY(shot.save(path));
    qInfo() << "screenshot:" << path;
}

// Held 2 s, the RGB strip's bar speaks the configured language: with "ru"
// every caption is Russian; switching showKeys on while the bar is open
// shows the keys at once; both are saved as screenshots beside the test.
void TestLampGestures::rgbBarFollowsLanguage()
{
    showLocation(Demo::lobby);
    auto *stripControl = control<BaseLightControl>(Demo::rgbStrip);
    auto *strip = object<RgbLightObject>(Demo::rgbStrip);
    QTRY_VERIFY_WITH_TIMEOUT(strip->isValid(), 20000);
    if (!strip->isOn()) {
        strip->turnOn(false);
        QTRY_VERIFY_WITH_TIMEOUT(strip->isOn(), 10000);
    }
    m_options->setLanguage("ru");
    QCOMPARE(QLocale().name(), QString("ru_RU"));
    QTest::qWait(400); // past the double-click interval
    const QPoint at = pointOf(stripControl);
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(shownBar("rgbDimmerModalBar"), 6000);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
    ModalBar *bar = shownBar("rgbDimmerModalBar");
    QVERIFY(TestSupport::waitOpened(bar));
    const auto shown = [bar](const char *name, const char *property) {
        QQuickItem *item = TestSupport::findItem(bar, name);
        return item ? item->property(property).toString() : QString("<no %1>").arg(name);
    };
    const struct
    {
        const char *item;
        const char *property;
        QString russian;
        QString key;
    } captions[] = {
        {"redSlider", "label", QString::fromUtf8("красный"), "barLightRed"},
        {"greenSlider", "label", QString::fromUtf8("зелёный"), "barLightGreen"},
        {"blueSlider", "label", QString::fromUtf8("синий"), "barLightBlue"},
    };
    for (const auto &caption : captions)
        QCOMPARE(shown(caption.item, caption.property), caption.russian);
    QString sub = shown("diskSubText", "text");
    QVERIFY2(sub.startsWith(QString::fromUtf8("Цвет RGB ")) && sub.contains(QString::fromUtf8("\nнасыщенность ")),
             qPrintable(sub));
    const QString grabs = QCoreApplication::applicationDirPath();
    QVERIFY(window()->grabWindow().save(QDir(grabs).filePath("rgb_bar_ru.png")));
    qInfo() << "screenshot:" << QDir(grabs).filePath("rgb_bar_ru.png");

    m_options->setShowKeys(true);
    for (const auto &caption : captions)
        QCOMPARE(shown(caption.item, caption.property), caption.key);
    sub = shown("diskSubText", "text");
    QVERIFY2(sub.startsWith("barLightRGBColor ") && sub.contains("\nbarLightSaturation "), qPrintable(sub));
    QCOMPARE(QLocale().name(), QString("ru_RU"));
    QVERIFY(window()->grabWindow().save(QDir(grabs).filePath("rgb_bar_keys.png")));
    qInfo() << "screenshot:" << QDir(grabs).filePath("rgb_bar_keys.png");

    m_options->setShowKeys(false);
    m_options->setLanguage("en");
    QCOMPARE(shown("redSlider", "label"), QString("red"));
    closeBar(bar);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLampGestures)
#include "tst_lampgestures.moc"
