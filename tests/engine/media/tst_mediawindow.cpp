// The demo's door phone and scenario in the real main window over the
// running embedded demo: a call shows in the events bar and rings (into a
// null sink of a private pulseaudio), and the "Welcome" scenario switched
// from its inspector page shows the couple's answer. The window is kept
// beside the test as door_phone_call.png and scenario_page.png.
#include "engine/alertcontroller.h"
#include "engine/quoraudio.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/media/doorphoneobject.h"
#include "logic/entities/media/scenarioobject.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/units/storetype.h"

#include "engine/shelltesting.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::DoorPhoneObject;
using Logic::Entities::ScenarioObject;

namespace {


// The texts of the rows the bar's list shows.
QStringList rowTexts(QQuickItem *bar)
{
    QStringList texts;
    QQuickItem *list = bar ? TestSupport::findItem(bar, QStringLiteral("rows")) : nullptr;
    QList<QQuickItem *> pending = list ? list->childItems() : QList<QQuickItem *>();
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeFirst();
        if (next->isVisible() && next->property("text").isValid() && !next->property("text").toString().isEmpty())
            texts << next->property("text").toString();
        pending << next->childItems();
    }
    return texts;
}

} // namespace

class TestMediaWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    TestSupport::PrivatePulse m_pulse;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QuorView *view() const { return m_shell->view(); }
    Logic::Entities::Project *project() const { return m_shell->root()->project(); }

private slots:
    void initTestCase()
    {
        // The ring needs a sound server; without pulseaudio the audio test says why.
        const QString problem = m_pulse.start();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        });
        QVERIFY(QTest::qWaitForWindowExposed(view()->window));
        QVERIFY(m_shell->waitForProject());
        view()->rootUI()->setCurrentLocId(Demo::lobby);
    }

    void cleanupTestCase()
    {
        if (m_shell && view()->session())
            view()->session()->releaseProject();
        m_shell.reset();
    }

    // A call (state 1): the events bar shows it with the door phone's name
    // and the ring plays; answered (3) the message goes and the ring stops.
    void callShowsAndRings()
    {
        auto *doorPhone = qobject_cast<DoorPhoneObject *>(project()->engineryById(Demo::entranceDoorPhone));
        QVERIFY(doorPhone);
        QObject *bar = view()->eventsAlerts()->bar();
        QVERIFY(bar);
        QuorCue *ring = view()->audio()->cue(QuorAudio::DoorPhone);
        QVERIFY(ring);
        QCOMPARE(ring->state(), QuorCue::Stopped);

        doorPhone->setProperty("state", 1);
        QTRY_COMPARE(bar->property("count").toInt(), 1);
        QTRY_VERIFY(rowTexts(qobject_cast<QQuickItem *>(bar)).contains(QString::fromUtf8("Call \u2014 Entrance door")));
        QVERIFY(qobject_cast<QQuickItem *>(bar)->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(ring->state(), QuorCue::Playing, 10000);
        QVERIFY(m_shell->saveScreenshot("door_phone_call.png"));

        doorPhone->setProperty("state", 3);
        QTRY_COMPARE(bar->property("count").toInt(), 0);
        QTRY_COMPARE(ring->state(), QuorCue::Stopped);
        doorPhone->setProperty("state", 0);
    }

    // The scenario's page: the state tab shows what the couple reports; a
    // click switches it, and the page and the object show the answer.
    void scenarioSwitchedFromItsPage()
    {
        auto *scenario = qobject_cast<ScenarioObject *>(project()->engineryById(Demo::welcomeScenario));
        QVERIFY(scenario);
        QQuickItem *page = m_shell->openInspectorTab(Demo::welcomeScenario, "switchEquipment", "State");
        QVERIFY(page);
        QQuickItem *value = TestSupport::findItem(page, QStringLiteral("onValue"));
        QVERIFY(value);
        QTRY_VERIFY(value->isVisible());
        const bool wasOn = scenario->on()->state() == StoreType::IsValid && scenario->on()->stored().value;
        QCOMPARE(value->property("text").toString(),
                 scenario->on()->state() == StoreType::IsEmpty ? QStringLiteral("No value")
                                                               : wasOn ? QStringLiteral("On") : QStringLiteral("Off"));
        if (wasOn) {
            // Off first, so that the click below asks for on.
            m_shell->click(value);
            QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("Off"), 10000);
        }
        m_shell->click(value);
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("On"), 10000);
        QVERIFY(scenario->on()->stored().value);
        QCOMPARE(scenario->on()->state(), StoreType::IsValid);
        QVERIFY(m_shell->saveScreenshot("scenario_page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestMediaWindow)
#include "tst_mediawindow.moc"
