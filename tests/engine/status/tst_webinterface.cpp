// The status bar's web interface button on the real main window over the
// demo building handed out by a private broker, whose installation publishes
// its web token there: a tap opens the installation's login page with the
// token, the page to show, the language and the skin, in the web bar (the
// page asked of a web server of the test's own on loopback) or in the
// system's browser (status_web_interface.png).
#include "engine/qmlglobal.h"
#include "main/sharedglcontext.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "engine/shelltesting.h"
#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "support/urlcatcher.h"
#include "support/windowprobes.h"

#include <QDesktopServices>
#include <QFile>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;

namespace {

// Bytes a query must carry escaped.
const QByteArray webToken = "t0k+en/1=&x";

} // namespace

class TestWebInterface : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    std::unique_ptr<TestSupport::PrivateBroker> m_broker;
    TestSupport::HttpStub m_web;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

private slots:
    void initTestCase()
    {
        // The web bar's engine shares the window's GL context, as in the program.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        SharedGlContext::start();
        m_web.setHandler([](const TestSupport::HttpStub::Request &) {
            return TestSupport::HttpStub::Response{200, "<html><body>Installation</body></html>", "text/html"};
        });
        QVERIFY(m_web.start());

        TestSupport::PrivateBroker::Options options;
        options.user = "site";
        options.password = "site-secret";
        m_broker = std::make_unique<TestSupport::PrivateBroker>(options);
        QVERIFY(m_broker->start());
        QFile demo(QStringLiteral(":/Project1"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        const QString archive = m_dir.filePath("broker.kpz");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(demo.readAll()) > 0);
        file.close();
        QVERIFY(m_broker->publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}));
        QVERIFY(m_broker->publish({"-t", "Application/Dashboard/WebToken", "-m", QString::fromLatin1(webToken), "-r"}));

        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setProjectType(QString());
        });
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        const int webport = QUrl(m_web.origin()).port();
        Engine::QmlGlobal *global = Engine::QmlGlobal::instance();
        global->addIotProject(m_broker->host(), m_broker->port(), webport, "site", "site-secret", false);
        const int row = global->currentIotProject();
        global->changeIotProject(row, m_broker->host(), m_broker->port(), webport, "site", "site-secret", false);
        global->setProjectBroker(row);
        QVERIFY(m_shell->waitForProject());
        // The installation's token comes with the subscription.
        QTRY_COMPARE(m_shell->sessionSettings.webToken(), webToken);
    }

    void cleanupTestCase()
    {
        TestSupport::closeWindow(m_shell);
        SharedGlContext::release();
    }

    void cleanup() { QVERIFY(TestSupport::closeShownBars(m_shell->container())); }

    void pageGetsTheToken_data()
    {
        QTest::addColumn<bool>("externalBrowser");
        QTest::newRow("web bar") << false;
        QTest::newRow("system browser") << true;
    }
    void pageGetsTheToken()
    {
        QFETCH(bool, externalBrowser);
        QQuickItem *button = m_shell->item(QStringLiteral("webInterfaceButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        m_shell->options.setUseExternalBrowser(externalBrowser);
        TestSupport::UrlCatcher browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
        m_web.clearRequests();
        TestSupport::MessageCapture messages;

        m_shell->click(button);
        QUrl page;
        if (externalBrowser) {
            QTRY_COMPARE(browser.urls.size(), 1);
            page = browser.urls.first();
            QVERIFY(m_web.requests().isEmpty());
        } else {
            Engine::ModalBar *bar = nullptr;
            QTRY_VERIFY((bar = TestSupport::openBars(m_shell->container(), QStringLiteral("DashboardBar")).value(0)));
            QVERIFY(TestSupport::waitOpened(bar));
            QCOMPARE(TestSupport::findItem(bar, QStringLiteral("caption"))->property("text").toString(),
                     QStringLiteral("Web interface"));
            QVERIFY(button->property("lit").toBool());
            QTRY_VERIFY_WITH_TIMEOUT(!m_web.requests().isEmpty(), 60000);
            const TestSupport::HttpStub::Request asked = m_web.requests().first();
            QCOMPARE(asked.method, QByteArray("GET"));
            page = QUrl(m_web.origin() + QString::fromLatin1(asked.target));
            QTRY_VERIFY(TestSupport::findItem(bar, QStringLiteral("webView"))->property("loadProgress").toInt() == 100);
            QVERIFY(m_shell->saveScreenshot("status_web_interface.png"));
            QVERIFY(browser.urls.isEmpty());
        }
        QCOMPARE(page.adjusted(QUrl::RemoveQuery), QUrl(m_web.origin() + "/tolvex/auth2/login/"));
        const QUrlQuery query(page);
        QCOMPARE(query.queryItemValue("token", QUrl::FullyDecoded).toLatin1(), webToken);
        QCOMPARE(query.queryItemValue("next", QUrl::FullyDecoded), QStringLiteral("/"));
        QCOMPARE(query.queryItemValue("lang", QUrl::FullyDecoded), QStringLiteral("en"));
        QCOMPARE(query.queryItemValue("skin", QUrl::FullyDecoded), QStringLiteral("Default"));
        // The token is a secret: no message of the program names it.
        for (const TestSupport::CapturedMessage &message : messages.messages())
            QVERIFY2(!message.text.contains("t0k"), qPrintable(message.text));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestWebInterface)
#include "tst_webinterface.moc"
