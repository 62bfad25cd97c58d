// The main window as the program builds it, from the first start on: the
// empty page's ways to a project (a file through the file dialog, a cloud
// code against a local HTTPS server, a broker against a private mosquitto),
// what a failed load tells on screen and in the log, the server page after a
// refused password, the connection state in the header, an archive's texts
// with markup shown as typed, the coworking page's account check against the
// same local HTTPS server, and the window's place kept between starts.
#include "app/settingsfile.h"
#include "engine/loadcontroller.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/modalbar.h"
#include "engine/qmlglobal.h"
#include "logic/projectstatus.h"

#include "fakecontroller.h"
#include "shelltesting.h"
#include "support/httpstub.h"
#include "support/kpzentries.h"
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "engine/demoids.h"
#include "support/testcertificates.h"
#include "support/windowprobes.h"
#include "support/ziptesting.h"

#include <QFileDialog>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::ProjectStatus;
using TestSupport::ShellWindow;
using TestSupport::withRecord;

class TestFirstStart;
// What a case sets as the project source.
using Source = std::function<void(TestFirstStart *)>;
Q_DECLARE_METATYPE(Source)

namespace {

// Cloud codes by the storage base their digit sum picks.
const QString trustedCode = "100000000000";   // beta: the local server, trusted
const QString untrustedCode = "200000000000"; // alpha: the same server as "localhost", not trusted
const QString refusedBaseCode = "100000000009"; // production: its base is plain http
const QString missingCode = "100000000019";     // beta, but the server has no such project

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether a file was opened or read since the watch began.
class ReadWatch
{
public:
    explicit ReadWatch(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~ReadWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;
    bool isValid() const { return m_fd >= 0; }
    bool wasRead()
    {
        alignas(inotify_event) char events[4096];
        m_read = m_read || ::read(m_fd, events, sizeof events) > 0;
        return m_read;
    }

private:
    int m_fd;
    bool m_read = false;
};

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    TestSupport::HttpStub m_storage;
    std::unique_ptr<TestSupport::PrivateBroker> m_broker;
    QByteArray m_demo;
    std::unique_ptr<ShellWindow> m_shell;
    QTimer m_user;
    bool m_loginShown = false;
    QStringList m_messages;
    // Per message: whether its text stayed within the space above the buttons.
    QList<bool> m_messagesFit;

    QuorView *view() const { return m_shell->view(); }
    Logic::LKiroUISession *session() const { return m_shell->session(); }
    QmlGlobal *global() const { return QmlGlobal::instance(); }
    QQuickItem *item(const QString &name) const { return m_shell->item(name); }
    QQuickItem *container() const { return m_shell->container(); }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QVERIFY(item->isVisible());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    QQuickItem *inBar(const QString &bar, const QString &name) const
    {
        const QList<ModalBar *> bars = TestSupport::openBars(container(), bar);
        return bars.isEmpty() ? nullptr : TestSupport::findItem(bars.first(), name);
    }
    // The next message a load ends with, as the user read it before
    // confirming it (the user answers from a timer: the load waits for the
    // message in its own loop); empty when none shows within the time.
    QString confirmMessage(int timeoutMs = 60000)
    {
        const int before = m_messages.size();
        if (!QTest::qWaitFor([&] { return m_messages.size() > before; }, timeoutMs))
            return QString();
        return m_messages.last();
    }
    bool waitForActive(int timeoutMs = 120000)
    {
        return QTest::qWaitFor([this] { return session()->projectStatus() == ProjectStatus::Active && view()->rootUI()->project(); },
                               timeoutMs);
    }
    // Back to no project, as a user gets there: a load that fails.
    void unload()
    {
        global()->setProjectFile(m_dir.filePath("none.kpz"));
        QVERIFY(confirmMessage().contains("File not found"));
        QTRY_VERIFY(!view()->rootUI()->project());
        QTRY_VERIFY(item("emptyProjectState")->isVisible());
        settle();
    }
    // No bar left over the page, not even one fading out.
    void settle()
    {
        QTRY_VERIFY(!session()->isLoading());
        QTRY_VERIFY(TestSupport::openBars(container(), "confirmModalBar").isEmpty());
        QTRY_VERIFY(TestSupport::openBars(container(), "loadingModalBar").isEmpty());
    }

    // The Exchange service of the coworking account: its password's expiry,
    // for the stored credentials only.
    static TestSupport::HttpStub::Response exchange(const TestSupport::HttpStub::Request &request)
    {
        TestSupport::HttpStub::Response response;
        if (request.headers.value("authorization") != "Basic " + QByteArray("dom\\user:ews-secret").toBase64()) {
            response.status = 401;
            response.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
            return response;
        }
        QFile answer(qEnvironmentVariable("PAVIK_SOURCE_DIR") + "/tests/ews/answers/passwordexpiration.xml");
        if (answer.open(QIODevice::ReadOnly))
            response.body = answer.readAll();
        response.contentType = "text/xml";
        return response;
    }

