// Alarm-state payloads: status, the alarm record only for a status that is not
// Normal, its sender, and the reports of missing and mistyped members.
#include "payloadtesting.h"
#include "zenkot/alarm.h"

#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

// The data-driven slot works on JSON text at both ends; the other two look at the members after a
// read and write a payload built by hand, which the text rows cannot show.
class TestAlarms : public QObject
{
    Q_OBJECT

private slots:
    // Expected outputs have their keys in alphabetical order, as QJsonObject sorts them; expected
    // reports stand in the order in which the read logs them.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;

        // A complete alarm beside Normal is dropped from the output without any report.
        QTest::newRow("normal drops its alarm")
            << R"({"value":{"status":"Normal","alarm":{"timestamp":"2024-05-06T07:08:09.010","count":1}}})"
            << R"({"value":{"status":"Normal"}})" << none;
        QTest::newRow("accepted without sender")
            << R"({"value":{"status":"Accepted","alarm":{"timestamp":"2024-05-06T07:08:09.010","count":2}}})"
            << R"({"value":{"alarm":{"count":2,"timestamp":"2024-05-06T07:08:09.010"},"status":"Accepted"}})" << none;
        QTest::newRow("alarmed with sender")
            << R"({"value":{"status":"Alarmed","alarm":{"timestamp":"2024-05-06T07:08:09.010","count":1,)"
               R"("sender":{"type":"Service","data":{"displayName":"Fire panel"}}}}})"
            << R"({"value":{"alarm":{"count":1,"sender":{"data":{"displayName":"Fire panel"},"type":"Service"},)"
               R"("timestamp":"2024-05-06T07:08:09.010"},"status":"Alarmed"}})"
            << none;
        // Null counts as absent even for Alarmed, a status that normally comes with a record; the
        // payload is written without one and nothing is logged.
        QTest::newRow("alarmed, alarm null") << R"({"value":{"status":"Alarmed","alarm":null}})"
                                             << R"({"value":{"status":"Alarmed"}})" << none;
        QTest::newRow("unaccepted, sender null")
            << R"({"value":{"status":"Unaccepted","alarm":{"timestamp":"2024-05-06T07:08:09.010","count":4,"sender":null}}})"
            << R"({"value":{"alarm":{"count":4,"timestamp":"2024-05-06T07:08:09.010"},"status":"Unaccepted"}})" << none;
        QTest::newRow("status missing") << R"({"value":{}})" << R"({"value":{"status":"Normal"}})"
                                        << QStringList{"C:not exists"};
        QTest::newRow("status number") << R"({"value":{"status":3}})" << R"({"value":{"status":"Normal"}})"
                                       << QStringList{"C:invalid type of AlertStatus::Enum"};
        // An unknown status is not Normal, so the alarm is still written, while the status itself
        // becomes an empty text.
        QTest::newRow("status unknown, alarm kept")
            << R"({"value":{"status":"Raised","alarm":{"timestamp":"2024-05-06T07:08:09.010","count":1}}})"
            << R"({"value":{"alarm":{"count":1,"timestamp":"2024-05-06T07:08:09.010"},"status":""}})"
            << QStringList{"C:unknown key Raised of Quor::Ferlo::Zenkot::AlertStatus"};
        QTest::newRow("alarm without count")
            << R"({"value":{"status":"Alarmed","alarm":{"timestamp":"2024-05-06T07:08:09.010"}}})"
            << R"({"value":{"alarm":{"count":0,"timestamp":"2024-05-06T07:08:09.010"},"status":"Alarmed"}})"
            << QStringList{"C:not exists"};
        QTest::newRow("alarm empty") << R"({"value":{"status":"Alarmed","alarm":{}}})"
                                     << R"({"value":{"alarm":{"count":0,"timestamp":""},"status":"Alarmed"}})"
                                     << QStringList{"C:not exists", "C:not exists"};
        // After the report of the wrong type the alarm is read like an empty object, so the
        // reports of its two missing members follow, three in all.
        QTest::newRow("alarm not object") << R"({"value":{"status":"Alarmed","alarm":7}})"
                                          << R"({"value":{"alarm":{"count":0,"timestamp":""},"status":"Alarmed"}})"
                                          << QStringList{"C:invalid type of QJsonObject", "C:not exists", "C:not exists"};
        // The text "2" is not converted: count becomes 0, as when it is missing, but with a
        // different report.
        QTest::newRow("count mistyped")
            << R"({"value":{"status":"Alarmed","alarm":{"timestamp":"2024-05-06T07:08:09.010","count":"2"}}})"
            << R"({"value":{"alarm":{"count":0,"timestamp":"2024-05-06T07:08:09.010"},"status":"Alarmed"}})"
            << QStringList{"C:invalid type of quint32"};
        QTest::newRow("value null") << R"({"value":null})" << R"({})" << none;
        QTest::newRow("no value") << R"({})" << R"({})" << none;
        // Unlike null or a missing value, a mistyped one still creates a state, which then reports
        // its missing status and is written as Normal.
        QTest::newRow("value not object") << R"({"value":5})" << R"({"value":{"status":"Normal"}})"
                                          << QStringList{"C:invalid type of QJsonObject", "C:not exists"};
    }
    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QStringList, reports);

        AlertStateData payload;
        MessageCapture capture;
        payload.fill(parse(input));
        // Compared before save() is called, so these are the reports of the read alone.
        QCOMPARE(capturedReports(capture), expectedReports(reports));
        QCOMPARE(compact(payload.save()), output);

        // A clone shares the state and writes the same JSON.
        std::unique_ptr<AlertStateData> copy(static_cast<AlertStateData *>(payload.clone()));
        // A new clone starts at count 0 because no shared pointer holds it yet; here the
        // unique_ptr owns it.
        QCOMPARE(copy->ref.loadRelaxed(), 0);
        // The same address on both sides shows that the state was not copied. constData() is
        // needed, as non-const access would detach it.
        QCOMPARE(copy->value.constData(), payload.value.constData());
        QCOMPARE(compact(copy->save()), output);
    }

    void readValues()
    {
        AlertStateData payload;
        // 4294967295 is the largest quint32 and would not fit a signed 32-bit integer, so it shows
        // that the count is read without loss.
        payload.fill(parse(R"({"value":{"status":"Alarmed","alarm":{"timestamp":"2024-05-06T07:08:09.010Z",)"
                           R"("count":4294967295,"sender":{"type":"User","data":{"displayName":"Ann","id":7}}}}})"));
        const AlertStateValue *state = payload.value.constData();
        // QVERIFY returns from the slot on failure, so the null pointer is not dereferenced below.
        QVERIFY(state);
        QCOMPARE(state->status, AlertStatus::Alarmed);
        const Alarm *alarm = state->alarm.constData();
        QVERIFY(alarm);
        QCOMPARE(alarm->count, 4294967295u);
        QCOMPARE(alarm->timestamp.timeSpec(), Qt::LocalTime);
        // The Z timestamp was converted to local time, so it is compared through UTC, which gives
        // 07:08:09.010 in whatever time zone the test runs.
        QCOMPARE(alarm->timestamp.toUTC(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
        QString name;
        Auth::senderDisplayName(alarm->sender.constData(), name);
        QCOMPARE(name, QString("Ann"));
    }

    void normalWithAlarmSetIsWrittenWithoutIt()
    {
        auto *alarm = new Alarm;
        alarm->count = 3;
        auto *state = new AlertStateValue;
        // The shared pointers take over the raw ones, the state owning the alarm and the payload
        // the state, so nothing is deleted by hand. The status is not set and stays at its
        // default, Normal.
        state->alarm = alarm;
        AlertStateData payload;
        payload.value = state;
        QCOMPARE(compact(payload.save()), QString(R"({"value":{"status":"Normal"}})"));
        payload.value->status = AlertStatus::Accepted;
        // The alarm was only withheld from the output, not removed: changing the status alone
        // brings it back with its count of 3. Its timestamp was never set and is written as an
        // empty text.
        QCOMPARE(compact(payload.save()), QString(R"({"value":{"alarm":{"count":3,"timestamp":""},"status":"Accepted"}})"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestAlarms)
#include "tst_alarms.moc"
