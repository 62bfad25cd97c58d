// The user's home location on the real main window over the embedded demo:
// the header's link makes the shown location the home of the project's
// logged-in user, the settings keep it per project and user, and the next
// start of that user opens there, while another user keeps their own.
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"

#include "shelltesting.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using TestSupport::ShellWindow;

namespace {


} // namespace

class TestHomeLocation : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<ShellWindow> m_shell;

    // A window of the user over the demo, with its project shown.
    bool start(ShellWindow::User user)
    {
        m_shell = std::make_unique<ShellWindow>(
            [](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
            },
            user);
        if (!m_shell->window())
            return false;
        m_shell->window()->resize(1280, 800);
        return QTest::qWaitForWindowExposed(m_shell->window()) && m_shell->waitForProject();
    }
    // The scene stands still at the location.
    bool shows(int location) const
    {
        Mnemo *scene = m_shell->scene();
        return m_shell->root()->currentLocId() == location && scene->currentLocationId() == location
               && !scene->animator()->running();
    }
    QQuickItem *link() const { return m_shell->item("homeLocationLink"); }

private slots:
    void initTestCase() { Logic::Entities::LbkEntities::install(); }
    void cleanup() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    void homeKeptPerUser()
    {
        QVERIFY(start(ShellWindow::User::Guest));
        // The guest's home is the project's root location.
        QTRY_VERIFY(shows(Demo::building));
        QVERIFY(link() && link()->isVisible());
        QCOMPARE(link()->property("text").toString(), QString("Home location"));

        m_shell->root()->setCurrentLocId(Demo::openSpace);
        QTRY_VERIFY(shows(Demo::openSpace));
        QTRY_COMPARE(link()->property("text").toString(), QString("Set as home"));
        m_shell->click(link());
        Logic::Entities::Project *project = m_shell->root()->project();
        QTRY_COMPARE(project->homeLocId(), Demo::openSpace);
        QCOMPARE(m_shell->options.homeLocation(project->id(), m_shell->session()->getUserId()), Demo::openSpace);
        QTRY_COMPARE(link()->property("text").toString(), QString("Home location"));
        QVERIFY(m_shell->saveScreenshot("home_location_set.png"));
        // Only the shown location's own link may change it.
        m_shell->root()->setCurrentLocId(Demo::building);
        QTRY_VERIFY(shows(Demo::building));
        QCOMPARE(project->homeLocId(), Demo::openSpace);
        QVERIFY(TestSupport::closeWindow(m_shell));

        // The guest's next start opens at home.
        QVERIFY(start(ShellWindow::User::Guest));
        QTRY_VERIFY(shows(Demo::openSpace));
        QCOMPARE(link()->property("text").toString(), QString("Home location"));
        QVERIFY(TestSupport::closeWindow(m_shell));

        // The operator's home is their own.
        QVERIFY(start(ShellWindow::User::Operator));
        QTRY_VERIFY(shows(Demo::office101));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestHomeLocation)
#include "tst_homelocation.moc"
