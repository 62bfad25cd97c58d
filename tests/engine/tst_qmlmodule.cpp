// The QML module "Ferlo" 1.0 as QML files see it: each name of the module's
// table with its kind (creatable, singleton, enumeration scope, not creatable
// with its own reason or Qt's, anonymous); a name the module does not
// register fails. Then the texts: the Shell lookup
// following pack and skin loads, every language key the QML files and the
// code use declared in Base.qml and given a text in EN and RU, and the
// language packs with their locales.
#include "engine/gridvaluesresolver.h"
#include "engine/langpack.h"
#include "engine/controls/lighting/lightinglabeltexts.h"
#include "engine/qmltypes.h"
#include "engine/rootuicontrol.h"
#include "engine/shellresources.h"
#include "logic/iloadcontroller.h"
#include "logic/skin.h"
#include "synchronizer/loadfailure.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/optionsui.h"
#include "zenkot/protocolenums.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtQml/qqml.h>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// Selects the check that namesAndKinds makes: Creatable has to compile, Singleton has to give one
// and the same object twice, Enumeration and Reason have to fail with the expected text, and
// Anonymous is passed over.
enum class Kind { Creatable, Singleton, Enumeration, Reason, Anonymous };

// One expected registration. The reason is the exact error text QML has to give when the type is
// written as an object; it stays empty for kinds where no refusal is checked.
struct Entry
{
    QString name;
    Kind kind;
    QString reason;
};

// Splits a blank-separated list into entries of one kind. Enumerations get their common refusal
// text here; for Reason the text stays empty and the caller has to fill it in.
QVector<Entry> entries(Kind kind, const char *names)
{
    QVector<Entry> list;
    for (const QString &name : QString::fromLatin1(names).split(' ', Qt::SkipEmptyParts))
        list.append({name, kind, kind == Kind::Enumeration ? QStringLiteral("It's enum") : QString()});
    return list;
}

