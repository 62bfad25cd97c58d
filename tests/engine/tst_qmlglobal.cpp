// The project-source keeper over a temporary settings file: the start-up
// record, the record writers, the recent lists and their current entries,
// what is stored, the file chooser, the resource probe and the clipboard key
// (on the real X clipboard of the test display).
#include "qmlglobaltesting.h"
#include "engine/qmltypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace Quor::Ferlo;
using Engine::QmlGlobal;
using TestSupport::SourcesFixture;
using TestSupport::writeArray;

// Lets a Prepare callable be stored in a QVariant, which addColumn and QFETCH need to carry it
// from the data rows to startRecord. The macro specialises a Qt template, so it has to stand at
// global scope and ahead of that use.
Q_DECLARE_METATYPE(SourcesFixture::Prepare)

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty object
// without an error, so a misspelt expectation shows up as a failed comparison with {}.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Collects one member from every entry, in list order, as text. Going through QVariant turns a
// numeric port such as 1100 into "1100"; an entry without the member adds an empty string, so the
// result is as long as the list.
QStringList field(const QJsonArray &list, const char *name)
{
    QStringList values;
    for (const QJsonValue &entry : list)
        values << entry.toObject().value(QLatin1String(name)).toVariant().toString();
    return values;
}

// Entries as the settings file holds them, with the password in plain "pass". The two differ in
// every field, so a mixed-up index cannot pass unnoticed, and "pa" against an empty password gives
// hasPass true for one and false for the other.
const QVariantMap brokerA{{"name", "A"}, {"host", "10.0.0.1"}, {"port", 1883}, {"user", "u"}, {"pass", "pa"},
                          {"webport", 80}, {"ssl", false}};
const QVariantMap brokerB{{"name", "B"}, {"host", "10.0.0.2"}, {"port", 8883}, {"user", "v"}, {"pass", ""},
                          {"webport", 8080}, {"ssl", true}};

} // namespace

