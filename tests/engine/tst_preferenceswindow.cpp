// The preferences on the real main window over the running embedded demo,
// opened from the header with the mouse: the bar opens on the tab it showed
// when last closed; the graphics page offers the sample counts up to the
// scene's driver limit and writes the settings the scene draws with
// (preferences_graphics.png); and the user service that ends the operator's
// session asks for the password again, repeats the refused request with the
// new token and loads the project (preferences_password_again.png), and the
// password bar stays while its log-on waits for a slow answer
// (preferences_password_waiting.png), against a scripted service and a
// storage of the test's own on loopback.
#include "engine/qmlglobal.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "engine/shelltesting.h"
#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/testcertificates.h"
#include "support/windowprobes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using TestSupport::HttpStub;

namespace {

// The code of the storage's copy of the demo (digit sum 0: the production base).
const QByteArray cloudCode = "000000000000";

// The scripted user service: it takes the tokens in valid, and a log-on of
// "operator" with a password ending in "secret" adds the next one it issues.
HttpStub::Response userService(const HttpStub::Request &request, QStringList &valid, int &issued)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (request.path == "/auth/api/login/") {
        if (body.value("username").toString() != "operator" || !body.value("password").toString().endsWith("secret"))
            return {401, R"({"detail": "Invalid credentials."})"};
        valid << QStringLiteral("tok-%1").arg(++issued);
        return {200, QJsonDocument(QJsonObject{{"token", valid.last()}}).toJson()};
    }
    const QByteArray token = request.headers.value("authorization").mid(6);
    if (!valid.contains(QString::fromLatin1(token))) {
        HttpStub::Response refused{401, R"({"detail": "Invalid token."})"};
        refused.headers = {{"WWW-Authenticate", "Token"}};
        return refused;
    }
    if (request.path == "/auth/api/user/") {
        const QJsonObject entry{{"project_id", 7}, {"name", "Demo copy"}, {"type", "cloud"},
                                {"connection_params", QJsonObject{{"code", QString::fromLatin1(cloudCode)}}}};
        return {200, QJsonDocument(QJsonObject{{"displayName", "Operator"}, {"id", 5}, {"projects", QJsonArray{entry}}})
                         .toJson()};
    }
    if (request.path == "/auth/api/info/")
        return {200, R"({"name": "Site service"})"};
    if (request.path == "/auth/get_perms/")
        return {200, R"({"constraints": []})"};
    return {404, "{}"};
}

} // namespace

class TestPreferencesWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    HttpStub m_storage;
    HttpStub m_service;
    // The tokens the service takes now; a log-on adds the one it issues.
    QStringList m_validTokens;
    int m_issued = 0;
    // The service answers requests on these paths this many ms late.
    QHash<QByteArray, int> m_lateAnswers;
    // The service refuses the permissions of every project.
    bool m_permissionsRefused = false;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QQuickItem *container() const { return m_shell->container(); }
    Engine::ModalBar *bar(const QString &name) const
    {
        return TestSupport::openBars(container(), name, TestSupport::ClosingBars::LeftOut).value(0);
    }
    QQuickItem *inBar(const QString &barName, const QString &name) const
    {
        return TestSupport::findItem(bar(barName), name);
    }
    // A click in the middle of a shown item, once the bar around it is laid out.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible());
        m_shell->click(item);
    }
    // Types into a field (a SourceField, or a text input) as the user does.
    void type(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        QQuickItem *input = field->property("input").value<QQuickItem *>();
        if (!input)
            input = field;
        click(input);
        QTRY_VERIFY(input->hasActiveFocus());
        for (const QChar c : text)
            QTest::keyClick(m_shell->window(), c.toLatin1());
    }
    // What the user tried while the password bar's log-on waited.
    struct CloseAttempts
    {
        bool made = false;
        bool whileBusy = true;   // each attempt found the bar waiting
        bool waitingShown = false;
        bool closeButtonShown = true;
        bool closedWhileBusy = false; // the bar began to close while it waited
    };
    // From the moment the bar waits with a request on path at the service,
    // the user tries to close it: Cancel, Escape, and the close button's
    // corner. The input arrives where it does for the user, inside the event
    // loop the log-on waits in (the test's own key press is below it).
    void closeWhileWaiting(Engine::ModalBar *asked, const QByteArray &path, QTimer &user, CloseAttempts &attempts)
    {
        QQuickItem *closeButton = TestSupport::findItem(asked, "closeButton");
        QVERIFY(closeButton && closeButton->isVisible());
        const QPoint corner = closeButton->mapToScene(QPointF(closeButton->width() / 2, closeButton->height() / 2)).toPoint();
        const auto held = [this, path] {
            int n = 0;
            for (const HttpStub::Request &request : m_service.requests())
                n += request.path == path ? 1 : 0;
            return n;
        };
        const int before = held();
        connect(asked, &Engine::ModalBar::beforeClose, &user, [asked, &attempts] {
            attempts.closedWhileBusy = attempts.closedWhileBusy || asked->property("busy").toBool();
        });
        connect(&user, &QTimer::timeout, asked, [=, &user, &attempts] {
            if (!asked->property("busy").toBool() || held() == before)
                return;
            user.stop();
            const QQuickItem *waiting = TestSupport::findItem(asked, "waiting");
            attempts.waitingShown = waiting && waiting->isVisible()
                                    && waiting->property("text").toString() == QStringLiteral("Waiting for the user service\u2026");
            attempts.closeButtonShown = closeButton->isVisible();
            m_shell->window()->grabWindow().save(
                QDir(QCoreApplication::applicationDirPath()).filePath("preferences_password_waiting.png"));
            m_shell->click(TestSupport::findItem(asked, "cancelButton"));
            attempts.whileBusy = asked->property("busy").toBool();
            QTest::keyClick(m_shell->window(), Qt::Key_Escape);
            attempts.whileBusy = attempts.whileBusy && asked->property("busy").toBool();
            QTest::mouseClick(m_shell->window(), Qt::LeftButton, Qt::NoModifier, corner);
            attempts.whileBusy = attempts.whileBusy && asked->property("busy").toBool();
            attempts.made = true;
        });
        user.start(20);
    }

    // The preferences from the header's button, opened.
    Engine::ModalBar *openPreferences()
    {
        m_shell->click(m_shell->item(QStringLiteral("preferencesButton")));
        Engine::ModalBar *opened = nullptr;
        if (!QTest::qWaitFor([&] { return (opened = bar(QStringLiteral("preferencesModalBar"))) != nullptr; }, 30000))
            return nullptr;
        return TestSupport::waitOpened(opened) ? opened : nullptr;
    }

    // The preferences' user service page with the operator logged on, as
    // the page keeps it from an earlier case or as this case logs on.
    void logOnAtTheService()
    {
        Engine::QmlGlobal::instance()->addAuthUrl(m_service.hostAndPort());
        click(inBar("preferencesModalBar", "tab_projectSettings"));
        QTRY_VERIFY(inBar("preferencesModalBar", "tab_auth"));
        click(inBar("preferencesModalBar", "tab_auth"));
        QTRY_VERIFY(inBar("preferencesModalBar", "UserServicePage"));
        if (inBar("preferencesModalBar", "projectList")->isVisible())
            return;
        type(inBar("preferencesModalBar", "loginField"), "operator");
        type(inBar("preferencesModalBar", "passwordField"), "first-secret");
        click(inBar("preferencesModalBar", "logOnButton"));
        QTRY_VERIFY(inBar("preferencesModalBar", "projectList")->isVisible());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        QFile demo(QStringLiteral(":/Project1"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        const QByteArray archive = demo.readAll();
        QVERIFY(m_storage.useTls(m_certificates.certFile, m_certificates.keyFile));
        m_storage.setHandler([archive](const HttpStub::Request &request) {
            if (request.path == "/storage/" + cloudCode + ".kpz")
                return HttpStub::Response{200, archive, "application/octet-stream"};
            return HttpStub::Response{404, "{}"};
        });
        QVERIFY(m_storage.start());
        m_service.setHandler([this](const HttpStub::Request &request) {
            HttpStub::Response response = m_permissionsRefused && request.path == "/auth/get_perms/"
                                              ? HttpStub::Response{404, "{}"}
                                              : userService(request, m_validTokens, m_issued);
            response.delayMs = m_lateAnswers.value(request.path);
            return response;
        });
        QVERIFY(m_service.start());

        const quint16 port = QUrl(m_storage.origin()).port();
        QVERIFY(TestSupport::startWindow(m_shell, [&](System::CoreOptions &) {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.setValue("Cloud/ProductionBase", QStringLiteral("https://127.0.0.1:%1/storage/").arg(port));
            settings.setValue("Tls/Hosts/127.0.0.1/caFile", m_certificates.caFile);
        }));
    }

    void cleanupTestCase() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    void cleanup() { QVERIFY(TestSupport::closeShownBars(container())); }

    // Closed on a tab, the bar opens on it again in this run.
    void reopensOnTheLastTab()
    {
        Engine::ModalBar *preferences = openPreferences();
        QVERIFY(preferences);
        QCOMPARE(preferences->property("currentPage").toString(), QStringLiteral("projectSettings"));
        click(inBar("preferencesModalBar", "tab_skinSettings"));
        QTRY_COMPARE(preferences->property("page").value<QQuickItem *>()->objectName(), QStringLiteral("SkinPage"));
        click(inBar("preferencesModalBar", "closeButton"));
        QTRY_VERIFY(!bar("preferencesModalBar"));
        QCOMPARE(m_shell->sessionSettings.preferencesBarPage(), 1);

        preferences = openPreferences();
        QVERIFY(preferences);
        QCOMPARE(preferences->property("currentPage").toString(), QStringLiteral("skinSettings"));
        QCOMPARE(preferences->property("page").value<QQuickItem *>()->objectName(), QStringLiteral("SkinPage"));
    }

    // The scene told the session the driver's limit on its first frame; the
    // page offers 2, 4, ... up to it, and what the user picks is what the
    // scene draws with.
    void graphicsPageOffersTheDriversCounts()
    {
        const int most = int(m_shell->sessionSettings.antialiasingMaxSamples());
        QVERIFY2(most >= 4, qPrintable(QString::number(most)));
        Engine::ModalBar *preferences = openPreferences();
        QVERIFY(preferences);
        click(inBar("preferencesModalBar", "tab_graphicsSettings"));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = preferences->property("page").value<QQuickItem *>())
                    && page->objectName() == QStringLiteral("GraphicsPage"));
        QStringList offered;
        for (QQuickItem *child : TestSupport::findItem(page, "sampleCounts")->childItems())
            if (child->objectName().startsWith("samples_"))
                offered << child->objectName().mid(8);
        QStringList expected;
        for (int n = 2; n <= most; n *= 2)
            expected << QString::number(n);
        QCOMPARE(offered, expected);
        QVERIFY(!TestSupport::findItem(page, "samplesNote")->isVisible());

        System::CoreOptions &options = m_shell->options;
        QVERIFY(!options.useAntialiasing());
        click(TestSupport::findItem(page, "smoothingCheck"));
        QTRY_VERIFY(options.useAntialiasing());
        click(TestSupport::findItem(page, "samples_2"));
        QTRY_COMPARE(options.antialiasingSamples(), 2u);
        QVERIFY(m_shell->saveScreenshot("preferences_graphics.png"));
        click(TestSupport::findItem(page, "smoothingCheck"));
        QTRY_VERIFY(!options.useAntialiasing());
        options.setAntialiasingSamples(4);
    }

    // The service ends the session while the operator picks a project: the
    // password is asked again. Cancelled, the page names the refusal; a
    // wrong password keeps the question open; the right one logs on anew
    // with the same login and the refused request goes again with the new
    // token, and the project loads. No password reaches the log.
    void endedSessionAsksForThePassword()
    {
        TestSupport::MessageCapture messages(false);
        QVERIFY(openPreferences());
        logOnAtTheService();
        if (QTest::currentTestFailed())
            return;

        // The service forgets the session.
        m_validTokens.clear();
        click(TestSupport::findItem(inBar("preferencesModalBar", "projectList"), "row0"));
        const auto logOns = [this] {
            int n = 0;
            for (const HttpStub::Request &request : m_service.requests())
                n += request.path == "/auth/api/login/" ? 1 : 0;
            return n;
        };
        QCOMPARE(logOns(), 1);
        click(inBar("preferencesModalBar", "loadButton"));
        Engine::ModalBar *asked = nullptr;
        QTRY_VERIFY((asked = bar("passwordModalBar")) != nullptr);
        QVERIFY(TestSupport::waitOpened(asked));
        QCOMPARE(TestSupport::findItem(asked, "prompt")->property("text").toString(),
                 QStringLiteral("The user service ended the session. Enter the password of operator again."));
        click(TestSupport::findItem(asked, "cancelButton"));
        QTRY_VERIFY(!bar("passwordModalBar"));
        QCOMPARE(inBar("preferencesModalBar", "message")->property("text").toString(), QStringLiteral("Error, status 204"));
        QCOMPARE(logOns(), 1);

        click(inBar("preferencesModalBar", "loadButton"));
        QTRY_VERIFY((asked = bar("passwordModalBar")) != nullptr);
        QVERIFY(TestSupport::waitOpened(asked));
        type(TestSupport::findItem(asked, "password"), "wrong-guess");
        click(TestSupport::findItem(asked, "okButton"));
        QTRY_VERIFY(TestSupport::findItem(asked, "error")->isVisible());
        QCOMPARE(TestSupport::findItem(asked, "error")->property("text").toString(), QStringLiteral("Wrong password"));
        QCOMPARE(TestSupport::findItem(asked, "password")->property("text").toString(), QString());
        QVERIFY(bar("passwordModalBar"));
        QVERIFY(m_shell->saveScreenshot("preferences_password_again.png"));

        type(TestSupport::findItem(asked, "password"), "second-secret");
        QTest::keyClick(m_shell->window(), Qt::Key_Return);
        QTRY_VERIFY(!m_storage.requests().isEmpty());
        QCOMPARE(m_storage.requests().constLast().path, "/storage/" + cloudCode + ".kpz");
        QTRY_COMPARE(Engine::QmlGlobal::instance()->projectType(), QStringLiteral("auth"));
        const auto copyRuns = [this] {
            return m_shell->session()->projectStatus() == Logic::ProjectStatus::Active
                && m_shell->session()->projectInfo().value("path").toString() == QString::fromLatin1(cloudCode);
        };
        QVERIFY(QTest::qWaitFor(copyRuns, 120000));
        QVERIFY(m_shell->waitForProject());

        QStringList passwords, tokens;
        for (const HttpStub::Request &request : m_service.requests()) {
            if (request.path == "/auth/api/login/") {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                QCOMPARE(body.value("username").toString(), QStringLiteral("operator"));
                passwords << body.value("password").toString();
            } else if (request.path == "/auth/get_perms/") {
                tokens << QString::fromLatin1(request.headers.value("authorization"));
            }
        }
        QCOMPARE(passwords, (QStringList{"first-secret", "wrong-guess", "second-secret"}));
        QCOMPARE(tokens, (QStringList{"Token tok-1", "Token tok-1", "Token tok-2"}));
        for (const TestSupport::CapturedMessage &message : messages.messages())
            QVERIFY2(!message.text.contains("-secret") && !message.text.contains("wrong-guess"), qPrintable(message.text));
    }
    // The log-on of the password bar waits for the service inside the
    // bar's submit: while it waits, and while the page's refused request
    // goes again after a good one, the bar says it waits and neither Cancel,
    // Escape nor the close button's corner closes it (a close would let
    // the wait delete the bar under its own code). A wrong password answered
    // late leaves the bar open with its message; Escape then closes it.
    void passwordBarStaysWhileItWaits()
    {
        auto onTime = qScopeGuard([this] {
            m_lateAnswers.clear();
            m_permissionsRefused = false;
        });
        Engine::ModalBar *preferences = openPreferences();
        QVERIFY(preferences);
        logOnAtTheService();
        if (QTest::currentTestFailed())
            return;
        m_validTokens.clear();
        click(TestSupport::findItem(inBar("preferencesModalBar", "projectList"), "row0"));
        click(inBar("preferencesModalBar", "loadButton"));
        Engine::ModalBar *asked = nullptr;
        QTRY_VERIFY((asked = bar("passwordModalBar")) != nullptr);
        QVERIFY(TestSupport::waitOpened(asked));
        QPointer<Engine::ModalBar> alive(asked);
        // The preferences under the bar hold the page whose request waits.
        bool preferencesClosed = false;
        QObject watch;
        connect(preferences, &Engine::ModalBar::beforeClose, &watch, [&preferencesClosed] { preferencesClosed = true; });

        // Three seconds: far longer than the user's three tries take.
        m_lateAnswers = {{"/auth/api/login/", 3000}};
        type(TestSupport::findItem(asked, "password"), "slow-guess");
        {
            QTimer user;
            CloseAttempts attempts;
            closeWhileWaiting(asked, "/auth/api/login/", user, attempts);
            QTest::keyClick(m_shell->window(), Qt::Key_Return);
            QTRY_VERIFY(attempts.made);
            QTRY_VERIFY(alive && !asked->property("busy").toBool());
            QVERIFY2(attempts.whileBusy, "the service answered before the user's tries were over");
            QVERIFY(attempts.waitingShown);
            QVERIFY(!attempts.closeButtonShown);
            QVERIFY2(!attempts.closedWhileBusy, "the bar began to close while its log-on waited");
            QVERIFY2(!preferencesClosed, "Escape closed the preferences under the waiting bar");
        }
        QVERIFY(alive && asked->isVisible());
        QCOMPARE(TestSupport::findItem(asked, "error")->property("text").toString(), QStringLiteral("Wrong password"));
        QVERIFY(TestSupport::findItem(asked, "error")->isVisible());
        QVERIFY(!TestSupport::findItem(asked, "waiting")->isVisible());
        QVERIFY(TestSupport::findItem(asked, "closeButton")->isVisible());

        // A good password: the page's request goes again, late, and is
        // refused; the bar stays through that wait too, then goes.
        m_lateAnswers = {{"/auth/get_perms/", 3000}};
        m_permissionsRefused = true;
        type(TestSupport::findItem(asked, "password"), "third-secret");
        {
            QTimer user;
            CloseAttempts attempts;
            closeWhileWaiting(asked, "/auth/get_perms/", user, attempts);
            QTest::keyClick(m_shell->window(), Qt::Key_Return);
            QTRY_VERIFY(attempts.made);
            QTRY_VERIFY(!bar("passwordModalBar"));
            QVERIFY2(attempts.whileBusy, "the service answered before the user's tries were over");
            QVERIFY2(!attempts.closedWhileBusy, "the bar began to close while the page's request waited");
            QVERIFY2(!preferencesClosed, "Escape closed the preferences under the waiting bar");
        }
        QCOMPARE(inBar("preferencesModalBar", "message")->property("text").toString(), QStringLiteral("Error, status 203"));

        // Nothing waits now: Escape closes the next bar, as the page's
        // refusal says.
        m_lateAnswers.clear();
        m_permissionsRefused = false;
        m_validTokens.clear();
        click(inBar("preferencesModalBar", "loadButton"));
        QTRY_VERIFY((asked = bar("passwordModalBar")) != nullptr);
        QVERIFY(TestSupport::waitOpened(asked));
        QTest::keyClick(m_shell->window(), Qt::Key_Escape);
        QTRY_VERIFY(!bar("passwordModalBar"));
        QCOMPARE(inBar("preferencesModalBar", "message")->property("text").toString(), QStringLiteral("Error, status 204"));
        QVERIFY(!preferencesClosed);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestPreferencesWindow)
#include "tst_preferenceswindow.moc"