// The module's names by kind.
QVector<Entry> moduleTable()
{
    // EngineryGroup stands in two of the lists, as creatable and as anonymous. Both entries are
    // kept, since namesAndKinds skips the anonymous one and checks the other by name.
    QVector<Entry> table;
    // The compiler joins the adjacent literals into one, so the blank at the end of each line
    // matters: without it the last name of a line and the first of the next would merge into one
    // name that is then reported as not registered.
    table += entries(Kind::Creatable,
                     "AlarmsMapGridSFModel AwayProcessor BamConfigurator CSVExporter ChartView CoreOptions "
                     "CoworkingConfigurator CoworkingObject Dali2InstanceCtrl DaliCombiSensCtrl DaliLightingCtrl "
                     "DaliMgrCtrl DateTimeRangeFilter DefaultEqCtrl DefaultMgrCtrl DefaultPvdCtrl DemoModeControl "
                     "EngineryGroup EntityInspector EwsMgrCtrl EwsPvdCtrl FadingControl FerloWindow "
                     "HistoryFiltersValuesProvider HistoryGridSFModel KnxMgrCtrl KnxPvdCtrl LabelsArea LeverCtrlBase "
                     "LightAreaEqCtrl LightingAreaProfile Mnemo MnemoInputArea MnemoInputAreaV2 MnemoLabel ModalBar NeskSrvCtrl "
                     "ObrikDimmerCtrl ObrikMgrCtrl OperReportControl ProjectCtrl QmlGlobal QuorAlarmsMap QuorChartV "
                     "QuorHistoryM RootUIControl ServerFinder SessionSettings SkinSettings StatusControl "
                     "StoredChannelView SubgineryState SwipeHelper TolvexSrvCtrl TreeControl TreeItem VideoPlayer "
                     "WidgetsArea XAxisBottom XAxisTop YAxisLeft YPercentAxis YTemperatureAxis");
    table += entries(Kind::Singleton, "GridValuesResolver Shell SubgineryComposer");
    table += entries(Kind::Enumeration,
                     "AccessRights AlarmsMapStatus AlertCommand AlertStatus CHKPassState Channel CoworkingEditMode "
                     "EmergencyMode EngineryType EntityType ExpanderState FanSpeed FanSpeedMode LightAreaFilter "
                     "LightFilter LightSensFilter LouverMode ManagerType MeetingRoomEquipment Mode MotionFlapCommand "
                     "MotionFlapState MotionShadingCommand MotionShadingState OccupancyAction Oem OnOffState "
                     "OperationMode Preset Profiles ProjectSrc ProjectStatus ProviderType QTestResult QuorCharts "
                     "RotationShadingCommand RotationShadingState RunStatus ServerType StreamState "
                     "SubgineryColumnView SubgineryType ThermalMode TuningType UnexpectedRowView VacancyAction "
                     "WACStatus WAHStatus");
    // The texts are written out in full because they are compared exactly and do not all follow
    // the type's name: AlarmsMapGrid answers "Alarms map grid uncreatable".
    const QPair<const char *, const char *> reasons[] = {
        {"AlarmsMapGrid", "Alarms map grid uncreatable"},
        {"BtnEventFilter", "BtnEventFilter uncreatable"},
        {"ChartDSrcReader", "ChartDSrcReader uncreatable"},
        {"ELEmergencyStatus", "ELEmergencyStatus uncreatable"},
        {"ELFailureStatus", "ELFailureStatus uncreatable"},
        {"ELHardwiredSettings", "ELHardwiredSettings uncreatable"},
        {"EmergencyUnitControl", "EmergencyUnitControl uncreatable"},
        {"EmergencyUnitObject", "EmergencyUnitObject uncreatable"},
        {"HistoryGrid", "History grid uncreatable"},
        {"IEntity", "IEntity uncreatable"},
        {"ILocation", "ILocation uncreatable"},
        {"IModel", "IModel uncreatable"},
        {"LSEventFilter", "LSEventFilter uncreatable"},
        {"LightingAreaControl", "LightingAreaControl uncreatable"},
        {"PSEventFilter", "PSEventFilter uncreatable"},
        {"QuorGraph", "Quor graph uncreatable"},
        {"ShBlindObject", "ShBlindObject uncreatable"},
        {"ShCurtainObject", "ShCurtainObject uncreatable"},
        {"ShShutterObject", "ShShutterObject uncreatable"},
        {"VentilationUnitControl", "VentilationUnitControl uncreatable"},
    };
    for (const auto &reason : reasons)
        table.append({QLatin1String(reason.first), Kind::Reason, QLatin1String(reason.second)});
    // Qt's own text for an empty reason.
    for (Entry entry : entries(Kind::Reason,
                               "AirFilterObject AirObject AirValveObject AlarmObject AlarmParams AlarmsMapObject "
                               "Arrangement AuthData ButtonObject ButtonParams BypassRecuperatorObject CameraObject "
                               "ChartAssistant ClimateObject CoolantRecuperatorObject CoworkingEvent CoworkingMember "
                               "CoworkingOrganizer CoworkingPersona CoworkingResObject DashboardObject "
                               "DimmingLightObject DoorPhoneObject DuctFanObject DynamicLightObject "
                               "DynamicLightScenario EditorObject ElectricAirHeaterObject EngineryShell FRLEntities "
                               "FireSensorObject FormsParams HandlingObject HistoryGridPeriodLimiter "
                               "IStoredChannelProp IStoredChannelPropInc IndicatorObject IntruderSensorObject "
                               "JournalAssistant LKiroUISession LeakageSensorObject LightingAreaObject LightingObject "
                               "MechanicsObject MeetingRoomObject MetricParams MetricsAssistantMgr ModeParams "
                               "NamedAlert NamedValue Project QTestInfo RGBBase RGBWhite RecuperatorObject "
                               "RegulatorObject RegulatorParams RgbLightControl RgbLightObject RgbwLightObject "
                               "RotorRecuperatorObject ScenarioObject SelectorObject ShadingObject StoreType "
                               "SubgineryShell SwitchingLightObject ThermoregulatorObject TunableWhiteLightObject "
                               "VentilationUnitObject WaterAirCoolerObject WaterAirHeaterObject WaterPumpObject "
                               "WorkplaceObject")) {
        // The loop variable is a copy, so the text is set on it first and the finished entry is
        // appended.
        entry.reason = QStringLiteral("Element is not creatable.");
        table.append(entry);
    }
    table += entries(Kind::Anonymous,
                     "AccessSubgineryColors AirSubgineryColors AlarmSubgineryColors ApplicationColors "
                     "BaseSubgineryColors ClimateSubgineryColors ColorsBlock CommonBarColors CoolingSubgineryColors "
                     "CoworkingSubgineryColors ElectricitySubgineryColors GasSubgineryColors GenericSubgineryColors "
                     "HandlingSubgineryColors HeatingSubgineryColors LightingSubgineryColors MechanicsSubgineryColors "
                     "MultiroomSubgineryColors ShadingSubgineryColors SubgineryColors WaterSubgineryColors "
                     "WindowColors EngineryGroup MnemoControl MnemoModel");
    return table;
}


// ---- Language keys -------------------------------------------------------

// Lower camel case with a capital inside: how every language key is spelt
// (texts such as "min" or "Off" given as fallbacks are not keys).
bool looksLikeKey(const QString &text)
{
    // A small first letter and at least one capital after it: barLightStateOff passes, while "min"
    // lacks the capital and "Off" starts with one. Since addLiterals drops whatever fails here, a
    // key spelt without a capital would go unchecked.
    static const QRegularExpression shape(QStringLiteral("^[a-z][A-Za-z0-9]*[A-Z][A-Za-z0-9]*$"));
    return shape.match(text).hasMatch();
}

