// Project-model and user-service enumerations: key tables and the converters
// of the fields read by key.
#include "../zenkot/enumconvertertesting.h"
#include "bam/auth/authenums.h"
#include "bam/climateflags.h"
#include "bam/entitykinds.h"
#include "bam/recordoptions.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// The names on the left are this test's own labels. The first column of the rows in convert_data
// picks a converter by them, so a type needs an entry here before a row can use it.
const Converters &converters()
{
    // A local static is built on the first call and lives until exit, so the reference handed out
    // stays valid for every row.
    static const Converters table{
        {"IngredientType", converter<IngredientType::Enum>()},
        {"RecipeType", converter<RecipeType::Enum>()},
        {"IndicatorType", converter<IndicatorType::Enum>()},
        {"AlarmType", converter<AlarmType::Enum>()},
        {"CodecType", converter<CodecType::Enum>()},
        {"PlayerType", converter<PlayerType::Enum>()},
        {"CloseDirection", converter<CloseDirection::Enum>()},
        {"PanelType", converter<PanelType::Enum>()},
        {"BusBinding", converter<BusBinding::Enum>()},
        {"CommandTag", converter<CommandTag::Enum>()},
        {"VideoSource", converter<VideoSource::Enum>()},
        {"VerticesSchema", converter<VerticesSchema::Enum>()},
        {"IndecesSchema", converter<IndecesSchema::Enum>()},
        {"Algorithm", converter<Algorithm::Enum>()},
        {"Encoding", converter<Encoding::Enum>()},
        {"EngineryType", converter<EngineryType::Enum>()},
        {"SubgineryType", converter<SubgineryType::Enum>()},
        {"FirmwareType", converter<FirmwareType::Enum>()},
        {"ProjectType", converter<Auth::ProjectType::Enum>()},
        {"SenderType", converter<Auth::SenderType::Enum>()},
        {"AccessRights", converter<Auth::AccessRights::Enum>()},
    };
    return table;
}

} // namespace

