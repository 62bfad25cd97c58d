// The way back after a portal, on the real main window: a site's project (the
// demo as a file, its portal given a cloud code) opens another archive from a
// local HTTPS storage through the portal's status button, and the header's
// way back, shown only while there is one, brings the site back at the place
// the portal left, or at the home of a user who may not see that place
// (portal_return.png).
#include "app/settingsfile.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"

#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "support/httpstub.h"
#include "support/kpzentries.h"
#include "support/tempenvironment.h"
#include "support/testcertificates.h"
#include "support/windowprobes.h"
#include "support/ziptesting.h"

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using TestSupport::HttpStub;
using TestSupport::ShellWindow;

namespace {

// A code whose digit sum picks the production storage.
const QString annexCode = QStringLiteral("123456789014");
const QString annexTitle = QStringLiteral("Annex");
const QString siteTitle = QStringLiteral("Demo building");
constexpr int secondFloor = 503; // outside the operator's area

} // namespace

class TestPortalReturn : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    HttpStub m_storage;
    std::unique_ptr<ShellWindow> m_shell;
    // Who logs in when the site loads: the guest (0) or the operator (1).
    int m_login = 0;
    QTimer m_user;

    Engine::RootUIControl *root() const { return m_shell->root(); }
    QString shownText(const QString &name) const
    {
        QQuickItem *item = m_shell->item(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // The project of the title is shown, at rest at the location.
    bool shows(const QString &title, int location) const
    {
        Engine::Mnemo *scene = m_shell->scene();
        return m_shell->waitForProject(0) && root()->currentLocId() == location
               && scene->currentLocationId() == location && !scene->animator()->running()
               && shownText("titleText").startsWith(title);
    }
    // The status button of the shown location's portal.
    QQuickItem *portalButton() const
    {
        QQuickItem *bar = m_shell->item(QStringLiteral("statusBar"));
        for (QQuickItem *child : bar ? bar->childItems() : QList<QQuickItem *>()) {
            const QObject *control = child->property("control").value<QObject *>();
            if (child->isVisible() && control && control->property("logo").toString() == QLatin1String("HellGate.svg"))
                return child;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        QFile embedded(QStringLiteral(":/Project1"));
        QVERIFY(embedded.open(QIODevice::ReadOnly));
        const QByteArray demo = embedded.readAll();

        // The site: the demo whose portal leads to the annex's cloud code.
        const QByteArray site = TestSupport::withRecord(
            demo, "engineries.json", Demo::plantRoomPortal, [](QJsonObject &portal) {
                QJsonObject attributes = portal.value("attributes").toObject();
                attributes["url"] = QStringLiteral("pavik://loadproject?cloudCode=%1").arg(annexCode);
                portal["attributes"] = attributes;
            });
        QVERIFY(!site.isEmpty());
        const QString sitePath = m_dir.filePath("site.kpz");
        QFile siteFile(sitePath);
        QVERIFY(siteFile.open(QIODevice::WriteOnly) && siteFile.write(site) == site.size());
        siteFile.close();
        // The annex: another title, no users to log in.
        QByteArray annex = TestSupport::withRecord(demo, "header.json", 0,
                                                   [](QJsonObject &project) { project["title"] = annexTitle; });
        annex = ZipTesting::withMember(annex, "users.json", R"({"users":[]})");
        QVERIFY(!annex.isEmpty());
        QVERIFY(m_storage.useTls(m_certificates.certFile, m_certificates.keyFile));
        m_storage.setHandler([annex](const HttpStub::Request &request) {
            if (request.path == "/storage/" + annexCode + ".kpz")
                return HttpStub::Response{200, annex, "application/octet-stream"};
            return HttpStub::Response{404, "{}"};
        });
        QVERIFY(m_storage.start());

        const quint16 port = QUrl(m_storage.origin()).port();
        m_shell = std::make_unique<ShellWindow>(
            [&](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
                options.setProjectType("file");
                options.setProjectFile(sitePath);
                QSettings settings(settingsFilePath(), QSettings::IniFormat);
                settings.setValue("Cloud/ProductionBase", QStringLiteral("https://127.0.0.1:%1/storage/").arg(port));
                settings.setValue("Tls/Hosts/127.0.0.1/caFile", m_certificates.caFile);
            },
            ShellWindow::User::Nobody);
        connect(&m_user, &QTimer::timeout, this, [this] {
            TestSupport::answerDemoLoad(m_shell->container(), TestSupport::LoadMessages::Left, m_login,
                                        m_login ? QStringLiteral("demo2016") : QString());
        });
        m_user.start(50);
        QVERIFY(m_shell->window());
        m_shell->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
    }

    void cleanupTestCase()
    {
        m_user.stop();
        QVERIFY(TestSupport::closeWindow(m_shell));
    }

    // As the guest, through the portal of a place to the annex, where the
    // portal leads (the plant room), with the way back in the header; the
    // way back, with whoever logs in then, brings the site back at that
    // place, or at the user's home when the place is outside their area,
    // and goes.
    void wayBack_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("login");
        QTest::addColumn<int>("back");
        QTest::addColumn<QString>("backName");
        QTest::newRow("the guest, to the lobby") << Demo::lobby << 0 << Demo::lobby << "Lobby";
        QTest::newRow("the operator, home from the second floor")
            << secondFloor << 1 << Demo::office101 << "Office 101";
    }
    void wayBack()
    {
        QFETCH(int, left);
        QFETCH(int, login);
        QFETCH(int, back);
        QFETCH(QString, backName);
        QQuickItem *wayBack = m_shell->item(QStringLiteral("returnButton"));
        QVERIFY(wayBack);
        m_login = 0;
        root()->setCurrentLocId(left);
        QTRY_VERIFY(shows(siteTitle, left));
        QVERIFY(!wayBack->isVisible());

        QQuickItem *portal = nullptr;
        QTRY_VERIFY((portal = portalButton()) != nullptr);
        m_shell->click(portal);
        QTRY_VERIFY(shows(annexTitle, Demo::plantRoom));
        QCOMPARE(m_shell->session()->projectInfo().value("type").toString(), QStringLiteral("cloud"));
        QTRY_VERIFY(wayBack->isVisible());
        QCOMPARE(wayBack->property("text").toString(), QStringLiteral("\u00ab Previous project"));
        m_shell->laidOut();
        const TestSupport::Ink ink = TestSupport::inkOf(m_shell->window()->grabWindow(), wayBack);
        QVERIFY2(ink.ratio >= 4.5, qPrintable(TestSupport::inkText("way back", ink)));
        if (login == 0)
            QVERIFY(m_shell->saveScreenshot("portal_return.png"));

        m_login = login;
        m_shell->click(wayBack);
        QTRY_VERIFY(shows(siteTitle, back));
        QCOMPARE(m_shell->session()->projectInfo().value("type").toString(), QStringLiteral("file"));
        QCOMPARE(m_shell->session()->getUserId(), login == 0 ? 701 : 702);
        QCOMPARE(shownText("locationName"), backName);
        QVERIFY(!m_shell->session()->canReturn());
        QVERIFY(!wayBack->isVisible());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestPortalReturn)
#include "tst_portalreturn.moc"