// The first argument of the call whose opening parenthesis is at open (or,
// with wholeList, everything up to the matching closing bracket).
QString firstArgument(const QString &text, int open, bool wholeList = false)
{
    // Counts the brackets opened since the call's own, which is not counted itself. In
    // textOf(pick(a, "x"), "y") the comma inside pick is met at depth 1 and passed over, so the
    // first argument is pick(a, "x").
    int depth = 0;
    // Holds the quote character while inside a string literal and is null outside. Brackets and
    // commas within a literal are text and must not change the depth or end the argument.
    QChar quote;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            // Skips the escaped character too, so that an escaped quote does not end the literal
            // early.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            // Compares before it decrements: a closing bracket at depth 0 belongs to the call
            // itself and ends the argument, any other one closes a nested bracket and lowers the
            // depth.
            if (depth-- == 0)
                return text.mid(open + 1, i - open - 1);
        } else if (c == QLatin1Char(',') && depth == 0 && !wholeList)
            return text.mid(open + 1, i - open - 1);
    }
    // Reached when the text ends before the call is closed; the caller then finds no keys in it.
    return QString();
}

// Keys written as string literals in part.
void addLiterals(const QString &part, QSet<QString> &keys)
{
    // All the literals in the part count, so a choice such as on ? "lightOn" : "lightOff" gives
    // both keys. Literals holding blanks or punctuation do not match.
    static const QRegularExpression literal(QStringLiteral("\"(\\w+)\""));
    for (auto it = literal.globalMatch(part); it.hasNext();) {
        const QString value = it.next().captured(1);
        if (looksLikeKey(value))
            keys.insert(value);
    }
}

// The keys in the first argument of every call of one of the functions.
void addCallKeys(const QString &text, const QRegularExpression &call, QSet<QString> &keys)
{
    // Each pattern passed in has to end with the opening parenthesis: the last captured character
    // is taken as the place where firstArgument starts.
    for (auto it = call.globalMatch(text); it.hasNext();)
        addLiterals(firstArgument(text, it.next().capturedEnd() - 1), keys);
}

// A file that cannot be opened reads as empty text, which simply holds no keys. Callers for whom
// that would hide a failure, such as languageKeys, check for emptiness themselves.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the QML files name: Shell.text's keys, the `key:` entries of key
// tables and the entries of arrays of keys (properties named ...Keys).
QSet<QString> qmlKeys(const QString &text)
{
    QSet<QString> keys;
    static const QRegularExpression shellText(QStringLiteral("\\bShell\\.text\\("));
    // These names go into the set as they are, without the looksLikeKey test, because the property
    // name already says that the value is a key.
    static const QRegularExpression tableKey(QStringLiteral("\\bkey\\s*:\\s*\"(\\w+)\""));
    // Ends with the opening square bracket, which lets firstArgument start there. With wholeList
    // set it runs past the commas to the matching bracket; otherwise just the first key of the
    // array would be seen.
    static const QRegularExpression keyArray(QStringLiteral("property\\s+var\\s+\\w*Keys\\s*:\\s*\\["));
    addCallKeys(text, shellText, keys);
    for (auto it = tableKey.globalMatch(text); it.hasNext();)
        keys.insert(it.next().captured(1));
    for (auto it = keyArray.globalMatch(text); it.hasNext();)
        addLiterals(firstArgument(text, it.next().capturedEnd() - 1, true), keys);
    return keys;
}

// What the code names: the keys handed to Langpack::textOf and to the
// inspector controls' setInfo and, in files
// that read the language pack, to their text helpers or kept as `key`.
QSet<QString> codeKeys(const QString &text)
{
    QSet<QString> keys;
    static const QRegularExpression textOf(QStringLiteral("\\btextOf\\("));
    // Names as common as text( also belong to functions that have nothing to do with languages, so
    // they are searched only in files that include the language pack's header. textOf( is searched
    // in every file.
    static const QRegularExpression helpers(QStringLiteral("\\b(?:langText|text|textOf)\\("));
    // Matches an assignment of a literal. A comparison with == does not match, since the second
    // equals sign stands where the quote has to be.
    static const QRegularExpression keyValue(QStringLiteral("\\bkey\\s*=\\s*\"(\\w+)\""));
    addCallKeys(text, textOf, keys);
    // The inspector's row captions, translated by the control's setInfo.
    static const QRegularExpression rowCaption(QStringLiteral("\\b(?:setInfo|removeInfo|putRow)\\("));
    addCallKeys(text, rowCaption, keys);
    // The include is looked for as literal text; a file that writes the path in another way would
    // have its helper calls left out.
    if (text.contains(QLatin1String("#include \"engine/langpack.h\""))) {
        addCallKeys(text, helpers, keys);
        for (auto it = keyValue.globalMatch(text); it.hasNext();)
            keys.insert(it.next().captured(1));
    }
    return keys;
}

