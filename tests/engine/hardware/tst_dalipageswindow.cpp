// The DALI device pages in the entity inspector of the real main window over
// the running embedded demo (its couples behind the in-process gateway): the
// DALI dimmer's levels, a min level saved from the page and its discovery
// switched from the page's action, and the multisensor's presence instance.
// The windows are kept beside the test as dali_lighting_levels.png and
// dali2_presence_instance.png.
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/units/jifrldali.h"

#include "engine/shelltesting.h"
#include "support/tempenvironment.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// The demo's DALI dimmer and the multisensor's presence instance
// (tools/demoproject).
constexpr int daliDimmerId = 101;
constexpr int presenceInstanceId = 105;

QObject *editorOf(QQuickItem *page, const char *name)
{
    return page ? page->property(name).value<QObject *>() : nullptr;
}

QVariantMap actionOf(QQuickItem *page, const QString &cmd)
{
    for (const QVariant &action : page->property("actions").toList()) {
        if (action.toMap().value("cmd").toString() == cmd)
            return action.toMap();
    }
    return {};
}

void runAction(QQuickItem *page, const QString &cmd)
{
    QMetaObject::invokeMethod(page, "doAction", Q_ARG(QVariant, QVariant(cmd)));
}

} // namespace

class TestDaliPagesWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

private slots:
    void initTestCase() { Logic::Entities::LbkEntities::install(); }

    void cleanup() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    void dimmerAndPresencePages()
    {
        QVERIFY(TestSupport::startWindow(m_shell));
        QQuickItem *page = m_shell->openInspectorTab(daliDimmerId, "daliLighting", "Levels", "provider");
        QVERIFY(page);
        auto *dimmer = dynamic_cast<Zenkot::JIFRLDaliLighting *>(
            m_shell->root()->project()->entities()->provider(daliDimmerId).data());
        QVERIFY(dimmer);

        // The page asked the device on opening; the couple's values show.
        QObject *minLevel = editorOf(page, "minLevel");
        QVERIFY(minLevel);
        QTRY_COMPARE(minLevel->property("value").toInt(), 85);
        QTRY_VERIFY(page->property("discoveryIsValid").toBool());
        QVERIFY(actionOf(page, "Discovery").value("enabled").toBool());
        QVERIFY(!actionOf(page, "Discovery").value("active").toBool());
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali_lighting_levels.png")));

        // A min level saved from the page: the page waits for the device.
        minLevel->setProperty("value", 100);
        QTRY_VERIFY(page->property("changed").toBool());
        QMetaObject::invokeMethod(page, "save");
        QVERIFY(!page->isEnabled());
        QTRY_VERIFY(page->isEnabled());
        QCOMPARE(int(dimmer->minLevelRaw()->stored().value), 100);
        QVERIFY(!page->property("changed").toBool());

        // Discovery from the page's action: the couple switches and reports.
        runAction(page, QStringLiteral("Discovery"));
        QTRY_VERIFY(dimmer->discovery()->stored().value);
        QTRY_VERIFY(actionOf(page, "Discovery").value("active").toBool());
        runAction(page, QStringLiteral("Discovery"));
        QTRY_VERIFY(!dimmer->discovery()->stored().value);
        QTRY_VERIFY(!actionOf(page, "Discovery").value("active").toBool());

        // The multisensor's presence instance, chosen in the open inspector.
        QObject *inspector = TestSupport::ShellWindow::inspectorIn(m_shell->inspectorBar());
        QVERIFY(inspector);
        QMetaObject::invokeMethod(inspector, "selectByData", Q_ARG(QString, QStringLiteral("provider")),
                                  Q_ARG(int, presenceInstanceId));
        QTRY_VERIFY(m_shell->inspectorPage() && m_shell->inspectorPage()->objectName() == "dali2Instance");
        page = m_shell->inspectorPage();
        m_shell->inspectorBar()->setProperty("selectedCaption", QStringLiteral("Instance"));
        QTRY_COMPARE(page->property("currentTab").toString(), QStringLiteral("Instance"));
        QTRY_VERIFY(page->property("isPSCtrl").toBool());
        QTRY_VERIFY(editorOf(page, "holdTime")->property("valid").toBool());
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("dali2_presence_instance.png")));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestDaliPagesWindow)
#include "tst_dalipageswindow.moc"
