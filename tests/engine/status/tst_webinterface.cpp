// The status bar's web interface button on the real main window over the
// demo building handed out by a private broker, whose installation publishes
// its web token there: a tap opens the installation's login page with the
// token, the page to show, the language and the skin, in the web bar (the
// page asked of a web server of the test's own on loopback) or in the
// system's browser (status_web_interface.png). The token stays with the
// installation: a second server on loopback (another origin) that the login
// page draws on hears nothing of it, and nothing under the home holds it once
// the page is closed.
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
#include <QDirIterator>
#include <QFile>
#include <QPointer>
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
const QByteArray loginPath = "/tolvex/auth2/login/";
// The session the login page opens (a cookie of a day).
const QByteArray sessionCookie = "s3ss10n-c00k1e";

// The files under root that hold any of needles.
QStringList filesHolding(const QString &root, const QList<QByteArray> &needles)
{
    QStringList holding;
    QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QByteArray &needle : needles) {
            if (content.contains(needle)) {
                holding << file.fileName();
                break;
            }
        }
    }
    return holding;
}

} // namespace

class TestWebInterface : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    std::unique_ptr<TestSupport::PrivateBroker> m_broker;
    TestSupport::HttpStub m_web;
    // Another origin (another port): what the login page draws from elsewhere.
    TestSupport::HttpStub m_elsewhere;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

private slots:
    void initTestCase()
    {
        // The web bar's engine shares the window's GL context, as in the program.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        SharedGlContext::start();
        QVERIFY(m_elsewhere.start());
        m_elsewhere.setHandler([](const TestSupport::HttpStub::Request &request) {
            if (request.path == "/next.html")
                return TestSupport::HttpStub::Response{200, "<html><body>Elsewhere</body></html>", "text/html"};
            return TestSupport::HttpStub::Response{200, "GIF89a", "image/gif"};
        });
        QVERIFY(m_web.start());
        // The login page: an image of its own and, from the other origin, an
        // image, a frame and a fetch; it opens a session with a cookie.
        const QByteArray elsewhere = m_elsewhere.origin().toLatin1();
        m_web.setHandler([elsewhere](const TestSupport::HttpStub::Request &request) {
            if (request.path != loginPath)
                return TestSupport::HttpStub::Response{200, "GIF89a", "image/gif"};
            TestSupport::HttpStub::Response page{200,
                "<html><body>Installation<img src=\"/logo.gif\"><img src=\"" + elsewhere + "/pixel.gif\">"
                "<iframe src=\"" + elsewhere + "/frame.html\"></iframe>"
                "<script>fetch(\"" + elsewhere + "/fetched\", {mode: \"no-cors\"});</script></body></html>",
                "text/html"};
            page.headers.append({"Set-Cookie", "session=" + sessionCookie + "; Max-Age=86400; Path=/"});
            return page;
        });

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

    // What the login page draws from another origin, and where the page
    // itself leads when it goes there.
    void tokenStaysWithTheInstallation()
    {
        m_shell->options.setUseExternalBrowser(false);
        m_web.clearRequests();
        m_elsewhere.clearRequests();
        QQuickItem *button = m_shell->item(QStringLiteral("webInterfaceButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());

        m_shell->click(button);
        Engine::ModalBar *bar = nullptr;
        QTRY_VERIFY((bar = TestSupport::openBars(m_shell->container(), QStringLiteral("DashboardBar")).value(0)));
        QPointer<QQuickItem> view = TestSupport::findItem(bar, QStringLiteral("webView"));
        QVERIFY(view);
        const auto pathsAsked = [this] {
            QSet<QByteArray> paths;
            for (const TestSupport::HttpStub::Request &request : m_elsewhere.requests())
                paths << request.path;
            return paths;
        };
        const QSet<QByteArray> drawn{"/pixel.gif", "/frame.html", "/fetched"};
        QTRY_VERIFY_WITH_TIMEOUT(pathsAsked().contains(drawn), 60000);
        QTRY_COMPARE(view->property("loadProgress").toInt(), 100);
        // The page itself goes to the other origin, as a link of it would.
        QVERIFY(QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, QStringLiteral(
            "location.href = '%1/next.html'").arg(m_elsewhere.origin()))));
        QTRY_VERIFY_WITH_TIMEOUT(pathsAsked().contains("/next.html"), 60000);

        // The page's address as the engine sent it, and the token in it.
        const TestSupport::HttpStub::Request login = m_web.requests().value(0);
        QCOMPARE(login.path, loginPath);
        const QByteArray address = m_web.origin().toLatin1() + login.target;
        const QByteArray sentToken = login.target.mid(login.target.indexOf("token=") + 6).split('&').value(0);
        QVERIFY(sentToken.startsWith("t0k"));
        const QList<QByteArray> secrets{webToken, sentToken, webToken.toPercentEncoding()};
        // The installation's own origin still gets the page's full address.
        bool logoAsked = false;
        for (const TestSupport::HttpStub::Request &request : m_web.requests()) {
            if (request.path == "/logo.gif") {
                logoAsked = true;
                QCOMPARE(request.headers.value("referer"), address);
            }
        }
        QVERIFY(logoAsked);
        // Another origin gets at most the page's origin as the referrer.
        for (const TestSupport::HttpStub::Request &request : m_elsewhere.requests()) {
            QByteArray sent = request.requestLine;
            for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header)
                sent += '\n' + header.key() + ": " + header.value();
            for (const QByteArray &secret : secrets)
                QVERIFY2(!sent.contains(secret), sent.constData());
            const QByteArray referrer = request.headers.value("referer");
            QVERIFY2(referrer.isEmpty() || referrer == m_web.origin().toLatin1() + '/', sent.constData());
        }

        // Closed, the page and its profile are gone and left nothing behind.
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
        QTRY_VERIFY(view.isNull());
        const QStringList holding = filesHolding(m_environment.root(), secrets + QList<QByteArray>{sessionCookie});
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(", ")));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestWebInterface)
#include "tst_webinterface.moc"