    // The building is shown, not its outline; with 3D switched off the
    // outline stands in, and its equipment opens the equipment's bar.
    void outlineStandsInForTheScene()
    {
        QVERIFY(item("Mnemo")->isVisible());
        QVERIFY(!item("projectOutline"));
        m_shell->options.setStart3D(false);
        QTRY_VERIFY(item("projectOutline") && item("projectOutline")->isVisible());
        QQuickItem *chip = nullptr;
        QTRY_VERIFY(chip = [this]() -> QQuickItem * {
            QList<QQuickItem *> pending{item("projectOutline")};
            while (!pending.isEmpty()) {
                QQuickItem *next = pending.takeFirst();
                if (next->objectName() == "outlineEnginery" && next->childItems().size() > 0) {
                    for (QQuickItem *child : next->childItems())
                        if (child->property("text").toString() == "Dimmer")
                            return next;
                }
                pending << next->childItems();
            }
            return nullptr;
        }());
        // Scrolled into reach: the list shows the open space below the lobby.
        auto *list = qobject_cast<QQuickItem *>(TestSupport::findItem(item("projectOutline"), "outlineLocations"));
        QVERIFY(list);
        QTRY_VERIFY([&] {
            const QPointF at = chip->mapToItem(list, QPointF(chip->width() / 2, chip->height() / 2));
            if (at.y() > 0 && at.y() < list->height())
                return true;
            list->setProperty("contentY", list->property("contentY").toReal() + at.y() - list->height() / 2);
            return false;
        }());
        // The chip opens the bar of the scene's control once the scene has
        // built it and the dimmer has reported (before, it opens the inspector).
        const QVariant data = qmlContext(chip)->contextProperty("modelData");
        const int dimmerId = data.toMap().value("id", -1).toInt();
        QVERIFY2(dimmerId > 0, qPrintable(data.typeName()));
        QTRY_VERIFY(qobject_cast<Mnemo *>(item("Mnemo"))->findControl(dimmerId)
                    && qobject_cast<Mnemo *>(item("Mnemo"))->findControl(dimmerId)->valid());
        click(chip);
        QTRY_COMPARE(TestSupport::openBars(container(), "dimmerModalBar").size(), 1);
        ModalBar *bar = TestSupport::openBars(container(), "dimmerModalBar").first();
        bar->close();
        QTRY_VERIFY(TestSupport::openBars(container(), "dimmerModalBar").isEmpty());
        m_shell->options.setStart3D(true);
        QTRY_VERIFY(!item("projectOutline"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        // The demo archive the program embeds, as the servers hand it out.
        QFile demo(QStringLiteral(":/Project1"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        m_demo = demo.readAll();
        QVERIFY(m_storage.useTls(m_certificates.certFile, m_certificates.keyFile));
        QVERIFY(m_storage.start());
        m_storage.setHandler([this](const TestSupport::HttpStub::Request &request) {
            TestSupport::HttpStub::Response response;
            if (request.path == "/EWS/Exchange.asmx")
                return exchange(request);
            if (request.path.endsWith("/storage/" + trustedCode.toLatin1() + ".kpz")
                || request.path.endsWith("/storage/" + untrustedCode.toLatin1() + ".kpz")) {
                response.body = m_demo;
                response.contentType = "application/octet-stream";
            } else {
                response.status = 404;
            }
            return response;
        });
        TestSupport::PrivateBroker::Options options;
        options.user = "site";
        options.password = "site-secret";
        m_broker = std::make_unique<TestSupport::PrivateBroker>(options);
        QVERIFY(m_broker->start());
        const QString archive = m_dir.filePath("broker.kpz");
        QVERIFY(writeFile(archive, m_demo));
        QVERIFY(m_broker->publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}));

        // The first start: nothing configured but the storage of the cloud
        // codes (read once, when the window's session is made) and the trust
        // in the local server's certificate.
        const quint16 port = QUrl(m_storage.origin()).port();
        m_shell = std::make_unique<ShellWindow>(
            [&](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
                options.setProjectType(QString());
                QSettings settings(settingsFilePath(), QSettings::IniFormat);
                settings.setValue("Cloud/BetaBase", QStringLiteral("https://127.0.0.1:%1/storage/").arg(port));
                settings.setValue("Cloud/AlphaBase", QStringLiteral("https://localhost:%1/storage/").arg(port));
                settings.setValue("Cloud/ProductionBase", QStringLiteral("http://127.0.0.1:%1/storage/").arg(port));
                settings.setValue("Tls/Hosts/127.0.0.1/caFile", m_certificates.caFile);
            },
            ShellWindow::User::Nobody);
        // The user: the guest of the demo, with no password; every message
        // of a load read and confirmed.
        connect(&m_user, &QTimer::timeout, this, [this] {
            for (QQuickItem *bar : container()->childItems()) {
                if (!bar->isVisible())
                    continue;
                if (bar->objectName() == "loadingModalBar" && bar->property("authShown").toBool()) {
                    m_loginShown = true;
                    TestSupport::answerDemoLoad(container(), TestSupport::LoadMessages::Left);
                } else if (bar->objectName() == "confirmModalBar" && !bar->property("closing").toBool()) {
                    const auto *text = qobject_cast<QQuickItem *>(TestSupport::findItem(bar, "message"));
                    m_messagesFit << (text && text->property("contentHeight").toReal() <= text->height());
                    m_messages << bar->property("message").toString();
                    QMetaObject::invokeMethod(bar, "done", Q_ARG(QVariant, true));
                }
            }
        });
        m_user.start(50);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QTRY_VERIFY(session()->qmlGlobal());
    }

    // A failed case leaves no bar, outline or project to the next one.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        m_shell->options.setStart3D(true);
        for (QQuickItem *child : container()->childItems())
            if (auto *bar = qobject_cast<ModalBar *>(child); bar && bar->isVisible())
                bar->close();
        if (view()->rootUI()->project())
            unload();
    }

    void cleanupTestCase()
    {
        m_user.stop();
        if (m_shell)
            session()->releaseProject();
        m_shell.reset();
    }

    // Without a project the page offers every way to one, and the header the preferences.
    void emptyPageOffersEverySource()
    {
        QTRY_VERIFY(item("emptyProjectState")->isVisible());
        QVERIFY(!item("loadingState")->isVisible());
        for (const char *button : {"openFileButton", "openDemoButton", "openCloudButton", "openBrokerButton",
                                   "findServerPageButton"})
            QVERIFY2(item(button) && item(button)->isVisible(), button);
        // The first of them stands out, and its caption reads on it.
        QVERIFY(item("openFileButton")->property("accent").toBool());
        const QImage shot = m_shell->window()->grabWindow();
        for (QQuickItem *caption : {item("openFileButton")->childItems().value(0), item("preferencesButton")}) {
            const TestSupport::Ink ink = TestSupport::inkOf(shot, caption);
            QVERIFY2(ink.ratio >= 4.5, qPrintable(TestSupport::inkText(caption->property("text").toString(), ink)));
        }
        click(item("preferencesButton"));
        QTRY_COMPARE(TestSupport::openBars(container(), "preferencesModalBar").size(), 1);
        ModalBar *preferences = TestSupport::openBars(container(), "preferencesModalBar").first();
        preferences->close();
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
        // The find-server bar, from the page.
        click(item("findServerPageButton"));
        QTRY_VERIFY(item("findServerModalBar"));
        QMetaObject::invokeMethod(item("findServerModalBar"), "closed");
        QTRY_VERIFY(!item("findServerModalBar"));
    }

    // A file picked in the file dialog loads, and is kept among the recent files.
    void fileFromTheDialog()
    {
        const QString path = m_dir.filePath("site project.kpz");
        QVERIFY(writeFile(path, m_demo));
        m_loginShown = false;
        // The dialog runs its own loop: it is answered from a timer, as a user would.
        QPointer<QFileDialog> seen;
        QString filters;
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                seen = dialog;
                filters = dialog->nameFilters().join(' ');
                // The user goes to the folder, types the name and accepts.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                dialog->setDirectory(QFileInfo(path).absolutePath());
                name->setText(QFileInfo(path).fileName());
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        chooser.start(50);
        click(item("openFileButton"));
        QVERIFY(waitForActive());
        chooser.stop();
        QVERIFY2(seen, "no file dialog opened");
        QVERIFY2(filters.contains("*.kpz"), qPrintable(filters));
        QVERIFY(m_loginShown);
        QCOMPARE(session()->projectInfo().value("path").toString(), path);
        QVERIFY(QJsonDocument(global()->filesRecent()).toJson().contains("site project.kpz"));
        unload();
    }

    // The archive's texts show as they were typed, never as markup: the
    // project's title in the header and over the outline, a location's name
    // in the header and the outline, a subginery's name in the outline. The
    // image the title names is never read.
    void archiveTextsShowAsTyped()
    {
        const QString named = m_dir.filePath("hostname");
        QVERIFY(writeFile(named, "site-host\n"));
        const QString title = "<b>Bold</b> <img src=\"" + QUrl::fromLocalFile(named).toString() + "\">";
        const QString building = "<i>Building</i> & co";
        const QString lighting = "<u>Lobby</u> lighting";
        QByteArray archive = withRecord(m_demo, "header.json", 0, [&](QJsonObject &project) { project["title"] = title; });
        archive = withRecord(archive, "locations.json", Demo::building,
                             [&](QJsonObject &location) { location["name"] = building; });
        archive = withRecord(archive, "subgineries.json", Demo::lobbyLighting,
                             [&](QJsonObject &subginery) { subginery["name"] = lighting; });
        QVERIFY(!archive.isEmpty());
        const QString path = m_dir.filePath("markup.kpz");
        QVERIFY(writeFile(path, archive));
        ReadWatch watch(named);
        QVERIFY(watch.isValid());
        TestSupport::MessageCapture capture;
        const auto restore = qScopeGuard([this] { m_shell->options.setStart3D(true); });

        global()->setProjectFile(path);
        QVERIFY(waitForActive());
        view()->rootUI()->setCurrentLocId(Demo::building);
        // Shown as typed: the whole text laid out in its item's font (markup
        // would leave its tags out and draw the image).
        const auto asTyped = [](QQuickItem *text, const QString &typed) {
            if (!text)
                return QStringLiteral("no item shows %1").arg(typed);
            const QString shown = text->property("text").toString();
            const qreal width = text->property("implicitWidth").toReal();
            const qreal typedWidth = QFontMetricsF(text->property("font").value<QFont>()).horizontalAdvance(typed);
            if (shown != typed || width < typedWidth * 0.95)
                return QStringLiteral("%1 shown %2 wide, as typed %3").arg(shown).arg(width).arg(typedWidth);
            return QString();
        };
        QQuickItem *header = item("header");
        QTRY_COMPARE(TestSupport::findItem(header, "locationName")->property("text").toString(), building);
        // Drawn, with nothing read for it.
        m_shell->window()->grabWindow();
        QVERIFY(!watch.wasRead());
        for (const auto &shown : {qMakePair(QStringLiteral("titleText"), title + " - PAVIK connect"),
                                  qMakePair(QStringLiteral("locationName"), building)}) {
            const QString fault = asTyped(TestSupport::findItem(header, shown.first), shown.second);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }

        m_shell->options.setStart3D(false);
        QTRY_VERIFY(item("projectOutline") && item("projectOutline")->isVisible());
        // The outline's texts, found by what they say.
        const auto textOf = [this](const QString &typed) -> QQuickItem * {
            QList<QQuickItem *> pending{item("projectOutline")};
            while (!pending.isEmpty()) {
                QQuickItem *next = pending.takeFirst();
                if (next->property("text").toString() == typed)
                    return next;
                pending << next->childItems();
            }
            return nullptr;
        };
        QTRY_VERIFY(textOf(lighting + "  \u00b7  Lighting"));
        for (const QString &typed : {title, building, lighting + "  \u00b7  Lighting"}) {
            const QString fault = asTyped(textOf(typed), typed);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        m_shell->window()->grabWindow();
        QVERIFY(!watch.wasRead());
        QCOMPARE(capture.countContaining(QtWarningMsg, named), 0);
        unload();
    }

    // A cloud code typed on the preferences' cloud page loads from the
    // storage it names, over verified HTTPS.
    void cloudCodeFromThePage()
    {
        m_storage.clearRequests();
        click(item("openCloudButton"));
        QTRY_VERIFY(inBar("preferencesModalBar", "CloudPage"));
        inBar("preferencesModalBar", "group1")->setProperty("text", trustedCode.left(4));
        inBar("preferencesModalBar", "group2")->setProperty("text", trustedCode.mid(4, 4));
        inBar("preferencesModalBar", "group3")->setProperty("text", trustedCode.mid(8));
        click(inBar("preferencesModalBar", "loadButton"));
        QVERIFY(waitForActive());
        QVERIFY(!m_storage.requests().isEmpty());
        QCOMPARE(m_storage.requests().last().path, QByteArray("/storage/" + trustedCode.toLatin1() + ".kpz"));
        // The project loaded from the preferences closes them.
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
        outlineStandsInForTheScene();
        unload();
    }

    // A broker entered on the preferences' broker page: the archive comes
    // through it; the header tells when the broker goes and comes back.
    void brokerFromThePage()
    {
        click(item("openBrokerButton"));
        QTRY_VERIFY(inBar("preferencesModalBar", "BrokerPage"));
        click(inBar("preferencesModalBar", "addButton"));
        inBar("preferencesModalBar", "hostField")->setProperty("text", m_broker->host());
        inBar("preferencesModalBar", "portField")->setProperty("text", QString::number(m_broker->port()));
        inBar("preferencesModalBar", "webportField")->setProperty("text", "8080");
        inBar("preferencesModalBar", "userField")->setProperty("text", "site");
        inBar("preferencesModalBar", "passField")->setProperty("text", "site-secret");
        inBar("preferencesModalBar", "loadAfterCheck")->setProperty("checked", true);
        click(inBar("preferencesModalBar", "okButton"));
        QVERIFY(waitForActive());
        QCOMPARE(session()->projectInfo().value("type").toString(), QString("broker"));
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());

        QQuickItem *state = item("connectionStateText");
        QTRY_COMPARE(state->property("text").toString(), QString("Connected"));
        QVERIFY(state->isVisible());
        m_broker->kill();
        QTRY_COMPARE_WITH_TIMEOUT(state->property("text").toString(), QString("Connection lost, retrying"), 30000);
        QCOMPARE(session()->connectionState(), Logic::ConnectionState::Lost);
        QVERIFY(m_broker->start());
        QTRY_COMPARE_WITH_TIMEOUT(state->property("text").toString(), QString("Connected"), 60000);
        // The restarted broker kept nothing: the archive is published again.
        QVERIFY(m_broker->publish({"-t", "Project/1/Kpz", "-f", m_dir.filePath("broker.kpz"), "-r"}));
        // A failed load: the header says so until the next load.
        unload();
        QVERIFY(item("connectionState")->isVisible());
        QCOMPARE(state->property("text").toString(), QString("Not loaded"));
        QCOMPARE(session()->connectionState(), Logic::ConnectionState::Failed);
    }

    // Every failed load names its cause: in the message that ends it and in
    // the log, at warning level.
    void failedLoadNamesItsCause_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        const QString missing = m_dir.filePath("missing.kpz");
        const QString random = m_dir.filePath("random.kpz");
        const QString huge = m_dir.filePath("huge.kpz");
        const QString damaged = m_dir.filePath("damaged.kpz");
        QByteArray noise(4096, 0);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char(QRandomGenerator::global()->bounded(256));
        writeFile(random, noise);
        QByteArray bomb = ZipTesting::makeZip({{"header.json", ZipTesting::header()}, {"engineries.json", "{}"}});
        ZipTesting::claimSize(bomb, "engineries.json", 1u << 30);
        writeFile(huge, bomb);
        writeFile(damaged, ZipTesting::makeZip({{"header.json", ZipTesting::header()},
                                                {"engineries.json", "{\"other\":[]}"}}));
        const auto file = [](const QString &path) {
            return Source([path](TestFirstStart *) { QmlGlobal::instance()->setProjectFile(path); });
        };
        const auto cloud = [](const QString &code) {
            return Source([code](TestFirstStart *) { QmlGlobal::instance()->setProjectCloud(code); });
        };
        const quint16 closed = TestSupport::freePort();
        const quint16 storage = QUrl(m_storage.origin()).port();

        QTest::newRow("missing file") << file(missing) << "File not found: " + missing << "file not found: " + missing;
        QTest::newRow("random bytes") << file(random) << "The file is not a project archive"
                                      << "not a project archive";
        QTest::newRow("1 GiB member") << file(huge) << "The archive is larger than the limit of"
                                      << "the archive is larger than the limit of";
        QTest::newRow("damaged section") << file(damaged) << "Section engineries.json of the archive is damaged"
                                         << "section engineries.json is damaged";
        QTest::newRow("wrong password")
            << Source([](TestFirstStart *test) {
                   QmlGlobal *global = QmlGlobal::instance();
                   // The broker's entry (one per address) with a password that is not the site's.
                   global->addIotProject(test->m_broker->host(), test->m_broker->port(), 80, "site", "wrong", false);
                   const int row = global->currentIotProject();
                   global->changeIotProject(row, test->m_broker->host(), test->m_broker->port(), 80, "site", "wrong", false);
                   global->setProjectBroker(row);
               })
            << QStringLiteral("Wrong password for 127.0.0.1:%1").arg(m_broker->port())
            << QStringLiteral("wrong password for 127.0.0.1:%1").arg(m_broker->port());
        QTest::newRow("no answer")
            << Source([closed](TestFirstStart *) {
                   QmlGlobal::instance()->setProjectServer("127.0.0.1", closed, QString(), false);
               })
            << QStringLiteral("No answer from the server 127.0.0.1:%1").arg(closed)
            << QStringLiteral("no answer from the server 127.0.0.1:%1").arg(closed);
        QTest::newRow("certificate refused") << cloud(untrustedCode) << "The TLS certificate of localhost was refused"
                                             << "the TLS certificate of localhost was refused";
        QTest::newRow("no such project") << cloud(missingCode)
                                         << QStringLiteral("The server 127.0.0.1:%1 has no such project").arg(storage)
                                         << QStringLiteral("the server 127.0.0.1:%1 has no such project").arg(storage);
        QTest::newRow("cloud base refused") << cloud(refusedBaseCode)
                                            << "The setting Cloud/ProductionBase is not an https address"
                                            << "the setting Cloud/ProductionBase is not an https address";
    }
    void failedLoadNamesItsCause()
    {
        QFETCH(Source, source);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        TestSupport::MessageCapture capture;
        // Loaded while the preferences are open: they stay, with the cause.
        click(item("preferencesButton"));
        QTRY_COMPARE(TestSupport::openBars(container(), "preferencesModalBar").size(), 1);
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").first()->isVisible());
        source(this);
        const QString message = confirmMessage();
        QVERIFY2(message.startsWith("The project could not be loaded") || message.startsWith("The project file cannot"),
                 qPrintable(message));
        QVERIFY2(message.contains(shown), qPrintable(message));
        QVERIFY2(capture.countContaining(QtWarningMsg, "project not loaded: " + logged) == 1,
                 qPrintable(capture.texts(QtWarningMsg).join('\n')));
        QTRY_VERIFY(!session()->isLoading());
        QTRY_VERIFY(item("emptyProjectState")->isVisible());
        QVERIFY(!view()->rootUI()->project());
        // The header keeps the failed state (not "Connecting") after the message.
        QVERIFY(item("connectionState")->isVisible());
        QCOMPARE(item("connectionStateText")->property("text").toString(), QString("Not loaded"));
        QVERIFY(!TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
        const QString cause = inBar("preferencesModalBar", "loadFailure")->property("text").toString();
        QVERIFY2(cause.startsWith("Not loaded") && cause.contains(shown), qPrintable(cause));
        for (ModalBar *preferences : TestSupport::openBars(container(), "preferencesModalBar"))
            preferences->close();
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
        // The state reads on the header.
        QCOMPARE(item("connectionStateText")->property("text").toString(), QString("Not loaded"));
        const TestSupport::Ink ink = TestSupport::inkOf(m_shell->window()->grabWindow(), item("connectionStateText"));
        QVERIFY2(ink.ratio >= 4.5, qPrintable(TestSupport::inkText("Not loaded", ink)));
    }

    // Sections whose text is not JSON are read as empty: the project opens,
    // and the message that ends the load names the first with the parser's
    // reason and any others by name, while the log gives each its reason;
    // from a file (the gateway in this process reads equipment and hardware
    // first) and from a broker.
    void unreadSectionsAreNamed_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<ZipTesting::Entries>("damaged");
        const ZipTesting::Entries locations{{"locations.json", "locations: none"}};
        // In archive order.
        const ZipTesting::Entries three{{"engineries.json", QByteArray(2000, '[')},
                                        {"locations.json", "{\"locations\":[{\"id\":"},
                                        {"customValues.json", ""}};
        const auto file = [this](const QString &name, const ZipTesting::Entries &damaged) {
            const QString path = m_dir.filePath(name);
            QByteArray zip = m_demo;
            for (const auto &member : damaged)
                zip = ZipTesting::withMember(zip, member.first, member.second);
            writeFile(path, zip);
            return Source([path](TestFirstStart *) { QmlGlobal::instance()->setProjectFile(path); });
        };
        QTest::newRow("locations from a file") << file("locations.kpz", locations) << locations;
        QTest::newRow("three sections from a file") << file("three.kpz", three) << three;
        ZipTesting::Entries all;
        for (const char *name : {"servers.json", "managers.json", "providers.json", "engineries.json", "subgineries.json",
                                 "models.json", "locations.json", "customTypes.json", "customValues.json"})
            all.append(qMakePair(QByteArray(name), QByteArray("{\"x\":")));
        QTest::newRow("every section but the users from a file") << file("all.kpz", all) << all;
        QTest::newRow("locations retained on a broker")
            << Source([locations](TestFirstStart *test) {
                   QByteArray zip = ZipTesting::withMember(test->m_demo, locations.first().first, locations.first().second);
                   const QString path = test->m_dir.filePath("retained.kpz");
                   writeFile(path, zip);
                   QVERIFY(test->m_broker->publish({"-t", "Project/1/Kpz", "-f", path, "-r"}));
                   QmlGlobal *global = QmlGlobal::instance();
                   global->addIotProject(test->m_broker->host(), test->m_broker->port(), 80, "site", "site-secret", false);
                   const int row = global->currentIotProject();
                   global->changeIotProject(row, test->m_broker->host(), test->m_broker->port(), 80, "site",
                                            "site-secret", false);
                   global->setProjectBroker(row);
               })
            << locations;
    }
    void unreadSectionsAreNamed()
    {
        QFETCH(Source, source);
        QFETCH(ZipTesting::Entries, damaged);
        // The broker hands out the sound demo again, whatever the case did.
        const auto restore = qScopeGuard(
            [this] { QVERIFY(m_broker->publish({"-t", "Project/1/Kpz", "-f", m_dir.filePath("broker.kpz"), "-r"})); });
        QStringList reasons, logged;
        for (const auto &member : damaged) {
            QJsonParseError error;
            QJsonDocument::fromJson(member.second, &error);
            QVERIFY(error.error != QJsonParseError::NoError);
            reasons << error.errorString();
            logged << QStringLiteral("project loaded, but section %1 could not be read: %2")
                          .arg(QString::fromLatin1(member.first), reasons.last());
        }
        QString expected = "The project is loaded\nSection " + damaged.first().first
            + " could not be read and is left empty: " + reasons.first();
        if (damaged.size() > 1) {
            QStringList others;
            for (int i = 1; i < damaged.size(); ++i)
                others << damaged.at(i).first;
            expected += "\nAlso left empty, as they could not be read: " + QLocale().createSeparatedList(others);
        }
        TestSupport::MessageCapture capture;
        source(this);
        QCOMPARE(confirmMessage(), expected);
        QVERIFY(m_messagesFit.last());
        for (const QString &line : qAsConst(logged))
            QVERIFY2(capture.texts(QtWarningMsg).contains(line), qPrintable(capture.texts(QtWarningMsg).join('\n')));
        QVERIFY(waitForActive());
        QVERIFY(session()->root()->locations.isEmpty());
        QVERIFY(session()->connectionState() != Logic::ConnectionState::Failed);
        unload();
    }

