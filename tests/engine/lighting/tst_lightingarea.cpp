// The lighting area on the real main window with the embedded demo running
// through the real session (its couples answer in process): the area
// control collects its lamps and sensors, paints its graph and marker,
// switches the area on a tap and opens its full-screen bar on a 2 s hold
// (with the all-lamps dimmer, DALI limits and the scene's look), or the
// confirmation without interfaceV5; the area's label follows the filter.
#include "engine/charts/chartview.h"
#include "engine/controls/lighting/lightarealabelcontrol.h"
#include "engine/controls/lighting/lightcontrols.h"
#include "engine/controls/lighting/lightingareacontrol.h"
#include "engine/controls/lighting/lightingcolors.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/modalbar.h"
#include "engine/qmlglobal.h"
#include "engine/quoraudio.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/switchinglightobject.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/lbkfunitbase.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/shelltesting.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Controls::BaseLightControl;
using Controls::LightingAreaControl;
using Logic::Entities::LightingAreaObject;

namespace {


// The DALI devices of the area's lamps: dimmer, relay, tunable white.
constexpr int daliLamps[] = {101, 102, 103};
// Their minimum and maximum level units (the numbers under a device class id).
constexpr int daliMinLevel = 18;
constexpr int daliMaxLevel = 20;

// Counts, while it lives, the sets that reach the minimum and maximum level
// units of the area's DALI devices on the gateway side.
class DaliLevelSets : public QObject
{
public:
    explicit DaliLevelSets(const Logic::Entities::LbkEntities &model)
    {
        for (int id : daliLamps) {
            const auto couple = model.provider(id);
            if (!couple)
                continue;
            for (auto *unit : couple->findChildren<Zenkot::LbkFUnitBase *>(QString(), Qt::FindDirectChildrenOnly)) {
                const int number = unit->classId() - couple->classId();
                if (number != daliMinLevel && number != daliMaxLevel)
                    continue;
                ++units;
                connect(unit, &QMutable::changed, this, [this] { ++count; });
            }
        }
    }
    int units = 0;
    int count = 0;
};

// Sends the area bar's file nowhere, so that creating it fails.
class MissingBar : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("LightAreaBarv5.qml")))
            return QUrl(QStringLiteral("qrc:/Classic/Nowhere/LightAreaBarv5.qml"));
        return url;
    }
};

QVector<int> ids(const QVector<BaseLightControl *> &controls)
{
    QVector<int> list;
    for (const BaseLightControl *control : controls)
        list << control->devId();
    return list;
}

} // namespace

class TestLightingArea : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    System::CoreOptions *m_options = nullptr;
    QuorView *m_view = nullptr;
    bool m_barsMade = false;

    Mnemo *mnemo() const { return m_view->window->findChild<Mnemo *>("Mnemo"); }
    RootUIControl *root() const { return m_view->rootUI(); }
    SubgineryState *lighting() const { return root()->subgStates().at(0); }
    LightingAreaControl *areaControl() const
    {
        return qobject_cast<LightingAreaControl *>(mnemo()->findControl(Demo::openSpaceArea));
    }
    LightingAreaObject *area() const { return areaControl() ? areaControl()->equipment() : nullptr; }
    template<typename T>
    T *object(int id) const
    {
        MnemoControl *control = mnemo()->findControl(id);
        return control ? qobject_cast<T *>(control->equipment()) : nullptr;
    }
    QQuickItem *container() const
    {
        return m_view->rootContext()->contextProperty("dynBarsContainer").value<QQuickItem *>();
    }
    QList<ModalBar *> openBars(const QString &objectName) const
    {
        return TestSupport::openBars(container(), objectName, TestSupport::ClosingBars::LeftOut);
    }
    static QQuickItem *findItem(QQuickItem *root, const QString &name) { return TestSupport::findItem(root, name); }
    void click(QQuickItem *item, qreal fractionX = 0.5)
    {
        QVERIFY(item);
        const QPointF at = item->mapToScene(QPointF(item->width() * fractionX, item->height() / 2));
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    }
    // The window's pixels now.
    QImage screenshot(const QString &name)
    {
        QImage image = m_view->window->grabWindow();
        image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        return image;
    }
    void showLighting(SubgineryState::Enum state, int layer)
    {
        lighting()->changeState(state);
        lighting()->setLayer(layer);
        QTRY_COMPARE(lighting()->state(), state);
    }
    // Where the window shows the area's marker.
    QPoint areaOnScreen()
    {
        const MnemoModel *model = areaControl()->model();
        const QVector3D at = mnemo()->labelToScreen(model->id(), Demo::openSpaceArea);
        return mnemo()->mapToScene(QPointF(at.x(), at.y())).toPoint();
    }
    // The area bar through the control's 2 s hold.
    ModalBar *openAreaBar()
    {
        m_barsMade = true;
        areaControl()->longPress('S', QPoint());
        return areaControl()->bar();
    }
    void closeAreaBar()
    {
        if (ModalBar *bar = areaControl()->bar()) {
            bar->close();
            QTRY_VERIFY(!areaControl()->bar());
        }
        QTRY_VERIFY(openBars("lightAreaBarv5").isEmpty());
    }
    // The gateway-side model the demo runs on, in this process.
    Logic::Entities::LbkEntities *gateway() const
    {
        auto *client = dynamic_cast<Synchronizer::ZlxClient *>(m_view->session()->session().client().data());
        Synchronizer::QZlxService *service = client ? client->device() : nullptr;
        return service ? dynamic_cast<Logic::Entities::LbkEntities *>(service->entities().data()) : nullptr;
    }
    // What the demo's DALI device id holds now, as the gateway plays it.
    const Zenkot::JILbkDaliLighting *gear(int id) const
    {
        Logic::Entities::LbkEntities *model = gateway();
        return model ? dynamic_cast<const Zenkot::JILbkDaliLighting *>(model->provider(id).data()) : nullptr;
    }
    std::unique_ptr<DaliLevelSets> countDaliLevelSets() const
    {
        auto sets = std::make_unique<DaliLevelSets>(*gateway());
        return sets->units == 2 * int(std::size(daliLamps)) ? std::move(sets) : nullptr;
    }
    // Waits until the couple reports the level.
    template<typename T>
    bool levelIs(int id, int level)
    {
        T *lamp = object<T>(id);
        return lamp && lamp->level()->value().toInt() == level;
    }

