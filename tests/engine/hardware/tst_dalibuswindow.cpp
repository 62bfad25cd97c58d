// A scan of the demo's DALI line from its page in the entity inspector of
// the real main window, answered by the line's simulated bus in process:
// the confirmation, the progress bar filling with the found devices, every
// row marked once the bus state is in, and a tap on a marked row opening
// that provider's page; then the line's configuration panel. The windows
// are kept beside the test as dali_bus_scan_running.png,
// dali_bus_scan_done.png and dali_manager_config.png. A session that stops
// or loses its connection says nothing about bus data.
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/variablemanager.h"
#include "system/coreoptions.h"
#include "zenkot/units/jifrldiscovery.h"

#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {


QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &name)
{
    QList<QQuickItem *> found;
    if (!from)
        return found;
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

} // namespace

class TestDaliBusWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    std::unique_ptr<TestSupport::MessageCapture> m_messages;

    // What the bus control says when it takes an emptied unit for a report.
    QStringList busDataWarnings() const
    {
        QStringList found;
        for (const QString &text : m_messages->texts(QtWarningMsg)) {
            if (text.contains(QLatin1String("Bus Found data")) || text.contains(QLatin1String("Bus state data")))
                found << text;
        }
        return found;
    }

    ModalBar *openBar(const char *name) const
    {
        return TestSupport::openBars(m_shell->container(), QString::fromLatin1(name)).value(0);
    }

