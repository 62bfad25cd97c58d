// The PIN pad of the intruder marker on the real main window, over the
// embedded demo loaded through the real session: four digits submit, a
// wrong entry marks the right quarter until the next digit, Delete clears,
// and the demo PIN closes the pad and toggles the guard.
#include "engine/controls/alarm/alarmsensorcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/attemptthrottle.h"
#include "system/coreoptions.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/shelltesting.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Controls::IntruderSensorControl;

namespace {
constexpr int lobby = 504;
constexpr int entranceGuard = 219;
const char demoPin[] = "2580";
} // namespace

class TestAlarmPad : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    QuorView *m_view = nullptr;

    Mnemo *mnemo() const { return m_view->window->findChild<Mnemo *>("Mnemo"); }
    RootUIControl *root() const { return m_view->rootUI(); }
    IntruderSensorControl *guardControl() const
    {
        return qobject_cast<IntruderSensorControl *>(mnemo()->findControl(entranceGuard));
    }
    ModalBar *pad() const
    {
        const auto bars = TestSupport::openBars(m_shell->container(), "pinpadModalBar", TestSupport::ClosingBars::LeftOut);
        return bars.isEmpty() ? nullptr : bars.first();
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void type(ModalBar *bar, const QString &digits)
    {
        for (const QChar digit : digits)
            click(TestSupport::findItem(bar, QStringLiteral("pinpadKey") + digit));
    }
    static bool wrongShown(ModalBar *bar)
    {
        QQuickItem *wrong = TestSupport::findItem(bar, "pinpadProgressWrong");
        return wrong && wrong->isVisible();
    }

private slots:
    void initTestCase()
    {
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        }, TestSupport::ShellWindow::User::Guest, TestSupport::LoadMessages::Left);
        m_view = m_shell->view();
        QVERIFY(m_view->window);
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));
        QVERIFY(m_shell->waitForProject());
        QVERIFY(mnemo());
        root()->setCurrentLocId(lobby);
        QTRY_VERIFY_WITH_TIMEOUT(guardControl() && guardControl()->isPlaced(), 30000);
        root()->subgStates()[Bam::SubgineryType::Alarm]->setStateAndVisible(SubgineryState::MONOPOLY, true);
        guardControl()->updateOpacity();
        IntruderSensorControl::pinThrottle() = Logic::AttemptThrottle();
    }

    void cleanupTestCase()
    {
        if (m_view && m_view->session())
            m_view->session()->releaseProject();
        m_shell.reset();
    }

    void wrongThenRight()
    {
        IntruderSensorControl *control = guardControl();
        QVERIFY(control);
        control->tap(0);
        QTRY_VERIFY(pad());
        ModalBar *bar = pad();
        QTRY_VERIFY(TestSupport::findItem(bar, "pinpadKey1"));

        type(bar, "1111");
        QVERIFY(wrongShown(bar));
        QVERIFY(pad());
        QCOMPARE(bar->property("pwd").toString(), QString("1111"));
        // The next digit starts a new entry.
        type(bar, "2");
        QVERIFY(!wrongShown(bar));
        QCOMPARE(bar->property("pwd").toString(), QString("2"));
        QTest::keyClick(m_view->window, Qt::Key_Delete);
        QCOMPARE(bar->property("pwd").toString(), QString());
        click(TestSupport::findItem(bar, "pinpadKey5"));
        click(TestSupport::findItem(bar, "pinpadReset"));
        QCOMPARE(bar->property("pwd").toString(), QString());

        auto *guard = control->equipment()->guard();
        const bool armed = guard->state() == StoreType::IsValid && guard->value().toBool();
        type(bar, QString::fromLatin1(demoPin));
        QTRY_VERIFY(!pad());
        QTRY_VERIFY_WITH_TIMEOUT(guard->state() == StoreType::IsValid && guard->value().toBool() == !armed, 15000);
    }
};

QTEST_MAIN(TestAlarmPad)
#include "tst_alarmpad.moc"