// Checks the enumerations from two sides. convert runs JSON values through the converters and
// compares number and reports, while keyTables asks the meta-enums directly for key counts and
// single values. A change of order or spelling in an enumeration should show up in one of them.
class TestBamEnums : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the label of a converter, a JSON value as text, the expected number and the
    // expected reports, in that order. String values carry their own JSON quotes, hence the raw
    // literals.
    void convert_data()
    {
        // The columns must exist before the first newRow, since QtTest checks the type of each
        // streamed value against them.
        addConverterColumns();
        const QStringList none;

        // Keys, spelled as the files spell them.
        QTest::newRow("ingredient") << "IngredientType" << R"("Button")" << 18 << none;
        QTest::newRow("recipe") << "RecipeType" << R"("Manageable")" << 8 << none;
        QTest::newRow("alarm type") << "AlarmType" << R"("CO2")" << 3 << none;
        QTest::newRow("encoding cvs") << "Encoding" << R"("cvs")" << 1 << none;
        // The key really is spelled "cvs", as the row above shows. The usual spelling "csv" is an
        // unknown key, which yields -1 and a report with the fully scoped name of the enumeration.
        QTest::newRow("encoding csv is no key") << "Encoding" << R"("csv")" << -1
                                                << QStringList{"C:unknown key csv of Quor::Ferlo::Bam::Encoding"};
        QTest::newRow("indices schema") << "IndecesSchema" << R"("Default")" << 0 << none;
        QTest::newRow("enginery") << "EngineryType" << R"("Editor")" << 70 << none;
        QTest::newRow("subginery") << "SubgineryType" << R"("Gas")" << 15 << none;
        // "Unknown" is a real key of this type with the value 16, so it converts without a report.
        // It must not be confused with -1, the result for a key that does not exist.
        QTest::newRow("subginery own unknown") << "SubgineryType" << R"("Unknown")" << 16 << none;
        QTest::newRow("rights") << "AccessRights" << R"("Editor")" << 3 << none;
        QTest::newRow("project type") << "ProjectType" << R"("tolvex")" << 1 << none;

        // Unknown keys are -1 everywhere, SubgineryType included.
        QTest::newRow("subginery unknown key")
            << "SubgineryType" << R"("Lights")" << -1
            << QStringList{"C:unknown key Lights of Quor::Ferlo::Bam::SubgineryType"};
        QTest::newRow("sender unknown key") << "SenderType" << R"("user")" << -1
                                            << QStringList{"C:unknown key user of Quor::Ferlo::Auth::SenderType"};

        // Other kinds: the type's message and its own fallback.
        QTest::newRow("subginery number") << "SubgineryType" << "4" << 16
                                          << QStringList{"C:invalid type of SubgineryType::Enum"};
        // The fallback for a value of the wrong kind belongs to the type: -1 here, 16 for
        // SubgineryType above, 2 for ProjectType below and 0 in the remaining rows.
        QTest::newRow("enginery bool") << "EngineryType" << "true" << -1
                                       << QStringList{"C:invalid type of EngineryType::Enum"};
        // The number 1 is the value of "tolvex", yet the result is 2. A number is thus never taken
        // as the enumerator it would match.
        QTest::newRow("project type number") << "ProjectType" << "1" << 2
                                             << QStringList{"C:invalid type of ProjectType::Enum"};
        // The report says AlgorithmType although the type is Algorithm, so the text cannot be
        // derived from the C++ name. A JSON null counts as a value of the wrong kind, not as an
        // absent one.
        QTest::newRow("algorithm null") << "Algorithm" << "null" << 0
                                        << QStringList{"C:invalid type of AlgorithmType::Enum"};
        QTest::newRow("ingredient array") << "IngredientType" << "[]" << 0
                                          << QStringList{"C:invalid type of IngredientType::Enum"};
        QTest::newRow("recipe") << "RecipeType" << "{}" << 0 << QStringList{"C:invalid type of RecipeType::Enum"};
        QTest::newRow("indicator") << "IndicatorType" << "1" << 0 << QStringList{"C:invalid type of IndicatorType::Enum"};
        QTest::newRow("codec") << "CodecType" << "1" << 0 << QStringList{"C:invalid type of CodecType::Enum"};
        QTest::newRow("player") << "PlayerType" << "1" << 0 << QStringList{"C:invalid type of PlayerType::Enum"};
        QTest::newRow("close") << "CloseDirection" << "1" << 0 << QStringList{"C:invalid type of CloseDirection::Enum"};
        QTest::newRow("panel") << "PanelType" << "1" << 0 << QStringList{"C:invalid type of PanelType::Enum"};
        // The input 2 with the result 0 shows the fallback at work. Where input and fallback are
        // both 0, as for CommandTag, only the report tells the two apart.
        QTest::newRow("binding") << "BusBinding" << "2" << 0 << QStringList{"C:invalid type of BusBinding::Enum"};
        QTest::newRow("command") << "CommandTag" << "0" << 0 << QStringList{"C:invalid type of CommandTag::Enum"};
        QTest::newRow("video") << "VideoSource" << "1" << 0 << QStringList{"C:invalid type of VideoSource::Enum"};
        QTest::newRow("vertices") << "VerticesSchema" << "0" << 0 << QStringList{"C:invalid type of VerticesSchema::Enum"};
        QTest::newRow("indices") << "IndecesSchema" << "0" << 0 << QStringList{"C:invalid type of IndecesSchema::Enum"};
        QTest::newRow("encoding") << "Encoding" << "1" << 0 << QStringList{"C:invalid type of Encoding::Enum"};
        QTest::newRow("firmware") << "FirmwareType" << "1" << 0 << QStringList{"C:invalid type of FirmwareType::Enum"};
        QTest::newRow("sender") << "SenderType" << "1" << 0 << QStringList{"C:invalid type of SenderType::Enum"};
        // 3 is what the key "Editor" gives in the rights row above, but written as a number it
        // ends in the fallback 0.
        QTest::newRow("rights number") << "AccessRights" << "3" << 0 << QStringList{"C:invalid type of AccessRights::Enum"};
    }
    void convert() { checkConverterRow(converters()); }

    // The counts catch an added or removed key. The single values catch a shift in the middle,
    // which leaves the count unchanged when one key is added and another dropped.
    void keyTables()
    {
        QCOMPARE(QMetaEnum::fromType<EngineryType::Enum>().keyCount(), 72);
        QCOMPARE(QMetaEnum::fromType<ProviderType::Enum>().keyCount(), 86);
        QCOMPARE(QMetaEnum::fromType<ManagerType::Enum>().keyCount(), 20);
        // 17 keys go together with the value 16 of "Unknown" in convert_data, as in a numbering
        // that runs from 0 to 16.
        QCOMPARE(QMetaEnum::fromType<SubgineryType::Enum>().keyCount(), 17);
        QCOMPARE(int(ManagerType::Modbus), 18);
        QCOMPARE(int(EngineryType::Editor), 70);
        QCOMPARE(int(EngineryType::Door), 10);
        QCOMPARE(int(EngineryType::AirDifferentialPressureSensor), 60);
        QCOMPARE(int(ProviderType::ScriptExternal), 84);
        QCOMPARE(int(ProviderType::DaliDimmer), 49);
        QCOMPARE(int(ProviderType::BolidIntruderSensor), 80);

        // The capture has to be in place before the first lookup, because the reports are sent
        // while the key is being looked up.
        MessageCapture capture;
        QCOMPARE(int(enumKeyToValue<ProviderType::Enum>("DaliRgbwaf")), 55);
        // Lookup is case-sensitive: the same letters in capitals give -1 instead of 55.
        QCOMPARE(int(enumKeyToValue<ProviderType::Enum>("DaliRGBWAF")), -1);
        // The whole list of reports is compared, so this also proves that the successful lookup of
        // "DaliRgbwaf" stayed silent.
        QCOMPARE(capturedReports(capture),
                 expectedReports({"C:unknown key DaliRGBWAF of Quor::Ferlo::Bam::ProviderType"}));

        QCOMPARE(int(enumKeyToValue<EntityType::Enum>("Vertex")), 2048);
        // valueToKey returns a null pointer for a number without a key. The values have a gap at
        // 1024, just below Vertex at 2048.
        QVERIFY(!QMetaEnum::fromType<EntityType::Enum>().valueToKey(1024));
        QCOMPARE(int(enumKeyToValue<HashType::Enum>("Sha384")), 5);
        QCOMPARE(enumValueToKey(HashType::None), QString("None"));
        QCOMPARE(enumValueToKey(ServerType::Unknown), QString("Unknown"));
        // The flag values below are single bits, 128 being 1 << 7, 64 being 1 << 6 and 32 being 1
        // << 5. Renumbering them consecutively would make combined flags ambiguous.
        QCOMPARE(int(Preset::Timer), 128);
        QCOMPARE(int(Mode::Stop), 128);
        QCOMPARE(int(LouverMode::Vertical), 64);
        QCOMPARE(int(FanSpeedMode::Top), 32);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestBamEnums)
#include "tst_enums.moc"
