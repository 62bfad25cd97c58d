// The demo's coffee machine (a generic button) in the entity inspector of
// the real main window over the running embedded demo: the state tab shows
// the project's caption of what the couple reports, and a click sends `on`,
// whose answer the page and the object then show. The window is kept
// beside the test as coffee_machine_page.png. The power monitor's values
// tab shows its three metrics (power_monitor_page.png).
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/indicatorcouple.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "zenkot/units/storetype.h"

#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"

#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using Logic::Entities::ButtonObject;

namespace {

// The demo's coffee machine in office 101; its states read "Brewing" and "Idle".
constexpr int coffeeMachineId = 239;
constexpr int officeId = 505;
// Its power monitor: power and energy drawn by the couple, state "Normal".
constexpr int powerMonitorId = 243;

// The texts of the items named name under root, top to bottom.
QStringList textsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == name && item->isVisible())
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList texts;
    for (QQuickItem *item : qAsConst(found))
        texts << item->property("text").toString();
    return texts;
}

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
        // The couple's metrics without a template all read 42.
        Logic::Entities::IndicatorCouple::setDraw([] { return 0; });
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
        Logic::Entities::IndicatorCouple::setDraw(nullptr);
    }

    void indicatorShowsItsMetrics()
    {
        auto *monitor = qobject_cast<Logic::Entities::IndicatorObject *>(
            m_shell->root()->project()->engineryById(powerMonitorId));
        QVERIFY(monitor);
        QQuickItem *page = m_shell->openInspectorTab(powerMonitorId, "indicatorEquipment", "Values");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(textsNamed(page, QStringLiteral("metricValue")),
                                  (QStringList{"42 W", "42 kWh", "Normal"}), 10000);
        QVERIFY(monitor->isValid());
        QVERIFY(m_shell->saveScreenshot("power_monitor_page.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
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
