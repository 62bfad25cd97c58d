// The demo's air-handling unit on the real main window with the embedded
// demo running through the real session (its couples answer in process):
// the on/off levers of its parts, the unit's full-screen view with its bar,
// the parts' labels while it is open, the way back, the configuration guard
// and the pipes, and the failure blink. Screenshots beside the binary.
#include "engine/controls/air/aircontrols.h"
#include "engine/controls/air/airlabelcontrols.h"
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/colorsblocks.h"
#include "logic/entities/climate/airsubginery.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/ductfanobject.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "zenkot/units/jifrlsetter.h"
#include "zenkot/units/storetype.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/scenepicking.h"
#include "engine/shelltesting.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlAbstractUrlInterceptor>
#include <QScopeGuard>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace Quor::Ferlo::Engine::Controls;

namespace {

constexpr const char *unitName = "AHU-1";
constexpr const char *hallUnitName = "AHU-2";

// Sends the unit bar's file nowhere, so that no unit bar can be made.
class MissingUnitBar : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("VentilationModalBar.qml")))
            return QUrl(QStringLiteral("qrc:/Classic/Nowhere/VentilationModalBar.qml"));
        return url;
    }
};

} // namespace

class TestAirWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    bool m_barsMade = false;

    QuorView *view() const { return m_shell->view(); }
    Mnemo *scene() const { return m_shell->scene(); }
    SubgineryState *airState() const { return view()->rootUI()->subgStates()[Bam::SubgineryType::Air]; }

    template<typename T>
    T *controlOf(int id) const
    {
        MnemoControl *control = nullptr;
        (void)QTest::qWaitFor([&] { return (control = scene()->findControl(id)) != nullptr; }, 30000);
        return qobject_cast<T *>(control);
    }
    QList<ModalBar *> unitBars(const QString &name = unitName) const
    {
        return TestSupport::openBars(m_shell->container(), name);
    }
    // Shows a location with the air subginery alone, the camera at rest.
    void showLocation(int location)
    {
        view()->rootUI()->setCurrentLocId(location);
        airState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QTRY_VERIFY(scene()->currentLocationId() == location && !scene()->animator()->running());
    }
    void showPlantRoom() { showLocation(Demo::plantRoom); }
    // Holds the finger on a point past the hold time; the lever then opens.
    void press(const QPoint &point)
    {
        QTest::mousePress(m_shell->window(), Qt::LeftButton, {}, point);
        (void)QTest::qWaitFor([this] { return openLever() != nullptr; }, 10000);
    }
    LeverCtrlBase *openLever() const
    {
        return qobject_cast<LeverCtrlBase *>(TestSupport::findItem(scene(), QStringLiteral("airOnOffTumbler")));
    }
    // A window point where the scene picks the control: the body's centre,
    // or another point of the body where a neighbour's touch box hides it.
    QPoint pickable(MnemoControl *control) const
    {
        const auto *input = scene()->findChild<MnemoInputArea *>();
        const MnemoSurface *body = control->part('S');
        if (!input || !body || !control->model())
            return QPoint();
        const QVector3D centre = body->centroid();
        QVector3D low = centre, high = centre;
        for (const Vertex &v : body->vertices) {
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = qMin(low[axis], v.position()[axis]);
                high[axis] = qMax(high[axis], v.position()[axis]);
            }
        }
        QPoint found;
        (void)QTest::qWaitFor([&] {
            for (int i = 0; i <= 8; ++i) {
                for (int j = 0; j <= 4; ++j) {
                    const QVector3D at(low.x() + (high.x() - low.x()) * (i + 0.5f) / 9.5f, centre.y(),
                                       low.z() + (high.z() - low.z()) * (j + 0.5f) / 5.0f);
                    const QVector3D world = control->model()->position() + at;
                    const QVector4D clip = scene()->projectionMatrix() * scene()->viewMatrix() * QVector4D(world, 1.0f);
                    const QPointF local((clip.x() / clip.w() + 1) / 2 * scene()->width(),
                                        (1 - (clip.y() / clip.w() + 1) / 2) * scene()->height());
                    const QPoint point = scene()->mapToScene(local).toPoint();
                    if (input->pick(input->mapFromScene(point).toPoint()).control == control) {
                        found = point;
                        return true;
                    }
                }
            }
            return false;
        }, 10000);
        return found;
    }
    // The window rectangle of every shown part label of the unit: the
    // balloon drawn above and right of its anchor.
    QMap<QString, QRectF> partLabelRects(const VentilationUnitControl *unit) const
    {
        QMap<QString, QRectF> rects;
        auto *labels = scene()->findChild<MnemoLabelsArea *>();
        if (!labels)
            return rects;
        const qreal halfC = view()->ui()->c() * 0.5;
        QSet<int> ids;
        for (const auto &component : *unit->equipment()->components())
            ids.insert(component->devId());
        for (auto *each : labels->findChildren<AirLabelControl *>()) {
            MnemoLabel *item = each->item();
            const MnemoControl *control = each->control();
            if (!item || !item->isVisible() || !control || !item->contentItem() || !ids.contains(control->devId()))
                continue;
            const QQuickItem *content = item->contentItem();
            const QRectF balloon(0, -(content->height() + halfC), content->width() + halfC, content->height() + halfC);
            rects.insert(control->equipment()->name(), item->mapRectToScene(balloon));
        }
        return rects;
    }
    void closeBar(const QString &name = unitName)
    {
        const QList<ModalBar *> bars = unitBars(name);
        QCOMPARE(bars.size(), 1);
        QPointer<ModalBar> bar = bars.first();
        m_shell->click(TestSupport::findItem(bar, QStringLiteral("closeButton")));
        QTRY_VERIFY(!bar);
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setShowLabels(true);
        }, TestSupport::ShellWindow::User::Guest, TestSupport::LoadMessages::Left);
        QVERIFY(view()->window);
        QVERIFY(QTest::qWaitForWindowExposed(view()->window));
        QVERIFY(m_shell->waitForProject());
        showPlantRoom();
    }

    // Every case but the failing bar's may make a unit bar.
    void init()
    {
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("barThatCannotBeMadeLeavesSceneAsItWas"))
            m_barsMade = true;
    }

    // A failed check returns with its bars open, which every later test
    // would trip over: they are closed before the next one starts.
    void cleanup()
    {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(m_shell->window(), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
        QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
    }

    void cleanupTestCase()
    {
        if (view() && view()->session())
            view()->session()->releaseProject();
        m_shell.reset();
    }

    // A press on the supply fan opens the lever at the fan's state; a move
    // down switches it off through its couple. A press on the damper while
    // it moves opens the lever in the middle, and up sends it open.
    void levers()
    {
        showPlantRoom();
        auto *fan = controlOf<DuctFanControl>(Demo::supplyFan);
        QVERIFY(fan);
        auto *fanObject = fan->equipment();
        QTRY_VERIFY(fan->valid());
        if (!fanObject->on()->stored().value) {
            fanObject->on()->setValue(true);
            QTRY_VERIFY(fanObject->on()->stored().value);
        }
        const QPoint fanPoint = pickable(fan);
        QVERIFY(!fanPoint.isNull());
        press(fanPoint);
        QPointer<LeverCtrlBase> lever = openLever();
        QVERIFY(lever);
        QCOMPARE(lever->value(), LeverCtrlBase::On);
        QVERIFY(m_shell->saveScreenshot("air-fan-lever.png"));
        const QPointF bottom = lever->mapToScene(QPointF(lever->width() / 2, lever->height() - 4));
        QTest::mouseMove(m_shell->window(), bottom.toPoint());
        QTest::mouseRelease(m_shell->window(), Qt::LeftButton, {}, bottom.toPoint());
        QTRY_VERIFY(!lever);
        QTRY_VERIFY(!fanObject->on()->stored().value);
        // Back on for what follows.
        fanObject->on()->setValue(true);
        QTRY_VERIFY(fanObject->on()->stored().value);

        auto *damper = controlOf<AirValveControl>(Demo::supplyDamper);
        QVERIFY(damper);
        auto *valve = damper->equipment();
        QTRY_VERIFY(valve->positionLevel()->stored().isValid());
        // Closing: moving, so the lever starts in the middle.
        valve->motion()->setValue(1);
        QTRY_VERIFY(int(valve->motion()->stored().value) != 0);
        press(pickable(damper));
        lever = openLever();
        QVERIFY(lever);
        QCOMPARE(lever->value(), LeverCtrlBase::Undef);
        const QPointF top = lever->mapToScene(QPointF(lever->width() / 2, 4));
        QTest::mouseMove(m_shell->window(), top.toPoint());
        QCOMPARE(lever->value(), LeverCtrlBase::On);
        QTest::mouseRelease(m_shell->window(), Qt::LeftButton, {}, top.toPoint());
        // Opening, then fully open.
        QTRY_COMPARE_WITH_TIMEOUT(valve->positionLevel()->stored().value, quint16(0), 60000);
    }

    // A tap on the unit opens its bar: the scene darkens around the unit,
    // its body goes, every part enters full screen and its label shows.
    // Switching the supply fan off there shows in its label. Closing puts
    // everything back.
    void unitBar()
    {
        showPlantRoom();
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        QVERIFY(unit);
        QTRY_VERIFY(unit->valid());
        QVERIFY(m_shell->saveScreenshot("air-unit-before.png"));
        const QMatrix4x4 cameraBefore = scene()->viewMatrix();
        const QColor backgroundBefore = scene()->backgroundColor();

        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, pickable(unit));
        QTRY_COMPARE(unitBars().size(), 1);
        QVERIFY(unit->fullScreenMode());
        QTRY_COMPARE(scene()->vigettingColor(), QColor(64, 64, 64));
        QCOMPARE(scene()->vigettingRange(), QVector3D(0.3f, 0.7f, 0.0f));
        QTRY_COMPARE(scene()->backgroundColor(), QColor(Qt::black));
        QVERIFY(!scene()->useNavigation());
        QTRY_COMPARE(unit->part('S')->fill, currentSkin()->lighting.dimmingLightInvisible);
        for (const auto &component : *unit->equipment()->components()) {
            if (auto *air = qobject_cast<BaseAirControl *>(scene()->findControl(component->devId())))
                QVERIFY2(air->fullScreen(), qPrintable(component->name()));
        }
        // The camera goes to the unit's own arrangement.
        QTRY_VERIFY(scene()->viewMatrix() != cameraBefore && !scene()->animator()->running());
        // A second open does nothing.
        unit->openBar(Demo::plantRoom);
        QTest::qWait(200);
        QCOMPARE(unitBars().size(), 1);

        // The supply fan's label lists its values; off shows there.
        auto *fan = controlOf<DuctFanControl>(Demo::supplyFan);
        auto *labels = scene()->findChild<MnemoLabelsArea *>();
        QVERIFY(labels);
        AirLabelControl *fanLabel = nullptr;
        QTRY_VERIFY([&] {
            for (auto *each : labels->findChildren<AirLabelControl *>())
                if (each->control() == fan && each->item())
                    fanLabel = each;
            return fanLabel != nullptr;
        }());
        QVERIFY(m_shell->saveScreenshot("air-unit-open.png"));
        const QString stateOn = Langpack::textOf("engineryDuctFanStateOn");
        const QString stateOff = Langpack::textOf("engineryDuctFanStateOff");
        const auto stateRow = [fanLabel] {
            const QJsonArray rows = fanLabel->properties();
            return rows.isEmpty() ? QString() : rows.first().toObject().value("value").toString();
        };
        QTRY_COMPARE(stateRow(), stateOn);
        fan->equipment()->on()->setValue(false);
        QTRY_COMPARE(stateRow(), stateOff);
        QTRY_VERIFY(airFlagSet(fan->equipment()->noPressureDrop()));
        fan->equipment()->on()->setValue(true);
        QTRY_COMPARE(stateRow(), stateOn);

        // The bar's own commands go through the unit's couple.
        QQuickItem *bar = unitBars().first();
        auto *object = unit->equipment();
        const auto press = [this, bar](const char *name) {
            QQuickItem *button = TestSupport::findItem(bar, QLatin1String(name));
            QVERIFY2(button, name);
            m_shell->click(button);
        };
        press("onButton");
        QTRY_VERIFY(airFlagSet(object->on()));
        press("fanSpeed2");
        QTRY_COMPARE(int(object->fanSpeed()->stored().value), 2);
        press("mode1");
        QTRY_COMPARE(int(object->operationMode()->stored().value), 1);
        QTRY_VERIFY(object->targetTemperature()->stored().isValid());
        const quint16 target = object->targetTemperature()->stored().value;
        press("targetUp");
        QTRY_COMPARE(int(object->targetTemperature()->stored().value), target + 50);
        const bool scheduled = object->scheduled()->stored().value;
        press("scheduledButton");
        QTRY_COMPARE(bool(object->scheduled()->stored().value), !scheduled);
        QVERIFY(!TestSupport::findItem(TestSupport::findItem(bar, "statusLine"), "value")->property("text").toString().isEmpty());

        unitCharts(unit);
        if (QTest::currentTestFailed())
            return;

        closeBar();
        QVERIFY(!unit->fullScreenMode());
        QCOMPARE(scene()->vigettingRange(), QVector3D(0.5f, 0.7f, 0.0f));
        // The skin's vignette, whatever the scene started with.
        QTRY_COMPARE(scene()->vigettingColor(), currentSkin()->application.vignette);
        QTRY_COMPARE(scene()->backgroundColor(), backgroundBefore);
        QVERIFY(scene()->useNavigation());
        QVERIFY(!fan->fullScreen());
        // The parts' labels went with the full screen, and let go of their
        // values: a change now reaches no label.
        QTRY_VERIFY(!fanLabel->item());
        QSet<int> parts;
        for (const auto &component : *unit->equipment()->components())
            parts.insert(component->devId());
        for (auto *each : labels->findChildren<AirLabelControl *>())
            QVERIFY(!parts.contains(each->control()->devId()) || !each->item());
        const QJsonArray rowsAfter = fanLabel->properties();
        const bool running = fan->equipment()->on()->stored().value;
        Zenkot::writeLocalValue(*fan->equipment()->on(), !running);
        QCOMPARE(fanLabel->properties(), rowsAfter);
        Zenkot::writeLocalValue(*fan->equipment()->on(), running);
        QTRY_VERIFY(scene()->viewMatrix() == cameraBefore && !scene()->animator()->running());
        QTRY_VERIFY(!scene()->animator()->instant());
        QVERIFY(m_shell->saveScreenshot("air-unit-after.png"));
    }

    // A unit opened where it stands (a tap in its room) shows every part
    // with a label whole, left of its bar and below the header, clear of
    // the status bar's buttons, and no two balloons cross.
    void readableLabels_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("unitId");
        QTest::addColumn<QString>("screenshot");
        QTest::newRow("AHU-1 in the plant room") << Demo::plantRoom << Demo::ahu1 << "air-unit-labels.png";
        QTest::newRow("AHU-2 in the hall") << Demo::hall << Demo::ahu2 << "air-ahu2-labels.png";
    }
    void readableLabels()
    {
        QFETCH(int, location);
        QFETCH(int, unitId);
        QFETCH(QString, screenshot);
        showLocation(location);
        auto *unit = controlOf<VentilationUnitControl>(unitId);
        QVERIFY(unit);
        QTRY_VERIFY(unit->valid());
        const QString name = unit->equipment()->name();
        const QMatrix4x4 cameraBefore = scene()->viewMatrix();
        const QPoint tap = pickable(unit);
        QVERIFY(!tap.isNull());
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, tap);
        QTRY_COMPARE(unitBars(name).size(), 1);
        QVERIFY(unit->fullScreenMode());
        QTRY_VERIFY(scene()->viewMatrix() != cameraBefore && !scene()->animator()->running());

        int labelled = 0;
        for (const auto &component : *unit->equipment()->components()) {
            labelled += mnemoLabelControlClass(component->type()) == QLatin1String("AirLabelControl") ? 1 : 0;
        }
        QVERIFY(labelled > 0);
        QQuickItem *header = TestSupport::findItem(view()->window->contentItem(), "header");
        const qreal top = header ? header->mapRectToScene(QRectF(0, 0, header->width(), header->height())).bottom() : 0;
        QQuickItem *panel = TestSupport::findItem(unitBars(name).first(), QStringLiteral("panel"));
        QVERIFY(panel);
        const qreal right = panel->mapToScene(QPointF(0, 0)).x();
        QMap<QString, QRectF> rects;
        // The labels come as the parts' values arrive; the camera settles first.
        QTRY_VERIFY2((rects = partLabelRects(unit)).size() == labelled,
                     qPrintable(QStringList(rects.keys()).join(", ") + " of " + QString::number(labelled)));
        QTest::qWait(500);
        rects = partLabelRects(unit);
        QVERIFY(m_shell->saveScreenshot(screenshot));
        const auto where = [&rects](const QString &key) {
            const QRectF r = rects.value(key);
            return QStringLiteral("%1 at %2,%3 %4x%5").arg(key).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        // The status bar's shown buttons (the demo's in the bottom left corner).
        QMap<QString, QRectF> buttons;
        QQuickItem *statusBar = TestSupport::findItem(view()->window->contentItem(), "statusBar");
        QVERIFY(statusBar);
        for (QQuickItem *button : statusBar->childItems()) {
            if (statusBar->isVisible() && button->isVisible() && button->width() > 0 && button->height() > 0)
                buttons.insert(button->objectName(),
                               button->mapRectToScene(QRectF(0, 0, button->width(), button->height())));
        }
        for (auto a = rects.cbegin(); a != rects.cend(); ++a) {
            const QRectF r = a.value();
            for (auto b = buttons.cbegin(); b != buttons.cend(); ++b) {
                const QRectF &button = b.value();
                // Not touching either: a little space between them.
                QVERIFY2(!r.adjusted(-4, -4, 4, 4).intersects(button),
                         qPrintable(where(a.key())
                                    + QStringLiteral(" / %1 at %2,%3 %4x%5")
                                          .arg(b.key())
                                          .arg(button.x())
                                          .arg(button.y())
                                          .arg(button.width())
                                          .arg(button.height())));
            }
            QVERIFY2(r.left() >= 0 && r.top() >= top && r.right() <= right && r.bottom() <= view()->window->height(),
                     qPrintable(where(a.key()) + QStringLiteral(" outside %1..%2 x %3..%4")
                                                     .arg(0).arg(right).arg(top).arg(view()->window->height())));
            for (auto b = std::next(a); b != rects.cend(); ++b)
                QVERIFY2(!r.intersects(b.value()), qPrintable(where(a.key()) + " / " + where(b.key())));
        }
        closeBar(name);
        QTRY_VERIFY(!unit->fullScreenMode() && !scene()->animator()->running());
    }

    // The bar's chart button opens the chart bar of the unit's charting
    // parts in the unit's order, captioned by kind and parameter; the fan's
    // and the supply temperature's pages draw their recorded history, not
    // only the live point, and the fans' charts follow their on state live.
    void unitCharts(VentilationUnitControl *unit)
    {
        using Logic::Entities::ChartAssistant;
        const QDateTime opened = QDateTime::currentDateTime();
        m_shell->click(TestSupport::findItem(unitBars().first(), QStringLiteral("chartButton")));
        QList<ModalBar *> charts;
        QTRY_COMPARE((charts = TestSupport::openBars(m_shell->container(), "dynamicGraphsModalBar")).size(), 1);
        ModalBar *bar = charts.first();
        QCOMPARE(bar->property("captionPrefix").toString(), Langpack::textOf("engineryVentilationUnitCaption"));
        QCOMPARE(bar->property("captionSuffix").toString(), unit->equipment()->projectName());
        // Shown as prefix, a space and suffix.
        QCOMPARE(bar->property("caption").toString(), Langpack::textOf("engineryVentilationUnitCaption") + QLatin1Char(' ')
                                                          + unit->equipment()->projectName());
        const auto assistants =
            TestSupport::chartOwners(bar);
        QStringList names;
        for (const ChartAssistant *assistant : assistants)
            names << assistant->name();
        QCOMPARE(names, (QStringList{"Supply fan", "Exhaust fan", "Supply damper", "Heater valve", "Heater pump",
                                     "Supply temperature", "Supply humidity", "Filter pressure", "Exhaust damper"}));
        const QString onOff = Langpack::textOf("engineryDuctFanStateCaption") + ", " + Langpack::textOf("commonOnOff");
        QCOMPARE(assistants[0]->type(), Langpack::textOf("engineryDuctFanInFlowCaption"));
        QCOMPARE(assistants[0]->param(), onOff);
        QCOMPARE(assistants[1]->type(), Langpack::textOf("engineryDuctFanOutFlowCaption"));
        QCOMPARE(assistants[2]->param(), Langpack::textOf("engineryAirValvePositionLevelCaption") + ", %");
        QCOMPARE(assistants[5]->param(),
                 Langpack::textOf("engineryThermoSensorTemperatureCaption") + QString::fromUtf8(", \u0970C"));
        QCOMPARE(assistants[7]->param(), Langpack::textOf("engineryAirPressureSensorPressureDropCaption")
                                             + Langpack::textOf("engineryAirPressureSensorPressureDropValue")
                                                   .replace("%1", ", "));
        // The supply fan's chart follows the fan.
        auto *fan = controlOf<DuctFanControl>(Demo::supplyFan);
        const Logic::Entities::ChartDSrcReader *reader = assistants[0]->chartDS();
        fan->equipment()->on()->setValue(false);
        QTRY_VERIFY(reader->current().isValid() && reader->current().value == 0.0);
        fan->equipment()->on()->setValue(true);
        QTRY_COMPARE(reader->current().value, 100.0);

        // History drawn: points older than the bar, and the page's colour
        // along the chart. The temperature is shown after a swipe. The chart
        // opens on the period holding now, whose history reaches back only to
        // the period's start (minutes, early in a period): the colour is
        // looked for one period back, which is history all along.
        QVariant colours = bar->property("palette");
        if (colours.userType() == qMetaTypeId<QJSValue>())
            colours = colours.value<QJSValue>().toVariant();
        const QStringList palette = colours.toStringList();
        QCOMPARE(palette.size(), 8);
        for (int page : {0, 5}) {
            QMetaObject::invokeMethod(bar, "showGraphByIndex", Q_ARG(QVariant, page));
            QTRY_COMPARE(bar->property("currentIndex").toInt(), page);
            Charts::Chart *chart = TestSupport::pageChart(bar, page);
            QVERIFY(chart);
            const QDateTime before = opened.addSecs(-60);
            QTRY_VERIFY2(TestSupport::pointsBefore(chart, before) >= 2, qPrintable(assistants[size_t(page)]->name()));
            // Once the opening move to the present has ended (a slide meanwhile is dropped).
            QTRY_VERIFY(!chart->isAnimating());
            const QDateTime back = chart->fvd().addSecs(-qint64(chart->spanSecs()));
            chart->slideGraph(false);
            QTRY_VERIFY(chart->fvd() == back && !chart->isAnimating());
            QVERIFY(chart->lvd() <= QDateTime::currentDateTime());
            // A line along at least half the chart's width.
            const QColor colour(palette.value(page));
            QTRY_VERIFY2(TestSupport::colourPixels(m_shell->window()->grabWindow(), chart, colour) > chart->width() / 2,
                         qPrintable(assistants[size_t(page)]->name()));
            QVERIFY(m_shell->saveScreenshot(QStringLiteral("air-unit-charts-%1.png").arg(page)));
        }
        QVERIFY(m_shell->saveScreenshot("air-unit-charts.png"));
        QPointer<ModalBar> guard = bar;
        bar->close();
        QTRY_VERIFY(!guard || !guard->isVisible());
    }

    // Opened from another location, the scene switches there at once and
    // comes back when the bar closes.
    void unitBarFromElsewhere()
    {
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        QVERIFY(unit);
        view()->rootUI()->setCurrentLocId(Demo::lobby);
        QTRY_VERIFY(scene()->currentLocationId() == Demo::lobby && !scene()->animator()->running());
        unit->openBarInLocation();
        QCOMPARE(view()->rootUI()->currentLocId(), Demo::plantRoom);
        QVERIFY(scene()->animator()->instant());
        QTRY_COMPARE(unitBars().size(), 1);
        QTRY_COMPARE(scene()->currentLocationId(), Demo::plantRoom);
        closeBar();
        QCOMPARE(view()->rootUI()->currentLocId(), Demo::lobby);
        QTRY_COMPARE(scene()->currentLocationId(), Demo::lobby);
        QTRY_VERIFY(!scene()->animator()->instant());
    }

    // The unit's running fans shake while its bar is open, and the scene
    // repaints only where they turn: every pixel of the window as shown
    // matches a whole frame of the same moment, with no trace of where a
    // fan was a step before.
    void shakingFansRepaintedWhereTheyTurn()
    {
        showPlantRoom();
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        QVERIFY(unit);
        QTRY_VERIFY(unit->valid());
        QList<DuctFanControl *> fans;
        for (const auto &component : *unit->equipment()->components()) {
            if (auto *fan = qobject_cast<DuctFanControl *>(scene()->findControl(component->devId())))
                fans << fan;
        }
        QCOMPARE(fans.size(), 2);
        for (DuctFanControl *fan : qAsConst(fans)) {
            if (!fan->equipment()->on()->stored().value)
                fan->equipment()->on()->setValue(true);
        }
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, pickable(unit));
        QTRY_COMPARE(unitBars().size(), 1);
        QVERIFY(TestSupport::waitOpened(unitBars().first()));
        QTRY_VERIFY(!scene()->animator()->running());
        for (DuctFanControl *fan : qAsConst(fans))
            QTRY_VERIFY(fan->shaking());
        // The vignette's fade is over.
        QTest::qWait(1000);

        // Grabbed as shown, then as a whole frame draws the same moment.
        int turning = 0;
        int stale = 0;
        for (int round = 0; round < 6; ++round) {
            const QImage partial = m_shell->window()->grabWindow();
            scene()->repaint();
            const QImage whole = m_shell->window()->grabWindow();
            QTest::qWait(70);
            const QImage partialLater = m_shell->window()->grabWindow();
            scene()->repaint();
            const QImage wholeLater = m_shell->window()->grabWindow();
            QCOMPARE(partial.size(), whole.size());
            for (int y = 0; y < whole.height(); ++y) {
                for (int x = 0; x < whole.width(); ++x) {
                    turning += whole.pixel(x, y) != wholeLater.pixel(x, y);
                    stale += partial.pixel(x, y) != whole.pixel(x, y) || partialLater.pixel(x, y) != wholeLater.pixel(x, y);
                }
            }
            if (stale > 0) {
                QVERIFY(m_shell->saveScreenshot("air-fans-stale.png"));
                break;
            }
        }
        QVERIFY2(turning > 0, "the fans do not turn");
        QVERIFY2(stale == 0, qPrintable(QStringLiteral("%1 pixels keep an older frame's picture").arg(stale)));
        closeBar();
    }

    // The air tab alone shows its group's units by name under it; the
    // chosen one stays in full with its pipes, the others dim, "All units"
    // and a second tap undo the choice, and so does leaving the group alone.
    void unitPicker()
    {
        showPlantRoom();
        QQuickItem *picker = nullptr;
        QTRY_VERIFY((picker = m_shell->item(QStringLiteral("ventUnitPicker"))) && picker->isVisible());
        // The group lists the hall's unit first.
        Logic::Entities::AirObject *group = nullptr;
        for (auto *each : view()->rootUI()->project()->location(Demo::plantRoom)->subgineries())
            group = group ? group : qobject_cast<Logic::Entities::AirObject *>(each);
        QVERIFY(group);
        QStringList listed;
        for (QObject *unit : group->ventilationUnits())
            listed << unit->property("name").toString();
        QCOMPARE(listed, QStringList({hallUnitName, unitName}));
        const auto entry = [picker](int i) {
            return TestSupport::findItem(picker, i < 0 ? QStringLiteral("ventUnitAll") : QStringLiteral("ventUnit_%1").arg(i));
        };
        QCOMPARE(entry(0)->property("text").toString(), QString(unitName));
        QCOMPARE(entry(1)->property("text").toString(), QString(hallUnitName));
        QVERIFY(!entry(2));
        QVERIFY(entry(-1)->property("checked").toBool());

        System::SessionSettings &settings = m_shell->sessionSettings;
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        auto *pipe = controlOf<AirPipeControl>(Demo::supplyPipe);
        QVERIFY(unit && pipe);
        // The scene's full-screen flags (not the unit's own bar view).
        QTRY_VERIFY(unit->isFullScreenMode());
        QTRY_VERIFY(pipe->isFullScreenMode());
        struct Step { int entry; int selected; bool shown; };
        const Step steps[] = {{1, Demo::ahu2, false},
                              {0, Demo::ahu1, true},
                              {0, -1, true},
                              {1, Demo::ahu2, false},
                              {-1, -1, true}};
        for (const Step &step : steps) {
            m_shell->click(entry(step.entry));
            QTRY_COMPARE(settings.selectedVentUnit(), step.selected);
            QTRY_COMPARE(unit->isFullScreenMode(), step.shown);
            QTRY_COMPARE(pipe->isFullScreenMode(), step.shown);
            QVERIFY(entry(step.entry)->property("checked").toBool() == (step.selected != -1 || step.entry < 0));
            if (step.selected == Demo::ahu2)
                QVERIFY(m_shell->saveScreenshot("air-unit-picker.png"));
        }

        m_shell->click(entry(1));
        QTRY_COMPARE(settings.selectedVentUnit(), Demo::ahu2);
        airState()->changeState(SubgineryState::EXPANDED);
        QTRY_VERIFY(!m_shell->item(QStringLiteral("ventUnitPicker")));
        QCOMPARE(settings.selectedVentUnit(), -1);
        showPlantRoom();
    }

    // While configuring, a tap on the unit opens nothing; a tap on its
    // supply pipe still opens the bar.
    void configurationAndPipes()
    {
        showPlantRoom();
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        auto *pipe = controlOf<AirPipeControl>(Demo::supplyPipe);
        QVERIFY(unit);
        QVERIFY(pipe);
        unit->updateConfigState(true, -5);
        QCOMPARE(unit->configState(), 2);
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, pickable(unit));
        QTest::qWait(500);
        QVERIFY(unitBars().isEmpty());
        QVERIFY(!unit->fullScreenMode());

        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, pickable(pipe));
        QTRY_COMPARE(unitBars().size(), 1);
        QVERIFY(unit->fullScreenMode());
        closeBar();
        unit->updateConfigState(false, -1);
        QTRY_VERIFY(!scene()->animator()->running());
    }

    // A failure with the bar closed blinks the unit's body in the alarm
    // colour and keeps it changed.
    void failureBlinks()
    {
        showPlantRoom();
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        QVERIFY(unit);
        auto *failure = unit->equipment()->failure();
        Zenkot::writeLocalValue(*failure, true);
        const QColor alarm = currentSkin()->alarm.intruderSensorSign;
        QTRY_VERIFY(unit->part('S')->fill.rgb() == alarm.rgb());
        QCOMPARE(unit->part('S')->edge, alarm);
        QVERIFY(m_shell->saveScreenshot("air-unit-failure.png"));
        Zenkot::writeLocalValue(*failure, false);
        QTRY_VERIFY(unit->part('S')->fill.rgb() != alarm.rgb());
    }
    // A unit bar that cannot be made: the scene stays where and as it was,
    // navigable, no part in full screen, the cause in the log; nothing is
    // left locked, so the next try makes the bar again (and fails again:
    // the engine keeps a bar file's failure as it keeps a loaded one, so
    // only a process that made no unit bar yet can fail to make one).
    void barThatCannotBeMadeLeavesSceneAsItWas()
    {
        if (m_barsMade)
            QSKIP("a unit bar was made already; see test_engine_airwindow_nobar");
        auto *unit = controlOf<VentilationUnitControl>(Demo::ahu1);
        QVERIFY(unit);
        QTRY_VERIFY(unit->valid());
        showLocation(Demo::lobby);
        QTRY_VERIFY(!scene()->animator()->instant());
        const QColor vignette = scene()->vigettingColor();
        const QVector3D range = scene()->vigettingRange();
        const QColor background = scene()->backgroundColor();
        MissingUnitBar interceptor;
        view()->setUrlInterceptor(&interceptor);
        auto noInterceptor = qScopeGuard([this] { view()->setUrlInterceptor(nullptr); });
        for (int attempt = 1; attempt <= 2; ++attempt) {
            TestSupport::MessageCapture log;
            unit->openBarInLocation();
            QVERIFY(unitBars().isEmpty());
            QVERIFY(!unit->fullScreenMode());
            QCOMPARE(view()->rootUI()->currentLocId(), Demo::lobby);
            QVERIFY(!scene()->animator()->instant());
            QVERIFY(scene()->useNavigation());
            QCOMPARE(scene()->vigettingColor(), vignette);
            QCOMPARE(scene()->vigettingRange(), range);
            QCOMPARE(scene()->backgroundColor(), background);
            for (const auto &component : *unit->equipment()->components()) {
                if (auto *air = qobject_cast<BaseAirControl *>(scene()->findControl(component->devId())))
                    QVERIFY2(!air->fullScreen(), qPrintable(component->name()));
            }
            const QString failed = QStringLiteral("Ventilation unit %1: the bar ").arg(Demo::ahu1);
            QVERIFY2(log.countContaining(QtWarningMsg, failed) == 1,
                     qPrintable(QString::number(attempt) + ": " + log.texts(QtWarningMsg).join(" | ")));
        }
        QVERIFY(m_shell->saveScreenshot("air-unit-no-bar.png"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAirWindow)
#include "tst_airwindow.moc"
