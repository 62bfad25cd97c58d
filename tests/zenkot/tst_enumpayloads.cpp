// Enumeration and flag-set payloads: keys on the wire, prefixes, unknown keys
// and keyless bits.
#include "bam/climateflags.h"
#include "bam/recordoptions.h"
#include "payloadroundtrip.h"
#include "zenkot/enumdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/flagsdata.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// Makes a new payload on each call, which the caller has to take over. The type name in a data row
// must be one of the keys below.
SynDataBase *makePayload(const QString &type)
{
    // The table stores functions rather than payloads, so no row sees values left by another.
    // std::function gives lambdas with different pointer types one common signature. The text
    // passed to EnumData is the key prefix, and an empty one means the wire text is the whole key.
    static const QHash<QString, std::function<SynDataBase *()>> factories{
        {"CLTuningSpeed", [] { return new EnumData<CLTuningSpeed::Enum>(QStringLiteral("ts")); }},
        {"CPDelay", [] { return new EnumData<CPDelay::Enum>(QStringLiteral("d")); }},
        {"FadeRate", [] { return new EnumData<FadeRate::Enum>(QString()); }},
        {"OperationMode", [] { return new EnumData<OperationMode::Enum>(QString()); }},
        {"AlertCommand", [] { return new EnumData<AlertCommand::Enum>(QString()); }},
        {"BusBinding", [] { return new EnumData<Bam::BusBinding::Enum>(QString()); }},
        {"Mode", [] { return new EnumData<Bam::Mode::Enum>(QString()); }},
        {"PSEventFilter", [] { return new FlagsData<PSEventFilter::Enum>; }},
        {"MeetingRoomEquipment", [] { return new FlagsData<MeetingRoomEquipment::Enum>; }},
        {"ELHardwiredSettings", [] { return new FlagsData<ELHardwiredSettings::Enum>; }},
    };
    Q_ASSERT(factories.contains(type));
    return factories.value(type)();
}

} // namespace

