// The thermostat's inspector page on the real main window with the embedded
// demo running through the real session (its couples answer in process):
// the state tab shows what the couple reports, and a set-point chosen on
// the page shows once the couple has answered.
#include "engine/controls/climate/thermostatsetpoint.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/units/storetype.h"

#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/shelltesting.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::ThermoregulatorObject;

namespace {

// The demo's office thermostat (15..30 °C in half degrees) and its room.
constexpr int thermostatId = 232;
constexpr int officeId = 505;

} // namespace

class TestThermostatPage : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QuorView *view() const { return m_shell->view(); }
    ModalBar *inspectorBar() const
    {
        const QList<ModalBar *> bars =
            TestSupport::openBars(m_shell->container(), "entityInspectorModalBar", TestSupport::ClosingBars::LeftOut);
        return bars.value(0);
    }
    QQuickItem *page() const
    {
        ModalBar *bar = inspectorBar();
        return bar ? bar->property("page").value<QQuickItem *>() : nullptr;
    }
    QString pageText(const char *name) const
    {
        QQuickItem *item = page() ? TestSupport::findItem(page(), QLatin1String(name)) : nullptr;
        return item ? item->property("text").toString() : QString();
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(view()->window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(2, item->height() / 2)).toPoint());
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
        view()->rootUI()->setCurrentLocId(officeId);
    }

    void cleanupTestCase()
    {
        if (view() && view()->session())
            view()->session()->releaseProject();
        m_shell.reset();
    }

    // Opened on the thermostat, set to 23 °C: the page shows the couple's
    // answer and the live object holds 29615, valid. Saves a screenshot.
    void setPointAnswered()
    {
        Logic::BamConfigurator *configurator = view()->session()->bamCfg();
        QVERIFY(configurator);
        configurator->setLogged(true);
        view()->openInspectorBar(thermostatId);
        QTRY_VERIFY_WITH_TIMEOUT(page() && page()->objectName() == QLatin1String("thermoregulator"), 10000);
        QCOMPARE(page()->property("entityId").toInt(), thermostatId);

        auto *device = qobject_cast<ThermoregulatorObject *>(page()->property("device").value<QObject *>());
        QVERIFY(device);
        // The couple's first answer: 25 °C, within the range.
        QTRY_VERIFY_WITH_TIMEOUT(device->targetTemp()->stored().isValid(), 10000);
        QCOMPARE(device->targetTemp()->stored().value, quint16(29815));

        // The state tab, once the bar's tab row has placed it.
        const auto tab = [this](int index) {
            return TestSupport::findItem(inspectorBar(), QStringLiteral("tab_%1").arg(index));
        };
        QTRY_VERIFY_WITH_TIMEOUT(tab(1) && tab(1)->property("text").toString() == QLatin1String("State")
                                     && tab(1)->x() > tab(0)->x(), 10000);
        // Clicks until the bar has finished opening and takes them.
        QVERIFY(QTest::qWaitFor(
            [&] {
                click(tab(1));
                return page()->property("currentTab").toString() == QLatin1String("State");
            },
            10000));
        QTRY_COMPARE(pageText("targetValue"), QString::fromUtf8("25.0 \u00B0C"));

        auto *setpoint = page()->findChild<Controls::ThermostatSetpoint *>();
        QVERIFY(setpoint);
        QCOMPARE(setpoint->device(), static_cast<QObject *>(device));
        setpoint->setCelsius(23);
        QTRY_COMPARE_WITH_TIMEOUT(pageText("targetValue"), QString::fromUtf8("23.0 \u00B0C"), 10000);
        QCOMPARE(device->targetTemp()->stored().value, quint16(29615));
        QVERIFY(device->targetTemp()->stored().isValid());
        QCOMPARE(device->targetTemp()->state(), StoreType::IsValid);

        QTest::qWait(200);
        const QImage image = view()->window->grabWindow();
        QVERIFY(!image.isNull());
        image.save(QDir(QCoreApplication::applicationDirPath()).filePath("thermostat-page.png"));

        inspectorBar()->close();
        QTRY_VERIFY(!inspectorBar());
    }
};

QTEST_MAIN(TestThermostatPage)
#include "tst_thermostatpage.moc"