    // A server that refuses the password: the server page opens with its
    // password field marked, and the log names the server.
    void serverPasswordOpensTheServerPage()
    {
        FakeKiro::Controller controller;
        controller.archive = m_demo;
        controller.password = "right";
        global()->addServerProject("127.0.0.1", controller.port(), "wrong", "Site", false);
        TestSupport::MessageCapture capture;
        global()->setProjectServer("127.0.0.1", controller.port(), "wrong", false);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::openBars(container(), "preferencesModalBar").size(), 1, 60000);
        QQuickItem *page = inBar("preferencesModalBar", "NeskServerPage");
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QVERIFY(page->property("wrongPass").toBool());
        QCOMPARE(capture.countContaining(QtWarningMsg,
                                         QStringLiteral("project not loaded: wrong password for 127.0.0.1:%1").arg(controller.port())),
                 1);
        QTRY_VERIFY(!session()->isLoading());
        TestSupport::openBars(container(), "preferencesModalBar").first()->close();
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
        QVERIFY(!view()->rootUI()->project());
    }

    // The DALI lines page, with its configuration panel, is a tab of the
    // preferences.
    void daliLinesPageIsReachable()
    {
        click(item("preferencesButton"));
        QTRY_COMPARE(TestSupport::openBars(container(), "preferencesModalBar").size(), 1);
        click(inBar("preferencesModalBar", "tab_daliSettings"));
        QTRY_VERIFY(inBar("preferencesModalBar", "DaliManagersPage"));
        QTRY_VERIFY(inBar("preferencesModalBar", "DaliManagersPage")->isVisible());
        TestSupport::openBars(container(), "preferencesModalBar").first()->close();
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
    }

