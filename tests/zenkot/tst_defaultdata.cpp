/*
 * Checks the JSON that defaultData() returns for a class id: either a bare null, or an object
 * whose single key "value" holds the default. Chosen ids are compared with literal JSON first.
 * Then a walk over the whole ClassId enumeration compares each id with a separately worded rule
 * and counts how often each default occurs. Last, defaults that are enumeration keys are looked up
 * in the enumeration they belong to. A bare null and an object with a null inside are different
 * answers, and the helpers keep them apart.
 */
#include "bam/climateflags.h"
#include "bam/recordoptions.h"
#include "app/enumhelpers.h"
#include "zenkot/classid.h"
#include "zenkot/defaultdata.h"
#include "zenkot/protocolenums.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

// The table of enumDefaultsAreKeys has a QMetaEnum column, and Qt Test can store only types known
// to the meta-type system. The declaration must stand at global scope and before that use.
Q_DECLARE_METATYPE(QMetaEnum)

// Literals holding "//" are plain strings: moc reads "//" inside a raw string as a comment.
class TestDefaultData : public QObject
{
    Q_OBJECT

private:
    // "null" for a bare null, else the compact JSON of the object.
    static QByteArray text(const QJsonValue &value)
    {
        // Objects are handled first, so {"value":null} comes out as JSON text and cannot be
        // confused with the bare "null" below.
        if (value.isObject())
            return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        // Any other kind of value, an undefined one included, yields a text that no row expects,
        // so the comparison fails.
        return value.isNull() ? QByteArray("null") : QByteArray("not null, not an object");
    }
    static QByteArray compact(const QJsonValue &value)
    {
        // A JSON document can hold only an object or an array at its top, so the value is wrapped
        // in an array and the brackets are cut off again: false becomes [false], seven bytes, and
        // mid(1, 5) gives false.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }

    // Which ids have no default, said the other way round from the table in
    // the code: by kind of function. Together the two must decide every id once.
    static bool expectedBare(const QString &key)
    {
        // The key is split at its first underscore: "DimmingLight_On" gives "DimmingLight" and
        // "On". A key without an underscore has an empty function part.
        const QString cls = key.section('_', 0, 0);
        const QString fn = key.section('_', 1);
        if (fn.isEmpty())
            return true; // classes, roots, families, device kinds
        // These names must match in full, while the two tests below match by prefix. So "Dali"
        // covers Dali_Bus but not DaliDimmer_FadeTime, which goes on to the Dali rule further
        // down.
        static const QStringList bareClasses = {"Incubator", "History", "AppServer", "Nesk", "Dali"};
        if (bareClasses.contains(cls) || cls.startsWith("Vantoro") || cls.startsWith("OstrelDali"))
            return true;
        // These functions have no default in whatever class they occur.
        static const QStringList bareFunctions = {"Chart", "GroupOn", "GroupLevel"};
        if (bareFunctions.contains(fn))
            return true;
        // Single exceptions: other functions of the same class can have a default, as
        // LightingArea_OccupancyLevel does beside LightingArea_VirtualPresence.
        static const QStringList bareKeys = {
            "Lighting_SaveScene", "Lighting_SceneOn", "LightingArea_Profiles", "LightingArea_VacancySceneLoad",
            "LightingArea_VacancySceneSave", "LightingArea_OccupancySceneLoad", "LightingArea_OccupancySceneSave",
            "LightingArea_OccupancySceneLevels", "LightingArea_VacancySceneLevels", "LightingArea_VirtualPresence",
            "LightingArea_VirtualLuminosity", "EmergencyUnit_FunctionTest", "EmergencyUnit_DurationTest",
            "Panel_Location", "MeetingRoom_Equipment", "Indicator_Charts", "Editor_Title",
            "ObrikDimmer_BrightnessLevel"};
        if (bareKeys.contains(key))
            return true;
        // The functions listed here are bare in each class whose name starts with Dali.
        // DaliEmergency_ChargeLevel is therefore a bare null, although EmergencyUnit_ChargeLevel
        // has an object with a null inside.
        if (cls.startsWith("Dali")) {
            static const QStringList bareDali = {"Address", "Tuning", "Catching", "ChargeLevel", "FunctionTestDate",
                                                 "DurationTestDate", "FunctionTestStatus", "DurationTestStatus"};
            return bareDali.contains(fn);
        }
        // Here the rule is turned round: a Knx id is bare unless it is one of these three.
        if (cls.startsWith("Knx"))
            return key != "KnxMotor_Motion" && key != "KnxMotor_PositionLevel"
                && key != "KnxTemperatureSensor_Temperature";
        // Whatever no rule names must have a default, so a new id without one fails in
        // everyClassId() until a rule covers it.
        return false;
    }

private slots:
    void spotCases_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<QByteArray>("data");
        using C = ClassId;
        // The id is a plain int, so a row can give an enumerator or a number. A number ties the
        // row to the id itself, which makes a renumbered enumerator show up.
        const auto row = [](const char *name, int id, const char *data) {
            QTest::newRow(name) << id << QByteArray(data);
        };
        row("DimmingLight_On", C::DimmingLight_On, R"({"value":false})");
        row("DimmingLight_BrightnessLevel", 1010202, R"({"value":0})");
        row("LightingArea_OccupancyLevel", 1010722, R"({"value":0})");
        // This default is -1, not the 0 that most numeric functions have.
        row("Portal_LocationID", 1120204, R"({"value":-1})");
        row("Portal_Url", 1120203, "{\"value\":\"orvak://loadProject?cloudCode=602913580404\"}");
        row("Dashboard_Url", 1120103, R"({"value":""})");
        // This row and the next show the two kinds of null side by side: a default that is null,
        // and no default at all.
        row("EmergencyUnit_ChargeLevel (null inside)", 1011020, R"({"value":null})");
        row("DimmingLight_Chart (bare)", 1010204, "null");
        // The same function name in two families: DaliDimmer has a default fade time,
        // OstrelDaliDimmer has none.
        row("DaliDimmer_FadeTime", 32090129, R"({"value":"ft0"})");
        row("OstrelDaliDimmer_FadeTime (bare)", 31090129, "null");
        row("KnxMotor_Motion", 32110301, R"({"value":"Stopped"})");
        row("KnxDimmer_BrightnessLevel (bare)", 32110101, "null");
        row("0", 0, "null");
        row("5", 5, "null");
        // The remaining shapes and the near misses.
        row("RgbwLight_Color", C::RgbwLight_Color, R"({"value":{"blue":0,"green":0,"red":0,"white":0}})");
        row("EmergencyUnit_LastDurationTestInfo", C::EmergencyUnit_LastDurationTestInfo,
            R"({"value":{"result":"Unknown","timestamp":"1970-01-01T00:00:00"}})");
        row("Editor_Surfaces", C::Editor_Surfaces,
            "{\"value\":{\"edgeColor\":\"#00000000\",\"fillColor\":\"#00000000\",\"useLight\":false,\"writeToDepth\":false}}");
        row("Editor_Title (bare)", C::Editor_Title, "null");
        row("Editor_Forms (null inside)", C::Editor_Forms, R"({"value":null})");
        row("LightingArea_Buttons", C::LightingArea_Buttons, R"({"value":[]})");
        row("LightingArea_VirtualPresence (bare)", C::LightingArea_VirtualPresence, "null");
        // An empty object is a default too and must not turn into a null.
        row("DaliRgbwaf_Color", C::DaliRgbwaf_Color, R"({"value":{}})");
        row("DaliEmergency_ChargeLevel (bare)", C::DaliEmergency_ChargeLevel, "null");
        row("DaliEmergency_EmergencyMode", C::DaliEmergency_EmergencyMode, R"({"value":"Normal"})");
        row("DaliPresenceSensor_CurrentPresence", C::DaliPresenceSensor_CurrentPresence, R"({"value":false})");
        row("DaliPushButton_EventFilter", C::DaliPushButton_EventFilter, R"({"value":[]})");
        row("ObrikDimmer_Time", C::ObrikDimmer_Time, R"({"value":"1970-01-01T00:00:00"})");
        row("ObrikDimmer_BrightnessLevel (bare)", C::ObrikDimmer_BrightnessLevel, "null");
        row("KnxTemperatureSensor_Temperature", C::KnxTemperatureSensor_Temperature, R"({"value":0})");
        row("Dali_Bus (bare)", C::Dali_Bus, "null");
        row("AppServer_Hash (bare)", C::AppServer_Hash, "null");
        // Ids without a key are never visited by everyClassId(), which walks the keys of the
        // enumeration, so they are checked here. They must give a bare null, and so must negative
        // ids.
        row("keyless function", 1010299, "null");
        row("negative", -1, "null");
    }
    void spotCases()
    {
        QFETCH(int, classId);
        QFETCH(QByteArray, data);
        QCOMPARE(text(defaultData(classId)), data);
    }

