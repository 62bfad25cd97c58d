/*
 * Checks the table of class identifiers in ClassId::Enum and the functions that sort its numbers
 * into kinds. The table is walked through QMetaEnum to fix its size, its key and value lookups and
 * the number of functions under a kind. The numbers are then fed to the classification tests and
 * to classChain, which lists the classes an identifier lies under. The expected counts are written
 * out by hand, so adding or removing a key in the enum means changing them here too. The slots
 * share no state and can run in any order.
 */
#include "app/enumhelpers.h"
#include "zenkot/classidtests.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

using Chain = QVector<qint32>;
// Makes the vector known to Qt's meta-type system, which addColumn and QFETCH need for the "chain"
// column.
Q_DECLARE_METATYPE(Chain)

class TestClassId : public QObject
{
    Q_OBJECT

private:
    // Returns one entry for each key, in the order of declaration. A value with two keys appears
    // twice, so a caller that counts values has to skip repeats.
    static QVector<qint32> allValues()
    {
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        QVector<qint32> values;
        for (int i = 0; i < meta.keyCount(); ++i)
            values << meta.value(i);
        return values;
    }

private slots:
    // Collects keys and values in sets, so comparing the set sizes with the key count shows how
    // many repeat.
    void tableSize()
    {
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        QCOMPARE(meta.keyCount(), 868);
        QSet<int> values;
        QSet<QByteArray> keys;
        for (int i = 0; i < meta.keyCount(); ++i) {
            values.insert(meta.value(i));
            const QByteArray key = meta.key(i);
            keys.insert(key);
            // A key has at most one underscore, between the kind and its function.
            // functionsPerKind relies on this form when it counts by prefix.
            QVERIFY2(key.count('_') <= 1, key.constData());
        }
        QCOMPARE(keys.size(), 868);
        // One less than the number of keys, because AppServer and Tolvex share the value 32000000.
        QCOMPARE(values.size(), 867);
        QCOMPARE(ClassId::keyCount, 868);
    }

