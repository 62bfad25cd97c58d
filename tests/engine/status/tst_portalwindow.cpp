// The status bar of the real main window over the running embedded demo, as
// the demo's operator, whose area is the first floor: the portal button to
// the plant room (on the second floor) jumps nowhere, says why on screen
// and logs it once (status_portal_outside.png).
#include "engine/mnemo/mnemo.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"

#include "engine/shelltesting.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;

namespace {


} // namespace

class TestPortalWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QQuickItem *statusButton(int index) const
    {
        QQuickItem *bar = m_shell->item(QStringLiteral("statusBar"));
        for (QQuickItem *child : bar ? bar->childItems() : QList<QQuickItem *>()) {
            if (child->objectName() == QStringLiteral("statusButton_%1").arg(index))
                return child;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>(
            [](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
            },
            TestSupport::ShellWindow::User::Operator);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
    }

    void cleanupTestCase()
    {
        m_shell->session()->releaseProject();
        m_shell.reset();
    }

    // The operator's project has no plant room: a tap on its portal button
    // stays on the floor and names the room and why, every time; the log
    // says it once.
    void portalOutsideTheArea()
    {
        Engine::RootUIControl *root = m_shell->root();
        QVERIFY(!root->project()->location(Demo::plantRoom));
        root->setCurrentLocId(Demo::floor1);
        QCOMPARE(root->currentLocId(), Demo::floor1);
        QQuickItem *scenario = nullptr;
        QQuickItem *portal = nullptr;
        QTRY_VERIFY((scenario = statusButton(0)) && (portal = statusButton(1)));
        // New buttons: the row lays them out on the next frame.
        QTRY_VERIFY(portal->isVisible() && scenario->x() < portal->x());
        QCOMPARE(portal->property("control").value<QObject *>()->property("logo").toString(),
                 QStringLiteral("HellGate.svg"));
        QVERIFY(m_shell->scene()->findControl(Demo::plantRoomPortal));

        QQuickItem *message = m_shell->item(QStringLiteral("messageBar"));
        QQuickItem *text = m_shell->item(QStringLiteral("messageText"));
        QVERIFY(message && text);
        const QString why = QStringLiteral("Plant room is outside your area");
        TestSupport::MessageCapture log;
        for (int tap = 0; tap < 2; ++tap) {
            message->setProperty("text", QString());
            m_shell->click(portal);
            QTRY_COMPARE(text->property("text").toString(), why);
            QTRY_VERIFY(message->isVisible() && message->opacity() == 1.0);
            if (tap == 0)
                QVERIFY(m_shell->saveScreenshot("status_portal_outside.png"));
            QCOMPARE(root->currentLocId(), Demo::floor1);
        }
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("outside the user's area")), 1);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("Portal 220 does not lead to location 511 (Plant room)")), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestPortalWindow)
#include "tst_portalwindow.moc"
