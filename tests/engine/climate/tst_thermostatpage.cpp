// The thermostat's inspector page on the real main window with the embedded
// demo running through the real session (its couples answer in process):
// the state tab shows what the couple reports, and a set-point chosen on
// the page shows once the couple has answered.
#include "engine/controls/climate/thermostatsetpoint.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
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
        QQuickItem *page = m_shell->openInspectorTab(thermostatId, "thermoregulator", "State");
        QVERIFY(page);
        QCOMPARE(page->property("entityId").toInt(), thermostatId);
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
};

QTEST_MAIN(TestThermostatPage)
#include "tst_thermostatpage.moc"