// Runs one scan function over every matching file below the folder and unites the results. A path
// that contains any of the skipped parts is left out, so "/Language/" with its slashes stands for
// a directory and not for a part of a file name.
QSet<QString> scanFolder(const QString &folder, const QStringList &patterns, QSet<QString> (*scan)(const QString &),
                         const QStringList &skipped = {})
{
    QSet<QString> keys;
    QDirIterator files(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const bool skip = std::any_of(skipped.begin(), skipped.end(),
                                      [&](const QString &part) { return path.contains(part); });
        if (!skip)
            keys += scan(readText(path));
    }
    return keys;
}

// Records what the settings object asks of the interface.
class RecordingOptionsUi final : public System::IOptionsUi
{
public:
    void loadLanguage(const QString &, bool) override {}
    // Notes the key and returns it as the text, so the settings object gets a non-empty answer
    // without any language pack.
    QString text(const char *key) const override
    {
        asked.insert(QString::fromLatin1(key));
        return QString::fromLatin1(key);
    }
    void showMessage(const QString &, const QColor &) override {}
    // Mutable because the interface declares text() const while recording changes the set.
    mutable QSet<QString> asked;
};

// Keys the code makes up at run time, asked of the code itself (without a
// pack, a text is its key).
QSet<QString> runtimeKeys()
{
    QSet<QString> keys;
    // Asks a fixed range of numbers and skips those answered with a null pointer. A kind numbered
    // 64 or higher would lie outside the check until the bound is raised.
    for (int kind = 0; kind < 64; ++kind) {
        if (const char *key = Logic::LoadMessage::key(kind))
            keys.insert(QString::fromLatin1(key));
    }
    // Taken from the enumeration's meta-object, so a cause added there is covered without a change
    // here. Causes without a key are skipped.
    const QMetaEnum causes = QMetaEnum::fromType<Synchronizer::LoadFailure::Cause>();
    for (int i = 0; i < causes.keyCount(); ++i) {
        if (const char *key = Synchronizer::LoadFailure(Synchronizer::LoadFailure::Cause(causes.value(i))).languageKey())
            keys.insert(QString::fromLatin1(key));
    }
    // Sixteen kinds in three states each. The answers are inserted unfiltered, so a pair without a
    // message would enter an empty key, and keyProblems would report that as undeclared.
    for (int kind = 0; kind < 16; ++kind) {
        for (auto state : {SubgineryState::COLLAPSED, SubgineryState::EXPANDED, SubgineryState::MONOPOLY})
            keys.insert(QString::fromLatin1(RootUIControl::stateMessageKey(kind, state)));
    }
    // Values that have no fade time or rate give an empty string and are left out.
    for (int value = 0; value < 32; ++value) {
        for (const QString &key : {LightingLabelTexts::fadeTimeKey(value), LightingLabelTexts::fadeRateKey(value)}) {
            if (!key.isEmpty())
                keys.insert(key);
        }
    }
    // The resolver would translate through an active pack, and the set would then hold shown texts
    // and not keys. The pack is therefore set aside for both loops and put back right after them.
    Langpack *pack = Langpack::instance();
    Langpack::setInstance(nullptr);
    const QMetaEnum commands = QMetaEnum::fromType<Zenkot::AlertCommand::Enum>();
    for (int i = 0; i < commands.keyCount(); ++i) {
        QString text;
        // A command is passed as a plain string, a status in the second loop as an object with a
        // "status" member; the resolver's answer comes back in text.
        GridValuesResolver::alertValueText(QJsonValue(QString::fromLatin1(commands.key(i))), text);
        keys.insert(text);
    }
    const QMetaEnum statuses = QMetaEnum::fromType<Zenkot::AlertStatus::Enum>();
    for (int i = 0; i < statuses.keyCount(); ++i) {
        QString text;
        GridValuesResolver::alertValueText(QJsonObject{{"status", QString::fromLatin1(statuses.key(i))}}, text);
        keys.insert(text);
    }
    Langpack::setInstance(pack);
    // The range runs over zero, since negative event types have to give a key as well.
    for (int type = -3; type <= 3; ++type)
        keys.insert(GridValuesResolver::eventTypeKey(type));
    // The configuration mode's messages.
    RecordingOptionsUi recorder;
    // The recorder is a local object, so the interface in use before is remembered here and set
    // again before this function returns.
    System::IOptionsUi *previous = System::CoreOptions::ui();
    System::CoreOptions::setUi(&recorder);
    {
        // Uses a credential store held in memory. The inner block ends the options' life while the
        // recorder is still set.
        System::CoreOptions options(QSharedPointer<System::MemoryCredentialStore>::create());
        // Switching there and back asks for both the message for on and the one for off, and
        // leaves the mode as it was found.
        options.setDevMode(!options.devMode());
        options.setDevMode(!options.devMode());
    }
    System::CoreOptions::setUi(previous);
    keys += recorder.asked;
    return keys;
}