    // The coworking page keeps the accounts of the settings (the password
    // typed once, never shown again, kept by an edit that leaves it empty),
    // checks one against its server and shows when its password expires.
    void coworkingPageChecksTheAccount()
    {
        TestSupport::MessageCapture capture;
        click(item("preferencesButton"));
        QTRY_COMPARE(TestSupport::openBars(container(), "preferencesModalBar").size(), 1);
        click(inBar("preferencesModalBar", "tab_coworkingSettings"));
        QTRY_VERIFY(inBar("preferencesModalBar", "CoworkingPage"));
        QQuickItem *page = inBar("preferencesModalBar", "CoworkingPage");
        QTRY_VERIFY(page->isVisible());
        const auto field = [page](const char *name) { return TestSupport::findItem(page, name); };

        // Added with a wrong host, then edited without retyping the password.
        click(field("addButton"));
        QTRY_VERIFY(field("accountEditor")->isVisible());
        field("loginField")->setProperty("text", "dom\\user");
        field("passField")->setProperty("text", "ews-secret");
        field("hostField")->setProperty("text", "mail.example.test");
        field("domainField")->setProperty("text", "example.test");
        click(field("okButton"));
        QTRY_COMPARE(m_shell->options.ewsAccounts().size(), 1);
        QCOMPARE(m_shell->options.ewsPassword("dom\\user", "example.test"), QString("ews-secret"));
        QTRY_VERIFY(field("row0"));
        click(field("editButton"));
        QTRY_VERIFY(field("accountEditor")->isVisible());
        QCOMPARE(field("passField")->property("text").toString(), QString());
        field("hostField")->setProperty("text", m_storage.hostAndPort());
        click(field("okButton"));
        QTRY_COMPARE(m_shell->options.ewsAccounts().first().toObject().value("host").toString(), m_storage.hostAndPort());
        QCOMPARE(m_shell->options.ewsPassword("dom\\user", "example.test"), QString("ews-secret"));
        click(field("activateButton"));
        QTRY_COMPARE(m_shell->options.ewsCurrentAccount(), QString("dom\\user@example.test"));

        click(field("checkButton"));
        QTRY_VERIFY(page->property("expirationInfo").toString().startsWith("Account will expire\nat "));
        QQuickItem *info = field("expirationInfo");
        QVERIFY(info && info->isVisible());
        QCOMPARE(info->property("text").toString(), page->property("expirationInfo").toString());
        QVERIFY(m_shell->saveScreenshot("coworking-check.png"));
        for (const TestSupport::CapturedMessage &message : capture.messages())
            QVERIFY2(!message.text.contains("ews-secret"), qPrintable(message.text));

        // A project's Exchange server that is not the account's host got no
        // password: the page says so and trusts it on request.
        QVERIFY(!field("withheldBox")->isVisible());
        m_shell->options.setEwsWithheld(
            {{"account", "dom\\user@example.test"}, {"host", "exchange.project.test"}, {"reason", "host"}});
        QTRY_VERIFY(field("withheldBox")->isVisible());
        QCOMPARE(field("withheldInfo")->property("text").toString(),
                 QString("The project's Exchange server exchange.project.test is not the host of "
                         "dom\\user@example.test: the password was not sent."));
        QVERIFY(m_shell->saveScreenshot("coworking-withheld.png"));
        click(field("trustHostButton"));
        QTRY_COMPARE(m_shell->options.ewsConfirmedHosts("dom\\user@example.test"),
                     QStringList{"exchange.project.test"});
        m_shell->options.setEwsWithheld({});
        QTRY_VERIFY(!field("withheldBox")->isVisible());

        click(field("deleteButton"));
        QTRY_VERIFY(m_shell->options.ewsAccounts().isEmpty());
        QCOMPARE(m_shell->options.ewsCurrentAccount(), QString());
        TestSupport::openBars(container(), "preferencesModalBar").first()->close();
        QTRY_VERIFY(TestSupport::openBars(container(), "preferencesModalBar").isEmpty());
    }

