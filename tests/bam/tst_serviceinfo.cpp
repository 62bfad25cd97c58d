// Project entries of the user service: reading an entry with its connection
// parameters and the project source the session opens from it.
#include "../zenkot/payloadtesting.h"
#include "bam/auth/serviceinfo.h"
#include "json/jsonerror.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Auth;
using TestSupport::MessageCapture;

class TestServiceInfo : public QObject
{
    Q_OBJECT

private slots:
    void entries_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The type column holds the enum's number; the rows show cloud as 0, tolvex as 1 and
        // custom as 2.
        QTest::addColumn<int>("projectId"); // -1: unset
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");

        QTest::newRow("cloud") << QByteArray(R"({"project_id": 4, "name": "Office", "type": "cloud",
                                   "connection_params": {"code": "ab12"}})")
                               << 4 << 0 << QByteArray(R"({"type": "cloud", "path": "ab12"})") << QString();
        // The source renames on the way: the type tolvex becomes broker, login becomes user and
        // password becomes pass. Host, ports and ssl keep their keys.
        QTest::newRow("tolvex") << QByteArray(R"({"project_id": 5, "name": "Lab", "type": "tolvex", "connection_params":
                                    {"host": "10.0.0.2", "port": 1883, "webport": 8080, "login": "u", "password": "p", "ssl": true}})")
                                << 5 << 1
                                << QByteArray(R"({"type": "broker", "host": "10.0.0.2", "port": 1883, "webport": 8080,
                                                  "user": "u", "pass": "p", "ssl": true})")
                                << QString();
        // A host name gives an empty host in the source, where the numeric address above came
        // through. The absent ssl turns into false, and the absent project_id stays unset.
        QTest::newRow("tolvex host name, no ssl")
            << QByteArray(R"({"name": "Lab", "type": "tolvex", "connection_params":
                   {"host": "broker.example", "port": 1883, "webport": 80, "login": "u", "password": "p"}})")
            << -1 << 1
            << QByteArray(R"({"type": "broker", "host": "", "port": 1883, "webport": 80, "user": "u", "pass": "p", "ssl": false})")
            << QString();
        QTest::newRow("custom keeps no parameters")
            << QByteArray(R"({"name": "X", "type": "custom", "connection_params": {"code": "c"}})") << -1 << 2
            << QByteArray("{}") << QString();
        // A type that is no string ends as 2 and opens nothing, although a code is given. A
        // missing type, in the next row, ends as 0 and opens as cloud.
        QTest::newRow("type not a string") << QByteArray(R"({"name": "X", "type": 1, "connection_params": {"code": "c"}})")
                                           << -1 << 2 << QByteArray("{}") << "invalid type of ProjectType::Enum";
        QTest::newRow("no type opens as cloud") << QByteArray(R"({"name": "X", "connection_params": {"code": "c"}})") << -1
                                                << 0 << QByteArray(R"({"type": "cloud", "path": "c"})") << "not exists";
        // The project_id is present but is a string, so it is set with the value 0 and not left
        // unset, which would read as -1 here.
        QTest::newRow("parameters not an object")
            << QByteArray(R"({"project_id": "7", "name": "X", "type": "cloud", "connection_params": []})") << 0 << 0
            << QByteArray("{}") << "connection_params is not object";
    }

    void entries()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, projectId);
        QFETCH(int, type);
        QFETCH(QByteArray, source);
        QFETCH(QString, message);

        MessageCapture capture;
        ServiceInfo info;
        info.fill(QJsonDocument::fromJson(json).object());
        QCOMPARE(info.project_id ? info.project_id->value : -1, projectId);
        QCOMPARE(int(info.type), type);
        // Objects are compared, not text, so key order and spacing in the row do not matter.
        QCOMPARE(projectSource(info), QJsonDocument::fromJson(source).object());
        // A row with an empty message checks nothing about reports; it does not claim that there
        // were none.
        if (!message.isEmpty())
            QVERIFY(capture.countContaining(QtCriticalMsg, message) + capture.countContaining(QtWarningMsg, message) > 0);
        // The password is never written back.
        QVERIFY_EXCEPTION_THROWN(info.save(), JsonError);
    }

    void sharedParameters()
    {
        ServiceInfo info;
        info.fill(QJsonDocument::fromJson(R"({"name": "Lab", "type": "tolvex", "connection_params":
            {"host": "::1", "port": 1, "webport": 2, "login": "u", "password": "p", "ssl": false}})").object());
        ServiceInfo copy(info);
        QCOMPARE(copy.connectionParams(), info.connectionParams());
        // Asking the copy for writable parameters clones them first, because both entries share
        // one object. The write of port 9 therefore leaves the port 1 of info alone.
        auto *params = dynamic_cast<TolvexConnectionParams *>(copy.mutableConnectionParams());
        QVERIFY(params);
        QVERIFY(copy.connectionParams() != info.connectionParams());
        params->port = 9;
        QCOMPARE(static_cast<const TolvexConnectionParams *>(info.connectionParams())->port, quint16(1));
        // The clone is shallow: ssl is a shared pointer of its own, so both parameter objects
        // still point to the same value.
        QCOMPARE(params->ssl.constData(),
                 static_cast<const TolvexConnectionParams *>(info.connectionParams())->ssl.constData());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestServiceInfo)
#include "tst_serviceinfo.moc"
