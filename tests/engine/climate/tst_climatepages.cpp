// The climate and air pages of the inspector on the real main window with
// the embedded demo running through the real session (its couples answer
// in process): each page shows what the couple reports, and a change made
// on the page shows once the couple has answered.
#include "engine/controls/climate/climatecontrols.h"
#include "engine/controls/climate/climatelabelcontrol.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "logic/entities/history/chartassistant.h"
#include "engine/controls/climate/thermostatsetpoint.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/subginerystate.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/skin.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/climate/airvalveobject.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/project.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/units/storetype.h"

#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/scenepicking.h"
#include "engine/shelltesting.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::ThermoregulatorObject;

namespace {


} // namespace

class TestClimatePages : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QuorView *view() const { return m_shell->view(); }
    QString pageText(QQuickItem *page, const char *name) const
    {
        QQuickItem *item = TestSupport::findItem(page, QLatin1String(name));
        return item ? item->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        // The demo's devices answer through the gateway-side model, in process.
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        }, TestSupport::ShellWindow::User::Guest, TestSupport::LoadMessages::Left);
        QVERIFY(view()->window);
        QVERIFY(QTest::qWaitForWindowExposed(view()->window));
        QVERIFY(m_shell->waitForProject());
        view()->rootUI()->setCurrentLocId(Demo::office101);
    }

    void cleanupTestCase()
    {
        if (view() && view()->session())
            view()->session()->releaseProject();
        m_shell.reset();
    }

    // A tap on the office's second temperature sensor opens the chart bar of
    // the office climate: the group average, then its two sensors, the
    // tapped one shown; the charts plot in °C. In the lobby, a room without
    // a climate group, the same tap opens nothing.
    void temperatureCharts()
    {
        using Logic::Entities::ChartAssistant;
        view()->rootUI()->setCurrentLocId(Demo::office101);
        Mnemo *scene = m_shell->scene();
        QTRY_VERIFY(scene->currentLocationId() == Demo::office101 && !scene->animator()->running());
        view()->rootUI()->subgStates()[Bam::SubgineryType::Climate]->setStateAndVisible(SubgineryState::MONOPOLY,
                                                                                         true);
        MnemoControl *control = nullptr;
        QTRY_VERIFY((control = scene->findControl(Demo::secondTemperature)));
        QTRY_VERIFY(control->valid() && control->opacity() == 1.0f);
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, TestSupport::pickPoint(*scene, control));
        QList<ModalBar *> bars;
        QTRY_COMPARE((bars = TestSupport::openBars(m_shell->container(), "dynamicGraphsModalBar")).size(), 1);
        ModalBar *bar = bars.first();
        const auto assistants = TestSupport::chartOwners(bar);
        QCOMPARE(assistants.size(), size_t(3));
        const QString parameter =
            Langpack::textOf("engineryThermoSensorTemperatureCaption") + QString::fromUtf8(", \u0970C");
        QCOMPARE(assistants[0]->name(), QStringLiteral("Office climate"));
        QCOMPARE(assistants[0]->type(), Langpack::textOf("subgineryAverageTemperatureCaption"));
        QCOMPARE(assistants[1]->name(), QStringLiteral("Temperature"));
        QCOMPARE(assistants[2]->name(), QStringLiteral("Temperature 2"));
        for (const ChartAssistant *assistant : assistants) {
            QCOMPARE(assistant->param(), parameter);
            QCOMPARE(assistant->chartDS()->dataUnits(), QString::fromUtf8("\u00b0C"));
        }
        QCOMPARE(assistants[2]->type(), Langpack::textOf("engineryThermoSensorCaption"));
        QTRY_COMPARE(bar->property("currentIndex").toInt(), 2);
        // The sensor's live point in °C, within the demo walk's range.
        const Logic::Entities::ChartDSrcReader *reader = assistants[2]->chartDS();
        QTRY_VERIFY(reader->current().isValid());
        QVERIFY(reader->current().value >= 9.5 && reader->current().value <= 30.5);
        // The recorded history is drawn, not only the live point.
        Charts::Chart *chart = TestSupport::pageChart(bar, 2);
        QVERIFY(chart);
        QTRY_VERIFY(TestSupport::pointsBefore(chart, QDateTime::currentDateTime().addSecs(-600)) >= 2);
        QTest::qWait(1500);
        QVERIFY(m_shell->saveScreenshot("climate-temperature-charts.png"));
        QPointer<ModalBar> guard = bar;
        bar->close();
        QTRY_VERIFY(!guard || !guard->isVisible());

        view()->rootUI()->setCurrentLocId(Demo::lobby);
        QTRY_VERIFY(scene->currentLocationId() == Demo::lobby && !scene->animator()->running());
        qobject_cast<Controls::TemperatureSensorControl *>(control)->tap('S');
        QTest::qWait(300);
        QVERIFY(TestSupport::openBars(m_shell->container(), "dynamicGraphsModalBar").isEmpty());
        view()->rootUI()->setCurrentLocId(Demo::office101);
    }

    // With the climate subginery shown alone: a tap on the office fan's
    // marker switches it through its couple and the marker fills in the
    // climate colour; the temperature label shows the sensor's drifting
    // value. Saves a screenshot.
    void climateMarkersAnswer()
    {
        m_shell->options.setShowLabels(true);
        view()->rootUI()->setCurrentLocId(Demo::office101);
        Mnemo *scene = m_shell->scene();
        QVERIFY(scene);
        QTRY_VERIFY_WITH_TIMEOUT(scene->currentLocationId() == Demo::office101 && !scene->animator()->running(), 30000);
        SubgineryState *climate = view()->rootUI()->subgStates()[Bam::SubgineryType::Climate];
        MnemoControl *control = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((control = scene->findControl(Demo::fan)), 30000);
        QCOMPARE(QString(control->metaObject()->className()), QString("Quor::Ferlo::Engine::Controls::FanControl"));
        auto *fan = qobject_cast<Logic::Entities::FanObject *>(control->equipment());
        QVERIFY(fan);
        QTRY_VERIFY_WITH_TIMEOUT(control->valid(), 20000);

        // Only expanded: the marker is invisible and a touch there misses it.
        climate->setStateAndVisible(SubgineryState::EXPANDED, true);
        QTRY_COMPARE_WITH_TIMEOUT(control->opacity(), 0.0f, 10000);
        const auto *input = scene->findChild<MnemoInputArea *>();
        QVERIFY(input);
        const QPoint hidden = TestSupport::markerPoint(*scene, *control);
        QVERIFY(input->pick(input->mapFromScene(hidden).toPoint()).control != control);

        climate->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QTRY_COMPARE_WITH_TIMEOUT(control->opacity(), 1.0f, 10000);
        // Switched until it reports on, each tap answered before the next.
        for (int taps = 0; taps < 2 && !fan->on()->stored().value; ++taps) {
            const bool before = fan->on()->stored().value;
            QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, TestSupport::pickPoint(*scene, control));
            QTRY_VERIFY_WITH_TIMEOUT(fan->on()->stored().value != before, 10000);
        }
        QVERIFY(fan->on()->stored().value);
        QVERIFY(fan->on()->value().toBool());
        QTRY_COMPARE_WITH_TIMEOUT(control->part('S')->fill, currentSkin()->climate.main, 5000);

        // The heated floor's tap goes the same way, there and back.
        MnemoControl *floor = scene->findControl(Demo::heatedFloor);
        QVERIFY(floor);
        auto *heated = qobject_cast<Logic::Entities::HeatedFloorObject *>(floor->equipment());
        QVERIFY(heated);
        QTRY_VERIFY_WITH_TIMEOUT(floor->valid(), 20000);
        for (int tap = 0; tap < 2; ++tap) {
            const bool before = heated->on()->stored().value;
            QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, TestSupport::pickPoint(*scene, floor));
            QTRY_VERIFY_WITH_TIMEOUT(heated->on()->stored().value != before, 10000);
        }

        auto *labels = m_shell->window()->findChild<MnemoLabelsArea *>("LabelsArea");
        QVERIFY(labels);
        MnemoLabelControl *label = nullptr;
        for (MnemoLabelControl *each : labels->labelControls()) {
            if (each->control() && each->control()->devId() == Demo::temperature)
                label = each;
        }
        QVERIFY(dynamic_cast<ClimateLabelControl *>(label));
        QTRY_VERIFY_WITH_TIMEOUT(label->item(), 10000);
        const QRegularExpression reading(QString::fromUtf8("^<b>[+-]\\d+\\.\\d</b>\u00b0C$"));
        const auto value = [label] { return label->item() ? label->item()->property("value").toString() : QString(); };
        QTRY_VERIFY_WITH_TIMEOUT(reading.match(value()).hasMatch(), 10000);
        QVERIFY(m_shell->saveScreenshot("climate-markers.png"));
        // The walk moves half a kelvin a second.
        const QString first = value();
        QTRY_VERIFY_WITH_TIMEOUT(value() != first && reading.match(value()).hasMatch(), 10000);

        climate->reset();
        QTRY_VERIFY_WITH_TIMEOUT(!label->item(), 10000);
    }

    // Opened on the thermostat, set to 23 °C: the page shows the couple's
    // answer and the live object holds 29615, valid. Saves a screenshot.
    void setPointAnswered()
    {
        QQuickItem *page = m_shell->openInspectorTab(Demo::thermostat, "thermoregulator", "State");
        QVERIFY(page);
        QCOMPARE(page->property("entityId").toInt(), Demo::thermostat);
        auto *device = qobject_cast<ThermoregulatorObject *>(page->property("device").value<QObject *>());
        QVERIFY(device);
        // The couple's first answer: 25 °C, within the range.
        QTRY_VERIFY_WITH_TIMEOUT(device->targetTemp()->stored().isValid(), 10000);
        QCOMPARE(device->targetTemp()->stored().value, quint16(29815));
        QTRY_COMPARE(pageText(page, "targetValue"), QString::fromUtf8("25.0 \u00B0C"));

        auto *setpoint = page->findChild<Controls::ThermostatSetpoint *>();
        QVERIFY(setpoint);
        QCOMPARE(setpoint->device(), static_cast<QObject *>(device));
        setpoint->setCelsius(23);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(page, "targetValue"), QString::fromUtf8("23.0 \u00B0C"), 10000);
        QCOMPARE(device->targetTemp()->stored().value, quint16(29615));
        QVERIFY(device->targetTemp()->stored().isValid());
        QCOMPARE(device->targetTemp()->state(), StoreType::IsValid);

        QVERIFY(m_shell->saveScreenshot("thermostat-page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }

    // The office's climate group, seen from another room (the page holds it
    // active): 23 °C set on the group's page moves both thermostats there,
    // and the page shows the group's answer. Saves a screenshot.
    void groupSetPointAnswered()
    {
        view()->rootUI()->setCurrentLocId(Demo::lobby);
        QQuickItem *page = m_shell->openInspectorTab(Demo::officeClimate, "climateGroup", "State", "subginery");
        QVERIFY(page);
        auto *group = qobject_cast<Logic::Entities::ClimateObject *>(page->property("device").value<QObject *>());
        QVERIFY(group);
        QCOMPARE(group->id(), Demo::officeClimate);
        QTRY_VERIFY_WITH_TIMEOUT(!pageText(page, "targetValue").isEmpty()
                                     && pageText(page, "targetValue") != QLatin1String("No value"), 15000);

        auto *setpoint = page->findChild<Controls::ThermostatSetpoint *>();
        QVERIFY(setpoint);
        QCOMPARE(setpoint->device(), static_cast<QObject *>(group));
        setpoint->setCelsius(23);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(page, "targetValue"), QString::fromUtf8("23.0 \u00B0C"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(group->targetTemp()->state(), StoreType::IsValid, 15000);
        Logic::Entities::Project *project = m_shell->root()->project();
        for (int id : {Demo::thermostat, Demo::secondThermostat}) {
            auto *member = qobject_cast<ThermoregulatorObject *>(project->engineryById(id));
            QVERIFY(member);
            QTRY_COMPARE_WITH_TIMEOUT(member->targetTemp()->stored().value, quint16(29615), 15000);
        }
        QVERIFY(m_shell->saveScreenshot("climate-group-page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }

    // The air-handling unit switched on from its page: on shows after the
    // unit's answer. Saves a screenshot.
    void unitSwitchedOn()
    {
        auto *unit = qobject_cast<Logic::Entities::VentilationUnitObject *>(
            m_shell->root()->project()->engineryById(Demo::ahu1));
        QVERIFY(unit);
        QQuickItem *page = m_shell->openInspectorTab(Demo::ahu1, "switchEquipment", "State");
        QVERIFY(page);
        QQuickItem *value = TestSupport::findItem(page, QStringLiteral("onValue"));
        QVERIFY(value);
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("Off"), 15000);
        m_shell->click(value);
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("On"), 15000);
        QCOMPARE(unit->on()->state(), StoreType::IsValid);
        QVERIFY(unit->on()->value().toBool());
        QVERIFY(m_shell->saveScreenshot("ahu-on.png"));
        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }

    // The supply damper closed from its page: the page shows it closing and
    // the closure rising, and the damper ends fully closed. Saves a
    // screenshot while it runs and one at the end.
    void damperClosed()
    {
        auto *damper = qobject_cast<Logic::Entities::AirValveObject *>(
            m_shell->root()->project()->engineryById(Demo::supplyDamper));
        QVERIFY(damper);
        QQuickItem *page = m_shell->openInspectorTab(Demo::supplyDamper, "flapEquipment", "Values");
        QVERIFY(page);
        const auto rowValue = [&](const char *row) {
            QQuickItem *found = TestSupport::findItem(page, QLatin1String(row));
            QQuickItem *value = found ? TestSupport::findItem(found, QStringLiteral("value")) : nullptr;
            return value ? value->property("text").toString() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(rowValue("motionRow"), QStringLiteral("Stopped"), 15000);
        QTRY_VERIFY(damper->positionLevel()->state() == StoreType::IsValid);
        const int before = damper->positionLevel()->value().toInt();
        QVERIFY2(before < 10000, qPrintable(QString::number(before)));

        m_shell->click(TestSupport::findItem(page, QStringLiteral("closeCommand")));
        QTRY_COMPARE_WITH_TIMEOUT(rowValue("motionRow"), QStringLiteral("Closing"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(rowValue("closureRow").toInt() > before / 100, 15000);
        QVERIFY(m_shell->saveScreenshot("damper-closing.png"));
        // Seen closing; the rest of its travel is hurried.
        QVERIFY(m_shell->demoCouple(Demo::supplyDamper));
        const auto hurried = m_shell->hurryDrives(Demo::supplyDamper);
        QTRY_COMPARE_WITH_TIMEOUT(damper->positionLevel()->value().toInt(), 10000, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(rowValue("motionRow"), QStringLiteral("Stopped"), 15000);
        QCOMPARE(rowValue("closureRow"), QStringLiteral("100"));
        QVERIFY(m_shell->saveScreenshot("damper-closed.png"));
        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestClimatePages)
#include "tst_climatepages.moc"