    void keysAndValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        // A key whose value is 0, so a lookup can't use 0 alone to signal failure; keysAndValues
        // checks the ok flag as well.
        QTest::newRow("Unknown") << "Unknown" << 0;
        QTest::newRow("DimmingLight_On") << "DimmingLight_On" << 1010201;
        QTest::newRow("Lighting_BrightnessLevel") << "Lighting_BrightnessLevel" << 1010013;
        QTest::newRow("SwitchingLight_GroupLevel") << "SwitchingLight_GroupLevel" << 1010114;
        QTest::newRow("Heating") << "Heating" << 1121000;
        QTest::newRow("Gas") << "Gas" << 1124000;
        QTest::newRow("History_Journal") << "History_Journal" << 3000002;
        QTest::newRow("Nesk_Properties") << "Nesk_Properties" << 31000041;
        QTest::newRow("OstrelDaliRelay_BindingGroup") << "OstrelDaliRelay_BindingGroup" << 31090283;
        QTest::newRow("OstrelDaliTunableWhite_Coolest") << "OstrelDaliTunableWhite_Coolest" << 31090598;
        QTest::newRow("OstrelDaliPresenceSensor_HoldTime") << "OstrelDaliPresenceSensor_HoldTime" << 31090732;
        QTest::newRow("DaliDimmer_Tuning") << "DaliDimmer_Tuning" << 32090160;
        QTest::newRow("DaliTunableWhite_Warmest") << "DaliTunableWhite_Warmest" << 32090592;
        QTest::newRow("DaliPresenceSensor_Catching") << "DaliPresenceSensor_Catching" << 32090764;
        QTest::newRow("DaliLightSensor_CurrentLuminosity") << "DaliLightSensor_CurrentLuminosity" << 32090662;
        QTest::newRow("DaliEmergency_UntilNextDurationTest") << "DaliEmergency_UntilNextDurationTest" << 32091099;
        QTest::newRow("DaliEmergency_Tuning") << "DaliEmergency_Tuning" << 32091060;
        QTest::newRow("DaliRgbwaf_Color") << "DaliRgbwaf_Color" << 32090992;
        QTest::newRow("KnxTemperatureSensor_Temperature") << "KnxTemperatureSensor_Temperature" << 32110401;
        // The second name of 32000000: it can be looked up by key, but the value doesn't lead back
        // to it.
        QTest::newRow("Tolvex") << "Tolvex" << 32000000;
    }
    void keysAndValues()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        bool ok = false;
        QCOMPARE(int(tryEnumKeyToValue<ClassId::Enum>(key, &ok)), value);
        QVERIFY(ok);
        // The way back from 32000000 gives AppServer, which sharedValueTakesFirstKey checks.
        if (key != "Tolvex")
            QCOMPARE(enumValueToKey(ClassId::Enum(value)), key);
    }

    void sharedValueTakesFirstKey()
    {
        QCOMPARE(enumValueToKey(ClassId::Enum(32000000)), QString("AppServer"));
        // 1010299 lies among the DimmingLight numbers but has no key, and the answer is a null
        // string, not the name of a neighbour.
        QVERIFY(enumValueToKey(ClassId::Enum(1010299)).isNull());
    }

    // The number of keys that begin with the kind and an underscore; the key of the kind itself is
    // not counted.
    void functionsPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("functions");
        QTest::newRow("OstrelDaliDimmer") << "OstrelDaliDimmer" << 25;
        QTest::newRow("OstrelDaliRelay") << "OstrelDaliRelay" << 25;
        QTest::newRow("OstrelDaliTunableWhite") << "OstrelDaliTunableWhite" << 28;
        QTest::newRow("OstrelDaliLightSensor") << "OstrelDaliLightSensor" << 31;
        QTest::newRow("OstrelDaliPresenceSensor") << "OstrelDaliPresenceSensor" << 30;
        QTest::newRow("DaliDimmer") << "DaliDimmer" << 26;
        QTest::newRow("DaliRelay") << "DaliRelay" << 26;
        QTest::newRow("DaliTunableWhite") << "DaliTunableWhite" << 29;
        QTest::newRow("DaliPresenceSensor") << "DaliPresenceSensor" << 32;
        QTest::newRow("DaliRgbwaf") << "DaliRgbwaf" << 28;
        // The underscore in the prefix matters here: without it the 27 LightingArea functions
        // would be counted under Lighting as well.
        QTest::newRow("Lighting") << "Lighting" << 13;
        QTest::newRow("LightingArea") << "LightingArea" << 27;
    }
    void functionsPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, functions);
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        int n = 0;
        // startsWith gives a bool, which adds 1 for a match. Only the start of the key counts, so
        // OstrelDaliDimmer_On is not taken for a DaliDimmer function.
        for (int i = 0; i < meta.keyCount(); ++i)
            n += QString::fromLatin1(meta.key(i)).startsWith(kind + "_");
        QCOMPARE(n, functions);
    }

    // Runs each test over the whole table and counts the hits, which catches a range that has
    // become too wide or too narrow. The rows of classTests then show single cases at the edges.
    void classTestCounts()
    {
        int engineryFunctions = 0, subgineryFunctions = 0, subgineries = 0, kiroKinds = 0, tagged = 0;
        QSet<qint32> seen;
        for (qint32 v : allValues()) {
            // Skips the second appearance of a shared value, so that it is counted once.
            if (seen.contains(v))
                continue;
            seen.insert(v);
            engineryFunctions += isEngineryFunction(v);
            subgineryFunctions += isSubgineryFunction(v);
            subgineries += isSubginery(v);
            kiroKinds += isKiroEngineryKind(v);
            tagged += hasAddressTag(v);
        }
        QCOMPARE(engineryFunctions, 208);
        QCOMPARE(subgineryFunctions, 28);
        QCOMPARE(subgineries, 16);
        QCOMPARE(kiroKinds, 28);
        QCOMPARE(tagged, 11);
    }

    // Column "b" is used only by the tests that take two numbers; the others have 0 there.
    void classTests_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("expected");
        using C = ClassId;
        QTest::newRow("engineryFunction DimmingLight_On") << "enginery" << int(C::DimmingLight_On) << 0 << true;
        // Having the form kind_function is not enough to be an enginery function.
        QTest::newRow("engineryFunction Panel_Location") << "enginery" << int(C::Panel_Location) << 0 << false;
        // The class is not one of its own functions.
        QTest::newRow("engineryFunction class itself") << "enginery" << int(C::DimmingLight) << 0 << false;
        // Within the numbers of DimmingLight, but without a key: the test asks for a known
        // identifier, not only for a number in range.
        QTest::newRow("engineryFunction keyless") << "enginery" << 1010299 << 0 << false;
        // Lighting is a subginery, so its functions belong to the other test.
        QTest::newRow("engineryFunction subginery fn") << "enginery" << int(C::Lighting_On) << 0 << false;
        QTest::newRow("subgineryFunction Shading_PositionAngle") << "subginery" << int(C::Shading_PositionAngle) << 0 << true;
        QTest::newRow("subgineryFunction Alarm_IntruderSensorsGuard") << "subginery" << int(C::Alarm_IntruderSensorsGuard) << 0 << true;
        QTest::newRow("subgineryFunction Incubator_Cycle") << "subginery" << int(C::Incubator_Cycle) << 0 << false;
        QTest::newRow("appServer") << "appServer" << 32000000 << 0 << true;
        QTest::newRow("busFamily Dali") << "busFamily" << int(C::Dali) << 0 << true;
        // OstrelDali is not a bus family by this test, and the OstrelDali rows for bus and device
        // functions below are false as well.
        QTest::newRow("busFamily OstrelDali") << "busFamily" << int(C::OstrelDali) << 0 << false;
        QTest::newRow("deviceKind Dali/DaliEmergency") << "deviceKind" << int(C::Dali) << int(C::DaliEmergency) << true;
        QTest::newRow("deviceKind Knx/DaliDimmer") << "deviceKind" << int(C::Knx) << int(C::DaliDimmer) << false;
        QTest::newRow("busFunction Dali_Bus") << "busFunction" << int(C::Dali) << int(C::Dali_Bus) << true;
        QTest::newRow("busFunction OstrelDali_Bus") << "busFunction" << int(C::OstrelDali) << int(C::OstrelDali_Bus) << false;
        // 32090129 lies under the kind 32090100, so it is DaliDimmer's own.
        QTest::newRow("deviceFunction own") << "deviceFunction" << int(C::DaliDimmer) << int(C::DaliDimmer_FadeTime) << true;
        // The same function asked of another kind in the same family must be refused.
        QTest::newRow("deviceFunction other kind's") << "deviceFunction" << int(C::DaliRelay) << int(C::DaliDimmer_FadeTime) << false;
        // Also within the numbers of DaliDimmer, but with no key.
        QTest::newRow("deviceFunction keyless F") << "deviceFunction" << int(C::DaliDimmer) << 32090199 << false;
        QTest::newRow("deviceFunction Ostrel kind") << "deviceFunction" << int(C::OstrelDaliDimmer) << int(C::OstrelDaliDimmer_On) << false;
        QTest::newRow("deviceFunction class as fn") << "deviceFunction" << int(C::DaliDimmer) << int(C::DaliDimmer) << false;
    }
    // Picks the function by the name in the row. A name without a branch here leaves the result at
    // false, so a new kind of test needs its own branch.
    void classTests()
    {
        QFETCH(QString, test);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, expected);
        bool result = false;
        if (test == "enginery")
            result = isEngineryFunction(a);
        else if (test == "subginery")
            result = isSubgineryFunction(a);
        else if (test == "appServer")
            result = isAppServer(a);
        else if (test == "busFamily")
            result = isBusFamily(a);
        else if (test == "deviceKind")
            result = isBusDeviceKind(a, b);
        else if (test == "busFunction")
            result = isBusFunction(a, b);
        else if (test == "deviceFunction")
            result = isDeviceFunction(a, b);
        QCOMPARE(result, expected);
    }

    // A chain lists the classes above an identifier from the outermost inwards, without the
    // identifier itself. For 1010201 it is 1000000, then 1010200.
    void chains_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Chain>("chain");
        QTest::newRow("DimmingLight_On") << 1010201 << false << true << Chain{1000000, 1010200};
        // The flag makes no difference for this one, unlike for Lighting_On below.
        QTest::newRow("DimmingLight_On tolvex") << 1010201 << true << true << Chain{1000000, 1010200};
        QTest::newRow("Lighting_On") << 1010001 << false << true << Chain{1000000, 1010000};
        // With the flag set the root changes from 1000000 to 2000000, while the class below it
        // stays.
        QTest::newRow("Lighting_On tolvex") << 1010001 << true << true << Chain{2000000, 1010000};
        QTest::newRow("History_Journal") << 3000002 << false << true << Chain{3000000};
        // Four levels: the hardware root, the server, the bus family 32090000 and the kind
        // 32090100.
        QTest::newRow("DaliDimmer_FadeTime") << 32090129 << false << true << Chain{30000000, 32000000, 32090000, 32090100};
        // With the flag set the server level 32000000 drops out and the family follows the root
        // directly.
        QTest::newRow("DaliDimmer_FadeTime tolvex") << 32090129 << true << true << Chain{30000000, 32090000, 32090100};
        // A function of the family itself, so the chain ends at the family, with no kind.
        QTest::newRow("Dali_Bus") << 32090001 << false << true << Chain{30000000, 32000000, 32090000};
        // 31000000 stands below 32000000 although its number is smaller; the chain follows the
        // levels and is not sorted by number.
        QTest::newRow("Nesk_Properties") << 31000041 << false << true << Chain{30000000, 32000000, 31000000};
        QTest::newRow("VantoroRelay_On") << 31080201 << false << true << Chain{30000000, 32000000, 31080000, 31080200};
        // This identifier has a key and still no chain: the call fails and the vector stays empty.
        QTest::newRow("Incubator_Cycle") << 2010001 << false << false << Chain{};
        // A root has nothing above it, and that counts as failure, not as an empty success.
        QTest::newRow("Hardware root") << 30000000 << false << false << Chain{};
        // On failure the levels found so far remain in the vector: 1000000 is known, but what
        // should follow has no key.
        QTest::newRow("keyless kind") << 1234567 << false << false << Chain{1000000};
        // Root and family are found before the unknown kind stops the search; the flag leaves out
        // 32000000 here as well.
        QTest::newRow("keyless device") << 32099901 << true << false << Chain{30000000, 32090000};
        QTest::newRow("negative") << -1 << false << false << Chain{};
    }
    void chains()
    {
        QFETCH(int, id);
        QFETCH(bool, tolvex);
        QFETCH(bool, ok);
        QFETCH(Chain, chain);
        Chain result;
        QCOMPARE(classChain(id, result, tolvex), ok);
        // Compared even when the call failed, so the partly filled chain is also part of what is
        // promised. The vector is new for each row.
        QCOMPARE(result, chain);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestClassId)
#include "tst_classid.moc"
