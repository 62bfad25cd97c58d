// Converters of the protocol enumerations: keys, prefixed keys, wrong kinds.
#include "enumconvertertesting.h"
#include "zenkot/protocolenums.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;

namespace {

// Rows name their enumeration by these strings, and convert() passes this table to
// checkConverterRow, so a new enumeration needs an entry here before a row can use it.
const Converters &converters()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for each row.
    static const Converters table{
        {"OperationMode", converter<OperationMode::Enum>()},
        {"ThermalMode", converter<ThermalMode::Enum>()},
        {"RunStatus", converter<RunStatus::Enum>()},
        {"WAHStatus", converter<WAHStatus::Enum>()},
        {"MotionShadingState", converter<MotionShadingState::Enum>()},
        {"RotationShadingCommand", converter<RotationShadingCommand::Enum>()},
        {"EmergencyMode", converter<EmergencyMode::Enum>()},
        {"FadeTime", converter<FadeTime::Enum>()},
        {"FadeRate", converter<FadeRate::Enum>()},
        {"CLMode", converter<CLMode::Enum>()},
        {"CLTuningSpeed", converter<CLTuningSpeed::Enum>()},
        {"CPDelay", converter<CPDelay::Enum>()},
        {"EventScheme", converter<EventScheme::Enum>()},
        {"AlertStatus", converter<AlertStatus::Enum>()},
    };
    return table;
}

} // namespace

class TestProtocolEnums : public QObject
{
    Q_OBJECT

private slots:
    // The columns are the enumeration's name in converters(), the JSON text, the expected number
    // and the expected reports. Two failures differ in their result: a string that matches no key
    // gives -1, while JSON that is not a string gives the fallback value of that enumeration.
    void convert_data()
    {
        addConverterColumns();
        const QStringList none;

        // The raw string keeps its inner quotes, so the input is a JSON string and not a bare
        // word.
        QTest::newRow("key") << "OperationMode" << R"("Winter")" << 1 << none;
        // 1 is the number of "Winter", yet as JSON input it ends in 0 with a report, because
        // values are looked up by key alone.
        QTest::newRow("number never taken") << "OperationMode" << "1" << 0
                                            << QStringList{"C:invalid type of OperationMode::Enum"};
        QTest::newRow("null") << "ThermalMode" << "null" << 0 << QStringList{"C:invalid type of ThermalMode::Enum"};
        QTest::newRow("case-sensitive") << "RunStatus" << R"("working")" << -1
                                        << QStringList{"C:unknown key working of Quor::Ferlo::Zenkot::RunStatus"};
        // An empty string is of the right kind, so it counts as an unknown key and gives -1. The
        // report has two spaces before "of" because the empty key stands between them.
        QTest::newRow("empty key") << "WAHStatus" << R"("")" << -1
                                   << QStringList{"C:unknown key  of Quor::Ferlo::Zenkot::WAHStatus"};
        QTest::newRow("shading state") << "MotionShadingState" << R"("Opening")" << 1 << none;
        QTest::newRow("rotation command") << "RotationShadingCommand" << R"("CCW")" << 2 << none;
        // "Unknown" is a declared key here with the value 8, so it converts without a report and
        // must not be mixed up with the -1 of a failed lookup.
        QTest::newRow("emergency unknown key") << "EmergencyMode" << R"("Unknown")" << 8 << none;
        QTest::newRow("fade time top") << "FadeTime" << R"("ft905")" << 15 << none;
        QTest::newRow("fade rate") << "FadeRate" << R"("fr3580")" << 14 << none;
        // Two DALI settings fall back to their last key, not their first.
        QTest::newRow("fade rate wrong kind") << "FadeRate" << "0" << 14
                                              << QStringList{"C:invalid type of FadeRate::Enum"};
        QTest::newRow("combi mode wrong kind") << "CLMode" << "null" << 1
                                               << QStringList{"C:invalid type of CLMode::Enum"};
        QTest::newRow("combi mode key") << "CLMode" << R"("Threshold")" << 0 << none;
        QTest::newRow("event scheme object") << "EventScheme" << "{}" << 0
                                             << QStringList{"C:invalid type of EventScheme::Enum"};
        QTest::newRow("alert status") << "AlertStatus" << R"("Unaccepted")" << 3 << none;
        QTest::newRow("alert status number") << "AlertStatus" << "3" << 0
                                             << QStringList{"C:invalid type of AlertStatus::Enum"};

        // The two prefixed enumerations travel without their prefix.
        QTest::newRow("tuning speed bare") << "CLTuningSpeed" << R"("10Hz")" << 0 << none;
        // The converter puts the prefix in front before the lookup: "1div5Hz" becomes "ts1div5Hz",
        // which has the value 7.
        QTest::newRow("tuning speed fraction") << "CLTuningSpeed" << R"("1div5Hz")" << 7 << none;
        // The prefix is added even when the text already has it, so "ts10Hz" is looked up as
        // "tsts10Hz", and the report names the key that was looked up.
        QTest::newRow("tuning speed with prefix")
            << "CLTuningSpeed" << R"("ts10Hz")" << -1
            << QStringList{"C:unknown key tsts10Hz of Quor::Ferlo::Zenkot::CLTuningSpeed"};
        QTest::newRow("tuning speed wrong kind") << "CLTuningSpeed" << "true" << 0
                                                 << QStringList{"C:invalid type of CLTuningSpeed::Enum"};
        QTest::newRow("delay bare") << "CPDelay" << R"("30s")" << 0 << none;
        QTest::newRow("delay 1m") << "CPDelay" << R"("1m")" << 1 << none;
        QTest::newRow("delay with prefix") << "CPDelay" << R"("d60m")" << -1
                                           << QStringList{"C:unknown key dd60m of Quor::Ferlo::Zenkot::CPDelay"};
    }
    void convert() { checkConverterRow(converters()); }

    void keyTables()
    {
        // valueToKey returns a null pointer for a number without a key, so this pins 15 as unused:
        // "fr3580" at 14 stays the top rate.
        const QMetaEnum rate = QMetaEnum::fromType<FadeRate::Enum>();
        QCOMPARE(rate.keyCount(), 15);
        QVERIFY(!rate.valueToKey(15));
        const QMetaEnum time = QMetaEnum::fromType<FadeTime::Enum>();
        QCOMPARE(time.keyCount(), 16);
        // With 16 keys and each of the 16 numbers from 0 to 15 named, there is no gap and no
        // second name for a number.
        for (int value = 0; value < 16; ++value)
            QVERIFY(time.valueToKey(value));
        // Unlike the converters, enumValueToKey gives the full key with its prefix. An enumeration
        // without a prefix has an empty one, so adding it changes nothing.
        QCOMPARE(enumValueToKey(CLTuningSpeed::ts1div2Hz), QString("ts1div2Hz"));
        QCOMPARE(enumKeyPrefix<CLTuningSpeed::Enum>(), QString("ts"));
        QCOMPARE(enumKeyPrefix<CPDelay::Enum>(), QString("d"));
        QCOMPARE(enumKeyPrefix<FadeRate::Enum>(), QString());
    }
};

#include "support/testmain.h"
// The test class is declared in this source file, so its moc output has to be included here, after
// the declaration, or the meta-object code would be missing at link time.
PAVIK_TEST_GUILESS_MAIN(TestProtocolEnums)
#include "tst_protocolenums.moc"