// Each case builds its own SourcesFixture, so lists and current entries do not carry over from
// case to case. The optional callback given to the fixture writes the settings that the QmlGlobal
// under test starts from; the cases then call its methods and check the records, the signal counts
// and the text of the settings file.
class TestQmlGlobal : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the settings to start from, the expected record as JSON text and the expected
    // type. The type has a column of its own because the record can be empty while projectType()
    // still returns what was stored.
    void startRecord_data()
    {
        QTest::addColumn<SourcesFixture::Prepare>("prepare");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("type");
        // A default-constructed Prepare writes no settings, so this row shows the defaults.
        QTest::newRow("first start: the first demo project")
            << SourcesFixture::Prepare() << QByteArray("{\"type\": \"embedded\", \"path\": \"://Project1\"}") << "embedded";
        // At start a stored "empty" gives {} without even a type, whereas unsetProject() at run
        // time writes {"type": "empty"}, as writers() checks.
        QTest::newRow("empty gives no record at all")
            << SourcesFixture::Prepare([](QSettings &s) { s.setValue("ProjectType", "empty"); }) << QByteArray("{}")
            << "empty";
        // "File" matches none of the known types, so no record is built, yet projectType() hands
        // the stored text back unchanged.
        QTest::newRow("type compared case-sensitively")
            << SourcesFixture::Prepare([](QSettings &s) { s.setValue("ProjectType", "File"); }) << QByteArray("{}") << "File";
        QTest::newRow("file")
            << SourcesFixture::Prepare([](QSettings &s) {
                   s.setValue("ProjectType", "file");
                   s.setValue("ProjectFile", "/p/site.kpz");
               })
            << QByteArray(R"({"type": "file", "path": "/p/site.kpz"})") << "file";
        // With no key stored the path is the default one, hyphens included; the keys handed to
        // setProjectCloud in the other cases are twelve plain digits.
        QTest::newRow("cloud with the default key")
            << SourcesFixture::Prepare([](QSettings &s) { s.setValue("ProjectType", "cloud"); })
            << QByteArray(R"({"type": "cloud", "path": "0000-0000-0000"})") << "cloud";
        // The record is rebuilt from the stored address alone. The project entry that
        // loadAuthProject puts under "data" is absent after a start.
        QTest::newRow("auth carries no data")
            << SourcesFixture::Prepare([](QSettings &s) {
                   s.setValue("ProjectType", "auth");
                   s.setValue("CurrentAuthUrl", "users.site.test:8000");
               })
            << QByteArray(R"({"type": "auth", "url": "users.site.test:8000"})") << "auth";
        // The password in the file moves to the store; the record only says there is one.
        QTest::newRow("broker: the current entry")
            << SourcesFixture::Prepare([](QSettings &s) {
                   s.setValue("ProjectType", "broker");
                   // B stands first and A second, so index 1 has to pick A; a record built from
                   // the first entry would show B's host and port.
                   writeArray(s, "IotRecent", {brokerB, brokerA});
                   s.setValue("CurrentIotProject", 1);
               })
            << QByteArray(R"({"type": "broker", "name": "A", "host": "10.0.0.1", "port": 1883, "webport": 80,
                              "user": "u", "hasPass": true, "ssl": false})")
            << "broker";
        QTest::newRow("broker: an index outside the list gives nulls")
            << SourcesFixture::Prepare([](QSettings &s) {
                   s.setValue("ProjectType", "broker");
                   writeArray(s, "IotRecent", {brokerA});
                   // Index 4 lies outside the list of one. The members are all still present with
                   // null values, hasPass and ssl included, and the comparison tells a null member
                   // from one that is left out or false.
                   s.setValue("CurrentIotProject", 4);
               })
            << QByteArray(R"({"type": "broker", "name": null, "host": null, "port": null, "webport": null,
                              "user": null, "hasPass": null, "ssl": null})")
            << "broker";
        QTest::newRow("server: the current entry")
            << SourcesFixture::Prepare([](QSettings &s) {
                   s.setValue("ProjectType", "server");
                   // The entry has a name, but the expected server record leaves it out, unlike
                   // the broker record, which carries one.
                   writeArray(s, "ServersRecent",
                              {{{"name", "S"}, {"ip", "10.0.0.5"}, {"port", 6000}, {"pass", "x"}, {"checkPass", false}}});
                   s.setValue("CurrentServer", 0);
               })
            << QByteArray(R"({"type": "server", "ip": "10.0.0.5", "port": 6000, "hasPass": true, "checkPass": false})")
            << "server";
    }
    void startRecord()
    {
        QFETCH(SourcesFixture::Prepare, prepare);
        QFETCH(QByteArray, record);
        QFETCH(QString, type);
        SourcesFixture fixture(prepare);
        // Both sides are parsed objects, so the order of members and the spacing of the JSON text
        // in the rows do not matter, while a surplus or lacking member fails.
        QCOMPARE(fixture.global->projectSettings(), QJsonDocument::fromJson(record).object());
        QCOMPARE(fixture.global->projectType(), type);
        // The quotes belong to the searched text: they make it match a member named exactly "pass"
        // and leave "hasPass" and "checkPass" alone.
        QVERIFY(!QJsonDocument(fixture.global->projectSettings()).toJson().contains("\"pass\""));
    }

    void setProjectFile_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("path");
        QTest::newRow("file URL with a drive") << "file:///C:/p/site.kpz" << "/C:/p/site.kpz";
        QTest::newRow("file URL") << "file:///home/u/site.kpz" << "/home/u/site.kpz";
        QTest::newRow("plain path") << "C:/p/site.kpz" << "C:/p/site.kpz";
        QTest::newRow("prefix in another case") << "FILE:///C:/p/site.kpz" << "FILE:///C:/p/site.kpz";
        QTest::newRow("every occurrence") << "file:///a/file:///b.kpz" << "/a//b.kpz";
    }
    void setProjectFile()
    {
        QFETCH(QString, given);
        QFETCH(QString, path);
        SourcesFixture fixture;
        fixture.global->setProjectFile(given);
        // The whole object is compared, so a member left over from the embedded record of the
        // first start would fail here.
        QCOMPARE(fixture.global->projectSettings(), QJsonObject({{"type", "file"}, {"path", path}}));
        QCOMPARE(fixture.global->projectFile(), path);
    }

    // Every writer replaces the record and announces it, even unchanged.
    void writers()
    {
        // A gets index 0 and B index 1, which makes 2 and -1 the nearest indices outside the list
        // for the calls further down.
        SourcesFixture fixture([](QSettings &s) { writeArray(s, "IotRecent", {brokerA, brokerB}); });
        QmlGlobal &global = *fixture.global;
        // One spy counts through the whole case: unsetProject makes 1, the two embedded calls 3,
        // the cloud key 4, the broker 5, the auth project 6 and the plain announcement 7. A writer
        // added in between shifts all the later numbers.
        QSignalSpy changed(&global, &QmlGlobal::projectSettingsChanged);

        global.unsetProject();
        QCOMPARE(global.projectSettings(), json(R"({"type": "empty"})"));
        global.setProjectEmbedded("://Project2");
        // The same path a second time: the record stays equal, but the signal has to come again,
        // hence 3 and not 2.
        global.setProjectEmbedded("://Project2");
        QCOMPARE(changed.count(), 3);
        QCOMPARE(global.projectEmbedded(), QString("://Project2"));
        global.setProjectCloud("123456789012");
        QCOMPARE(global.projectSettings(), json(R"({"type": "cloud", "path": "123456789012"})"));
        QCOMPARE(global.projectType(), QString("cloud"));

        // The record is filled from entry 1 of the list. B's password is empty, so hasPass is
        // false here, where A would give true.
        global.setProjectBroker(1);
        QCOMPARE(global.projectSettings(),
                 json(R"({"type": "broker", "name": "B", "host": "10.0.0.2", "port": 8883, "webport": 8080,
                          "user": "v", "hasPass": false, "ssl": true})"));
        QCOMPARE(global.currentIotProject(), 0); // only a successful load makes it current
        // Both indices are refused without a signal, so the count stays at 5 and the record is
        // still that of broker B.
        global.setProjectBroker(2);
        global.setProjectBroker(-1);
        QCOMPARE(changed.count(), 5);
        QCOMPARE(global.projectType(), QString("broker"));

        global.loadAuthProject("users.site.test", json(R"({"project_id": 3, "name": "Lab", "type": "tolvex",
            "connection_params": {"host": "10.0.0.3", "port": 1883, "webport": 80, "login": "l", "password": "secret"}})"));
        QCOMPARE(global.authUrl(), QString("users.site.test"));
        QCOMPARE(global.projectSettings().value("url").toString(), QString("users.site.test"));
        QCOMPARE(global.projectSettings().value("data").toObject().value("name").toString(), QString("Lab"));
        // The entire record is searched as text because the password arrived nested, under
        // connection_params inside the entry, where a look at the top-level members would miss it.
        QVERIFY(!QJsonDocument(global.projectSettings()).toJson().contains("secret"));
        QCOMPARE(changed.count(), 6);

        // Announced again without a change, for a resume.
        global.announceProjectSettings();
        QCOMPARE(changed.count(), 7);
    }

    void recentListsKeep100_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cloud") << "cloud";
        QTest::newRow("files") << "files";
        QTest::newRow("servers") << "servers";
        QTest::newRow("brokers") << "brokers";
    }
    // Adds 101 different entries, numbered 0 to 100, which is one more than a list keeps. The
    // newest has to stand first and the very first one has to be gone.
    void recentListsKeep100()
    {
        QFETCH(QString, kind);
        SourcesFixture fixture;
        QmlGlobal &global = *fixture.global;
        QJsonArray list;
        QString identity;
        for (int i = 0; i <= 100; ++i) {
            // Pads the number with zeros to twelve digits, the length of a cloud key: 7 becomes
            // 000000000007. Each round thus has an entry of its own, and none is taken for one
            // already listed.
            const QString id = QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0'));
            if (kind == "cloud") {
                global.addCloudProject(id);
                list = global.cloudRecent();
                identity = "key";
            } else if (kind == "files") {
                global.addFileProject("/p/" + id);
                list = global.filesRecent();
                identity = "path";
            } else if (kind == "servers") {
                // The address stays the same and the port runs from 1000 to 1100, so this also
                // shows that servers on one host are told apart by port.
                global.addServerProject("10.0.0.1", 1000 + i, "", "", false);
                list = global.serversRecent();
                identity = "port";
            } else {
                // As with the servers, the port alone sets the entries apart; the web port and the
                // user are equal in all of them.
                global.addIotProject("10.0.0.1", 1000 + i, 80, "u", "", false);
                list = global.iotRecent();
                identity = "port";
            }
        }
        QCOMPARE(list.size(), 100);
        // The buffer behind qPrintable lives until the end of this statement, which is long enough
        // because field() uses the name within the call.
        const QStringList ids = field(list, qPrintable(identity));
        // Round 100 gives 000000000100 or port 1100, and round 0 gives twelve zeros or port 1000.
        const QString newest = kind == "cloud" ? "000000000100" : kind == "files" ? "/p/000000000100" : "1100";
        const QString oldest = kind == "cloud" ? "000000000000" : kind == "files" ? "/p/000000000000" : "1000";
        QCOMPARE(ids.first(), newest);
        // A string list is searched for whole entries, so the oldest id is not found as a part of
        // a longer one.
        QVERIFY(!ids.contains(oldest));
    }

    // The current file is kept as an index, so each change to the list must move the index along
    // with the entry it stands for. The case follows the index from 3 to 4, to 0, to -1 and back
    // to 0.
    void fileCurrentFollowsItsEntry()
    {
        SourcesFixture fixture([](QSettings &s) {
            // Only /p/3 has a name, so its move to the front can be told from a fresh entry being
            // made for the same path.
            writeArray(s, "FilesRecent", {{{"path", "/p/0"}}, {{"path", "/p/1"}}, {{"path", "/p/2"}}, {{"name", "Three"}, {"path", "/p/3"}}});
            s.setValue("CurrentFileProject", 3);
        });
        QmlGlobal &global = *fixture.global;
        QSignalSpy current(&global, &QmlGlobal::currentFileProjectChanged);
        global.addFileProject("/p/new");
        // The new path went in at the front and pushed /p/3 from place 3 to place 4; the index
        // went with it, announced once.
        QCOMPARE(global.currentFileProject(), 4);
        QCOMPARE(global.filesRecent().at(4).toObject().value("path").toString(), QString("/p/3"));
        QCOMPARE(current.count(), 1);
        // A listed path moves to the front, keeps its name and is selected.
        global.addFileProject("/p/3");
        QCOMPARE(global.currentFileProject(), 0);
        QCOMPARE(global.filesRecent().at(0).toObject(), json(R"({"name": "Three", "path": "/p/3"})"));
        // Still five entries (/p/3, /p/new, /p/0, /p/1, /p/2): the listed path was moved, not
        // added a second time.
        QCOMPARE(global.filesRecent().size(), 5);
        // Deleting the current entry at the top leaves none selected.
        global.delFileProject(0);
        QCOMPARE(global.currentFileProject(), -1);
        // Naming also brings the entry to the front and selects it: /p/1 stood at index 2 of the
        // four entries left and ends at index 0.
        global.nameFileProject("Named", "/p/1");
        QCOMPARE(global.filesRecent().at(0).toObject(), json(R"({"name": "Named", "path": "/p/1"})"));
        QCOMPARE(global.currentFileProject(), 0);
    }

    // The current cloud project is kept as a key and not as an index, so additions in front of it
    // do not disturb it. The steps build on one another; each expected list starts from what the
    // step before left.
    void cloudKeys()
    {
        SourcesFixture fixture([](QSettings &s) {
            // This list is stored as one value holding a list of maps, unlike the file, server and
            // broker lists, which the cases write with writeArray.
            s.setValue("CloudRecent", QVariantList{QVariantMap{{"name", "A"}, {"key", "111111111111"}},
                                                   QVariantMap{{"name", ""}, {"key", "222222222222"}},
                                                   QVariantMap{{"name", "C"}, {"key", "333333333333"}}});
            s.setValue("CurrentCloudKey", "111111111111");
        });
        QmlGlobal &global = *fixture.global;
        QSignalSpy list(&global, &QmlGlobal::cloudRecentChanged);
        QSignalSpy current(&global, &QmlGlobal::currentCloudKeyChanged);
        // Reads the list afresh at each call, so the comparisons see the state after the latest
        // step and not a copy from the start.
        const auto keys = [&] { return field(global.cloudRecent(), "key"); };

        global.addCloudProject("111111111111"); // the current key: nothing at all
        // Adding up both counts checks in one go that neither the list nor the current key was
        // announced.
        QCOMPARE(list.count() + current.count(), 0);
        global.addCloudProject("333333333333"); // listed: not moved, made current
        QCOMPARE(keys(), QStringList({"111111111111", "222222222222", "333333333333"}));
        QCOMPARE(global.currentCloudKey(), QString("333333333333"));
        QCOMPARE(current.count(), 1);
        // An unlisted key goes to the front and becomes the current one, which the next step
        // relies on when it expects the current key to stay.
        global.addCloudProject("444444444444");
        QCOMPARE(keys().first(), QString("444444444444"));

        global.changeCloudProject("222222222222", "555555555555"); // renamed in place, current stays
        QCOMPARE(keys(), QStringList({"444444444444", "111111111111", "555555555555", "333333333333"}));
        QCOMPARE(global.currentCloudKey(), QString("444444444444"));
        global.changeCloudProject("555555555555", "111111111111"); // the new key is listed: only current
        // Four entries are left, so the key that was to be replaced, 555555555555, keeps its place
        // in the list.
        QCOMPARE(keys().size(), 4);
        QCOMPARE(global.currentCloudKey(), QString("111111111111"));

        global.delCloudProject("111111111111"); // the current one: its successor takes its place
        // The list was 444444444444, 111111111111, 555555555555, 333333333333. Removing the second
        // moves 555555555555 into its place, and it becomes current.
        QCOMPARE(global.currentCloudKey(), QString("555555555555"));
        // Not the current key, so the selection stays; it goes first so that 555555555555 becomes
        // the last entry and has no successor when it is deleted in turn.
        global.delCloudProject("333333333333");
        global.delCloudProject("555555555555"); // the last one: the one before it
        QCOMPARE(global.currentCloudKey(), QString("444444444444"));
        // With nothing left to select, the current key becomes empty.
        global.delCloudProject("444444444444");
        QCOMPARE(global.currentCloudKey(), QString());
        QVERIFY(global.cloudRecent().isEmpty());

        global.nameCloudProject("Named", "666666666666"); // an unknown key is added first
        QCOMPARE(global.cloudRecent().at(0).toObject(), json(R"({"name": "Named", "key": "666666666666"})"));
        QCOMPARE(global.currentCloudKey(), QString("666666666666"));
    }

    // Server passwords: asked for at every load means not kept; a typed one
    // reaches the session only through passwordFor.
    void serversAndPasswords()
    {
        SourcesFixture fixture;
        QmlGlobal &global = *fixture.global;
        global.addServerProject("10.0.0.5", 6000, "typed", "Ask", true);
        global.addServerProject("10.0.0.6", 6000, "kept", "Keep", false);
        QCOMPARE(fixture.options->serverPassword("10.0.0.5", 6000), QString());
        QCOMPARE(fixture.options->serverPassword("10.0.0.6", 6000), QString("kept"));
        QCOMPARE(global.serversRecent().at(1).toObject().value("hasPass").toBool(), false);
        QCOMPARE(global.serversRecent().at(0).toObject().value("hasPass").toBool(), true);
        // The list handed to the page may say that there is a password but must not contain its
        // text.
        QVERIFY(!QJsonDocument(global.serversRecent()).toJson().contains("kept"));

        // The store has nothing for this server, yet hasPass becomes true because a password came
        // with the call. passwordFor then supplies it, while the record itself has no member for
        // it.
        global.setProjectServer("10.0.0.5", 6000, "asked", true);
        const QJsonObject asked = global.projectSettings();
        QCOMPARE(asked, json(R"({"type": "server", "ip": "10.0.0.5", "port": 6000, "hasPass": true, "checkPass": true})"));
        QCOMPARE(global.passwordFor(asked), QString("asked"));
        // An empty password with checkPass off makes passwordFor turn to the store, where "kept"
        // lies under this address and port.
        global.setProjectServer("10.0.0.6", 6000, "", false);
        QCOMPARE(global.passwordFor(global.projectSettings()), QString("kept"));
        QCOMPARE(global.passwordFor(asked), QString()); // the typed one belonged to the other server

        // Edited without retyping: the stored password stays; a password asked
        // for at every load (the page's answer to a refused one) empties it.
        global.changeServerProject("10.0.0.6", 6000, "10.0.0.7", 6001, "", false);
        QCOMPARE(fixture.options->serverPassword("10.0.0.7", 6001), QString("kept"));
        global.changeServerProject("10.0.0.7", 6001, "10.0.0.7", 6001, "", true);
        QCOMPARE(fixture.options->serverPassword("10.0.0.7", 6001), QString());
        QCOMPARE(global.serversRecent().at(0).toObject().value("checkPass").toBool(), true);

        QSignalSpy current(&global, &QmlGlobal::currentServerChanged);
        global.delServerProject("10.0.0.5", 6000);
        QCOMPARE(global.currentServer(), 0);
        global.delServerProject("10.0.0.7", 6001);
        QCOMPARE(global.currentServer(), -1);
        QCOMPARE(current.count(), 2);
    }

    void brokerPasswords()
    {
        SourcesFixture fixture([](QSettings &s) { writeArray(s, "IotRecent", {brokerA}); });
        QmlGlobal &global = *fixture.global;
        global.setProjectBroker(0);
        // The password was written to the settings as part of the entry; it is now found through
        // the store, from the host and port in the record.
        QCOMPARE(global.passwordFor(global.projectSettings()), QString("pa"));
        // A URL's broker record carries its own.
        QCOMPARE(global.passwordFor(json(R"({"type": "broker", "host": "10.0.0.1", "port": 1883, "pass": "url"})")),
                 QString("url"));
        global.changeIotProject(0, "10.0.0.1", 1883, 8080, "w", "", true); // not retyped: kept
        QCOMPARE(fixture.options->iotPassword("10.0.0.1", 1883), QString("pa"));
        QCOMPARE(global.iotRecent().at(0).toObject().value("webport").toInt(), 8080);
        // A password that is not empty replaces the stored one; the empty one in the call before
        // meant leave it as it is.
        global.changeIotProject(0, "10.0.0.1", 1883, 8080, "w", "new", true);
        QCOMPARE(fixture.options->iotPassword("10.0.0.1", 1883), QString("new"));
        // A record of a type without passwords gives an empty string.
        QCOMPARE(global.passwordFor(json(R"({"type": "file", "path": "x"})")), QString());
    }

    // Indices outside their list are ignored without a word.
    void indicesOutsideTheList()
    {
        SourcesFixture fixture([](QSettings &s) {
            writeArray(s, "IotRecent", {brokerA});
            writeArray(s, "FilesRecent", {{{"path", "/p/0"}}});
            s.setValue("CurrentFileProject", 0);
        });
        QmlGlobal &global = *fixture.global;
        // The text of the settings file from before the calls, compared at the very end, would
        // give away a write that no signal announced.
        const QByteArray before = fixture.fileText();
        QSignalSpy files(&global, &QmlGlobal::filesRecentChanged);
        QSignalSpy brokers(&global, &QmlGlobal::iotRecentChanged);
        QSignalSpy record(&global, &QmlGlobal::projectSettingsChanged);
        // With one entry in the list, 1 and -1 are the nearest indices outside it on either side.
        // The list of auth addresses is empty, so 0 is outside that one already.
        global.changeFileProject(1, "/p/x");
        global.changeFileProject(-1, "/p/x");
        global.delFileProject(1);
        global.changeIotProject(1, "h", 1, 1, "u", "p", false);
        global.setProjectBroker(1);
        global.delAuthUrl(0);
        QCOMPARE(files.count() + brokers.count() + record.count(), 0);
        global.delIotProject(3); // announced all the same
        QCOMPARE(brokers.count(), 1);
        QCOMPARE(global.iotRecent().size(), 1);
        QCOMPARE(global.filesRecent().size(), 1);
        QCOMPARE(fixture.fileText(), before);
    }

    // The expected lines are looked for anywhere in the saved file. An empty list stands for the
    // stronger demand that saving leaves the file exactly as it was.
    void saveSettings_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("stored"); // "key=value" lines expected in the file
        // The loaded server is the first entry while the stored current index is 2. Saving has to
        // write the type and leave that index alone.
        QTest::newRow("server keeps CurrentServer") << "server" << QStringList{"ProjectType=server", "CurrentServer=2"};
        QTest::newRow("cloud") << "cloud" << QStringList{"ProjectType=cloud", "CurrentCloudKey=123456789012"};
        QTest::newRow("file") << "file" << QStringList{"ProjectType=file", "ProjectFile=/p/site.kpz"};
        QTest::newRow("embedded") << "embedded" << QStringList{"EmbeddedProject=://Project2"};
        QTest::newRow("auth") << "auth" << QStringList{"ProjectType=auth", "CurrentAuthUrl=users.site.test"};
        QTest::newRow("empty stores nothing") << "empty" << QStringList();
    }
    void saveSettings()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, stored);
        SourcesFixture fixture([](QSettings &s) {
            writeArray(s, "ServersRecent", {{{"ip", "10.0.0.1"}, {"port", 1}}, {{"ip", "10.0.0.2"}, {"port", 2}},
                                            {{"ip", "10.0.0.3"}, {"port", 3}}});
            s.setValue("CurrentServer", 2);
        });
        QmlGlobal &global = *fixture.global;
        if (source == "server")
            global.setProjectServer("10.0.0.1", 1, "", false);
        else if (source == "cloud")
            global.setProjectCloud("123456789012");
        else if (source == "file")
            global.setProjectFile("/p/site.kpz");
        else if (source == "embedded")
            global.setProjectEmbedded("://Project2");
        else if (source == "auth")
            global.loadAuthProject("users.site.test", QJsonObject());
        else
            global.unsetProject();
        // Taken after the source was set and right before saving, so that the comparison sees what
        // saveSettings itself writes and nothing written by the setter.
        const QByteArray before = fixture.fileText();
        global.saveSettings();
        const QByteArray after = fixture.fileText();
        if (stored.isEmpty())
            QCOMPARE(after, before);
        // The whole file is part of the failure message, which shows what was stored in place of
        // the expected line.
        for (const QString &line : stored)
            QVERIFY2(after.contains(line.toUtf8()), qPrintable(line + "\n" + after));
        QCOMPARE(fixture.options->currentServer(), 2);

        // What the next start loads is what was saved.
        if (source == "cloud" || source == "file" || source == "embedded") {
            // Only these three sources come back unchanged from a new start: an auth record
            // returns without its data, and the server record would follow CurrentServer, here the
            // third server, and not the one that was loaded. The copy is taken before the object
            // is destroyed.
            const QJsonObject saved = global.projectSettings();
            // Both objects go before either is made again; plain assignment would construct the
            // new one while the old one is still alive. QmlGlobal takes no arguments, so the
            // options must exist before it does. The credential store is kept, as it would be
            // between two runs.
            fixture.global.reset();
            fixture.options.reset();
            fixture.options = std::make_unique<System::CoreOptions>(fixture.store);
            fixture.global = std::make_unique<QmlGlobal>();
            QCOMPARE(fixture.global->projectSettings(), saved);
        }
    }

    void authLists()
    {
        SourcesFixture fixture;
        QmlGlobal &global = *fixture.global;
        QSignalSpy recent(&global, &QmlGlobal::authRecentChanged);
        // An address given twice is listed once, yet each of the five calls up to delAuthUrl
        // announces the list, the repeated one included.
        global.addAuthUrl("a.test");
        global.addAuthUrl("b.test");
        global.addAuthUrl("a.test");
        global.setAuthName("Site A", "a.test");
        global.delAuthUrl(1);
        QCOMPARE(global.authRecent(), QJsonArray({QJsonObject{{"name", "Site A"}, {"url", "a.test"}}}));
        QCOMPARE(recent.count(), 5);

        QSignalSpy url(&global, &QmlGlobal::currentAuthUrlChanged);
        global.setCurrentAuthUrl("a.test");
        // The same address again is announced again, which makes 2.
        global.setCurrentAuthUrl("a.test");
        QCOMPARE(url.count(), 2);
        QCOMPARE(global.currentAuthUrl(), QString("a.test"));

        // The last loaded record is kept, without the broker password of its entry.
        global.setAuthParams(json(R"({"type": "auth", "url": "a.test", "data": {"name": "Lab", "type": "tolvex",
            "connection_params": {"host": "10.0.0.3", "port": 1883, "webport": 80, "login": "l", "password": "secret"}}})"));
        QCOMPARE(global.authParams().value("data").toObject().value("name").toString(), QString("Lab"));
        // The password must be missing both from the settings file and from the record read back,
        // so the two are searched separately.
        QVERIFY(!fixture.fileText().contains("secret"));
        QVERIFY(!QJsonDocument(global.authParams()).toJson().contains("secret"));
    }

    void fileChooser()
    {
        SourcesFixture fixture;
        QStringList filters;
        QStringList folders;
        // Stands in for the file dialog. It notes the filter and the folder it was offered,
        // answers the first call with a path and the second with an empty string, as a cancelled
        // dialog would.
        QmlGlobal::setFileChooser([&](QDir *dir, const QString &filter) {
            filters << filter;
            folders << dir->absolutePath();
            if (folders.size() > 1)
                return QString(); // cancelled
            *dir = QDir("/tmp");
            return QStringLiteral("/tmp/site.kpz");
        });
        QCOMPARE(fixture.global->selectProjectFilePath(), QString("/tmp/site.kpz"));
        QCOMPARE(fixture.global->selectProjectFilePath(), QString());
        // The chooser is set for the whole class and refers to local variables of this function,
        // so it is taken away before they go.
        QmlGlobal::setFileChooser({});
        QCOMPARE(filters, QStringList({"Quor project files (*.kpz)", "Quor project files (*.kpz)"}));
        // The first call starts in the working directory, the second where the first one ended.
        QCOMPARE(folders, QStringList({QDir::current().absolutePath(), "/tmp"}));
    }

    // Paths starting with a colon name compiled-in Qt resources. Two demo projects exist; a third
    // one and an empty path must give false and not an error.
    void embeddedProbe()
    {
        SourcesFixture fixture;
        QVERIFY(fixture.global->fileExists("://Project1"));
        QVERIFY(fixture.global->fileExists("://Project2"));
        QVERIFY(!fixture.global->fileExists("://Project3"));
        QVERIFY(!fixture.global->fileExists(""));
    }

    // An empty key means that the text is refused. Accepted are twelve ASCII digits, alone or in
    // three groups of four joined by hyphens, and the key comes back without the hyphens.
    void clipboardKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("twelve digits") << "123456789012" << "123456789012";
        QTest::newRow("three groups") << "1234-5678-9012" << "123456789012";
        QTest::newRow("one hyphen") << "123456-7890123" << "";
        QTest::newRow("a letter") << "1234-5a78-9012" << "";
        QTest::newRow("blanks") << "1234 5678 9012" << "";
        QTest::newRow("eleven digits") << "12345678901" << "";
        // Fourteen characters, just as long as 1234-5678-9012, so a check of the length alone
        // would let it through.
        QTest::newRow("fourteen digits") << "12345678901234" << "";
        // Twelve digits by Unicode's reckoning, though not ASCII ones; a digit test that accepts
        // every script would take them for a key.
        QTest::newRow("other script digits") << QString::fromUtf8("١٢٣٤٥٦٧٨٩٠١٢") << "";
    }
    void clipboardKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        SourcesFixture fixture;
        QmlGlobal &global = *fixture.global;
        // A known key goes in first so that each row, also one that ends in an empty key, makes a
        // real change. The spy is created after that key has arrived and therefore counts just the
        // change under test.
        QGuiApplication::clipboard()->setText("999999999999");
        QTRY_COMPARE(global.clipBoardCloudKey(), QString("999999999999"));
        QSignalSpy changed(&global, &QmlGlobal::clipBoardCloudKeyChanged);
        QGuiApplication::clipboard()->setText(text);
        // The clipboard of an X display reports changes through the event loop, so the value is
        // polled and not read once.
        QTRY_COMPARE(global.clipBoardCloudKey(), key);
        QCOMPARE(changed.count(), 1);

        // Copying from the page puts the typed code on the clipboard.
        global.setProperty("clipBoardCloudKey", "210987654321");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("210987654321"));
        QTRY_COMPARE(global.clipBoardCloudKey(), QString("210987654321"));
    }

    // A creatable type of the module; the view's instance stays the one.
    void qmlType()
    {
        // The fixture's object exists before QML creates a second one; the last comparison shows
        // that the newcomer did not take its place as instance().
        SourcesFixture fixture;
        Engine::linkQmlModule();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Ferlo 1.0\nQmlGlobal {}", QUrl());
        // create() leaves the object to its caller. It is declared after the engine and so is
        // destroyed before it.
        std::unique_ptr<QObject> created(component.create());
        QVERIFY2(created, qPrintable(component.errorString()));
        QCOMPARE(created->property("projectType").toString(), QString("embedded"));
        QCOMPARE(QmlGlobal::instance(), fixture.global.get());
    }
};

#include "support/testmain.h"
// The class with Q_OBJECT is defined in a .cpp file, which is why the code generated by moc is
// included after it, at the very end.
PAVIK_TEST_MAIN(TestQmlGlobal)
#include "tst_qmlglobal.moc"
