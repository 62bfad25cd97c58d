// The UI session once a source loads: project users and their passwords, the
// return stack of portals, new archives announced by the controller, pauses,
// the controller topics of a broker project and the user's rights, against a
// fake controller over TCP, mosquitto and HTTP stubs.
#include "uisessiontesting.h"

#include "logic/authdata.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/modeltesting.h"
#include "logic/entities/project.h"
#include "synchronizer/fakecontroller.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/privatebroker.h"
#include "support/testcertificates.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

using namespace UiSessionTesting;
using TestSupport::HttpStub;
using TestSupport::MessageCapture;

namespace {

constexpr int uiFlowLongWait = 30000;

using Tries = QVector<QPair<int, QString>>;

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

QJsonObject serverRecord(const FakeKiro::Controller &controller)
{
    return {{"type", "server"}, {"ip", "127.0.0.1"}, {"port", controller.port()}};
}

// The items of the ZENKOT_SYN packets the controller received, as JSON.
QVector<QJsonObject> syncItems(const FakeKiro::Controller &controller)
{
    QVector<QJsonObject> items;
    for (const FakeKiro::Received &packet : controller.ofType(FakeKiro::ZENKOT_SYN)) {
        for (const QJsonValue &item : QJsonDocument::fromJson(packet.data).object().value("items").toArray())
            items << item.toObject();
    }
    return items;
}

Zenkot::SynItem *item(int id, int classId, Zenkot::Action::Enum action)
{
    auto *made = new Zenkot::SynItem(nullptr, qint64(0));
    made->setAddress(new Zenkot::Address(id, classId));
    made->action = action;
    return made;
}

struct AckRecorder : Zenkot::JIItemReader
{
    void readSynItem(const Zenkot::SynItem &) override {}
    void readAckItem(const Zenkot::AckItem &ack) override { errors << ack.errorJson(); }
    QVector<QJsonObject> errors;
};

} // namespace

class TestUiSessionFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_demo;
    QByteArray m_plain; // the demo without users