    // Every key of the table is decided once; the defaults add up to a fixed
    // count per value, so a changed default shows here.
    void everyClassId()
    {
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        QMap<QByteArray, int> tally;
        int withDefault = 0;
        for (int i = 0; i < meta.keyCount(); ++i) {
            const QString key = QString::fromLatin1(meta.key(i));
            const QJsonValue data = defaultData(meta.value(i));
            // Rules out an undefined value or a bare scalar, so that below "not null" can be taken
            // to mean an object.
            QVERIFY2(data.isNull() || data.isObject(), qPrintable(key));
            // The answer must agree with expectedBare() in both directions: a default where none
            // is expected fails just as a lacking one does. The key is printed because the loop
            // stops at the first failure.
            QVERIFY2(data.isNull() == expectedBare(key), qPrintable(key));
            if (data.isObject()) {
                // Further keys beside "value" are not allowed.
                QCOMPARE(data.toObject().keys(), QStringList{"value"});
                ++tally[compact(data.toObject().value("value"))];
                ++withDefault;
            }
        }
        // This is the sum of the counts below. Adding an id with a default means raising this
        // number and the count of its value together.
        QCOMPARE(withDefault, 431);
        // The keys are the compact JSON texts, so an empty string appears as two quotes, and
        // "null" counts the objects with a null inside, not the bare ones. The map says how many
        // ids share a value but not which ones; spotCases() pins single ids.
        const QMap<QByteArray, int> expected = {
            {"0", 185},
            {"false", 87},
            {R"("")", 56},
            {"[]", 28},
            {R"("Auto")", 9},
            {R"("Stopped")", 9},
            {R"("Broadcast")", 8},
            {"{\"edgeColor\":\"#00000000\",\"fillColor\":\"#00000000\",\"useLight\":false,\"writeToDepth\":false}", 7},
            {R"("ft0")", 5},
            {R"("fr28")", 5},
            {R"("Logarithmic")", 5},
            {R"("None")", 4},
            {"null", 4},
            {R"("esIndexAndType")", 3},
            {R"("Normal")", 2},
            {R"({"result":"Unknown","timestamp":"1970-01-01T00:00:00"})", 2},
            {"-1", 1},
            {R"("Combo")", 1},
            {R"("LastLevel")", 1},
            {R"("MinLevel")", 1},
            {R"("Profile1")", 1},
            {R"("Low")", 1},
            {"\"orvak://loadProject?cloudCode=602913580404\"", 1},
            {R"({"blue":0,"green":0,"red":0})", 1},
            {R"({"blue":0,"green":0,"red":0,"white":0})", 1},
            {R"("ButtonReleased")", 1},
            {"{}", 1},
            {R"("1970-01-01T00:00:00")", 1},
        };
        QCOMPARE(tally, expected);
    }