    // The first start filled the available screen; where the user leaves the
    // window is where the next start opens it.
    void windowPlaceKeptBetweenStarts()
    {
        QQuickWindow *window = m_shell->window();
        QTRY_COMPARE(window->geometry(), window->screen()->availableGeometry());
        QCOMPARE(window->visibility(), QWindow::Maximized);
        window->showNormal();
        const QRect placed(40, 50, 900, 640);
        window->setGeometry(placed);
        QTRY_COMPARE(window->geometry(), placed);
        window->close();
        m_shell.reset();
        m_shell = std::make_unique<ShellWindow>(
            [](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setProjectType(QString());
            },
            ShellWindow::User::Nobody);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QTRY_COMPARE(m_shell->window()->geometry(), placed);
        QCOMPARE(m_shell->window()->visibility(), QWindow::Windowed);
    }

    // A pinned certificate that does not match is named as such.
    void pinMismatchIsNamed()
    {
        {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.setValue("Tls/Hosts/localhost/sha256", QString(64, QLatin1Char('a')));
        }
        TestSupport::MessageCapture capture;
        global()->setProjectCloud(untrustedCode);
        const QString message = confirmMessage();
        QVERIFY2(message.contains("The TLS certificate of localhost does not match its pinned fingerprint"),
                 qPrintable(message));
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not match the pinned fingerprint"), 1);
        QCOMPARE(capture.countContaining(QtWarningMsg, "unable to get local issuer"), 0);
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        settings.remove("Tls/Hosts/localhost/sha256");
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
