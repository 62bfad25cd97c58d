// The demo's coffee machine (a generic button) in the entity inspector of
// the real main window over the running embedded demo: the state tab shows
// the project's caption of what the couple reports, and a click sends `on`,
// whose answer the page and the object then show. The window is kept
// beside the test as coffee_machine_page.png.
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "zenkot/units/storetype.h"

#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using Logic::Entities::ButtonObject;

namespace {

// The demo's coffee machine in office 101; its states read "Brewing" and "Idle".
constexpr int coffeeMachineId = 239;
constexpr int officeId = 505;

} // namespace

class TestGenericsWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        });
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
        m_shell->root()->setCurrentLocId(officeId);
    }

    void cleanupTestCase()
    {
        m_shell->session()->releaseProject();
        m_shell.reset();
    }

    void onWrittenFromThePage()
    {
        auto *button = qobject_cast<ButtonObject *>(m_shell->root()->project()->engineryById(coffeeMachineId));
        QVERIFY(button);
        QQuickItem *page = m_shell->openInspectorTab(coffeeMachineId, "switchEquipment", "State");
        QVERIFY(page);
        QQuickItem *value = TestSupport::findItem(page, QStringLiteral("onValue"));
        QVERIFY(value);
        QTRY_VERIFY(value->isVisible());
        // The couple's first snapshot: off.
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("Idle"), 10000);
        QVERIFY(!button->on()->stored().value);

        m_shell->click(value);
        QTRY_COMPARE_WITH_TIMEOUT(value->property("text").toString(), QStringLiteral("Brewing"), 10000);
        QVERIFY(button->on()->stored().value);
        QCOMPARE(button->on()->state(), StoreType::IsValid);
        QVERIFY(button->isValid());
        QVERIFY(m_shell->saveScreenshot("coffee_machine_page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }
};

QTEST_MAIN(TestGenericsWindow)
#include "tst_genericswindow.moc"