private slots:
    void initTestCase()
    {
        // The demo's devices answer through the gateway-side model, in process.
        Logic::Entities::LbkEntities::install();
        // The window as the program builds it, loading the embedded demo
        // through the real session: the guest logs in with the empty password.
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setInterfaceV5(true);
            options.setLanguage("en");
        }, TestSupport::ShellWindow::User::Guest, TestSupport::LoadMessages::Left);
        m_options = &m_shell->options;
        m_view = m_shell->view();
        QVERIFY(m_view->window);
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));
        QVERIFY(m_shell->waitForProject());
        QVERIFY(mnemo());
        root()->setCurrentLocId(Demo::openSpace);
        QTRY_VERIFY_WITH_TIMEOUT(areaControl() && areaControl()->isPlaced(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(areaControl()->valid(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!mnemo()->animated(), 10000);
    }

    void cleanupTestCase()
    {
        if (m_view && m_view->session())
            m_view->session()->releaseProject();
        m_shell.reset();
    }

    void cleanup()
    {
        if (areaControl())
            closeAreaBar();
        m_options->setInterfaceV5(true);
        m_options->setLaEweryWhere(false);
        m_view->setUrlInterceptor(nullptr);
    }

    // The area gathers its lamps and sensors of the model and tells each
    // its area; the graph is drawn over the lamps.
    void members()
    {
        LightingAreaControl *control = areaControl();
        QVERIFY(control);
        QCOMPARE(QString(control->metaObject()->className()),
                 QString("Quor::Ferlo::Engine::Controls::LightingAreaControl"));
        QCOMPARE(ids(control->lightControls()), QVector<int>({Demo::dimmer, Demo::ceilingLight, Demo::tunableWhite}));
        QCOMPARE(control->lightSensorControls().size(), 1);
        QCOMPARE(control->lightSensorControls().first()->devId(), Demo::lightSensor);
        QCOMPARE(control->presenceSensorControls().size(), 1);
        QCOMPARE(control->presenceSensorControls().first()->devId(), Demo::presenceSensor);
        const std::vector<MnemoControl *> members = control->memberControls();
        QCOMPARE(int(members.size()), control->lightControls().size());
        for (size_t i = 0; i < members.size(); ++i)
            QCOMPARE(members[i], static_cast<MnemoControl *>(control->lightControls()[int(i)]));
        for (const int id :
             {Demo::dimmer, Demo::ceilingLight, Demo::tunableWhite, Demo::lightSensor, Demo::presenceSensor}) {
            auto *member = qobject_cast<Controls::LightingMemberControl *>(mnemo()->findControl(id));
            QVERIFY(member);
            QCOMPARE(member->areaId(), Demo::openSpaceArea);
        }
        QVERIFY(control->graph());
        QCOMPARE(control->graph()->pointIndices.size(), 3);
    }

    // A tap switches the area through the couple and back.
    void tapToggles()
    {
        LightingAreaControl *control = areaControl();
        const bool before = area()->on()->value().toBool();
        control->tap('S');
        QTRY_COMPARE(area()->on()->value().toBool(), !before);
        control->tap('S');
        QTRY_COMPARE(area()->on()->value().toBool(), before);
        // Configuring another manager: no switch.
        control->updateConfigState(true, 99999);
        QCOMPARE(control->configState(), 2);
        QSignalSpy updates(area()->on(), &IStoredChannelProp::updated);
        control->tap('S');
        QTest::qWait(300);
        QCOMPARE(area()->on()->value().toBool(), before);
        control->updateConfigState(false, 99999);
        QCOMPARE(control->configState(), 0);
    }

    // With interfaceV5 a member lamp's 300 ms (outside the focus view) hand
    // the gesture to its area: the area's bar opens, the lamp's slider not.
    void memberHoldOpensAreaBar()
    {
        auto *lamp = qobject_cast<BaseLightControl *>(mnemo()->findControl(Demo::dimmer));
        QVERIFY(lamp);
        QCOMPARE(lamp->areaId(), Demo::openSpaceArea);
        const QColor background = mnemo()->backgroundColor();
        m_barsMade = true;
        lamp->hold('S', QPoint());
        QTRY_VERIFY_WITH_TIMEOUT(areaControl()->bar(), 5000);
        QVERIFY(!lamp->sliderOpen());
        lamp->release();
        closeAreaBar();
        // The bar gives the scene its look back as it goes.
        QTRY_COMPARE(mnemo()->backgroundColor(), background);
    }

    // Graph and marker colours by view, preference, state and pause.
    void colours()
    {
        LightingAreaControl *control = areaControl();
        const Logic::LightingSubgineryColors &palette = currentSkin()->lighting;
        QVERIFY(control->graph());
        showLighting(SubgineryState::EXPANDED, 0);
        QVERIFY(control->isGraphView());
        QVERIFY(!control->isAreaLayer());
        QVERIFY(control->isFullScreenMode()); // shown in the overview

        area()->on()->setValue(true);
        QTRY_VERIFY(area()->on()->value().toBool());
        control->updateColors();
        QCOMPARE(control->graph()->colour, palette.lightingAreaGraphIsOn);
        // The marker is no touch target in the overview.
        QVERIFY(!control->part('S')->drawFlag);
        QCOMPARE(control->part('S')->fill, palette.switchingLightInvisible);

        // Without the preference only active areas show their graph.
        control->setActive(false);
        control->updateColors();
        QCOMPARE(control->graph()->colour, QColor(Qt::transparent));
        m_options->setLaEweryWhere(true);
        control->updateColors();
        QCOMPARE(control->graph()->colour, palette.lightingAreaGraphIsOn);
        control->setActive(true);
        m_options->setLaEweryWhere(false);

        area()->on()->setValue(false);
        QTRY_VERIFY(!area()->on()->value().toBool());
        control->updateColors();
        QCOMPARE(control->graph()->colour, palette.lightingAreaGraphIsOff);

        // Paused: the on colour with a 300 ms flash towards off every 1.5 s.
        area()->setPause(true);
        QTRY_VERIFY(area()->pause()->value().toBool());
        const struct
        {
            qint64 ms;
            double towardsOff;
        } flash[] = {{1500 * 7 + 0, 0.0}, {1500 * 7 + 50, 0.5}, {1500 * 7 + 150, 1.0}, {1500 * 7 + 250, 0.5},
                     {1500 * 7 + 700, 0.0}};
        for (const auto &step : flash) {
            sceneClockMs.store(step.ms);
            control->updateColors();
            QCOMPARE(control->graph()->colour,
                     Controls::LightingColors::mix(palette.lightingAreaGraphIsOn, palette.lightingAreaGraphIsOff,
                                                   step.towardsOff));
            QVERIFY(control->isChanged()); // keeps flashing
        }
        area()->setPause(false);
        QTRY_VERIFY(!area()->pause()->value().toBool());

        // The focus view: the marker on the areas layer only.
        showLighting(SubgineryState::MONOPOLY, 2);
        QVERIFY(control->isAreaLayer());
        QVERIFY(control->isFullScreenMode());
        QVERIFY(control->part('S')->drawFlag);
        control->updateColors();
        QCOMPARE(control->graph()->colour, QColor(Qt::transparent));
        QCOMPARE(control->part('S')->fill, palette.switchingLightInvisible);
        QCOMPARE(control->part('S')->edge, palette.lightingAreaBorder);
        area()->on()->setValue(true);
        QTRY_VERIFY(area()->on()->value().toBool());
        control->updateColors();
        QCOMPARE(control->part('S')->fill, palette.lightingAreaFill);
        lighting()->setLayer(3);
        QVERIFY(!control->isFullScreenMode());
        control->updateColors();
        QCOMPARE(control->part('S')->fill, palette.switchingLightInvisible);
        QCOMPARE(control->part('S')->edge, palette.switchingLightInvisible);
        // Without interfaceV5 the overview shows no area.
        showLighting(SubgineryState::EXPANDED, 0);
        QVERIFY(control->isFullScreenMode());
        m_options->setInterfaceV5(false);
        QVERIFY(!control->isFullScreenMode());
        m_options->setInterfaceV5(true);
        QVERIFY(control->isFullScreenMode());
    }

    void pauseFlash_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("towardsOff");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("ramp") << qint64(60) << 0.6;
        QTest::newRow("top") << qint64(100) << 1.0;
        QTest::newRow("held") << qint64(200) << 1.0;
        QTest::newRow("return") << qint64(230) << 0.7;
        QTest::newRow("gone") << qint64(300) << 0.0;
        QTest::newRow("rest") << qint64(1499) << 0.0;
        QTest::newRow("next period") << qint64(1600) << 1.0;
    }
    void pauseFlash()
    {
        QFETCH(qint64, ms);
        QFETCH(double, towardsOff);
        QVERIFY(qAbs(LightingAreaControl::pauseFlash(ms) - towardsOff) < 1e-9);
    }

    // A real 2 s hold on the area's marker opens the area bar with
    // everything it brings; the all-lamps dimmer dims the dimmable members;
    // closing undoes every step.
    void holdOpensAreaBar()
    {
        LightingAreaControl *control = areaControl();
        showLighting(SubgineryState::MONOPOLY, 2);
        QTRY_VERIFY(!mnemo()->animated());
        const QColor vignetting = mnemo()->vigettingColor();
        const QColor background = mnemo()->backgroundColor();
        const QImage before = screenshot("lightingarea_before.png");

        const QPoint at = areaOnScreen();
        m_barsMade = true;
        QTest::mousePress(m_view->window, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY_WITH_TIMEOUT(control->bar(), 5000);
        QTest::mouseRelease(m_view->window, Qt::LeftButton, Qt::NoModifier, at);
        ModalBar *bar = control->bar();
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QString("lightAreaBarv5"));
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->property("control").value<QObject *>(), static_cast<QObject *>(control));
        QCOMPARE(bar->property("object").value<QObject *>(), static_cast<QObject *>(area()));
        // The control has no name of its own: the location's.
        QCOMPARE(bar->property("areaName").toString(), QString("Open space"));

        // Area and members full screen, the area paused and re-paused every 10 s.
        QVERIFY(control->areaFullScreen());
        for (BaseLightControl *lamp : control->lightControls())
            QVERIFY(lamp->areaFullScreen());
        QVERIFY(control->lightSensorControls().first()->areaFullScreen());
        QVERIFY(control->presenceSensorControls().first()->areaFullScreen());
        QTRY_VERIFY(area()->pause()->value().toBool());
        auto *pauseTimer = bar->findChild<QObject *>("pauseTimer");
        QVERIFY(pauseTimer);
        QCOMPARE(pauseTimer->property("interval").toInt(), LightingAreaControl::pauseRepeatMs);
        QVERIFY(pauseTimer->property("running").toBool());
        QCOMPARE(mnemo()->highlightControls(),
                 QSet<qint32>({Demo::dimmer, Demo::ceilingLight, Demo::tunableWhite, Demo::lightSensor,
                               Demo::presenceSensor, Demo::openSpaceArea}));
        QVERIFY(!mnemo()->useNavigation());
        // The members stay within reach on the scene beside the panel.
        auto *input = m_view->window->findChild<QQuickItem *>("mnemoInputArea");
        QVERIFY(input);
        QTRY_VERIFY(!mnemo()->animated());
        QVERIFY(input->isEnabled());
        QCOMPARE(mnemo()->vigettingColor(), QColor(64, 64, 64));
        QCOMPARE(mnemo()->vigettingRange(), QVector3D(0.3f, 0.7f, 0.0f));
        QCOMPARE(mnemo()->backgroundColor(), QColor("#202020"));
        QCOMPARE(lighting()->layer(), 3);
        // The all-lamps dimmer shows the dimmable members' mean.
        auto *dimmer = bar->property("dimSlider").value<QQuickItem *>();
        QVERIFY(dimmer);
        QVERIFY(object<Logic::Entities::DimmingLightObject>(Demo::dimmer));
        QVERIFY(object<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite));
        QVERIFY(object<Logic::Entities::SwitchingLightObject>(Demo::ceilingLight));
        const int mean =
            (object<Logic::Entities::DimmingLightObject>(Demo::dimmer)->level()->value().toInt()
             + object<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite)->level()->value().toInt())
            / 2;
        QCOMPARE(dimmer->property("value").toInt(), mean);

        // A tap on the dimmer at 30 %: every dimmable member reports 30 from its couple.
        const bool switchingOn = object<Logic::Entities::SwitchingLightObject>(Demo::ceilingLight)->isOn();
        const qreal trackWidth = dimmer->property("trackWidth").toReal();
        auto *thumb = findItem(dimmer, "thumb");
        QVERIFY(thumb);
        const qreal x = thumb->width() / 2 + 0.3 * (trackWidth - thumb->width());
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier,
                          dimmer->mapToScene(QPointF(x, dimmer->height() / 2)).toPoint());
        QCOMPARE(dimmer->property("value").toInt(), 30);
        QTRY_VERIFY_WITH_TIMEOUT(levelIs<Logic::Entities::DimmingLightObject>(Demo::dimmer, 30), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(levelIs<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite, 30), 10000);
        QCOMPARE(object<Logic::Entities::SwitchingLightObject>(Demo::ceilingLight)->isOn(), switchingOn);
        QTRY_COMPARE(dimmer->property("value").toInt(), 30);
        // The panel shows once its fade is over, whenever that comes.
        const QPoint panelPoint(m_view->window->width() - 5, m_view->window->height() / 2);
        QVERIFY(TestSupport::waitOpened(bar));
        QTRY_COMPARE(QColor(m_view->window->grabWindow().pixel(panelPoint)), QColor("#202020"));
        screenshot("lightingarea_during.png");

        // The pause comes again while the bar stays open. The timer's length
        // was read above; a short one shows the repeat without 10 s of waiting.
        QSignalSpy pauses(area()->pause(), &IStoredChannel::permanent);
        constexpr int shortRepeatMs = 300;
        QVERIFY(pauseTimer->setProperty("interval", shortRepeatMs));
        QVERIFY(pauses.wait(shortRepeatMs + 5000));
        QVERIFY(area()->pause()->value().toBool());

        // Closing undoes every step.
        click(findItem(bar, "closeButton"));
        QTRY_VERIFY(!control->bar());
        QVERIFY(!control->areaFullScreen());
        for (BaseLightControl *lamp : control->lightControls())
            QVERIFY(!lamp->areaFullScreen());
        QVERIFY(!control->lightSensorControls().first()->areaFullScreen());
        QTRY_VERIFY(!area()->pause()->value().toBool());
        QVERIFY(mnemo()->highlightControls().isEmpty());
        QVERIFY(mnemo()->useNavigation());
        QCOMPARE(mnemo()->vigettingColor(), vignetting);
        QCOMPARE(mnemo()->vigettingRange(), QVector3D(0.5f, 0.7f, 0.0f));
        QCOMPARE(mnemo()->backgroundColor(), background);
        QCOMPARE(lighting()->layer(), 2);
        QTRY_VERIFY(openBars("lightAreaBarv5").isEmpty());
        QTRY_VERIFY(!mnemo()->animated());
        QVERIFY(QColor(before.pixel(panelPoint)) != QColor("#202020"));
        QTRY_VERIFY(QColor(m_view->window->grabWindow().pixel(panelPoint)) != QColor("#202020"));
        screenshot("lightingarea_after.png");
    }

    // The mean counts dimmable lamps only (80 and 41 make 60, the switching
    // lamp left out) and follows the members while the bar is open.
    void averageLevel()
    {
        LightingAreaControl *control = areaControl();
        object<Logic::Entities::DimmingLightObject>(Demo::dimmer)->setLevel(80, false);
        object<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite)->setLevel(41, false);
        QTRY_VERIFY_WITH_TIMEOUT(levelIs<Logic::Entities::DimmingLightObject>(Demo::dimmer, 80), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(levelIs<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite, 41), 10000);
        // No bar: nothing to write to.
        control->calcAverageLight();
        ModalBar *bar = openAreaBar();
        QVERIFY(bar);
        auto *dimmer = bar->property("dimSlider").value<QQuickItem *>();
        QCOMPARE(dimmer->property("value").toInt(), 60);
        object<Logic::Entities::DimmingLightObject>(Demo::dimmer)->setLevel(20, false);
        QTRY_COMPARE_WITH_TIMEOUT(dimmer->property("value").toInt(), 30, 10000);
    }

    // The DALI limits go to every member's DALI device, each as one set of
    // the level byte through the device's send path to its couple.
    void daliLimits()
    {
        LightingAreaControl *control = areaControl();
        QStringList dali;
        for (BaseLightControl *lamp : control->lightControls()) {
            if (lamp->isDali())
                dali << QString::number(lamp->devId());
        }
        QCOMPARE(dali, QStringList({"201", "202", "203"}));
        const auto sets = countDaliLevelSets();
        QVERIFY(sets);
        control->saveDaliMax(90);
        control->saveDaliMin(10);
        // 90 % and 10 % on the logarithmic curve.
        for (int id : daliLamps) {
            QVERIFY(gear(id));
            QTRY_COMPARE_WITH_TIMEOUT(int(gear(id)->maxLevelRaw()), 250, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(int(gear(id)->minLevelRaw()), 170, 10000);
        }
        QTest::qWait(300);
        QCOMPARE(sets->count, 6);
    }

    // A confirmation of the area bar that the user cancels sends nothing;
    // the same confirmation accepted sends (so the route is the real one),
    // with the confirmation chime.
    void cancelledConfirmation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("DALI minimum") << "daliMinButton";
        QTest::newRow("DALI maximum") << "daliMaxButton";
        QTest::newRow("occupancy level") << "occupancyApplyButton";
    }
    void cancelledConfirmation()
    {
        QFETCH(QString, button);
        const bool level = button == "occupancyApplyButton";
        constexpr int levelAction = 2;
        if (level) {
            area()->occupancyAction()->setValue(levelAction);
            area()->occupancyLevel()->setValue(70.0);
            QTRY_COMPARE_WITH_TIMEOUT(int(area()->occupancyAction()->stored().value), levelAction, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(qRound(area()->occupancyLevel()->stored().value), 70, 10000);
        }
        ModalBar *bar = openAreaBar();
        QVERIFY(bar);
        auto *dimmer = bar->property("dimSlider").value<QQuickItem *>();
        QVERIFY(dimmer);
        dimmer->setProperty("value", 40);
        const auto sets = countDaliLevelSets();
        QVERIFY(sets);

        const auto confirmation = [this, bar, &button]() -> ModalBar * {
            click(findItem(bar, button));
            if (!QTest::qWaitFor([this] { return openBars("confirmModalBar").size() == 1; }, 5000))
                return nullptr;
            return openBars("confirmModalBar").first();
        };
        QSignalSpy chimes(m_view->audio()->cue(QuorAudio::Confirm), &QuorCue::stateChanged);
        const auto chimed = [&chimes] {
            for (const QList<QVariant> &arguments : chimes)
                if (arguments.at(0).value<QuorCue::State>() == QuorCue::Playing)
                    return true;
            return false;
        };
        ModalBar *confirm = confirmation();
        QVERIFY(confirm);
        click(findItem(confirm, "rejectButton"));
        QTRY_VERIFY(openBars("confirmModalBar").isEmpty());
        // Give a write the time to come back from the couple.
        QTest::qWait(1000);
        QCOMPARE(sets->count, 0);
        QVERIFY(!chimed());
        if (level)
            QCOMPARE(qRound(area()->occupancyLevel()->stored().value), 70);

        // The dimmer follows the members while the bar is open.
        const int value = qRound(dimmer->property("value").toDouble());
        QVERIFY(value != 70);
        confirm = confirmation();
        QVERIFY(confirm);
        click(findItem(confirm, "acceptButton"));
        QTRY_VERIFY(openBars("confirmModalBar").isEmpty());
        // Heard where the window's private sound server runs.
        if (TestSupport::PrivatePulse::installed())
            QTRY_VERIFY(chimed());
        if (level)
            QTRY_COMPARE_WITH_TIMEOUT(qRound(area()->occupancyLevel()->stored().value), value, 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(sets->count, 3, 10000); // the three DALI lamps
    }

    // Once the bar has closed, a member's change writes nothing: not the
    // closing bar's dimmer, not the other members, not the area.
    void memberChangeAfterClose()
    {
        LightingAreaControl *control = areaControl();
        ModalBar *bar = openAreaBar();
        QVERIFY(bar);
        QPointer<QQuickItem> dimmer = bar->property("dimSlider").value<QQuickItem *>();
        QVERIFY(dimmer);
        BaseLightControl *member = control->lightControls().first();
        QCOMPARE(member->devId(), Demo::dimmer);
        // Right after the area reacted to the close, while the bar still exists.
        bool checked = false;
        connect(bar, &ModalBar::closed, this, [&] {
            QVERIFY(!control->bar());
            QVERIFY(dimmer);
            dimmer->setProperty("value", 3);
            emit member->equipment()->stateChanged(member->equipment(), QByteArray());
            QCOMPARE(dimmer->property("value").toInt(), 3);
            checked = true;
        });
        closeAreaBar();
        QVERIFY(checked);
        QTRY_VERIFY_WITH_TIMEOUT(!area()->pause()->value().toBool(), 10000);

        const auto sets = countDaliLevelSets();
        QVERIFY(sets);
        const int tunable =
            object<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite)->level()->value().toInt();
        const int next =
            object<Logic::Entities::DimmingLightObject>(Demo::dimmer)->level()->value().toInt() == 55 ? 56 : 55;
        object<Logic::Entities::DimmingLightObject>(Demo::dimmer)->setLevel(uint(next), false);
        QTRY_VERIFY_WITH_TIMEOUT(levelIs<Logic::Entities::DimmingLightObject>(Demo::dimmer, next), 10000);
        QTest::qWait(500);
        QCOMPARE(sets->count, 0);
        QVERIFY(levelIs<Logic::Entities::TunableWhiteLightObject>(Demo::tunableWhite, tunable));
        QVERIFY(!area()->pause()->value().toBool());
        QVERIFY(!control->bar());
        QVERIFY(mnemo()->highlightControls().isEmpty());
    }

    // The bar's own contracts: the hold-time slider, the custom scene, the
    // tuning buttons and the profile preview as plain text.
    void barContents()
    {
        ModalBar *bar = openAreaBar();
        QVERIFY(bar);
        QQuickItem *holdTime = findItem(bar, "holdTimeSlider");
        QVERIFY(holdTime);
        QCOMPARE(holdTime->property("from").toInt(), 0);
        QCOMPARE(holdTime->property("to").toInt(), 2540);
        QCOMPARE(holdTime->property("stepSize").toInt(), 10);
        QVariant snapped;
        QMetaObject::invokeMethod(holdTime, "snap", Q_RETURN_ARG(QVariant, snapped), Q_ARG(QVariant, 1234.0));
        QCOMPARE(snapped.toInt(), 1230);
        QCOMPARE(bar->property("customScene").toInt(), 255);

        // The last vacancy entry is the custom scene.
        QMetaObject::invokeMethod(bar, "applyEntry", Q_ARG(QVariant, false), Q_ARG(QVariant, 20));
        QTRY_COMPARE_WITH_TIMEOUT(area()->vacancyScene()->value().toInt(), 255, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->vacancyAction()->stored().value), 2, 10000);
        QMetaObject::invokeMethod(bar, "applyEntry", Q_ARG(QVariant, true), Q_ARG(QVariant, 9));
        QTRY_COMPARE_WITH_TIMEOUT(area()->occupancyScene()->value().toInt(), 5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->occupancyAction()->stored().value), 3, 10000);

        // Sensor buttons: only presence -> Presence; none -> Idle; both -> Combo.
        QMetaObject::invokeMethod(bar, "setTuning", Q_ARG(QVariant, true), Q_ARG(QVariant, false));
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->tuningType()->stored().value), 1, 10000);
        QMetaObject::invokeMethod(bar, "setTuning", Q_ARG(QVariant, false), Q_ARG(QVariant, false));
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->tuningType()->stored().value), 3, 10000);
        click(findItem(bar, "presenceTuningButton"));
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->tuningType()->stored().value), 1, 10000);
        click(findItem(bar, "lightTuningButton"));
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->tuningType()->stored().value), 0, 10000);

        // Profile 2 chosen: written and previewed from the controller's profiles.
        click(findItem(bar, "profileButton2"));
        QTRY_COMPARE_WITH_TIMEOUT(int(area()->currentProfile()->stored().value), 1, 10000);
        QQuickItem *holdLine = findItem(bar, "profileHoldTime");
        QVERIFY(holdLine);
        QCOMPARE(holdLine->property("text").toString(), QString("Hold time: 120"));
        QCOMPARE(holdLine->property("textFormat").toInt(), int(Qt::PlainText));
        QQuickItem *buttonLine = findItem(bar, "buttonLine");
        QVERIFY(buttonLine);
        QCOMPARE(buttonLine->property("textFormat").toInt(), int(Qt::PlainText));

        // The DALI maximum after the confirmation.
        click(findItem(bar, "daliMaxButton"));
        QTRY_COMPARE(openBars("confirmModalBar").size(), 1);
        ModalBar *confirm = openBars("confirmModalBar").first();
        const int value = bar->property("dimSlider").value<QQuickItem *>()->property("value").toInt();
        QCOMPARE(confirm->property("message").toString(),
                 QString("Save %1% as the DALI maximum level of the area's lamps?").arg(value));
        confirm->close();
        QTRY_VERIFY(openBars("confirmModalBar").isEmpty());
    }

    // The lighting side bar's chart button opens the shared chart bar over
    // the group's power chart: the demo's recording is drawn with its
    // reference curve, the economy line shows, the baseline switch redraws
    // the reference, and closing the bar releases the assistant.
    void powerChartFromSideBar()
    {
        showLighting(SubgineryState::EXPANDED, 0);
        QQuickItem *bars = findItem(m_view->window->contentItem(), "leftBars");
        QVERIFY(bars);
        QQuickItem *button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = findItem(bars, "chartButton")) && button->isVisible(), 10000);
        // The side bars may still be settling after the state change: click
        // again until the bar shows.
        for (int i = 0; i < 5 && openBars("dynamicGraphsModalBar").isEmpty(); ++i) {
            click(button);
            (void)QTest::qWaitFor([this] { return !openBars("dynamicGraphsModalBar").isEmpty(); }, 2000);
        }
        QCOMPARE(openBars("dynamicGraphsModalBar").size(), 1);
        ModalBar *bar = openBars("dynamicGraphsModalBar").first();
        auto *chart = qobject_cast<Charts::ChartView *>(findItem(bar, "chart"));
        QVERIFY(chart);
        QCOMPARE(chart->graphs().size(), size_t(2));
        QPointer<Logic::Entities::ChartAssistant> assistant = chart->assistants().front();
        QVERIFY(assistant && assistant->show());
        Charts::Graph *upper = chart->graphs().front();
        Charts::Graph *average = chart->graphs().back();
        QCOMPARE(upper->channel(), int(Charts::Channel::UPPER));
        QTRY_VERIFY_WITH_TIMEOUT(average->points().size() > 1 && average->hasVisibleSegment(), 30000);
        QQuickItem *economy = findItem(bar, "economy");
        QTRY_VERIFY_WITH_TIMEOUT(economy->isVisible(), 30000);
        QVERIFY(economy->property("text").toString().contains(QRegularExpression("\\d")));

        // The power line in the bar's first colour is on the screen.
        const QRect area = chart->mapRectToScene(QRectF(0, 0, chart->width(), chart->height())).toRect();
        const auto drawn = [&] {
            const QImage image = screenshot("power_chart_bar.png");
            for (int y = area.top(); y < area.bottom(); ++y) {
                for (int x = area.left(); x < area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - 0xe5) < 8 && std::abs(c.green() - 0x39) < 8 && std::abs(c.blue() - 0x35) < 8)
                        return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 10000);

        QSignalSpy redrawn(chart, &Charts::ChartView::selectionChanged);
        click(findItem(bar, "baseline_1"));
        QTRY_VERIFY(!redrawn.isEmpty());
        QCOMPARE(assistant->chartDS()->getBaselineType(chart), 1);
        screenshot("power_chart_baseline.png");

        click(findItem(bar, "closeButton"));
        QTRY_VERIFY(openBars("dynamicGraphsModalBar").isEmpty());
        QTRY_VERIFY(!assistant || !assistant->show());
        QTRY_VERIFY(!assistant);
    }

    // Without interfaceV5 the hold asks to store the current luminosity as
    // the target; the answer stores it.
    void confirmWithoutInterfaceV5()
    {
        LightingAreaControl *control = areaControl();
        m_options->setInterfaceV5(false);
        area()->tarLuminosity()->setValue(777);
        QTRY_COMPARE_WITH_TIMEOUT(area()->tarLuminosity()->value().toInt(), 777, 10000);
        const uint luminosity = area()->luminosity()->stored().value;
        control->longPress('S', QPoint());
        QVERIFY(!control->bar());
        QVERIFY(openBars("lightAreaBarv5").isEmpty());
        QTRY_COMPARE(openBars("confirmModalBar").size(), 1);
        ModalBar *confirm = openBars("confirmModalBar").first();
        QCOMPARE(confirm->property("message").toString(),
                 QString("Save current Luminosity %1 to TargetLuminosity?").arg(luminosity));
        QVERIFY(!control->areaFullScreen());
        click(findItem(confirm, "acceptButton"));
        QTRY_COMPARE_WITH_TIMEOUT(area()->tarLuminosity()->value().toUInt(), luminosity, 10000);
        QTRY_VERIFY(openBars("confirmModalBar").isEmpty());
    }

    // The label: only on the areas layer of the focus view; one line per
    // filter, following only the current filter's channels.
    void label()
    {
        m_options->setShowLabels(true);
        auto *labels = m_view->window->findChild<MnemoLabelsArea *>("LabelsArea");
        QVERIFY(labels);
        LightAreaLabelControl *label = nullptr;
        for (MnemoLabelControl *each : labels->labelControls()) {
            if (each->control() && each->control()->devId() == Demo::openSpaceArea)
                label = dynamic_cast<LightAreaLabelControl *>(each);
        }
        QVERIFY(label);
        showLighting(SubgineryState::MONOPOLY, 3);
        QTRY_VERIFY(!label->item());
        lighting()->setLayer(2);
        QTRY_VERIFY(label->item());
        const auto line = [label] { return label->item() ? label->item()->property("value").toString() : QString(); };

        m_options->setLightAreaFilter(System::LightAreaFilter::Name);
        QCOMPARE(line(), QString("Open space area"));

        m_options->setLightAreaFilter(System::LightAreaFilter::PresenceActions);
        area()->occupancyAction()->setValue(3);
        area()->occupancyScene()->setValue(5);
        area()->vacancyAction()->setValue(3);
        QTRY_COMPARE_WITH_TIMEOUT(line(), QString("Occupancy: Scene(5), vacancy: Off"), 10000);

        m_options->setLightAreaFilter(System::LightAreaFilter::State);
        area()->presence()->setValue(true);
        QTRY_VERIFY_WITH_TIMEOUT(line().startsWith("Presence: "), 10000);
        QVERIFY2(line().contains(QRegularExpression("^Presence: (on|off|invalid), luminosity: (\\d+|invalid) lx$")),
                 qPrintable(line()));

        // Moved to the hysteresis: presence no longer writes, hysteresis does.
        m_options->setLightAreaFilter(System::LightAreaFilter::Hysteresis);
        QVERIFY2(line().startsWith("Hysteresis: "), qPrintable(line()));
        label->item()->setProperty("value", "untouched");
        area()->presence()->setValue(!area()->presence()->value().toBool());
        QTest::qWait(1500);
        QCOMPARE(line(), QString("untouched"));
        area()->hysteresis()->setValue(25);
        QTRY_COMPARE_WITH_TIMEOUT(line(), QString("Hysteresis: 25 lx"), 10000);

        m_options->setLightAreaFilter(System::LightAreaFilter::TuningType);
        QVERIFY2(line().startsWith("Tuning: "), qPrintable(line()));
        m_options->setLightAreaFilter(System::LightAreaFilter::State);
        showLighting(SubgineryState::EXPANDED, 0);
        QTRY_VERIFY(!label->item());
    }

    // A bar that cannot be made: nothing opens, nothing is paused or full
    // screen, navigation stays on and the scene looks as before.
    void createBarFails()
    {
        LightingAreaControl *control = areaControl();
        // The engine keeps what it compiled: only a process that made no area
        // bar yet can fail to make one (ctest runs this function alone too).
        if (m_barsMade)
            QSKIP("an area bar was made already; see test_engine_lightingarea_nobar");
        MissingBar interceptor;
        m_view->setUrlInterceptor(&interceptor);
        const QColor vignetting = mnemo()->vigettingColor();
        const QColor background = mnemo()->backgroundColor();
        QTRY_VERIFY(!area()->pause()->value().toBool());
        QSignalSpy pauses(area()->pause(), &IStoredChannel::permanent);
        control->longPress('S', QPoint());
        m_view->setUrlInterceptor(nullptr);
        QVERIFY(!control->bar());
        QVERIFY(!control->areaFullScreen());
        for (BaseLightControl *lamp : control->lightControls())
            QVERIFY(!lamp->areaFullScreen());
        QVERIFY(mnemo()->useNavigation());
        QVERIFY(mnemo()->highlightControls().isEmpty());
        // The colours go back through the scene's colour animations.
        QTRY_COMPARE(mnemo()->vigettingColor(), vignetting);
        QCOMPARE(mnemo()->vigettingRange(), QVector3D(0.5f, 0.7f, 0.0f));
        QTRY_COMPARE(mnemo()->backgroundColor(), background);
        QTest::qWait(500);
        QCOMPARE(pauses.count(), 0);
        QVERIFY(!area()->pause()->value().toBool());
        QVERIFY(openBars("lightAreaBarv5").isEmpty());
    }

    void presenceActionTexts_data()
    {
        QTest::addColumn<bool>("occupancy");
        QTest::addColumn<int>("action");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("scene");
        QTest::addColumn<QString>("text");
        QTest::newRow("occupancy last") << true << 0 << 40.0 << 5 << "Last level";
        QTest::newRow("occupancy level") << true << 2 << 62.5 << 5 << "Level(62.5)";
        QTest::newRow("occupancy scene") << true << 3 << 0.0 << 5 << "Scene(5)";
        QTest::newRow("occupancy 7") << true << 7 << 0.0 << 5 << "Invalid";
        QTest::newRow("vacancy level") << false << 1 << 10.0 << 0 << "Level(10)";
        QTest::newRow("vacancy scene") << false << 2 << 0.0 << 255 << "Scene(255)";
        QTest::newRow("vacancy off") << false << 3 << 0.0 << 2 << "Off";
        QTest::newRow("vacancy -1") << false << -1 << 0.0 << 2 << "Invalid";
    }
    void presenceActionTexts()
    {
        QFETCH(bool, occupancy);
        QFETCH(int, action);
        QFETCH(double, level);
        QFETCH(int, scene);
        QFETCH(QString, text);
        QCOMPARE(occupancy ? LightAreaLabelControl::occupancyText(action, level, uint(scene))
                           : LightAreaLabelControl::vacancyText(action, level, uint(scene)),
                 text);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLightingArea)
#include "tst_lightingarea.moc"