private slots:
    void initTestCase()
    {
        m_demo = demoArchive();
        m_plain = demoWithUsers({});
        QVERIFY(!m_demo.isEmpty() && !m_plain.isEmpty());
        Entities::EntityCreators::editGlobal(
            [](Entities::EntityCreators &creators) { creators = ModelTesting::allTestCreators(); });
    }

    // The user list: logins in project order, a wrong password marks the
    // list and keeps it, the right one logs in.
    void users_data()
    {
        QTest::addColumn<QJsonArray>("users");
        QTest::addColumn<Tries>("tries");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("wrong");
        const QJsonObject plain = user(31, "guard", "None", "Secret");
        QTest::newRow("md5 through the list")
            << QJsonArray{plain, user(32, "chief", "Md5", md5("pass"))}
            << Tries{{1, "Pass"}, {1, "pass"}} << 32 << 1;
        QTest::newRow("upper-case stored digest")
            << QJsonArray{plain, user(32, "chief", "Md5", md5("pass").toUpper())}
            << Tries{{1, "pass"}} << 32 << 0;
        QTest::newRow("None ignores letter case")
            << QJsonArray{plain} << Tries{{0, "sECRET"}} << 31 << 0;
        QTest::newRow("sha256")
            << QJsonArray{plain, user(33, "tech", "Sha256", LKiroUISession::passwordDigest("t", 4))}
            << Tries{{1, "t"}} << 33 << 0;
    }
    void users()
    {
        QFETCH(QJsonArray, users);
        QFETCH(Tries, tries);
        QFETCH(int, userId);
        QFETCH(int, wrong);
        SessionFixture f;
        f.display.tries = tries;
        const QString path = m_dir.filePath("users.kpz");
        QVERIFY(writeFile(path, demoWithUsers(users)));
        f.start({{"type", "file"}, {"path", path}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
        QStringList logins;
        for (const QJsonValue &entry : users)
            logins << entry.toObject().value("login").toString();
        QCOMPARE(f.display.of("users"), QStringList{"users " + logins.join(',')});
        QCOMPARE(f.display.of("wrong").size(), wrong);
        QCOMPARE(f.display.of("hide"), QStringList{"hide"});
        QCOMPARE(f.session->getUserId(), userId);
    }

    void digestsAndMessageKeys()
    {
        QCOMPARE(QLatin1String(LoadMessage::key(1)), QLatin1String("applicationErrorCloudCode"));
        QCOMPARE(QLatin1String(LoadMessage::key(2)), QLatin1String("applicationMessageLoadingCancelled"));
        QCOMPARE(QLatin1String(LoadMessage::key(7)), QLatin1String("applicationErrorProjectFailed"));
        QVERIFY(!LoadMessage::key(0) && !LoadMessage::key(8));

        QCOMPARE(LKiroUISession::passwordDigest("abc", -1), QStringLiteral("abc"));
        QCOMPARE(LKiroUISession::passwordDigest("abc", 1), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(LKiroUISession::passwordDigest("abc", 2), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(LKiroUISession::passwordDigest("abc", 3), QString());
        // Latin-1 bytes of the password.
        QCOMPARE(LKiroUISession::passwordDigest(QString::fromUtf8("é"), 1), md5(QString::fromUtf8("é")));
    }

    // The user-service account logs in silently when the project knows it;
    // a project without users reports no user.
    void silentLogins()
    {
        HttpStub service;
        QVERIFY(service.start());
        service.setHandler([](const HttpStub::Request &) { return HttpStub::Response{200, R"({"token":"t"})"}; });
        {
            SessionFixture f;
            f.display.tries.clear();
            QCOMPARE(f.session->authData()->tryLogon(service.hostAndPort(), "chief", "pass"), 0);
            const QString path = m_dir.filePath("auto.kpz");
            QVERIFY(writeFile(path, demoWithUsers({user(31, "guard", "None", "x"),
                                                   user(32, "chief", "Md5", md5("pass").toUpper())})));
            f.start({{"type", "file"}, {"path", path}});
            QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
            QVERIFY(f.display.of("users").isEmpty());
            QCOMPARE(f.session->getUserId(), 32);
        }
        {
            SessionFixture f;
            const QString path = m_dir.filePath("nousers.kpz");
            QVERIFY(writeFile(path, m_plain));
            f.start({{"type", "file"}, {"path", path}});
            QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
            QVERIFY(f.display.of("users").isEmpty());
            QCOMPARE(f.session->getUserId(), -1);
        }
    }

    // After three wrong passwords a try must wait: the fourth, right or not,
    // is refused during its delay; later the right one logs in.
    void passwordTriesSlowDown()
    {
        MessageCapture capture;
        SessionFixture f;
        f.display.tries = {{0, "a"}, {0, "b"}, {0, "c"}, {0, "right"}};
        f.display.cancelAfterTries = false;
        const QString path = m_dir.filePath("slow.kpz");
        QVERIFY(writeFile(path, demoWithUsers({user(31, "guard", "None", "right")})));
        QElapsedTimer sinceThird;
        QTimer retry;
        int refusedAtFourth = -1;
        connect(&retry, &QTimer::timeout, this, [&] { f.session->checkPassword(0, "right"); });
        f.display.onWrong = [&] {
            if (f.display.of("wrong").size() != 4)
                return;
            sinceThird.start();
            refusedAtFourth = capture.countContaining(QtWarningMsg, "project user login refused: next try in");
            // A position outside the list is no try at all.
            f.session->checkPassword(7, "right");
            QCOMPARE(f.display.of("wrong").size(), 4);
            retry.start(100);
        };
        f.start({{"type", "file"}, {"path", path}});
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
        retry.stop();
        QCOMPARE(refusedAtFourth, 1);
        QVERIFY(sinceThird.elapsed() >= 500);
        QCOMPARE(f.session->getUserId(), 31);
    }

    // Portals: one that fails returns to the project and the location that
    // was shown; one that loads can be left again with gotoPrevious. A new
    // archive announced by the controller reloads only with an empty stack.
    void returnStackAndNewArchives()
    {
        FakeKiro::Controller controller;
        controller.archive = m_plain;
        controller.archiveHash = 5;
        TestSupport::PrivateBroker::Options options;
        options.user = "portal";
        options.password = "portal-secret";
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        const QString path = m_dir.filePath("portal.kpz");
        QVERIFY(writeFile(path, m_plain));
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", path, "-r"}));

        MessageCapture capture;
        SessionFixture f;
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        QSignalSpy canReturn(f.session.get(), &LKiroUISession::canReturnChanged);
        f.start(serverRecord(controller));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, uiFlowLongWait);

        // A portal to a refused code: back to the controller's project, at 504.
        emit f.session->gotoProject(QUrl("pavik://loadproject?cloudCode=000000000049"), 505, 504);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, uiFlowLongWait);
        QCOMPARE(changed.at(1).at(1).toInt(), 504);
        QCOMPARE(canReturn.count(), 1);
        QVERIFY(!f.session->canReturn());
        QVERIFY(f.display.of("state").contains("state 1 1"));
        QCOMPARE(controller.connections, 2);

        // A portal to the broker: its location 999 does not exist.
        const QUrl portal(QStringLiteral("mqtt://portal:portal-secret@127.0.0.1:%1?webPort=8080").arg(broker.port()));
        emit f.session->gotoProject(portal, 999, 506);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, uiFlowLongWait);
        QCOMPARE(changed.at(2).at(1).toInt(), -1);
        QVERIFY(f.session->canReturn());
        QCOMPARE(f.session->projectInfo().value("webport").toInt(), 8080);
        QVERIFY(!f.session->projectInfo().contains("pass"));
        // Its controller announces a new archive: a portal project stays.
        QSignalSpy hash(&f.session->session(), &Synchronizer::LKiroSession::kpzHashChanged);
        for (int i = 0; i < 50 && hash.isEmpty(); ++i) {
            QVERIFY(broker.publish({"-t", "Project/1/Hash", "-m", "12345"}));
            QTest::qWait(200);
        }
        QCOMPARE(hash.count(), 1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 3);
        QVERIFY(f.session->canReturn());

        // Back to the controller's project at the location the portal left.
        emit f.session->gotoPrevious();
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, uiFlowLongWait);
        QCOMPARE(changed.at(3).at(1).toInt(), 506);
        QVERIFY(!f.session->canReturn());
        QCOMPARE(controller.connections, 3);

        // With the stack empty, a new archive of the controller reloads.
        controller.archiveHash = 6;
        controller.send(FakeKiro::Frame(controller.nextSeq(), FakeKiro::KPZ_HASH_IND).bytes("6"));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 5, uiFlowLongWait);
        QCOMPARE(controller.connections, 4);

        // Back with nothing to go back to: nothing loads.
        const int before = canReturn.count();
        emit f.session->gotoPrevious();
        QTRY_COMPARE(canReturn.count(), before + 1);
        QCOMPARE(changed.count(), 5);
        QCOMPARE(f.session->projectStatus(), ProjectStatus::Active);
        QCOMPARE(capture.count(QtWarningMsg, "invalid project dicpatching"), 0);
    }

    // A portal's broker URL that the rules refuse opens nothing, as before,
    // and says why in one line, without the password, so that whoever set
    // the site up can tell why the tap did nothing.
    void refusedPortalUrlsAreNamed()
    {
        const QString path = m_dir.filePath("refused.kpz");
        QVERIFY(writeFile(path, m_plain));
        SessionFixture f;
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        QSignalSpy canReturn(f.session.get(), &LKiroUISession::canReturnChanged);
        f.start({{"type", "file"}, {"path", path}});
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, uiFlowLongWait);
        const QJsonObject projectInfo = f.session->projectInfo();

        const QVector<QPair<QString, QString>> refused{
            {"mqtt://portal:Hidden-Pass@broker.site.test:1883",
             "Portal URL \"mqtt://portal@broker.site.test:1883\" opens nothing: its host is not an IP address"},
            {"mqtts://portal:Hidden-Pass@127.0.0.1",
             "Portal URL \"mqtts://portal@127.0.0.1\" opens nothing: it has no port"},
            {"mqtt://:Hidden-Pass@127.0.0.1:1883",
             "Portal URL \"mqtt://@127.0.0.1:1883\" opens nothing: it has no user name"},
            {"mqtt://portal@127.0.0.1:1883",
             "Portal URL \"mqtt://portal@127.0.0.1:1883\" opens nothing: it has no password"},
            {"mqtt://portal:Hidden-Pass@127.0.0.1:99999", "Portal URL opens nothing: it is not a valid URL"}};
        for (const auto &url : refused) {
            MessageCapture capture;
            emit f.session->gotoProject(QUrl(url.first), 5, 6);
            QTRY_COMPARE(capture.texts(QtWarningMsg), QStringList{url.second});
            for (const auto &message : capture.messages())
                QVERIFY2(!message.text.contains("Hidden-Pass"), qPrintable(message.text));
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(canReturn.count(), 0);
        QVERIFY(!f.session->canReturn());
        QCOMPARE(f.session->projectStatus(), ProjectStatus::Active);
        QCOMPARE(f.session->projectInfo(), projectInfo);
    }

    // A pause while the session connects ends the load without a message;
    // resuming applies the settings again. A pause without a load pauses the
    // controller session, once.
    void pauses()
    {
        MessageCapture capture;
        FakeKiro::Controller controller;
        controller.archive = m_plain;
        controller.archiveHash = 8;
        controller.answerInit = false;
        SessionFixture f;
        connect(&controller, &FakeKiro::Controller::packet, this, [&](const FakeKiro::Received &packet) {
            if (packet.type == FakeKiro::INIT_REQ && controller.initRequests == 1)
                f.session->setPaused(true);
        });
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        f.start(serverRecord(controller));
        QTRY_COMPARE_WITH_TIMEOUT(f.display.of("state"), (QStringList{"state 0 0", "state 2 0"}), uiFlowLongWait);
        QTRY_VERIFY(!f.session->isLoading());
        QCOMPARE(status.count(), 0);
        QCOMPARE(f.display.of("close").size(), 1);
        QCOMPARE(f.session->session().kpzType(), -1);
        QVERIFY(f.display.of("applied").contains("applied 0"));

        controller.answerInit = true;
        f.session->setPaused(false);
        QCOMPARE(f.sources.announced, 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
        QCOMPARE(controller.initRequests, 2);

        f.session->setPaused(true);
        f.session->setPaused(true);
        QVERIFY(f.session->session().isPaused());
        QCOMPARE(capture.count(QtDebugMsg, "kpz turn to Pause"), 1);
        f.session->setPaused(false);
        QVERIFY(!f.session->session().isPaused());
        QCOMPARE(f.session->projectStatus(), ProjectStatus::Active);

        // A source applied while paused waits for the resume, shown as
        // pending meanwhile; the resume loads it.
        f.session->setPaused(true);
        f.sources.set(serverRecord(controller));
        QTRY_VERIFY(f.session->projectInfo().value("pending").toBool());
        QCOMPARE(f.session->projectInfo().value("type").toString(), QStringLiteral("server"));
        QVERIFY(!f.session->projectInfo().contains("pass"));
        QCOMPARE(f.session->projectStatus(), ProjectStatus::Active);
        f.session->setPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(!f.session->projectInfo().contains("pending"), uiFlowLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
        QCOMPARE(f.session->projectInfo().value("type").toString(), QStringLiteral("server"));
    }

    // The window closes while the session connects: the load ends silently
    // and the transfer stops; the keeper is let go.
    void releaseWhileLoading()
    {
        FakeKiro::Controller controller;
        controller.answerInit = false;
        SessionFixture f;
        connect(&controller, &FakeKiro::Controller::packet, this, [&](const FakeKiro::Received &packet) {
            if (packet.type == FakeKiro::INIT_REQ)
                f.session->releaseProject();
        });
        f.start(serverRecord(controller));
        QTRY_VERIFY_WITH_TIMEOUT(f.display.of("state").contains("state 2 0"), uiFlowLongWait);
        QTRY_VERIFY(!f.session->isLoading());
        QVERIFY(!f.session->qmlGlobal());
        QCOMPARE(f.session->session().kpzType(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isConnected(), uiFlowLongWait);
        QCOMPARE(f.session->projectStatus(), ProjectStatus::Empty);
    }

    // Loading a broker project twice leaves one subscription to each
    // controller topic per connection (the broker's own log shows them).
    void brokerTopicsOncePerConnection()
    {
        TestSupport::PrivateBroker::Options options;
        const QString log = m_dir.filePath("broker.log");
        options.extraConfig = QStringLiteral("log_type all\nlog_dest file %1\n").arg(log);
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        const QString path = m_dir.filePath("twice.kpz");
        QVERIFY(writeFile(path, m_plain));
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", path, "-r"}));

        const auto readLog = [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // Both topics of a load have reached the broker n times.
        const auto subscribedTimes = [&](int n) {
            const QString text = readLog();
            return text.count("Application/Dashboard/WebToken (QoS") >= n && text.count("Project/1/Hash (QoS") >= n;
        };
        SessionFixture f;
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        const QJsonObject record{{"type", "broker"}, {"host", "127.0.0.1"}, {"port", broker.port()}};
        f.start(record);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, uiFlowLongWait);
        QTRY_VERIFY_WITH_TIMEOUT(subscribedTimes(1), uiFlowLongWait);
        f.sources.set(record);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, uiFlowLongWait);
        QTRY_VERIFY_WITH_TIMEOUT(subscribedTimes(2), uiFlowLongWait);

        // Per connection: the topics of its SUBSCRIBE packets.
        QMap<QString, QStringList> subscribed;
        // A client id may come back with a new connection: each connection counts apart.
        QMap<QString, int> connection;
        QString client;
        const QRegularExpression connected("New client connected from \\S+ as (\\S+) \\(");
        const QRegularExpression from("Received SUBSCRIBE from (\\S+)");
        const QRegularExpression topic("^\\d+: \t(\\S+) \\(QoS");
        for (const QString &line : readLog().split('\n')) {
            QRegularExpressionMatch match = connected.match(line);
            if (match.hasMatch()) {
                ++connection[match.captured(1)];
                continue;
            }
            match = from.match(line);
            if (match.hasMatch()) {
                client = match.captured(1) + '#' + QString::number(connection.value(match.captured(1)));
                continue;
            }
            match = topic.match(line);
            if (match.hasMatch())
                subscribed[client] << match.captured(1);
        }
        int clients = 0;
        for (const QStringList &topics : subscribed) {
            if (!topics.contains("Application/Dashboard/WebToken"))
                continue;
            ++clients;
            QCOMPARE(topics.count("Application/Dashboard/WebToken"), 1);
            QCOMPARE(topics.count("Project/1/Hash"), 1);
        }
        QCOMPARE(clients, 2);
    }

    // A user with Reviewer rights on a location: a set to its equipment
    // never reaches the controller and is answered locally as refused; a
    // get does reach it, and so do commands to hardware.
    void rightsHoldCommandsBack()
    {
        MessageCapture capture;
        FakeKiro::Controller controller;
        controller.archive = m_plain;
        controller.archiveHash = 3;
        SessionFixture f;
        f.session->authData()->setConstraints(
            QJsonDocument::fromJson(R"({"constraints":[{"locationID":505,"accessRights":"Reviewer"}]})").object());
        f.start(serverRecord(controller));
        QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, uiFlowLongWait);
        QTRY_VERIFY(f.session->session().isReady());
        Synchronizer::LKiroSession &session = f.session->session();
        QCOMPARE(session.accessRights({505, 406}), Auth::AccessRights::Reviewer);

        constexpr int unit = 1050101;
        AckRecorder acks;
        {
            QMutexLocker lock(session.variableManager()->mutex());
            session.variableManager()->insertReader({231, unit}, &acks);
        }
        QVector<Zenkot::SynItem *> items{item(231, unit, Zenkot::Action::set), item(406, 1050000, Zenkot::Action::run),
                                         item(231, unit, Zenkot::Action::get), item(101, 32090128, Zenkot::Action::set)};
        session.send(items);
        QTRY_COMPARE_WITH_TIMEOUT(syncItems(controller).size(), 2, uiFlowLongWait);
        const QVector<QJsonObject> sent = syncItems(controller);
        QCOMPARE(sent.at(0).value("address").toObject().value("id").toInt(), 231);
        QCOMPARE(sent.at(0).value("action").toString(), QStringLiteral("get"));
        QCOMPARE(sent.at(1).value("address").toObject().value("id").toInt(), 101); // hardware is not checked
        QCOMPARE(capture.count(QtWarningMsg, "command refused: entity 231, right None"), 1);
        QCOMPARE(capture.count(QtWarningMsg, "command refused: entity 406, right Reviewer"), 1);
        QTRY_COMPARE(acks.errors.size(), 1);
        QCOMPARE(acks.errors.at(0).value("message").toString(), QStringLiteral("command refused"));

        // Variables of the framed protocol: a request goes, a value does not.
        const int before = controller.ofType(FakeKiro::COMMAND_REQ).size();
        Synchronizer::Value value;
        value.setInt(1);
        session.sendVariables({Synchronizer::Variable(231 * 256 + 1, value)}, false, false);
        session.sendVariables({Synchronizer::Variable(231 * 256 + 1, value)}, true, false);
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), before + 1, uiFlowLongWait);
        QCOMPARE(capture.count(QtWarningMsg, "command refused: entity 231, right None"), 2);

        // Reads dressed as commands (history requests) pass for a Reviewer, not below.
        Zenkot::SynItem *read = item(406, 1050000, Zenkot::Action::run);
        read->query = true;
        Zenkot::SynItem *hidden = item(231, unit, Zenkot::Action::run);
        hidden->query = true;
        session.send(QVector<Zenkot::SynItem *>{read, hidden});
        QTRY_COMPARE_WITH_TIMEOUT(syncItems(controller).size(), 3, uiFlowLongWait);
        QCOMPARE(syncItems(controller).at(2).value("address").toObject().value("id").toInt(), 406);
        QCOMPARE(capture.count(QtWarningMsg, "command refused: entity 231, right None"), 3);
        Synchronizer::Variable query(406 * 256 + 11, value);
        query.setQuery(true);
        session.sendVariables({query}, false, false);
        QTRY_COMPARE_WITH_TIMEOUT(controller.ofType(FakeKiro::COMMAND_REQ).size(), before + 2, uiFlowLongWait);
        QCOMPARE(capture.count(QtWarningMsg, "command refused: entity 406, right Reviewer"), 1);

        // Without a project the map goes: everything is allowed again.
        f.sources.set({{"type", "empty"}});
        QTRY_COMPARE(f.session->projectStatus(), ProjectStatus::Empty);
        QCOMPARE(session.accessRights({505, 406}), Auth::AccessRights::Editor);
        QVERIFY(session.permitsCommand(231));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestUiSessionFlow)
#include "tst_uisessionflow.moc"