private slots:
    void initTestCase() { Logic::Entities::LbkEntities::install(); }

    void init() { m_messages = std::make_unique<TestSupport::MessageCapture>(false); }

    // Closing stops the session, which empties the bus units: no slot may
    // read them as bus data.
    void cleanup()
    {
        QVERIFY(TestSupport::closeWindow(m_shell));
        const QStringList warnings = busDataWarnings();
        m_messages.reset();
        QCOMPARE(warnings, QStringList());
    }

    void scanFromLinePage()
    {
        QVERIFY(TestSupport::startWindow(m_shell));
        QQuickItem *page = m_shell->openInspectorTab(Demo::daliLine, "daliMgrEntity", "Bus", "manager");
        QVERIFY(page);
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Bus", "Providers"}));

        // Run asks first; the question names the command and the scope.
        QQuickItem *run = TestSupport::findItem(page, "run");
        QVERIFY(run);
        QTRY_VERIFY(run->isVisible());
        m_shell->click(run);
        QTRY_VERIFY(openBar("confirmModalBar"));
        ModalBar *confirm = openBar("confirmModalBar");
        QCOMPARE(confirm->property("text").toString(),
                 QStringLiteral("Do you wish to start <b>Scan</b> of <b>Dali1 and Dali2</b>?"));
        QVERIFY(!openBar("busProgressModalBar"));
        QQuickItem *accept = TestSupport::findItem(confirm, "acceptButton");
        QVERIFY(accept);
        QTRY_VERIFY(TestSupport::findItem(confirm, "frame")->opacity() == 1.0);
        m_shell->click(accept);

        // The bar fills as the bus reports its devices.
        QTRY_VERIFY_WITH_TIMEOUT(openBar("busProgressModalBar"), 20000);
        ModalBar *bar = openBar("busProgressModalBar");
        QCOMPARE(bar->property("caption").toString(), QStringLiteral("Scan"));
        QObject *devices = bar->property("devices").value<QObject *>();
        QVERIFY(devices);
        QTRY_VERIFY_WITH_TIMEOUT(devices->property("count").toInt() >= 2, 20000);
        if (bar->property("progress").toDouble() < 100.0)
            QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali_bus_scan_running.png")));

        // At 100 % the state comes in and marks a row per device.
        QTRY_COMPARE_WITH_TIMEOUT(bar->property("progress").toDouble(), 100.0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(devices->property("count").toInt(), 6, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<QQuickItem *> rows = itemsNamed(bar, "device");
                return rows.size() == 6
                    && std::all_of(rows.begin(), rows.end(), [](QQuickItem *row) { return row->isEnabled(); });
            }(),
            20000);
        QCOMPARE(bar->property("progressText").toString(), QStringLiteral("Bus progress: 100.0%"));
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali_bus_scan_done.png")));

        // A lost connection empties the units (as a reconnect does): the
        // open bar keeps what the bus reported.
        m_shell->session()->session().variableManager()->resetReaders();
        QTest::qWait(50);
        QCOMPARE(bar->property("progressText").toString(), QStringLiteral("Bus progress: 100.0%"));
        QCOMPARE(devices->property("count").toInt(), 6);
        QCOMPARE(busDataWarnings(), QStringList());

        // A tap on the dimmer's row (address 1) opens its page.
        QQuickItem *dimmerRow = nullptr;
        for (QQuickItem *row : itemsNamed(bar, "device")) {
            if (row->property("deviceAddress").toString() == QLatin1String("1")
                && !row->property("deviceIsDali2").toBool())
                dimmerRow = row;
        }
        QVERIFY(dimmerRow);
        m_shell->click(dimmerRow);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (ModalBar *inspector :
                     TestSupport::openBars(m_shell->container(), "entityInspectorModalBar")) {
                    auto *shown = inspector->property("page").value<QQuickItem *>();
                    if (shown && shown->objectName() == QLatin1String("daliLighting")
                        && shown->property("entityId").toInt() == Demo::daliDimmer)
                        return true;
                }
                return false;
            }(),
            30000);
    }

    // The configuration panel of the line in the window, in the binding
    // mode with address 1 picked and its gear blinking.
    void configurationPanel()
    {
        QVERIFY(TestSupport::startWindow(m_shell));
        Logic::BamConfigurator *configurator = m_shell->session()->bamCfg();
        QVERIFY(configurator);
        configurator->setLogged(true);
        QQmlComponent component(QuorView::qmlEngine(),
                                QUrl(QStringLiteral("qrc:/Classic/Subginery/Lighting/DaliManagerConfig.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"entityId", Demo::daliLine}}));
        auto *panel = qobject_cast<QQuickItem *>(object.get());
        QVERIFY(panel);
        panel->setParentItem(m_shell->container());
        panel->setPosition(QPointF(200, 150));
        panel->setWidth(500);
        panel->setZ(200);
        QQuickItem *binding = TestSupport::findItem(panel, "binding");
        QVERIFY(binding);
        QTRY_VERIFY(TestSupport::findItem(panel, "scan")->isVisible());
        m_shell->click(binding);
        QTRY_COMPARE(panel->property("daliAddressES").toString(), QStringLiteral("expanded"));
        QQuickItem *increment = TestSupport::findItem(TestSupport::findItem(panel, "addressExpander"), "increment");
        QVERIFY(increment);
        m_shell->click(increment);
        QTRY_COMPARE(panel->property("daliAddress").toInt(), 1);
        // The dimmer at address 1 reports that it identifies itself (seen
        // while somebody watches the dimmer, as its page would).
        const QSharedPointer<Logic::Entities::ProviderShell> watched =
            m_shell->root()->project()->entities()->provider(Demo::daliDimmer);
        auto *dimmer = dynamic_cast<Zenkot::JIFRLDiscovery *>(watched.data());
        QVERIFY(dimmer);
        {
            QMutexLocker lock(watched->variableMutex());
            watched->subscribe();
        }
        m_shell->click(TestSupport::findItem(panel, "blink"));
        QTRY_VERIFY(panel->property("discovery").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(dimmer->discovery()->stored().value, 20000);
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali_manager_config.png")));
        // The next address ends it first.
        m_shell->click(increment);
        QTRY_COMPARE(panel->property("daliAddress").toInt(), 2);
        QVERIFY(!panel->property("discovery").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!dimmer->discovery()->stored().value, 20000);
        {
            QMutexLocker lock(watched->variableMutex());
            watched->unsubscribe();
        }
        object.reset();
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestDaliBusWindow)
#include "tst_dalibuswindow.moc"
