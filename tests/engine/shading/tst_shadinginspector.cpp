// The demo's blind in the entity inspector of the real main window, over
// the running embedded demo (its couple behind the in-process gateway): the
// page's values tab shows what the blind reports, and a position typed
// there goes to the device, whose answer the page then shows. Without JSON
// packets the older blind's reports show there as it closes. The windows
// are kept beside the test as shading_inspector.png and
// shading_inspector_older.png.
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "logic/entities/shading/blindobject.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"

#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {


QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The value text of a row of the page's values tab.
QString rowValue(QQuickItem *page, const QString &row)
{
    QQuickItem *found = findItem(page, row);
    QQuickItem *value = found ? findItem(found, QStringLiteral("value")) : nullptr;
    return value ? value->property("text").toString() : QString();
}

} // namespace

class TestShadingInspector : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    // The window as the program builds it; it loads the embedded demo, and
    // the guest logs in.
    bool startWindow(bool jsonPackets)
    {
        return TestSupport::startWindow(
            m_shell, [jsonPackets](System::CoreOptions &options) { options.setUseJSONPacketsInDemo(jsonPackets); });
    }

private slots:
    void initTestCase() { Logic::Entities::LbkEntities::install(); }

    void cleanup() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    void positionSentFromThePage()
    {
        QVERIFY(startWindow(true));
        Logic::Entities::Project *project = m_shell->root()->project();
        auto *blind = qobject_cast<Logic::Entities::BlindObject_ *>(project->engineryById(Demo::blind));
        QVERIFY(blind);
        QTRY_VERIFY_WITH_TIMEOUT(blind->isValid(), 30000);

        QQuickItem *page = m_shell->openInspectorTab(Demo::blind, "shadingEquipment", "Values");
        QVERIFY(page);
        QCOMPARE(page->property("entityId").toInt(), Demo::blind);
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Values", "Providers"}));
        QQuickItem *values = findItem(page, QStringLiteral("shadingValues"));
        QVERIFY(values);
        QTRY_VERIFY(values->isVisible());
        QCOMPARE(rowValue(page, "motionRow"), QStringLiteral("Stopped"));
        QCOMPARE(rowValue(page, "angleRow"), QStringLiteral("-90"));

        // 30 % typed and sent: the couple travels there and reports.
        const int before = blind->positionLevel()->value().toInt();
        QVERIFY(before != 3000);
        QQuickItem *input = findItem(page, QStringLiteral("positionInput"));
        QVERIFY(input);
        m_shell->click(input);
        QTRY_VERIFY(input->hasActiveFocus());
        for (char digit : {'3', '0'})
            QTest::keyClick(m_shell->window(), digit);
        QTest::keyClick(m_shell->window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(page, "motionRow"), before < 3000 ? QStringLiteral("Closing")
                                                                              : QStringLiteral("Opening"), 5000);
        // Seen moving; where it stops matters, not its pace.
        QVERIFY(m_shell->demoCouple(Demo::blind));
        const auto hurried = m_shell->hurryDrives(Demo::blind);
        QTRY_COMPARE_WITH_TIMEOUT(blind->positionLevel()->value().toInt(), 3000, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(blind->motion()->value().toInt(), int(Zenkot::MotionShadingState::Stopped), 5000);
        QCOMPARE(blind->positionLevel()->state(), StoreType::IsValid);
        QTRY_COMPARE(rowValue(page, "positionRow"), QStringLiteral("30"));
        QTRY_COMPARE(rowValue(page, "motionRow"), QStringLiteral("Stopped"));
        QVERIFY(m_shell->saveScreenshot("shading_inspector.png"));

        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }

    // Without JSON packets: the older blind's reports, in whole percent and
    // degrees, as it closes on close().
    void olderBlindReportsOnThePage()
    {
        QVERIFY(startWindow(false));
        Logic::Entities::Project *project = m_shell->root()->project();
        auto *blind = dynamic_cast<Logic::Entities::BlindObject *>(project->engineryById(Demo::blind));
        QVERIFY(blind);
        QTRY_VERIFY_WITH_TIMEOUT(blind->isValid(), 30000);

        QQuickItem *page = m_shell->openInspectorTab(Demo::blind, "shadingEquipment", "Values");
        QVERIFY(page);
        QQuickItem *values = findItem(page, QStringLiteral("shadingValues"));
        QVERIFY(values);
        QTRY_VERIFY(values->isVisible());
        QCOMPARE(rowValue(page, "motionRow"), QStringLiteral("Stopped"));
        QCOMPARE(rowValue(page, "positionRow"), QStringLiteral("0"));
        QCOMPARE(rowValue(page, "angleRow"), QStringLiteral("-90"));
        QVERIFY(!findItem(page, QStringLiteral("positionInput")));

        blind->close();
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(page, "motionRow"), QStringLiteral("Closing"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(rowValue(page, "positionRow").toInt() >= 3, 5000);
        QVERIFY(blind->isClosingNow());
        QVERIFY(m_shell->saveScreenshot("shading_inspector_older.png"));
        blind->stop();
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(page, "motionRow"), QStringLiteral("Stopped"), 5000);
        m_shell->inspectorBar()->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShadingInspector)
#include "tst_shadinginspector.moc"