    // A default key must be one the payload of that function reads, or the
    // stand-in item would be refused as an unknown key.
    void enumDefaultsAreKeys_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<QMetaEnum>("enumeration");
        using C = ClassId;
        // Each row pairs an id with the enumeration its payload is read with. The pairing is made
        // by hand, so a new enumeration default needs a row of its own here.
        const auto row = [](const char *name, int id, const QMetaEnum &e) { QTest::newRow(name) << id << e; };
        row("TuningType", C::LightingArea_TuningType, QMetaEnum::fromType<TuningType::Enum>());
        row("OccupancyAction", C::LightingArea_OccupancyAction, QMetaEnum::fromType<OccupancyAction::Enum>());
        row("VacancyAction", C::LightingArea_VacancyAction, QMetaEnum::fromType<VacancyAction::Enum>());
        row("Profiles", C::LightingArea_CurrentProfile, QMetaEnum::fromType<Profiles::Enum>());
        row("EmergencyMode", C::EmergencyUnit_Mode, QMetaEnum::fromType<EmergencyMode::Enum>());
        row("Preset", C::Thermoregulator_Preset, QMetaEnum::fromType<Bam::Preset::Enum>());
        row("Mode", C::Climate_Mode, QMetaEnum::fromType<Bam::Mode::Enum>());
        row("FanSpeedMode", C::Climate_FanSpeedMode, QMetaEnum::fromType<Bam::FanSpeedMode::Enum>());
        row("LouverMode", C::Thermoregulator_LouverMode, QMetaEnum::fromType<Bam::LouverMode::Enum>());
        row("OperationMode", C::VentilationUnit_OperationMode, QMetaEnum::fromType<OperationMode::Enum>());
        row("ThermalMode", C::VentilationUnit_ThermalMode, QMetaEnum::fromType<ThermalMode::Enum>());
        row("FanSpeed", C::VentilationUnit_FanSpeed, QMetaEnum::fromType<FanSpeed::Enum>());
        row("RunStatus", C::VentilationUnit_Status, QMetaEnum::fromType<RunStatus::Enum>());
        row("WAHStatus", C::WaterAirHeater_Status, QMetaEnum::fromType<WAHStatus::Enum>());
        row("WACStatus", C::WaterAirCooler_Status, QMetaEnum::fromType<WACStatus::Enum>());
        row("MotionFlapState", C::OutflowAirValve_Motion, QMetaEnum::fromType<MotionFlapState::Enum>());
        row("MotionShadingState", C::Curtain_Motion, QMetaEnum::fromType<MotionShadingState::Enum>());
        row("RotationShadingState", C::Blind_Rotation, QMetaEnum::fromType<RotationShadingState::Enum>());
        row("FadeTime", C::DaliRelay_FadeTime, QMetaEnum::fromType<FadeTime::Enum>());
        row("FadeRate", C::DaliEmergency_FadeRate, QMetaEnum::fromType<FadeRate::Enum>());
        row("DMCurve", C::DaliTunableWhite_DimmingCurve, QMetaEnum::fromType<DMCurve::Enum>());
        row("BusBinding", C::DaliPushButton_Binding, QMetaEnum::fromType<Bam::BusBinding::Enum>());
        row("EventScheme", C::DaliLightSensor_EventScheme, QMetaEnum::fromType<EventScheme::Enum>());
        row("PBEvent", C::DaliPushButton_LastEvent, QMetaEnum::fromType<PBEvent::Enum>());
        row("ELMode", C::DaliEmergency_EmergencyMode, QMetaEnum::fromType<ELMode::Enum>());
    }
    void enumDefaultsAreKeys()
    {
        QFETCH(int, classId);
        QFETCH(QMetaEnum, enumeration);
        // A bare null or a default that is not text ends up as an empty string here, which is no
        // key, so such a row fails below instead of passing unnoticed.
        const QString key = defaultData(classId).toObject().value("value").toString();
        bool ok = false;
        // keyToValue() returns -1 for an unknown key, but -1 may also be a real value, so the flag
        // decides. For instance, a fade time default of "ft0" passes only if FadeTime has a key
        // spelt exactly so.
        enumeration.keyToValue(key.toLatin1().constData(), &ok);
        QVERIFY2(ok, qPrintable(key));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestDefaultData)
#include "tst_defaultdata.moc"
