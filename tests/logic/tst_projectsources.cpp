// The rules that turn a project-source record, a cloud code or a portal URL
// into what the session loads.
#include "logic/authdata.h"
#include "logic/projectsourcerules.h"

#include "support/messagecapture.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quor::Ferlo::Logic;
namespace Rules = Quor::Ferlo::Logic::ProjectSourceRules;
using TestSupport::MessageCapture;

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

const CloudStorageBases testBases{QUrl("https://prod.test/storage/"), QUrl("https://beta.test/storage/"),
                                  QUrl("https://alpha.test/storage/")};

} // namespace

class TestProjectSources : public QObject
{
    Q_OBJECT

private slots:
    void cloudUrl_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("sum 10: production") << "100000000009" << "https://prod.test/storage/100000000009.kpz";
        QTest::newRow("sum 0: production") << "000000000000" << "https://prod.test/storage/000000000000.kpz";
        QTest::newRow("sum 21: beta") << "993000000000" << "https://beta.test/storage/993000000000.kpz";
        QTest::newRow("sum 12: alpha") << "111111111111" << "https://alpha.test/storage/111111111111.kpz";
        QTest::newRow("sum 13") << "111111111112" << "";
        QTest::newRow("sum 19") << "991000000000" << "";
        QTest::newRow("11 digits") << "10000000000" << "";
        QTest::newRow("13 digits") << "1000000000000" << "";
        QTest::newRow("space") << "10000 000000" << "";
        QTest::newRow("hyphens") << "1000-0000-0000" << "";
        QTest::newRow("trailing line break") << "100000000009\n" << "";
        QTest::newRow("other script digits") << QString::fromUtf8("١٠٠٠٠٠٠٠٠٠٠٩") << "";
        QTest::newRow("empty") << "" << "";
    }
    void cloudUrl()
    {
        QFETCH(QString, code);
        QFETCH(QString, url);
        bool failed = false;
        const QUrl result = Rules::cloudUrl(code, testBases, &failed);
        QCOMPARE(failed, url.isEmpty());
        QCOMPARE(result.toString(), url);
        // Malformed codes are refused by the pattern, before the digit sum.
        QCOMPARE(Rules::isCloudCode(code), !url.isEmpty() || QTest::currentDataTag() == QLatin1String("sum 13")
                                               || QTest::currentDataTag() == QLatin1String("sum 19"));
    }

    void storageBases_data()
    {
        QTest::addColumn<QString>("value"); // stored as Cloud/BetaBase; empty: not stored
        QTest::addColumn<QString>("beta");
        QTest::addColumn<bool>("reported");
        const QString fallback = CloudStorageBases::defaults().beta.toString();
        QTest::newRow("not set") << "" << fallback << false;
        QTest::newRow("own base") << "https://files.site.test:8443/storage/" << "https://files.site.test:8443/storage/" << false;
        // A refused base is no base: never another host than the one configured.
        QTest::newRow("plain http") << "http://files.site.test/storage/" << "" << true;
        QTest::newRow("other folder") << "https://files.site.test/files/" << "" << true;
        QTest::newRow("no final slash") << "https://files.site.test/storage" << "" << true;
        QTest::newRow("user information") << "https://u:p@files.site.test/storage/" << "" << true;
        QTest::newRow("query") << "https://files.site.test/?a=/storage/" << "" << true;
        QTest::newRow("no host") << "https:///storage/" << "" << true;
    }
    void storageBases()
    {
        QFETCH(QString, value);
        QFETCH(QString, beta);
        QFETCH(bool, reported);
        QTemporaryDir folder;
        QSettings settings(folder.filePath("pavik.conf"), QSettings::IniFormat);
        if (!value.isEmpty())
            settings.setValue("Cloud/BetaBase", value);
        MessageCapture capture;
        const CloudStorageBases bases = CloudStorageBases::fromSettings(settings);
        QCOMPARE(bases.beta.toString(), beta);
        QCOMPARE(bases.production, CloudStorageBases::defaults().production);
        QCOMPARE(capture.countContaining(QtWarningMsg, "Cloud/BetaBase"), reported ? 1 : 0);
        // A beta code (digit sum 21) is refused naming the setting, not sent elsewhere.
        bool failed = false;
        QString setting;
        const QUrl url = Rules::cloudUrl("993000000000", bases, &failed, &setting);
        QCOMPARE(failed, beta.isEmpty());
        QCOMPARE(setting, beta.isEmpty() ? QString("Cloud/BetaBase") : QString());
        QCOMPARE(url.isEmpty(), beta.isEmpty());
        // Every default is itself a valid base on a host of its own.
        const CloudStorageBases defaults = CloudStorageBases::defaults();
        for (const QUrl &base : {defaults.production, defaults.beta, defaults.alpha})
            QVERIFY(CloudStorageBases::isValidBase(base.toString()));
        QCOMPARE(QSet<QString>({defaults.production.host(), defaults.beta.host(), defaults.alpha.host()}).size(), 3);
    }

    void brokerUrl()
    {
        QCOMPARE(Rules::brokerUrl("10.0.0.1", 8883, "user", true).toString(), QString("mqtts://user@10.0.0.1:8883"));
        QCOMPARE(Rules::brokerUrl("10.0.0.1", 1883, "", false).toString(), QString("mqtt://10.0.0.1:1883"));
        QCOMPARE(Rules::brokerUrl("::1", 1883, "a b", false).toString(QUrl::FullyEncoded), QString("mqtt://a%20b@[::1]:1883"));
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("record"); // {} when ignored
        QTest::addColumn<QString>("refusal");   // why it is ignored
        QTest::newRow("mqtts with webPort")
            << "mqtts://user:secret@10.0.0.7:8883?webPort=8080"
            << QByteArray(R"({"type": "broker", "host": "10.0.0.7", "port": 8883, "webport": 8080,
                              "user": "user", "pass": "secret", "ssl": true})") << QString();
        QTest::newRow("mqtt without webPort")
            << "mqtt://user:secret@10.0.0.7:1883"
            << QByteArray(R"({"type": "broker", "host": "10.0.0.7", "port": 1883, "webport": 80,
                              "user": "user", "pass": "secret", "ssl": false})") << QString();
        QTest::newRow("webPort not a number")
            << "mqtt://user:secret@10.0.0.7:1883?webPort=web"
            << QByteArray(R"({"type": "broker", "host": "10.0.0.7", "port": 1883, "webport": 0,
                              "user": "user", "pass": "secret", "ssl": false})") << QString();
        QTest::newRow("IPv6 host, encoded password")
            << "mqtt://user:p%40ss@[::1]:1883"
            << QByteArray(R"({"type": "broker", "host": "::1", "port": 1883, "webport": 80,
                              "user": "user", "pass": "p@ss", "ssl": false})") << QString();
        QTest::newRow("host name") << "mqtts://user:secret@broker.site.test:8883" << QByteArray("{}")
                                   << "its host is not an IP address";
        QTest::newRow("no port") << "mqtts://user:secret@10.0.0.7" << QByteArray("{}") << "it has no port";
        QTest::newRow("empty user") << "mqtts://:secret@10.0.0.7:8883" << QByteArray("{}") << "it has no user name";
        QTest::newRow("empty password") << "mqtts://user@10.0.0.7:8883" << QByteArray("{}") << "it has no password";
        QTest::newRow("port out of range") << "mqtt://user:secret@10.0.0.7:99999" << QByteArray("{}")
                                           << "it is not a valid URL";
        QTest::newRow("branded") << "pavik://loadproject?cloudCode=123456789012"
                                 << QByteArray(R"({"type": "cloud", "path": "123456789012"})") << QString();
        QTest::newRow("branded, other brand, upper case") << "QUORIN://LoadProject?cloudCode=1"
                                                          << QByteArray(R"({"type": "cloud", "path": "1"})")
                                                          << QString();
        QTest::newRow("branded qelt") << "qelt://loadproject?x=1&cloudCode=2"
                                      << QByteArray(R"({"type": "cloud", "path": "2"})") << QString();
        QTest::newRow("branded orvak") << "orvak://loadproject?cloudCode=3"
                                       << QByteArray(R"({"type": "cloud", "path": "3"})") << QString();
        QTest::newRow("branded, other host") << "pavik://openproject?cloudCode=123456789012" << QByteArray("{}")
                                             << "its host is not \"loadproject\"";
        QTest::newRow("branded, no query") << "pavik://loadproject" << QByteArray("{}")
                                           << "it has no query item \"cloudCode\"";
        QTest::newRow("branded, no cloudCode") << "pavik://loadproject?code=123456789012" << QByteArray("{}")
                                               << "it has no query item \"cloudCode\"";
        QTest::newRow("other scheme") << "https://loadproject?cloudCode=123456789012" << QByteArray("{}")
                                      << "its scheme \"https\" opens no project";
        QTest::newRow("no scheme") << "loadproject?cloudCode=1" << QByteArray("{}") << "it has no scheme";
        QTest::newRow("empty") << "" << QByteArray("{}") << "it is not a valid URL";
    }
    void openUrl()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, record);
        QFETCH(QString, refusal);
        QString why = "not set";
        QCOMPARE(Rules::openUrl(QUrl(url), &why), QJsonDocument::fromJson(record).object());
        QCOMPARE(why, refusal);
        QCOMPARE(Rules::openUrl(QUrl(url)), QJsonDocument::fromJson(record).object());
    }

    void normalizeSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("normalised");
        QTest::addColumn<bool>("isAuth");
        QTest::newRow("file unchanged") << QByteArray(R"({"type": "file", "path": "/p/a.kpz"})")
                                        << QByteArray(R"({"type": "file", "path": "/p/a.kpz"})") << false;
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}") << false;
        QTest::newRow("unknown type unchanged") << QByteArray(R"({"type": "ftp"})") << QByteArray(R"({"type": "ftp"})") << false;
        QTest::newRow("auth without data") << QByteArray(R"({"type": "auth", "url": "h"})") << QByteArray("{}") << true;
        QTest::newRow("auth cloud")
            << QByteArray(R"({"type": "auth", "url": "h", "data": {"project_id": 1, "name": "A", "type": "cloud",
                             "connection_params": {"code": "123456789012"}}})")
            << QByteArray(R"({"type": "cloud", "path": "123456789012"})") << true;
        QTest::newRow("auth tolvex")
            << QByteArray(R"({"type": "auth", "url": "h", "data": {"project_id": 2, "name": "B", "type": "tolvex",
                             "connection_params": {"host": "10.0.0.2", "port": 1883, "webport": 8080,
                                                   "login": "u", "password": "p"}}})")
            << QByteArray(R"({"type": "broker", "host": "10.0.0.2", "port": 1883, "webport": 8080, "user": "u",
                              "pass": "p", "ssl": false})")
            << true;
        QTest::newRow("auth custom") << QByteArray(R"({"type": "auth", "data": {"name": "C", "type": "custom",
                                                     "connection_params": {"code": "1"}}})")
                                     << QByteArray("{}") << true;
        QTest::newRow("auth cloud with tolvex parameters")
            << QByteArray(R"({"type": "auth", "data": {"name": "D", "type": "cloud", "connection_params": []}})")
            << QByteArray("{}") << true;
    }
    void normalizeSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, normalised);
        QFETCH(bool, isAuth);
        MessageCapture capture; // the records report what they miss
        bool auth = !isAuth;
        QCOMPARE(Rules::normalizeSettings(QJsonDocument::fromJson(settings).object(), &auth),
                 QJsonDocument::fromJson(normalised).object());
        QCOMPARE(auth, isAuth);
    }

    // The entry QML hands over lacks the broker password; the user service's
    // client holds it and completes the record.
    void authRecordGetsItsPasswordBack()
    {
        AuthData auth;
        const QJsonObject entry = json(R"({"project_id": 7, "name": "Lab", "type": "tolvex",
            "connection_params": {"host": "10.0.0.9", "port": 8883, "webport": 80, "login": "op", "password": "pw", "ssl": true}})");
        auth.setUserInfo(QJsonObject{{"displayName", "Op"}, {"id", 3}, {"projects", QJsonArray{entry}}});
        const QJsonObject shown = auth.publicUserInfo().value("projects").toArray().at(0).toObject();
        QVERIFY(!shown.value("connection_params").toObject().contains("password"));
        QCOMPARE(shown.value("connection_params").toObject().value("hasPassword"), QJsonValue(true));

        const QJsonObject record{{"type", "auth"}, {"url", "h"}, {"data", shown}};
        const QJsonObject normalised = Rules::normalizeSettings(record, nullptr, &auth);
        QCOMPARE(normalised.value("pass").toString(), QString("pw"));
        QCOMPARE(normalised.value("ssl").toBool(), true);
        // Without the client the password is simply missing.
        MessageCapture capture;
        QCOMPARE(Rules::normalizeSettings(record, nullptr).value("pass").toString(), QString());
        // Another project of the same service gets nothing of it.
        QJsonObject other = shown;
        other.insert("project_id", 8);
        QCOMPARE(auth.completeEntry(other), other);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestProjectSources)
#include "tst_projectsources.moc"
