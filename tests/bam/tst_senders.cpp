// Senders: type and payload in both directions, a payload kept when "data" is
// no object, sharing and copy on write, and the display name.
#include "../zenkot/payloadtesting.h"
#include "bam/auth/sender.h"
#include "json/jsonerror.h"

#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Auth;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// Marks a name that was not touched. It has to differ from the empty string, because an empty
// payload really does set the name to "".
const QString unchanged = QStringLiteral("<unchanged>");

} // namespace

class TestSenders : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QStringList>("reports");
        // The expected output lists data before type whatever the input order, since QJsonObject
        // keeps its keys sorted.
        const QStringList none;

        QTest::newRow("service") << R"({"type":"Service","data":{"displayName":"Scheduler"}})"
                                 << R"({"data":{"displayName":"Scheduler"},"type":"Service"})" << "Scheduler" << none;
        QTest::newRow("user") << R"({"type":"User","data":{"displayName":"Ann","id":4}})"
                              << R"({"data":{"displayName":"Ann","id":4},"type":"User"})" << "Ann" << none;
        QTest::newRow("client name") << R"({"type":"User","data":{"displayName":"Panel 3","id":-1}})"
                                     << R"({"data":{"displayName":"Panel 3","id":-1},"type":"User"})" << "Panel 3" << none;
        // The payload of a service has no id, so the 4 is dropped on reading without a report and
        // is gone from the saved text.
        QTest::newRow("service ignores id") << R"({"type":"Service","data":{"displayName":"S","id":4}})"
                                            << R"({"data":{"displayName":"S"},"type":"Service"})" << "S" << none;
        // Without the data key there is no payload: save() leaves the key out, the display name
        // stays untouched, and nothing is reported.
        QTest::newRow("without data") << R"({"type":"Service"})" << R"({"type":"Service"})" << unchanged << none;
        // A missing or mistyped type is reported and leaves the sender at User. The data is then
        // read as a user payload, which is why the id 4 survives in this row and the next.
        QTest::newRow("type missing") << R"({"data":{"displayName":"Ann","id":4}})"
                                      << R"({"data":{"displayName":"Ann","id":4},"type":"User"})" << "Ann"
                                      << QStringList{"C:not exists"};
        QTest::newRow("type number") << R"({"type":1,"data":{"displayName":"Ann","id":4}})"
                                     << R"({"data":{"displayName":"Ann","id":4},"type":"User"})" << "Ann"
                                     << QStringList{"C:invalid type of SenderType::Enum"};
        // Unknown text is treated differently from a missing type: the type saves as an empty
        // string, and the data is not read at all, so no payload appears.
        QTest::newRow("type unknown, data ignored")
            << R"({"type":"Robot","data":{"displayName":"R2"}})" << R"({"type":""})" << unchanged
            << QStringList{"C:unknown key Robot of Quor::Ferlo::Auth::SenderType"};
        QTest::newRow("data null") << R"({"type":"User","data":null})" << R"({"type":"User"})" << unchanged
                                   << QStringList{"W:data is not object"};
        QTest::newRow("data string") << R"({"type":"Service","data":"S"})" << R"({"type":"Service"})" << unchanged
                                     << QStringList{"W:data is not object"};
        // An empty object still creates a payload, unlike null. Both fields keep their defaults
        // and are saved, each missing one is reported, and the name becomes "" instead of staying
        // unchanged.
        QTest::newRow("user data empty") << R"({"type":"User","data":{}})"
                                         << R"({"data":{"displayName":"","id":0},"type":"User"})" << ""
                                         << QStringList{"C:not exists", "C:not exists"};
        QTest::newRow("user data mistyped") << R"({"type":"User","data":{"displayName":5,"id":"4"}})"
                                            << R"({"data":{"displayName":"","id":0},"type":"User"})" << ""
                                            << QStringList{"C:invalid type of QString", "C:invalid type of qint32"};
    }
    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, displayName);
        QFETCH(QStringList, reports);

        Sender sender;
        MessageCapture capture;
        sender.fill(parse(input));
        // The reports are compared before save() runs, so they stand for the reading alone.
        QCOMPARE(capturedReports(capture), expectedReports(reports));
        QCOMPARE(compact(sender.save()), output);
        // The name is seeded with the marker because senderDisplayName() writes through its
        // reference just when it has a name to give.
        QString name = unchanged;
        senderDisplayName(&sender, name);
        QCOMPARE(name, displayName);
    }

    // A "data" that is no object, or one for an unknown type, keeps what the
    // sender had; the type read stays in force.
    void payloadKept()
    {
        Sender sender;
        sender.fill(parse(R"({"type":"User","data":{"displayName":"Ann","id":4}})"));
        // This pointer holds no reference. It serves to compare identity and is not dereferenced.
        const SenderData *before = sender.data();
        MessageCapture capture;
        sender.fill(parse(R"({"type":"Service","data":null})"));
        QCOMPARE(capturedReports(capture), expectedReports({"W:data is not object"}));
        QCOMPARE(sender.data(), before);
        // The type moves on to Service although the payload is still the user's. What save()
        // writes under data follows the payload object, so the id 4 appears beside the type
        // Service.
        QCOMPARE(sender.type, SenderType::Service);
        QCOMPARE(compact(sender.save()), QString(R"({"data":{"displayName":"Ann","id":4},"type":"Service"})"));

        sender.fill(parse(R"({"type":"Robot","data":{"displayName":"R2"}})"));
        QCOMPARE(sender.data(), before);
        // The payload still says Ann, yet the name stays untouched: with an unknown type the
        // payload is not consulted.
        QString name = unchanged;
        senderDisplayName(&sender, name);
        QCOMPARE(name, unchanged);

        sender.fill(parse(R"({"type":"User"})"));
        QCOMPARE(sender.data(), before);

        // A new "data" object replaces the payload.
        sender.fill(parse(R"({"type":"Service","data":{"displayName":"Gate"}})"));
        QVERIFY(sender.data() != before);
        // The kind of the new payload follows the type read from the same document, so the former
        // user payload gives way to the default one.
        QVERIFY(dynamic_cast<const SenderDefaultData *>(sender.data()));
    }

    void stamped()
    {
        Sender sender(SenderType::User, new SenderUserData);
        // mutableData() returns the common base. The cast holds because the constructor above was
        // given a SenderUserData.
        static_cast<SenderUserData *>(sender.mutableData())->displayName = QStringLiteral("Ann");
        static_cast<SenderUserData *>(sender.mutableData())->id = 4;
        const QDateTime utc(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
        QCOMPARE(compact(sender.saveWithTimestamp(utc)),
                 QString(R"({"data":{"displayName":"Ann","id":4},"timestamp":"2024-01-02T03:04:05.006Z","type":"User"})"));
        // A local time is written without a zone suffix, while the UTC one above ends in Z. The
        // milliseconds are written even when they are 0.
        const QDateTime local(QDate(2024, 1, 2), QTime(3, 4, 5, 0), Qt::LocalTime);
        QCOMPARE(sender.saveWithTimestamp(local).value("timestamp").toString(), QString("2024-01-02T03:04:05.000"));
        // A default sender has the type User and no payload, so the stamp and the type are all
        // that is saved.
        QCOMPARE(compact(Sender().saveWithTimestamp(utc)), QString(R"({"timestamp":"2024-01-02T03:04:05.006Z","type":"User"})"));
    }

    void copiesShareAndWritersClone()
    {
        Sender sender;
        sender.fill(parse(R"({"type":"User","data":{"displayName":"Ann","id":4}})"));
        QCOMPARE(sender.data()->ref.loadRelaxed(), 1);

        // A copy (also a clone of the record) shares the payload.
        Sender copy(sender);
        QCOMPARE(copy.data(), sender.data());
        // The payload counts its holders, but the copied record starts its own counter at 0, as
        // nothing holds it through a shared pointer yet.
        QCOMPARE(copy.ref.loadRelaxed(), 0);
        std::unique_ptr<QClonable> clone(sender.clone());
        QCOMPARE(static_cast<Sender *>(clone.get())->data(), sender.data());
        // Three holders: sender, copy and clone. Dropping the clone leaves two, so the payload is
        // still shared when copy asks to write below.
        QCOMPARE(sender.data()->ref.loadRelaxed(), 3);
        clone.reset();

        // Writing through a shared payload clones it first, keeping its kind.
        auto *mine = dynamic_cast<SenderUserData *>(copy.mutableData());
        // The cast fails if cloning through the base cut the payload down to a simpler kind. The
        // id 4 checked further down shows that the fields came along as well.
        QVERIFY(mine);
        QVERIFY(mine != sender.data());
        mine->displayName = QStringLiteral("Bob");
        QString name;
        senderDisplayName(&sender, name);
        QCOMPARE(name, QString("Ann"));
        senderDisplayName(&copy, name);
        QCOMPARE(name, QString("Bob"));
        QCOMPARE(static_cast<const SenderUserData *>(copy.data())->id, 4);

        // A sole owner writes in place.
        QCOMPARE(copy.mutableData(), mine);

        // Setting the payload already held changes nothing.
        copy.setData(mine);
        QCOMPARE(copy.data(), mine);
        // A count of 1 shows that no extra reference was taken. Releasing the old payload before
        // taking the new one would have destroyed it, since both are the same object.
        QCOMPARE(mine->ref.loadRelaxed(), 1);
        // The copy was the sole holder, so mine is invalid from here on.
        copy.setData(nullptr);
        QVERIFY(!copy.data());
        QVERIFY(!copy.mutableData());
    }

    void payloadClones()
    {
        SenderDefaultData service;
        service.displayName = QStringLiteral("S");
        std::unique_ptr<QClonable> copy(service.clone());
        auto *typed = dynamic_cast<SenderDefaultData *>(copy.get());
        QVERIFY(typed);
        QCOMPARE(typed->displayName, QString("S"));
        // The clone starts with a count of 0, so no shared pointer owns it and the unique_ptr may
        // delete it.
        QCOMPARE(typed->ref.loadRelaxed(), 0);

        // Either base reads and writes the whole payload.
        SenderUserData user;
        // The call goes through a base reference, and the id still has to arrive in user, so
        // reading and saving must dispatch to the full payload class.
        SenderDataDefaultDesc &desc = user;
        desc.fill(parse(R"({"displayName":"Ann","id":9})"));
        QCOMPARE(user.id, 9);
        QCOMPARE(compact(desc.save()), QString(R"({"displayName":"Ann","id":9})"));
    }

    void displayNameLeftAlone()
    {
        QString name = unchanged;
        senderDisplayName(nullptr, name);
        QCOMPARE(name, unchanged);
        Sender empty;
        senderDisplayName(&empty, name);
        QCOMPARE(name, unchanged);
        // The type is outside the known values while a payload is present. Together with the null
        // sender and the sender without payload this covers the three ways to leave the name
        // alone.
        Sender odd(SenderType::Enum(-1), new SenderDefaultData);
        senderDisplayName(&odd, name);
        QCOMPARE(name, unchanged);
    }

    // The payload base keeps the refusing defaults of the framework.
    void baseRefuses()
    {
        // Bare passes itself to the template and overrides nothing, so fill() runs what the base
        // provides.
        class Bare : public XSenderData<Bare>
        {
        };
        Bare bare;
        // The exception is caught by hand because its message is compared, which the throw macro
        // alone would not do.
        try {
            bare.fill(QJsonObject());
            QFAIL("fill did not throw");
        } catch (const JsonError &error) {
            QCOMPARE(error.message(), QString("fiil is not possible"));
        }
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestSenders)
#include "tst_senders.moc"