// What is wrong with the texts of the used keys: a key Base.qml does not
// declare (so it ignores showKeys and every pack), a declared key whose
// value is not itself, a key a pack (EN, RU) gives no text.
QStringList keyProblems(const QSet<QString> &used, const QString &base, const QMap<QString, QString> &packs)
{
    // Captures the name and the value of a string property of Base.qml, so that both the
    // declaration and its text can be checked.
    static const QRegularExpression declaration(QStringLiteral("property\\s+string\\s+(\\w+)\\s*:\\s*\"([^\"]*)\""));
    // With the multiline option the caret matches at the start of every line, so a pack's entry
    // counts if its line begins with the name. A line starting with "property string" does not
    // match, because no colon follows its first word.
    static const QRegularExpression given(QStringLiteral("^\\s*(\\w+)\\s*:\\s*\""),
                                          QRegularExpression::MultilineOption);
    QMap<QString, QString> declared;
    for (auto it = declaration.globalMatch(base); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        declared.insert(match.captured(1), match.captured(2));
    }
    QStringList problems;
    QStringList keys = used.values();
    // A set has no fixed order; sorting gives the same list of problems on each run.
    keys.sort();
    for (const QString &key : keys) {
        if (!declared.contains(key))
            problems << key + ": not declared in Base.qml";
        else if (declared.value(key) != key)
            problems << key + ": Base.qml gives it another text";
    }
    for (auto pack = packs.begin(); pack != packs.end(); ++pack) {
        QSet<QString> texts;
        for (auto it = given.globalMatch(pack.value()); it.hasNext();)
            texts.insert(it.next().captured(1));
        for (const QString &key : keys) {
            // A key that Base.qml does not declare has been reported already and is not reported
            // once more for each pack. The rows of languageKeys that take out a declaration depend
            // on this, as they expect exactly one problem.
            if (declared.contains(key) && !texts.contains(key))
                problems << key + ": no text in " + pack.key();
        }
    }
    return problems;
}

QString withoutLine(const QString &text, const QString &fragment)
{
    // Drops every line that contains the fragment. If none does, the text comes back unchanged,
    // and the languageKeys row that wanted a line gone fails because its problem does not appear.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(fragment); }),
                lines.end());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The environment is declared before the engine, so it is set up first and outlives it. The engine
// serves the cases that go through compile(); those that load packs or set a skin make an engine
// of their own, which keeps their context out of the shared one.
class TestQmlModule : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    QQmlEngine m_engine;

    // Compiles (never instantiates) a file made of the module's import and body.
    std::unique_ptr<QQmlComponent> compile(const QString &body)
    {
        auto component = std::make_unique<QQmlComponent>(&m_engine);
        component->setData(("import QtQml 2.15\nimport Ferlo 1.0\n" + body).toUtf8(), QUrl("qrc:/test.qml"));
        return component;
    }