class TestEnumPayloads : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;

        // Prefixed enumerations: the wire text lacks the prefix.
        QTest::newRow("tuning speed") << "CLTuningSpeed" << R"({"value":"1div2Hz"})" << R"({"value":"1div2Hz"})" << none;
        // The prefix is added before the lookup, so a full key becomes "tsts1div2Hz" and is
        // refused. The value then has no key and is written as an empty text.
        QTest::newRow("tuning speed full key")
            << "CLTuningSpeed" << R"({"value":"ts1div2Hz"})" << R"({"value":""})"
            << QStringList{"C:unknown key tsts1div2Hz of Quor::Ferlo::Zenkot::CLTuningSpeed"};
        QTest::newRow("delay") << "CPDelay" << R"({"value":"60m"})" << R"({"value":"60m"})" << none;
        QTest::newRow("delay full key") << "CPDelay" << R"({"value":"d60m"})" << R"({"value":""})"
                                        << QStringList{"C:unknown key dd60m of Quor::Ferlo::Zenkot::CPDelay"};
        // Two reports for one absent key: first that it does not exist, then that the lookup of
        // the prefix with nothing behind it, "d", failed.
        QTest::newRow("delay missing") << "CPDelay" << R"({})" << R"({"value":""})"
                                       << QStringList{"C:not exists", "C:unknown key d of Quor::Ferlo::Zenkot::CPDelay"};
        // Plain enumerations: the key itself.
        QTest::newRow("fade rate") << "FadeRate" << R"({"value":"fr28"})" << R"({"value":"fr28"})" << none;
        // The lookup is case sensitive.
        QTest::newRow("fade rate case") << "FadeRate" << R"({"value":"FR28"})" << R"({"value":""})"
                                        << QStringList{"C:unknown key FR28 of Quor::Ferlo::Zenkot::FadeRate"};
        QTest::newRow("operation mode") << "OperationMode" << R"({"value":"Summer"})" << R"({"value":"Summer"})" << none;
        // A number is not converted: it is reported as a wrong type, read as an empty text, and
        // that text is then refused as a key. Hence the two blanks in the second report.
        QTest::newRow("operation mode number")
            << "OperationMode" << R"({"value":2})" << R"({"value":""})"
            << QStringList{"C:invalid type of QString", "C:unknown key  of Quor::Ferlo::Zenkot::OperationMode"};
        QTest::newRow("missing") << "AlertCommand" << R"({})" << R"({"value":""})"
                                 << QStringList{"C:not exists", "C:unknown key  of Quor::Ferlo::Zenkot::AlertCommand"};
        QTest::newRow("alert command") << "AlertCommand" << R"({"value":"Accept"})" << R"({"value":"Accept"})" << none;
        QTest::newRow("project enumeration") << "BusBinding" << R"({"value":"Group"})" << R"({"value":"Group"})" << none;
        // An enumeration meant for combining flags can also be read as a single value.
        QTest::newRow("project flag member") << "Mode" << R"({"value":"HeatPlus"})" << R"({"value":"HeatPlus"})" << none;

        // Flag sets: keys in bit order, whatever order they came in.
        QTest::newRow("flags in bit order") << "PSEventFilter" << R"({"value":["movementEvents","occupiedEvents"]})"
                                            << R"({"value":["occupiedEvents","movementEvents"]})" << none;
        QTest::newRow("flags empty") << "PSEventFilter" << R"({"value":[]})" << R"({"value":[]})" << none;
        // An absent or null flag set silently means an empty one, unlike an absent enumeration
        // value, which is reported twice.
        QTest::newRow("flags missing") << "PSEventFilter" << R"({})" << R"({"value":[]})" << none;
        QTest::newRow("flags null") << "PSEventFilter" << R"({"value":null})" << R"({"value":[]})" << none;
        // A single key outside an array is not accepted as a set of one.
        QTest::newRow("flags not array") << "ELHardwiredSettings" << R"({"value":"hardwiredInhibit"})"
                                         << R"({"value":[]})" << QStringList{"C:invalid type of QJsonArray"};
        // An unknown key is reported and skipped: it never sets every bit.
        QTest::newRow("flags unknown key")
            << "MeetingRoomEquipment" << R"({"value":["Bogus","SmartLight","Screen"]})"
            << R"({"value":["Screen","SmartLight"]})"
            << QStringList{"C:unknown key Bogus of Quor::Ferlo::Zenkot::MeetingRoomEquipment"};
        // The number is reported twice, as a wrong type and then as an empty key, while "TV"
        // before it is kept.
        QTest::newRow("flags non-string item")
            << "MeetingRoomEquipment" << R"({"value":["TV",5]})" << R"({"value":["TV"]})"
            << QStringList{"C:invalid type of QString", "C:unknown key  of Quor::Ferlo::Zenkot::MeetingRoomEquipment"};
        QTest::newRow("flags empty key") << "MeetingRoomEquipment" << R"({"value":[""]})" << R"({"value":[]})"
                                         << QStringList{"C:unknown key  of Quor::Ferlo::Zenkot::MeetingRoomEquipment"};
    }
    void roundTrip()
    {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QStringList, reports);
        // The output is compared as exact text further down, so the rows must give it in compact
        // form.
        checkPayloadRoundTrip(makePayload(type), input, output, reports);
        // A failed check inside the helper returns only from the helper, so the test has to ask
        // for the result and stop by itself.
        if (QTest::currentTestFailed())
            return;

        // What was written reads back to the same JSON, silently unless it is
        // the empty text of a value without a key.
        QSharedDataPointer<SynDataBase> again(makePayload(type));
        MessageCapture capture;
        // At this point output is known to equal what the payload wrote, so it can stand in for
        // the written text.
        again->fill(parse(output));
        QCOMPARE(compact(again.constData()->save()), output);
        if (!output.contains(R"("value":"")"))
            QCOMPARE(capture.messages().size(), 0);
    }

    void enumValues()
    {
        EnumData<CLTuningSpeed::Enum> speed(QStringLiteral("ts"));
        speed.fill(parse(R"({"value":"1div2Hz"})"));
        QCOMPARE(speed.value, CLTuningSpeed::ts1div2Hz);

        // Built for sending: the prefix is dropped; a value without a key is "".
        QCOMPARE(compact(EnumData<CPDelay::Enum>(CPDelay::d60m, "d").save()), QString(R"({"value":"60m"})"));
        // With an empty prefix nothing is cut off and the whole key is written.
        QCOMPARE(compact(EnumData<FadeRate::Enum>(FadeRate::fr28, QString()).save()), QString(R"({"value":"fr28"})"));
        QCOMPARE(compact(EnumData<OperationMode::Enum>(OperationMode::Enum(-1), QString()).save()),
                 QString(R"({"value":""})"));
        // Manual and Auto together match no single key of the enumeration, so the combination is
        // written as an empty text, like the -1 above.
        const auto combined = Bam::Mode::Enum(int(Bam::Mode::Manual) | int(Bam::Mode::Auto));
        std::unique_ptr<EnumData<Bam::Mode::Enum>> mode(makeEnumData(combined, QString()));
        // The new payload must come with a reference count of 0. Only then does the first shared
        // pointer that takes it bring the count to 1 and delete it on release; here the unique_ptr
        // is the owner.
        QCOMPARE(mode->ref.loadRelaxed(), 0);
        QCOMPARE(compact(mode->save()), QString(R"({"value":""})"));

        // The default constructor takes the enumeration's own prefix.
        EnumData<CPDelay::Enum> delay;
        // No prefix was passed in, yet "5m" must be read as d5m below.
        QCOMPARE(delay.keyPrefix, QString("d"));
        delay.fill(parse(R"({"value":"5m"})"));
        QCOMPARE(delay.value, CPDelay::d5m);

        // An unknown key is stored as -1.
        MessageCapture capture;
        // The value starts as ft7, so the -1 checked below can only come from the failed read and
        // not from a value left alone.
        EnumData<FadeTime::Enum> fade(FadeTime::ft7, QString());
        fade.fill(parse(R"({"value":"ft1"})"));
        QCOMPARE(int(fade.value), -1);
    }

    void flagValues()
    {
        // The flags are given in the opposite order to the expected text, since the bits keep no
        // order of their own.
        FlagsData<PSEventFilter::Enum> events(PSEventFilter::movementEvents | PSEventFilter::occupiedEvents);
        QCOMPARE(compact(events.save()), QString(R"({"value":["occupiedEvents","movementEvents"]})"));
        QCOMPARE(compact(FlagsData<LSEventFilter::Enum>().save()), QString(R"({"value":[]})"));

        // Reading adds to what the set holds.
        events.fill(parse(R"({"value":["vacantEvents"]})"));
        // Two bits come from the constructor and one from the read: 1, 2 and 8 make 11. A caller
        // who wants just the new keys must start from an empty set.
        QCOMPARE(int(events.value), 1 | 2 | 8);

        // A bit without a key is not written, so it cannot come back as an
        // unknown key that would set everything.
        FlagsData<MeetingRoomEquipment::Enum> room(QFlags<MeetingRoomEquipment::Enum>(QFlag(256 | 1)));
        MessageCapture capture;
        QCOMPARE(compact(room.save()), QString(R"({"value":["TV"]})"));
        FlagsData<MeetingRoomEquipment::Enum> back;
        back.fill(room.save());
        QCOMPARE(int(back.value), 1);
        QCOMPARE(capture.messages().size(), 0);

        // All eight bits of an emergency status.
        FlagsData<ELFailureStatus::Enum> failures(QFlags<ELFailureStatus::Enum>(QFlag(0xff)));
        FlagsData<ELFailureStatus::Enum> failuresBack;
        failuresBack.fill(failures.save());
        QCOMPARE(int(failuresBack.value), 0xff);
        // The list runs from the lowest bit to the highest, so its two ends show the order without
        // naming all eight keys.
        QCOMPARE(failures.save().value("value").toArray().first().toString(), QString("circuitFailure"));
        QCOMPARE(failures.save().value("value").toArray().last().toString(), QString("durationTestFailed"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestEnumPayloads)
#include "tst_enumpayloads.moc"