private slots:
    void registersOnFirstImportWithoutComplaint()
    {
        linkQmlModule();
        // Created ahead of the compile call, because the import in there is what triggers the
        // registration whose warnings are to be counted.
        TestSupport::MessageCapture capture;
        const auto component = compile("QtObject {}");
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        // A class naming itself wrongly (say "auto" with its namespaces) is refused with a warning.
        QCOMPARE(capture.count(QtWarningMsg), 0);
        // Unknown names give -1. Asking makes sense only after the import, before which the types
        // are not registered yet.
        QVERIFY(qmlTypeId("Ferlo", 1, 0, "SubgineryState") >= 0);
    }

    void namesAndKinds()
    {
        // The module registers its types on its first import: import it here,
        // so that the check does not hang on the cases run before it.
        linkQmlModule();
        const auto importing = compile("QtObject {}");
        QVERIFY2(importing->isReady(), qPrintable(importing->errorString()));
        // Missing names are gathered and reported together after the loop, so one run shows them
        // all and not just the first.
        QStringList missing;
        const QVector<Entry> table = moduleTable();
        for (const Entry &entry : table) {
            const QByteArray name = entry.name.toLatin1();
            // Listed by class: QML has no name to look it up by.
            if (entry.kind == Kind::Anonymous)
                continue;
            if (qmlTypeId("Ferlo", 1, 0, name) < 0) {
                missing << entry.name;
                continue;
            }
            switch (entry.kind) {
            case Kind::Creatable: {
                // Compiling is enough to show that QML accepts the type as creatable, and it
                // spares the case from constructing objects that may need a running program.
                const auto component = compile(entry.name + " {}");
                QVERIFY2(component->isReady(), qPrintable(entry.name + ": " + component->errorString()));
                break;
            }
            case Kind::Singleton: {
                // Two separate components refer to the singleton; if QML created one object for
                // each use, the pointers would differ.
                const auto first = compile("QtObject { property QtObject one: " + entry.name + " }");
                const auto second = compile("QtObject { property QtObject one: " + entry.name + " }");
                std::unique_ptr<QObject> a(first->create());
                std::unique_ptr<QObject> b(second->create());
                QVERIFY2(a && b, qPrintable(entry.name));
                // Checked before the comparison, since two null pointers would also be equal.
                QVERIFY(a->property("one").value<QObject *>());
                QCOMPARE(a->property("one").value<QObject *>(), b->property("one").value<QObject *>());
                break;
            }
            case Kind::Enumeration:
            case Kind::Reason: {
                // Here success would be the failure: writing the type as an object has to be
                // refused, and with the registered text. value(0) yields a blank error if the list
                // is empty, which then fails the comparison without reading past its end.
                const auto component = compile(entry.name + " {}");
                QVERIFY2(component->isError(), qPrintable(entry.name));
                QCOMPARE(component->errors().value(0).description(), entry.reason);
                break;
            }
            case Kind::Anonymous:
                break;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable("not registered: " + missing.join(' ')));
    }

    // Every key the QML files and the code name is declared in Base.qml (as
    // itself, so showKeys shows it) and has a text in EN and RU; the check
    // fails for a key taken out of Base.qml or a text taken out of a pack.
    void languageKeys_data()
    {
        // Each row names a line to take out of Base.qml, one to take out of RU and the single
        // problem expected from that. Empty strings mean that nothing is removed and that no
        // problem may appear.
        QTest::addColumn<QString>("removedFromBase");
        QTest::addColumn<QString>("removedFromRu");
        QTest::addColumn<QString>("problem");
        QTest::newRow("shipped") << QString() << QString() << QString();
        // The fragment runs up to the colon, so a longer key that begins with the same letters
        // keeps its line.
        QTest::newRow("key taken out of Base.qml") << "property string barLightRGBColor:" << QString()
                                                   << "barLightRGBColor: not declared in Base.qml";
        // The leading blanks tie the fragment to the start of the name, so a key that merely ends
        // in barLightStateOff is not removed with it.
        QTest::newRow("text taken out of RU") << QString() << "    barLightStateOff:"
                                              << "barLightStateOff: no text in RU";
        QTest::newRow("row caption taken out of Base.qml") << "property string barInspectorDaliTypes:" << QString()
                                                           << "barInspectorDaliTypes: not declared in Base.qml";
    }
    void languageKeys()
    {
        QFETCH(QString, removedFromBase);
        QFETCH(QString, removedFromRu);
        QFETCH(QString, problem);
        const QString source = qEnvironmentVariable("PAVIK_SOURCE_DIR");
        // Without the path to the sources the scans would find few keys and the case could pass
        // for want of anything to check, so a missing variable is a failure.
        QVERIFY(!source.isEmpty());
        // Unites the keys from the QML files, from the code and from run time. The pack and skin
        // folders are left out, as the packs define the texts and do not ask for them. A pattern
        // that stops matching would shrink this set silently, which is why sample keys are looked
        // up in it next.
        const QSet<QString> used = scanFolder(source + "/resources", {"*.qml"}, qmlKeys, {"/Language/", "/Skins/"})
                                   + scanFolder(source + "/sources", {"*.cpp", "*.h"}, codeKeys) + runtimeKeys();
        // Each way of naming a key is seen: Shell.text, key tables and
        // arrays, textOf and the label helpers, the code's own tables.
        for (const char *key : {"barLightRGBColor", "barLightAreaCaption", "projectSourceCloud", "enumLightFilterName",
                                "bamEngineryLightingAreaVacancyActionOff", "engineryLightingAreaSaveTarLum",
                                "enumEngineryLightingAreaTuningTypeIdle", "engineryLightIsOn", "loadFailureNoAnswer",
                                "applicationErrorCloudCode", "applicationModeConfigOn", "barGasEventExclusive",
                                "enumAlertStatusAccepted", "enumProviderDaliLightingFadeTime905",
                                "barInspectorDaliGtinOem", "journalEventTypeCommand"})
            QVERIFY2(used.contains(key), key);
        // The packs come from the compiled-in resources, while the keys were gathered from the
        // source tree, so the test program has to be built from that same tree.
        QString base = readText(":/Classic/Language/Base.qml");
        QMap<QString, QString> packs{{"EN", readText(":/Classic/Language/EN.qml")},
                                     {"RU", readText(":/Classic/Language/RU.qml")}};
        QVERIFY(!base.isEmpty() && !packs.value("EN").isEmpty() && !packs.value("RU").isEmpty());
        // Only the copy in memory is edited; the checks for emptiness above have already run on
        // the full texts.
        if (!removedFromBase.isEmpty())
            base = withoutLine(base, removedFromBase);
        if (!removedFromRu.isEmpty())
            packs["RU"] = withoutLine(packs.value("RU"), removedFromRu);
        // For the altered texts the whole list is compared, so a removed line must cause its own
        // problem and no other.
        const QStringList problems = keyProblems(used, base, packs);
        if (problem.isEmpty())
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        else
            QCOMPARE(problems, QStringList{problem});
    }

    // One lookup: no QML file reads the pack or the skin on its own.
    void noPrivateLookups()
    {
        const QString source = qEnvironmentVariable("PAVIK_SOURCE_DIR");
        // Whole words only: SkinSettings does not match, a bare Skin does. Lines are searched as
        // plain text, so a mention in a comment counts too. Defining one of the two helper
        // functions is caught even if its body names neither object.
        static const QRegularExpression own(QStringLiteral("\\b(?:Langpack|Skin)\\b|function\\s+(?:langText|skinColour)\\b"));
        QStringList found;
        QDirIterator files(source + "/resources/Classic", {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The packs and the skins themselves are the exception, as these folders hold what
            // Shell looks up.
            if (path.contains("/Language/") || path.contains("/Skins/"))
                continue;
            const QStringList lines = readText(path).split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                // Reported as path, line and text; the index starts at 0 and line numbers at 1,
                // hence the added one.
                if (own.match(lines.at(i)).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines.at(i).trimmed());
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // Shell.text and Shell.colour follow every pack and skin load: a
    // binding shows the new text, the key with showKeys, the fallback for
    // an undeclared key (told once), and the new skin's colour.
    void shellFollowsPackAndSkin()
    {
        initShellResources();
        // A separate engine, because the case sets a "Skin" context property and loads packs on
        // it.
        QQmlEngine engine;
        Langpack langpack(&engine);
        QQmlComponent component(&engine);
        // QtQuick brings the colour conversions, as in the program's files.
        component.setData("import QtQuick 2.15\nimport Ferlo 1.0\nQtObject {\n"
                          "  property string off: Shell.text(\"barLightStateOff\", \"fallback\")\n"
                          "  property string unknown: Shell.text(\"noSuchKeyAnywhere\", \"fallback\")\n"
                          "  property color fill: Shell.colour(\"lighting.rgbLightFill\", \"#010203\")\n"
                          "  property color missing: Shell.colour(\"lighting.noSuchEntry\", \"#010203\")\n"
                          "  property bool mirrored: Shell.rightToLeft\n"
                          "}\n",
                          QUrl("qrc:/shelltest.qml"));
        // Created before any pack or skin is loaded. The first checks therefore see the fallbacks,
        // and each later value can only arrive by the bindings being evaluated again, as the
        // object is not made anew.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        const auto text = [&](const char *name) { return object->property(name).toString(); };
        const auto colour = [&](const char *name) { return object->property(name).value<QColor>(); };
        QCOMPARE(text("off"), QString("fallback"));
        QCOMPARE(colour("fill"), QColor("#010203"));

        // Covers the four loads that follow. The undeclared key is looked up again after a load,
        // yet the warning about it may appear once in all.
        TestSupport::MessageCapture capture;
        langpack.load("en", false);
        QCOMPARE(text("off"), QString("Off"));
        QCOMPARE(text("unknown"), QString("fallback"));
        langpack.load("ru", false);
        QCOMPARE(text("off"), QString::fromUtf8("Выкл."));
        QVERIFY(!object->property("mirrored").toBool());
        // The second argument is showKeys: the same language is loaded, but the binding has to
        // show the key in place of the text.
        langpack.load("ru", true);
        QCOMPARE(text("off"), QString("barLightStateOff"));
        langpack.load("ar", false);
        // Russian gave false above, so this shows the direction following the load as well.
        QVERIFY(object->property("mirrored").toBool());
        QCOMPARE(text("unknown"), QString("fallback"));
        QCOMPARE(capture.countContaining(QtWarningMsg, "noSuchKeyAnywhere"), 1);

        // Starts out invalid. Each skin's colour has to differ from the one before it, or a
        // binding stuck on the old skin would pass unnoticed.
        QColor previous;
        for (const char *name : {"Default", "Orvak"}) {
            QQmlComponent skinComponent(&engine, QUrl(QStringLiteral("qrc:/Classic/Skins/%1.qml").arg(name)));
            std::unique_ptr<QObject> skin(skinComponent.create());
            QVERIFY2(skin, qPrintable(skinComponent.errorString()));
            engine.rootContext()->setContextProperty("Skin", skin.get());
            // Read from the skin object directly and not through Shell, which gives the binding an
            // independent value to be compared with.
            const QColor expected = Logic::Skin::valueByPath(skin.get(), "lighting.rgbLightFill").value<QColor>();
            QVERIFY(expected.isValid() && expected != previous);
            QCOMPARE(colour("fill"), expected);
            QCOMPARE(colour("missing"), QColor("#010203"));
            // The context does not own the skin, and the unique_ptr deletes it at the end of this
            // round, so the property is cleared first and no binding is left with a deleted
            // object.
            engine.rootContext()->setContextProperty("Skin", nullptr);
            previous = expected;
        }
        // Loading a pack changes the default locale of the whole process; it is set back so that
        // later cases do not format numbers and dates by the Arabic one.
        QLocale::setDefault(QLocale::c());
    }

    // Each language setting loads its pack (named upper-cased: "kaz" is
    // KAZ.qml); dates and numbers follow the pack's locale, right to left
    // for Arabic and Persian; every key has a text (English where a pack
    // has none), and what the first minute shows is translated.
    void languagePacks_data()
    {
        // The locale column holds the text expected in the pack's own "locale" property. It cannot
        // be derived from the setting: "kaz" goes with kk_KZ and "ar" with ar_SA.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("en") << "en" << "en_EN" << false;
        QTest::newRow("ru") << "ru" << "ru_RU" << false;
        QTest::newRow("es") << "es" << "es_ES" << false;
        QTest::newRow("fi") << "fi" << "fi_FI" << false;
        QTest::newRow("kaz") << "kaz" << "kk_KZ" << false;
        QTest::newRow("uz") << "uz" << "uz_UZ" << false;
        QTest::newRow("ar") << "ar" << "ar_SA" << true;
        QTest::newRow("fa") << "fa" << "fa_IR" << true;
        QTest::newRow("zh") << "zh" << "zh_CN" << false;
    }
    void languagePacks()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(bool, rightToLeft);
        QQmlEngine engine;
        Langpack langpack(&engine);
        // English is loaded first to gather a reference text for every key that Base.qml declares;
        // the translations are compared with it at the end.
        langpack.load("en", false);
        QMap<QString, QString> english;
        static const QRegularExpression declaration(QStringLiteral("property\\s+string\\s+(\\w+)\\s*:"));
        const QString base = readText(":/Classic/Language/Base.qml");
        for (auto it = declaration.globalMatch(base); it.hasNext();) {
            const QString key = it.next().captured(1);
            english.insert(key, langpack.pack()->property(qPrintable(key)).toString());
        }
        // An unread Base.qml or a pattern that no longer matches would leave the map empty, and
        // the loop over it further down would then check nothing.
        QVERIFY(english.size() > 100);

        // Begins after the English pack is in, so the warnings counted belong to the language of
        // the row.
        TestSupport::MessageCapture capture;
        langpack.load(language, false);
        QCOMPARE(capture.count(QtWarningMsg), 0);
        QCOMPARE(langpack.pack()->property("locale").toString(), locale);
        // Both names go through QLocale, because Qt may resolve a given name such as en_EN to a
        // different one; the raw text of the pack was compared in the line before.
        QCOMPARE(QLocale().name(), QLocale(locale).name());
        QCOMPARE(QLocale().textDirection() == Qt::RightToLeft, rightToLeft);
        for (auto it = english.begin(); it != english.end(); ++it) {
            // The locale is a setting of the pack and not a text for display, and it has been
            // checked above.
            if (it.key() != "locale")
                QVERIFY2(!langpack.text(qPrintable(it.key())).isEmpty(), qPrintable(it.key()));
        }
        // English compared with itself would be equal for every key, so the check for translated
        // texts does not apply to it.
        if (language == "en")
            return;
        for (const char *key : {"noProjectLoaded", "openDemoProject", "findServer", "barLoadingTitle", "barLoadingUser",
                                "barLightStateOff", "barLightRGBColor", "barLightSaturation", "loadFailureNoAnswer"})
            QVERIFY2(langpack.text(key) != english.value(key), key);
        QLocale::setDefault(QLocale::c());
    }

    void enumerationKeys()
    {
        // The enumerations are reached through types of several kinds: SubgineryType is a mere
        // scope, BamConfigurator can be created, and StoreType refuses creation but still offers
        // its keys.
        const auto component = compile("QtObject {\n"
                                       "  property int kind: SubgineryType.Gas\n"
                                       "  property int state: SubgineryState.MONOPOLY\n"
                                       "  property int stream: StreamState.Running\n"
                                       "  property int store: StoreType.IsValid\n"
                                       "  property int mode: BamConfigurator.GROUP\n"
                                       "  property int status: ProjectStatus.Active\n"
                                       "}\n");
        std::unique_ptr<QObject> object(component->create());
        QVERIFY2(object, qPrintable(component->errorString()));
        // The numbers are fixed here so that a reordered enumeration is noticed. None of them is
        // 0, the default of an int property, so a key that QML cannot resolve does not pass by
        // leaving its property unset.
        QCOMPARE(object->property("kind").toInt(), 15);
        QCOMPARE(object->property("state").toInt(), 2);
        QCOMPARE(object->property("stream").toInt(), 2);
        QCOMPARE(object->property("store").toInt(), 2);
        QCOMPARE(object->property("mode").toInt(), 2);
        QCOMPARE(object->property("status").toInt(), 3);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestQmlModule)
#include "tst_qmlmodule.moc"
