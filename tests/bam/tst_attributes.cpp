// Attribute records: one fixture per record class read through
// createAttributes, the kinds without a record, the reading rules' edge cases,
// descriptor cross-casts, clones that share their shells, and a section whose
// record throws.
#include "../zenkot/payloadtesting.h"
#include "attributestesting.h"
#include "bam/attributes/engineryattributes.h"
#include "bam/attributes/exchangeattributes.h"
#include "bam/attributes/managerattributes.h"
#include "bam/attributes/providerattributes.h"
#include "json/jsondocument.h"
#include "json/jsonerror.h"

#include <QCborStreamWriter>
#include <QCborValue>
#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;
using namespace PayloadTesting;
using namespace AttributesTesting;
using TestSupport::MessageCapture;

namespace {

// The folder hangs on PAVIK_SOURCE_DIR. If the variable is unset, the path starts at the file
// system root and fixtures_data() fails on its empty list.
QString fixtureFolder()
{
    return qEnvironmentVariable("PAVIK_SOURCE_DIR") + QStringLiteral("/tests/bam/fixtures/attributes");
}

// Ends the whole test program when the file can't be opened, does not parse or holds something
// other than an object at the top. Callers can therefore use the result unchecked.
QJsonObject readFixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(path));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("fixture %s: %s", qPrintable(path), qPrintable(error.errorString()));
    return document.object();
}

// Sorted by name, so that the rows keep their order and the random numbers of
// onePassMatchesLookup() fall on the same files in each run.
QStringList fixtureFiles()
{
    return QDir(fixtureFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// Creates the record and fills it, for tests that need a kind known to have one; otherwise the
// program ends. An exception from fill() passes to the caller, and the unique_ptr deletes the
// half-read record on the way.
std::unique_ptr<Attributes> createFilled(const QString &entity, const QString &type, const QJsonObject &attributes)
{
    bool known = false;
    std::unique_ptr<Attributes> record(create(entity, type, &known));
    if (!known || !record)
        qFatal("%s %s has no record", qPrintable(entity), qPrintable(type));
    record->fill(attributes);
    return record;
}

// A descriptor looked up by name: the cross-cast and the descriptor's own keys.
using DescriptorView = std::function<bool(const Attributes *, QJsonObject &)>;

// The descriptors are base classes beside Attributes, so reaching one takes a dynamic_cast through
// the whole object. Without that base the result is false and out stays untouched.
template<typename D>
bool viewAs(const Attributes *record, QJsonObject &out)
{
    const D *descriptor = dynamic_cast<const D *>(record);
    if (descriptor)
        descriptor->describeInto(out);
    return descriptor;
}

// Lets a test row name a C++ type by text. A new descriptor needs an entry here before a row can
// use it, since at() throws for an unknown name.
const std::map<QString, DescriptorView> &descriptorViews()
{
    // Built once, at the first call. UrlDesc<true> and UrlDesc<false> are unrelated types for a
    // cast and so have an entry each.
    static const std::map<QString, DescriptorView> views{
        {"IPDesc", &viewAs<IPDesc>},
        {"LocalIPDesc", &viewAs<LocalIPDesc>},
        {"LoginDesc", &viewAs<LoginDesc>},
        {"PollRateDesc", &viewAs<PollRateDesc>},
        {"UrlDesc<true>", &viewAs<UrlDesc<true>>},
        {"UrlDesc<false>", &viewAs<UrlDesc<false>>},
        {"SubnetDesc", &viewAs<SubnetDesc>},
        {"AreaDesc", &viewAs<AreaDesc>},
        {"SceneDesc", &viewAs<SceneDesc>},
        {"SequenceDesc", &viewAs<SequenceDesc>},
        {"Channel8Desc", &viewAs<Channel8Desc>},
        {"Channel16Desc", &viewAs<Channel16Desc>},
        {"id16Desc", &viewAs<id16Desc>},
        {"NodeDesc", &viewAs<NodeDesc>},
        {"Eui64Desc", &viewAs<Eui64Desc>},
        {"KnxStateDesc", &viewAs<KnxStateDesc>},
        {"KnxControlDesc", &viewAs<KnxControlDesc>},
        {"EibThermoCtrlDesc", &viewAs<EibThermoCtrlDesc>},
        {"IndicatorDesc", &viewAs<IndicatorDesc>},
        {"AlarmDesc", &viewAs<AlarmDesc>},
        {"DaliBindDesc", &viewAs<DaliBindDesc>},
        {"PowerDesc", &viewAs<PowerDesc>},
        {"BrightnessLimitsDesc", &viewAs<BrightnessLimitsDesc>},
        {"ColorLimitsDesc", &viewAs<ColorLimitsDesc>},
        {"IconDesc", &viewAs<IconDesc>},
        {"CloseDirectionDesc", &viewAs<CloseDirectionDesc>},
        {"VStreamSourceDesc", &viewAs<VStreamSourceDesc>},
        {"ThermoControlDesc", &viewAs<ThermoControlDesc>},
        {"GenericDesc", &viewAs<GenericDesc>},
    };
    return views;
}

// Returns the message of a JsonError, or an empty string when the call ends normally. Other
// exceptions pass through and fail the test.
template<typename T>
QString thrownBy(T &&call)
{
    try {
        call();
    } catch (const JsonError &error) {
        return error.message();
    }
    return QString();
}

// QSharedData starts at 0 and a QSharedDataPointer adds one. A record held by a unique_ptr
// therefore shows 0, and one with a single shared holder shows 1.
int refCount(const QSharedData *data)
{
    return data->ref.loadRelaxed();
}

// A stand-in for a subginery of the section reader: id, then a climate record
// when "attributes" is an object (a throwing fill leaves the record).
class ClimateGroup : public JsonItem, public JsonObject<ClimateGroup>
{
public:
    void fill(const QJsonObject &object) override
    {
        readJsonField(object, id, "id", true);
        const QJsonValue given = object.value(QStringLiteral("attributes"));
        if (!given.isObject())
            return;
        // The unique_ptr owns the record while fill() may throw. Ownership moves to the member
        // after a complete reading, so a failed one leaves attributes null and leaks nothing.
        std::unique_ptr<Attributes> record(createAttributes(SubgineryType::Climate));
        record->fill(given.toObject());
        attributes = record.release();
    }

    qint32 id = 0;
    // Null when "attributes" is missing or not an object; sectionSkipsThrowingRecord() checks this
    // with id 4.
    QSharedDataPointer<Attributes> attributes;
};

} // namespace

// A typical check starts a MessageCapture, fills a record from JSON, and then compares the
// captured reports and the record's describe(). The capture must exist before the filling, or the
// reports go by unseen.
class TestAttributes : public QObject
{
    Q_OBJECT

private slots:
    // Each record class from its fixture: the kinds that choose it, the class
    // created, its values after reading and the reports.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = fixtureFiles();
        // A wrong folder gives an empty list, which must fail instead of leaving the test without
        // rows.
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void fixtures()
    {
        QFETCH(QString, file);
        const QJsonObject fixture = readFixture(fixtureFolder() + QLatin1Char('/') + file);
        // The file name up to the first dot is the class expected: VantoroMgrAttributes.json would
        // stand for VantoroMgrAttributes.
        const QString expectedClass = file.section(QLatin1Char('.'), 0, 0);
        const QString entity = fixture.value("entity").toString();
        const QJsonArray types = fixture.value("types").toArray();
        // With an empty list of types the loop below would check nothing and still pass.
        QVERIFY(!types.isEmpty());
        QStringList reports;
        for (const QJsonValue &report : fixture.value("reports").toArray())
            reports << report.toString();

        // Several kinds may share one record class. They are each created and read from the same
        // attributes and must give the same description and reports.
        for (const QJsonValue &type : types) {
            bool known = false;
            std::unique_ptr<Attributes> record(create(entity, type.toString(), &known));
            QVERIFY2(known, qPrintable(type.toString()));
            // Tells two failures apart: the check above catches a key that is no kind, this one a
            // kind for which no record is created.
            QVERIFY2(record, qPrintable(type.toString()));
            QCOMPARE(className(*record), expectedClass);
            // A new record has no shared holder yet, so the unique_ptr may own and delete it.
            QCOMPARE(refCount(record.get()), 0);

            // Declared inside the loop, so that the reports of one kind are not counted for the
            // next.
            MessageCapture capture;
            record->fill(fixture.value("attributes").toObject());
            QCOMPARE(capturedReports(capture), expectedReports(reports));
            // Compares the whole description, unlike edgeCases(), so an extra key fails too.
            // Written as text, a failure shows both sides; the order of keys in the file does not
            // matter, as QJsonObject sorts them.
            QCOMPARE(compactValue(record->describe()), compactValue(fixture.value("expected")));
        }
    }

    // The one-pass reading gives the records and reports of one lookup per
    // member on variants of every fixture: members dropped, given twice,
    // mistyped, null or unknown, in shuffled order, as parsed text and as
    // converted from CBOR (over 10,000 objects in all); an unknown non-ASCII
    // key makes it fall back.
    void onePassMatchesLookup()
    {
        // The fixed seed gives the same variants in each run, so a failure can be repeated.
        QRandomGenerator random(54);
        // One value for each JSON type, with a whole and a negative, fractional number, so that a
        // member of whatever type meets values it can't take.
        const QJsonValue odd[] = {QJsonValue(), QJsonValue(7), QJsonValue(-1.5), QJsonValue(QStringLiteral("x")),
                                  QJsonValue(true), QJsonArray{1, QStringLiteral("y")}, QJsonObject{{"a", 1}}};
        const auto oddValue = [&] { return odd[random.bounded(int(std::size(odd)))]; };
        int variants = 0;
        int fellBack = 0;
        for (const QString &file : fixtureFiles()) {
            const QJsonObject fixture = readFixture(fixtureFolder() + QLatin1Char('/') + file);
            const QString entity = fixture.value("entity").toString();
            // The first kind is enough here, since fixtures() has shown that the kinds of one file
            // create the same class.
            const QString type = fixture.value("types").toArray().first().toString();
            const QJsonObject attributes = fixture.value("attributes").toObject();
            // 85 rounds with two objects each make 170 variants per file. The 10,000 asked for at
            // the end thus need at least 59 fixtures; with fewer files the number of rounds must
            // go up.
            for (int round = 0; round < 85; ++round) {
                QVector<QPair<QString, QJsonValue>> members;
                for (auto it = attributes.begin(); it != attributes.end(); ++it) {
                    // Of ten results, 0 drops the member, 1 replaces its value, 2 adds a second
                    // member with the same key, and 3 to 9 leave it as it is.
                    const int dice = random.bounded(10);
                    if (dice == 0)
                        continue;
                    members.append({it.key(), dice == 1 ? oddValue() : it.value()});
                    if (dice == 2)
                        members.append({it.key(), oddValue()});
                }
                // One round in four, on average, gets an ASCII key that no record knows, which
                // must be ignored in both ways of reading.
                if (random.bounded(4) == 0)
                    members.append({QStringLiteral("unknownKey"), oddValue()});
                // About one round in eight gets the key that forces the fallback, enough for both
                // paths to be taken often.
                if (random.bounded(8) == 0)
                    members.append({QStringLiteral("caf\u00e9"), oddValue()});
                // Mixes the order, so that either value of a doubled key may come first in the
                // text.
                std::shuffle(members.begin(), members.end(), random);

                // The text is put together by hand because a QJsonObject would sort the keys and
                // keep a single value for a doubled one.
                QByteArray text = "{";
                QByteArray cbor;
                QCborStreamWriter writer(&cbor);
                // The map is written with a fixed length, so the loop must append exactly this
                // many pairs, doubled keys included.
                writer.startMap(members.size());
                for (const auto &member : members) {
                    // The value is wrapped in an array of one element so that QJsonDocument can
                    // write it, and mid(1).chopped(1) takes the brackets off again: [7] becomes 7.
                    const QByteArray value = QJsonDocument(QJsonArray{member.second}).toJson(QJsonDocument::Compact);
                    // A size above 1 means that a member already follows the brace, so a comma is
                    // due. The key goes through the same array wrapping, which gives it its quotes
                    // and escapes.
                    text += (text.size() > 1 ? "," : "") + QJsonDocument(QJsonArray{member.first}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ':'
                            + value.mid(1).chopped(1);
                    writer.append(member.first);
                    QCborValue::fromJsonValue(member.second).toCbor(writer);
                }
                writer.endMap();
                text += '}';
                // The same members reach the reader by two routes, parsed from text and converted
                // from CBOR, since the resulting objects may differ inside.
                const QJsonObject objects[] = {QJsonDocument::fromJson(text).object(),
                                               QCborValue::fromCbor(cbor).toMap().toJsonObject()};
                for (const QJsonObject &object : objects) {
                    QString readings[2];
                    // The first pass reads by lookup and the second in one pass, each into a new
                    // record, so that nothing carries over.
                    for (int onePass = 0; onePass < 2; ++onePass) {
                        // This switch is global: it acts on the reader as a whole and not on this
                        // record alone.
                        setJsonOnePassReading(onePass == 1);
                        bool known = false;
                        std::unique_ptr<Attributes> record(create(entity, type, &known));
                        MessageCapture capture;
                        QString thrown;
                        try {
                            record->fill(object);
                        } catch (const JsonError &error) {
                            // A throw is a valid outcome here. What counts is that both ways throw
                            // the same message and leave the same values behind.
                            thrown = error.message();
                        }
                        // Joins reports, exception message and description into one text, so that
                        // a difference in one of them makes the readings unequal.
                        readings[onePass] = capturedReports(capture).join(QLatin1Char('\n')) + QLatin1Char('\n')
                                            + thrown + QLatin1Char('\n') + compactValue(record->describe());
                    }
                    // One-pass reading stays on for the slots that follow, even when the check
                    // below ends this one early.
                    setJsonOnePassReading(true);
                    // Counts the objects for which jsonMembersInOrder() returns false; the two
                    // checks after the loops use the number.
                    fellBack += jsonMembersInOrder(object, nullptr, 0, nullptr) ? 0 : 1;
                    QVERIFY2(readings[0] == readings[1], qPrintable(file + QLatin1Char(' ') + QString::fromUtf8(text)));
                    ++variants;
                }
            }
        }
        // These three checks guard the test itself: enough variants were made, some took the
        // fallback and some did not. Without them the comparison could pass with one path unused.
        QVERIFY(variants >= 10000);
        QVERIFY(fellBack > 0);
        QVERIFY(fellBack < variants);
    }

    // Every kind that no fixture names has no record, Unknown included.
    void kindsWithoutRecord()
    {
        // Collects, per entity, the kinds that the fixtures name. A kind that gains a record but
        // no fixture therefore fails below.
        QMap<QString, QSet<QString>> withRecord;
        for (const QString &file : fixtureFiles()) {
            const QJsonObject fixture = readFixture(fixtureFolder() + QLatin1Char('/') + file);
            for (const QJsonValue &type : fixture.value("types").toArray())
                withRecord[fixture.value("entity").toString()].insert(type.toString());
        }
        // The names must be those that create() accepts; it ends the program for others.
        const std::pair<QString, QMetaEnum> kinds[] = {
            {"server", QMetaEnum::fromType<ServerType::Enum>()},
            {"manager", QMetaEnum::fromType<ManagerType::Enum>()},
            {"provider", QMetaEnum::fromType<ProviderType::Enum>()},
            {"enginery", QMetaEnum::fromType<EngineryType::Enum>()},
            {"subginery", QMetaEnum::fromType<SubgineryType::Enum>()},
        };
        int without = 0;
        for (const auto &[entity, meta] : kinds) {
            for (int i = 0; i < meta.keyCount(); ++i) {
                const QString key = QString::fromLatin1(meta.key(i));
                if (withRecord.value(entity).contains(key))
                    continue;
                bool known = false;
                std::unique_ptr<Attributes> record(create(entity, key, &known));
                // The key comes from the enumeration itself, so it must be known. The null record
                // below then means a kind without a record and not a misspelt key.
                QVERIFY(known);
                QVERIFY2(!record, qPrintable(entity + QLatin1Char(' ') + key));
                ++without;
            }
        }
        // Makes sure that the loop has checked at least one kind.
        QVERIFY(without > 0);
        // A value outside every enumeration.
        QVERIFY(!createAttributes(ProviderType::Enum(1000)));
    }

    // The reading rules where they bite. "expected" lists the keys that
    // matter; "<absent>" is an optional value that was not given.
    void edgeCases_data()
    {
        // Attributes and expected values are JSON text that edgeCases() parses. A missing required
        // key is reported and leaves the default, a wrong type is reported as such, and reading
        // goes on in both cases.
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;
        const QString notExists = QStringLiteral("C:not exists");

        QTest::newRow("required key missing")
            << "enginery" << "SwitchingLight" << "{}" << R"({"power":0})" << QStringList{notExists};
        QTest::newRow("unlisted keys ignored")
            << "enginery" << "SwitchingLight" << R"({"power":5,"colour":"red"})" << R"({"power":5})" << none;
        // A key that is present with null counts as mistyped, not as missing, so the report
        // differs from that of the first row.
        QTest::newRow("required key null")
            << "enginery" << "SwitchingLight" << R"({"power":null})" << R"({"power":0})"
            << QStringList{"C:invalid type of quint32"};
        QTest::newRow("optional text null")
            << "provider" << "CoolMasterNetIndoorUnit" << R"({"uid":null})" << R"({"uid":""})"
            << QStringList{"C:invalid type of QString"};
        // Together with the row above: absence of an optional key is silent, while null is
        // reported. Both leave an empty text.
        QTest::newRow("optional text absent")
            << "provider" << "CoolMasterNetIndoorUnit" << "{}" << R"({"uid":""})" << none;
        QTest::newRow("optional enumeration null")
            << "provider" << "HdlSensor12InOne" << R"({"subnet":1,"device":2,"indicator":null})"
            << R"({"indicator":"Motion"})" << QStringList{"C:invalid type of IndicatorType::Enum"};
        // An unknown key text gives -1, which describe() writes as a number because no key belongs
        // to it.
        QTest::newRow("enumeration unknown key")
            << "enginery" << "Blind" << R"({"direction":"Up"})" << R"({"direction":-1})"
            << QStringList{"C:unknown key Up of Quor::Ferlo::Bam::CloseDirection"};
        // Enumerations are read from their key text, so a number is a type error and is not
        // converted.
        QTest::newRow("enumeration as number")
            << "enginery" << "Curtain" << R"({"direction":2})" << R"({"direction":"CloseCenter"})"
            << QStringList{"C:invalid type of CloseDirection::Enum"};
        // null and absent differ for an optional address: null leaves a key with an empty address
        // and a report, while absence, in the next row, leaves out the key.
        QTest::newRow("local address null")
            << "manager" << "Eib" << R"({"ip":"10.0.0.1","port":3671,"localIP":null})"
            << R"({"localIP":null,"localControlPort":"<absent>"})" << QStringList{"C:invalid type of QHostAddress"};
        QTest::newRow("local address absent")
            << "manager" << "Eib" << R"({"ip":"10.0.0.1","port":3671})" << R"({"localIP":"<absent>"})" << none;
        // Text that is not an address gives a null address without a report; the type, a string,
        // was right.
        QTest::newRow("address text that is none")
            << "manager" << "Teletask" << R"({"ip":"gateway","port":1})" << R"({"ip":null,"port":1})" << none;
        // subnet, device and area are all required, hence three reports.
        QTest::newRow("HDL panel empty")
            << "provider" << "HdlPanel" << "{}" << R"({"subnet":0,"device":0,"area":0})"
            << QStringList{notExists, notExists, notExists};
        QTest::newRow("Obrik without ssl")
            << "manager" << "Obrik"
            << R"({"login":"l","password":"p","upLink":"u","downLink":"d","latitude":1.5,"longitude":2.5,"altitude":3,"broadcast":"b"})"
            << R"({"ssl":false,"latitude":1.5})" << QStringList{notExists};
        // This row and the next belong together: a slave of 0 is a given value and must not be
        // taken for an absent one.
        QTest::newRow("Vantoro slave absent")
            << "manager" << "Vantoro" << R"({"ip":"10.0.0.2","port":502,"pollRate":100})"
            << R"({"slave":"<absent>"})" << none;
        QTest::newRow("Vantoro slave zero")
            << "manager" << "Vantoro" << R"({"ip":"10.0.0.2","port":502,"pollRate":100,"slave":0})"
            << R"({"slave":0})" << none;
        QTest::newRow("DALI empty")
            << "provider" << "DaliDimmer" << "{}" << R"({"binding":"Broadcast","group":0,"device":0})" << none;
        // The binding decides what is required: Group needs group, Device needs device, and
        // Broadcast, the default of the row above, needs neither.
        QTest::newRow("DALI group without group")
            << "provider" << "DaliRelay" << R"({"binding":"Group"})" << R"({"binding":"Group","group":0})"
            << QStringList{notExists};
        // The group is read although the binding does not need it; the report is for the missing
        // device.
        QTest::newRow("DALI device with group, without device")
            << "provider" << "DaliRelay" << R"({"binding":"Device","group":5})"
            << R"({"binding":"Device","group":5,"device":0})" << QStringList{notExists};
        // An unknown binding becomes -1 and makes neither number required, yet the device given is
        // still read.
        QTest::newRow("DALI unknown binding")
            << "provider" << "DaliDimmer" << R"({"binding":"Everyone","device":4})"
            << R"({"binding":-1,"group":0,"device":4})"
            << QStringList{"C:unknown key Everyone of Quor::Ferlo::Bam::BusBinding"};
        QTest::newRow("DALI-2 instance absent")
            << "provider" << "DaliPushButton" << "{}" << R"({"instance":"<absent>"})" << none;
        // An empty object is a target whose min, max and step are missing: three reports and three
        // zeros.
        QTest::newRow("thermoregulator target empty")
            << "enginery" << "Thermoregulator" << R"({"target":{},"presets":["Manual","Day"]})"
            << R"({"target":{"min":0,"max":0,"step":0},"presets":["Manual","Day"]})"
            << QStringList{notExists, notExists, notExists};
        // A null target is accepted without a report. An unknown text in a list is reported and
        // left out, where a single enumeration value would become -1.
        QTest::newRow("thermoregulator target null, unknown preset")
            << "enginery" << "Thermoregulator" << R"({"target":null,"presets":["Dusk","Night"]})"
            << R"({"target":null,"presets":["Night"]})"
            << QStringList{"C:unknown key Dusk of Quor::Ferlo::Bam::Preset"};
        // The wrong type is reported first and then read like an empty object, so the three
        // missing numbers follow: four reports in all.
        QTest::newRow("thermoregulator target not an object")
            << "enginery" << "Thermoregulator" << R"({"target":7})" << R"({"target":{"min":0,"max":0,"step":0}})"
            << QStringList{"C:invalid type of QJsonObject", notExists, notExists, notExists};
        // The first letter is taken and the rest ignored without a report: "AB" gives 65, the code
        // of "A".
        QTest::newRow("surface signature two letters")
            << "enginery" << "Dashboard" << R"({"surfaces":[{"signature":"AB"}]})"
            << R"({"surfaces":[{"signature":65}],"url":""})" << none;
        // A mistyped signature gives 48, the code of the character "0", whereas an absent one, in
        // the next row, gives 0.
        QTest::newRow("surface signature a number")
            << "enginery" << "Dashboard" << R"({"surfaces":[{"signature":5}]})" << R"({"surfaces":[{"signature":48}]})"
            << QStringList{"C:invalid type of char"};
        QTest::newRow("surface signature absent")
            << "enginery" << "Dashboard" << R"({"surfaces":[{"useLight":true}]})"
            << R"({"surfaces":[{"signature":0,"useLight":true}]})" << QStringList{notExists};
        // A given false must stay visible. The absent subgineryType is left out of the
        // description, while the title appears even when empty.
        QTest::newRow("generic hideLabel false")
            << "enginery" << "Indicator" << R"({"hideLabel":false})"
            << R"({"hideLabel":false,"subgineryType":"<absent>","title":""})" << none;
        QTest::newRow("generic subgineryType unknown")
            << "enginery" << "Button" << R"({"subgineryType":"Garden"})" << R"({"subgineryType":-1})"
            << QStringList{"C:unknown key Garden of Quor::Ferlo::Bam::SubgineryType"};
        QTest::newRow("regulator without precision")
            << "enginery" << "Regulator" << R"({"min":1,"max":9})" << R"({"min":1,"max":9,"precision":"<absent>"})"
            << none;
        // As with the slave above, a precision of 0 is a value and not an absence.
        QTest::newRow("regulator precision zero")
            << "enginery" << "Regulator" << R"({"precision":0})" << R"({"precision":0,"min":"<absent>"})" << none;
        // A mistyped optional value still counts as given: it appears with its default, false or
        // 0, instead of being left out.
        QTest::newRow("optional value mistyped keeps a shell")
            << "enginery" << "Regulator" << R"({"confirmable":"yes","precision":null})"
            << R"({"confirmable":false,"precision":0})"
            << QStringList{"C:invalid type of quint8", "C:invalid type of bool"};
        // A nested record may be null without a report, and one given in part is filled up with
        // defaults, here a null color.
        QTest::newRow("button on null, off given")
            << "enginery" << "Button" << R"({"on":null,"off":{"title":"Off"}})"
            << R"({"on":null,"off":{"title":"Off","color":null}})" << none;
        // A null element stays in the list as null, so the elements after it keep their positions.
        QTest::newRow("selector mode with name only, then null")
            << "enginery" << "Selector" << R"({"modes":[{"name":"a"},null]})"
            << R"({"modes":[{"name":"a","title":"","color":null},null]})" << none;
        // null in place of a list gives an empty list without a report.
        QTest::newRow("record list null")
            << "enginery" << "Selector" << R"({"modes":null})" << R"({"modes":[]})" << none;
        // The element is read like an empty object: one report for the type and one for each of
        // its three required keys.
        QTest::newRow("record list element a number")
            << "enginery" << "DynamicLight" << R"({"scenarios":[7]})"
            << R"({"scenarios":[{"index":0,"number":0,"name":"","color":null}]})"
            << QStringList{"C:invalid type of QJsonObject", notExists, notExists, notExists};
        // name and color are both left out, but a single report is expected, so one of the two is
        // optional.
        QTest::newRow("scenario without color")
            << "enginery" << "DynamicLight" << R"({"scenarios":[{"index":1,"number":2}]})"
            << R"({"scenarios":[{"index":1,"number":2,"name":"","color":null}]})" << QStringList{notExists};
        // The mistyped member becomes 0 and keeps its place in the list.
        QTest::newRow("ventilation unit member not a number")
            << "enginery" << "VentilationUnit" << R"({"engineries":[12,"13"]})" << R"({"engineries":[12,0]})"
            << QStringList{"C:invalid type of qint32"};
        QTest::newRow("portal without url")
            << "enginery" << "Portal" << "{}" << R"({"url":"","locationID":"<absent>"})" << none;
        // The url is required here but optional in the row above. descriptorCasts_data() shows the
        // camera with UrlDesc<true> and the dashboard with UrlDesc<false>.
        QTest::newRow("camera without url")
            << "enginery" << "Camera" << R"({"codec":"Auto","player":"QmlVideo"})" << R"({"url":""})"
            << QStringList{notExists};
        // Written-out nulls are accepted for the four devices without a report;
        // climateMissingDevice() shows that leaving one out throws.
        QTest::newRow("climate, all four null")
            << "subginery" << "Climate"
            << R"({"fan":null,"heatedFloor":null,"temperatureSensor":null,"thermoregulator":null})"
            << R"({"fan":null,"heatedFloor":null,"temperatureSensor":null,"thermoregulator":null})" << none;
        QTest::newRow("Ews without distributionGroup")
            << "manager" << "Ews"
            << R"({"url":"https://x","login":"l","password":"p","pollRate":1,"domain":"d","timeZoneIndex":145,"daysToPasswordExpirationWarning":3})"
            << R"({"distributionGroup":"","timeZoneIndex":145})" << none;
        QTest::newRow("Ews without timeZoneIndex")
            << "manager" << "Ews"
            << R"({"url":"https://x","login":"l","password":"p","pollRate":1,"domain":"d","daysToPasswordExpirationWarning":3})"
            << R"({"timeZoneIndex":0,"daysToPasswordExpirationWarning":3})" << QStringList{notExists};
        QTest::newRow("mailbox without alias")
            << "provider" << "EwsEquipment" << "{}" << R"({"alias":""})" << QStringList{notExists};
    }
    void edgeCases()
    {
        QFETCH(QString, entity);
        QFETCH(QString, type);
        QFETCH(QString, attributes);
        QFETCH(QString, expected);
        QFETCH(QStringList, reports);

        // Declared before the record is created, so that the reports of fill() are caught.
        MessageCapture capture;
        const std::unique_ptr<Attributes> record = createFilled(entity, type, parse(attributes));
        QCOMPARE(capturedReports(capture), expectedReports(reports));
        // Compares just the keys listed in the row, which keeps the rows short; fixtures() covers
        // whole descriptions. An empty string means that they agree.
        const QString mismatch = subsetMismatch(record->describe(), parse(expected));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // A climate record that lacks one of its four devices throws and reads
    // nothing after it.
    void climateMissingDevice()
    {
        // Created without createFilled(), because the record must outlive the exception to be
        // looked at afterwards.
        std::unique_ptr<Attributes> record(createAttributes(SubgineryType::Climate));
        MessageCapture capture;
        const QString message =
            thrownBy([&] { record->fill(parse(R"({"fan":{"presence":true},"temperatureSensor":null,"thermoregulator":{}})")); });
        // The devices are read in a fixed order: fan is read, heatedFloor is missing and throws.
        // The text is that of the usual report, but it comes as an exception and nothing is
        // logged, as the next line checks.
        QCOMPARE(message, QString("not exists"));
        QCOMPARE(capture.messages().size(), 0);
        const auto *climate = dynamic_cast<const ClimateAttributes *>(record.get());
        // What was read before the throw stays in the record. A caller who catches the exception
        // holds a record filled in part and should not use it as a complete one.
        QVERIFY(climate->fan);
        QVERIFY(climate->fan.constData()->presence);
        QVERIFY(!climate->heatedFloor);
        QVERIFY(!climate->thermoregulator); // never reached
    }

    // The section reader reports a record whose fill throws and reads on.
    void sectionSkipsThrowingRecord()
    {
        // Four elements: a complete record, one whose fill() throws for the missing heatedFloor, a
        // null, and one without attributes.
        const QJsonDocument document = QJsonDocument::fromJson(R"({"subgineries":[
            {"id":1,"attributes":{"fan":null,"heatedFloor":null,"temperatureSensor":null,"thermoregulator":null}},
            {"id":2,"attributes":{"fan":{"presence":true}}},
            null,
            {"id":4}]})");
        JsonRecordList<ClimateGroup> groups;
        MessageCapture capture;
        readJsonDocumentList(groups, document, "subgineries");
        // Records are numbered from 0 in the report, so 1 is the element with id 2.
        QCOMPARE(capturedReports(capture), expectedReports({"C:skipped record 1 of subgineries: not exists"}));
        // The skipped record leaves no entry while the null keeps an empty one: four elements give
        // three entries, and id 4 moves from position 3 to 2. Positions in the list therefore need
        // not match those in the document.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).constData()->id, 1);
        QVERIFY(groups.at(0).constData()->attributes);
        QVERIFY(!groups.at(1).constData());
        QCOMPARE(groups.at(2).constData()->id, 4);
        QVERIFY(!groups.at(2).constData()->attributes);
    }

    // A consumer reaches a descriptor from Attributes without knowing the
    // class; a record without that descriptor gives null.
    void descriptorCasts_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("attributes");
        // A name from descriptorViews(); a name without an entry there makes at() throw.
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("expected"); // the descriptor's keys, or "none"

        // The url is given but missing from the view below, because describeInto() writes the
        // descriptor's own keys and not those of the record's other bases.
        const QString generic = R"({"subgineryType":"Water","title":"Hall","url":"http://x/"})";
        const QString genericView = R"({"subgineryType":"Water","title":"Hall","surfaces":[]})";
        // These kinds have different record classes or extra keys, but a consumer can treat them
        // alike through GenericDesc.
        for (const char *kind : {"Dashboard", "Portal", "Button", "Selector", "Indicator", "Regulator", "Editor"})
            QTest::newRow(qPrintable(QString("GenericDesc of ") + kind))
                << "enginery" << kind << generic << "GenericDesc" << genericView;
        QTest::newRow("PowerDesc of a switching light")
            << "enginery" << "SwitchingLight" << R"({"power":7})" << "PowerDesc" << R"({"power":7})";
        QTest::newRow("PowerDesc of a dimming light")
            << "enginery" << "DimmingLight" << R"({"power":8})" << "PowerDesc" << R"({"power":8})";
        QTest::newRow("PowerDesc of a tunable white light")
            << "enginery" << "TunableWhiteLight" << R"({"power":9})" << "PowerDesc" << R"({"power":9})";
        QTest::newRow("no PowerDesc in a dynamic light")
            << "enginery" << "DynamicLight" << "{}" << "PowerDesc" << "none";
        // A scenario has a title too, but through IconDesc. A shared key name does not make a
        // shared descriptor.
        QTest::newRow("no GenericDesc in a scenario")
            << "enginery" << "Scenario" << R"({"title":"t","icon":1})" << "GenericDesc" << "none";
        QTest::newRow("BrightnessLimitsDesc")
            << "enginery" << "TunableWhiteLight" << R"({"lowerLimit":1,"upperLimit":2,"positionCount":3})"
            << "BrightnessLimitsDesc" << R"({"lowerLimit":1,"upperLimit":2,"positionCount":3})";
        QTest::newRow("ColorLimitsDesc")
            << "enginery" << "TunableWhiteLight" << R"({"warmestColor":1,"coolestColor":2})" << "ColorLimitsDesc"
            << R"({"warmestColor":1,"coolestColor":2})";
        // Lists that were not given appear as empty arrays and the target as null, so the view has
        // its full set of keys.
        QTest::newRow("ThermoControlDesc")
            << "enginery" << "Thermoregulator" << R"({"louverModes":["Auto"]})" << "ThermoControlDesc"
            << R"({"target":null,"presets":[],"modes":[],"fanSpeedModes":[],"louverModes":["Auto"]})";
        QTest::newRow("CloseDirectionDesc")
            << "enginery" << "Blind" << R"({"direction":"CloseDown"})" << "CloseDirectionDesc"
            << R"({"direction":"CloseDown"})";
        QTest::newRow("IconDesc") << "enginery" << "Scenario" << R"({"title":"t","icon":1})" << "IconDesc"
                                  << R"({"title":"t","icon":1})";
        QTest::newRow("UrlDesc<true> of a camera")
            << "enginery" << "Camera" << R"({"url":"rtsp://c/1"})" << "UrlDesc<true>" << R"({"url":"rtsp://c/1"})";
        QTest::newRow("VStreamSourceDesc")
            << "enginery" << "Camera" << R"({"codec":"Mxpeg","player":"QmlVideo"})" << "VStreamSourceDesc"
            << R"({"codec":"Mxpeg","player":"QmlVideo"})";
        QTest::newRow("UrlDesc<false> of a dashboard")
            << "enginery" << "Dashboard" << R"({"url":"http://d/"})" << "UrlDesc<false>" << R"({"url":"http://d/"})";
        // The template argument is part of the type: a consumer who asks for the required url does
        // not find the optional one.
        QTest::newRow("no UrlDesc<true> in a dashboard")
            << "enginery" << "Dashboard" << "{}" << "UrlDesc<true>" << "none";
        QTest::newRow("IPDesc of a server") << "server" << "Nesk" << R"({"ip":"::1","port":2})" << "IPDesc"
                                            << R"({"ip":"::1","port":2})";
        QTest::newRow("LocalIPDesc of HDL") << "manager" << "Tis" << R"({"localIP":"10.1.1.1"})" << "LocalIPDesc"
                                            << R"({"localIP":"10.1.1.1"})";
        QTest::newRow("SubnetDesc of HDL") << "manager" << "Hdl" << R"({"subnet":3,"device":4})" << "SubnetDesc"
                                           << R"({"subnet":3,"device":4})";
        // describe() puts asterisks in place of the password, so it can't be read from a
        // description; secretsKept() reads the member itself.
        QTest::newRow("LoginDesc of Ews") << "manager" << "Ews" << R"({"login":"a","password":"b"})" << "LoginDesc"
                                          << R"({"login":"a","password":"********"})";
        QTest::newRow("PollRateDesc of Animeo") << "manager" << "Animeo" << R"({"pollRate":5})" << "PollRateDesc"
                                                << R"({"pollRate":5})";
        QTest::newRow("no IPDesc in an MQTT manager") << "manager" << "Knx" << "{}" << "IPDesc" << "none";
        // The group is read and shown although the default binding, Broadcast, does not use it.
        QTest::newRow("DaliBindDesc of DALI-2") << "provider" << "OstrelDaliLightSensor" << R"({"group":2})"
                                                << "DaliBindDesc" << R"({"binding":"Broadcast","group":2,"device":0})";
        QTest::newRow("NodeDesc of a Z-Wave alarm") << "provider" << "ZwaySensorAlarm" << R"({"node":1,"instance":2})"
                                                    << "NodeDesc" << R"({"node":1,"instance":2})";
        QTest::newRow("AlarmDesc") << "provider" << "ZwaySensorAlarm" << R"({"alarmType":"CO2"})" << "AlarmDesc"
                                   << R"({"alarmType":"CO2"})";
        QTest::newRow("EibThermoCtrlDesc") << "provider" << "EibThermoregulatorIntesis"
                                           << R"({"power":"1/1/1","mode":"1/1/2"})" << "EibThermoCtrlDesc"
                                           << R"({"power":"1/1/1","mode":"1/1/2"})";
        QTest::newRow("KnxControlDesc of a KNX motor") << "provider" << "KnxMotor" << R"({"control":"1/2/3"})"
                                                       << "KnxControlDesc" << R"({"control":"1/2/3"})";
        QTest::newRow("Channel16Desc of Teletask") << "provider" << "TeletaskMotor" << R"({"channel":1000})"
                                                   << "Channel16Desc" << R"({"channel":1000})";
        QTest::newRow("Channel8Desc of Vantoro") << "provider" << "VantoroRelay" << R"({"channel":9})"
                                                 << "Channel8Desc" << R"({"channel":9})";
        QTest::newRow("id16Desc of Rubezh") << "provider" << "Rubezh08FireLoop" << R"({"id":9})" << "id16Desc"
                                            << R"({"id":9})";
        QTest::newRow("SequenceDesc") << "provider" << "TisSequence" << R"({"sequence":9})" << "SequenceDesc"
                                      << R"({"sequence":9})";
        QTest::newRow("Eui64Desc of Gorvil") << "provider" << "GorvilObrikDimmer" << R"({"devEui":"ab"})"
                                             << "Eui64Desc" << R"({"devEui":"ab"})";
    }
    void descriptorCasts()
    {
        QFETCH(QString, entity);
        QFETCH(QString, type);
        QFETCH(QString, attributes);
        QFETCH(QString, descriptor);
        QFETCH(QString, expected);

        MessageCapture capture; // missing required keys are not the point here
        const std::unique_ptr<Attributes> record = createFilled(entity, type, parse(attributes));
        // The lookup starts from the plain base pointer, the same type that a consumer holds.
        const Attributes *base = record.get();
        QJsonObject view;
        const bool found = descriptorViews().at(descriptor)(base, view);
        if (expected == QLatin1String("none")) {
            // For "none" the cast itself is the result; the view was not written to and there is
            // nothing to compare.
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        // An exact comparison, so a key from another base that slipped into the view would fail.
        QCOMPARE(compactValue(view), compactValue(parse(expected)));
    }

    // The secret itself is kept for the consumer, only its description hides it.
    void secretsKept()
    {
        MessageCapture capture;
        const std::unique_ptr<Attributes> record =
            createFilled("manager", "Zway", parse(R"({"login":"admin","password":"zw"})"));
        // Reached by the same cast that a consumer would use; the value is the text from the JSON,
        // without asterisks.
        QCOMPARE(dynamic_cast<const LoginDesc *>(record.get())->password, QString("zw"));
    }

    // One fill serves every base: called through a descriptor it reads the
    // whole record.
    void fillThroughDescriptor()
    {
        DimmingLightAttributes light;
        // PowerDesc knows just the power. The limits can be read through this reference because
        // fill() is virtual and ends in the record's own version.
        PowerDesc &power = light;
        MessageCapture capture;
        power.fill(parse(R"({"power":3,"lowerLimit":1,"upperLimit":2,"positionCount":4})"));
        // The four values given cover what this record requires, so there is nothing to report.
        QCOMPARE(capture.messages().size(), 0);
        // power belongs to the descriptor called; the next two values lie outside it and show that
        // the whole record was read.
        QCOMPARE(light.power, 3u);
        QCOMPARE(light.upperLimit, 2u);
        QCOMPARE(light.positionCount, 4u);
    }

    // A clone is a record of the same class that shares the source's shells,
    // nested records and list entries.
    void clonesShare()
    {
        MessageCapture capture;
        const std::unique_ptr<Attributes> dali =
            createFilled("provider", "DaliPresenceSensor", parse(R"({"binding":"Device","device":9,"instance":3})"));
        const auto *daliSource = dynamic_cast<const DefaultDali2PvdAttributes *>(dali.get());
        QVERIFY(daliSource);
        // A small number read shares a shell kept for its value: one count more.
        const int sourceCount = refCount(daliSource->instance.constData());
        // clone() returns the general base QClonable, so the cast back checks the class of the
        // copy as well.
        std::unique_ptr<QClonable> copy(dali->clone());
        const auto *daliCopy = dynamic_cast<const DefaultDali2PvdAttributes *>(copy.get());
        QVERIFY(daliCopy);
        // Compares addresses. Equal values in separate shells would not show that the clone
        // shares.
        QCOMPARE(daliCopy->instance.constData(), daliSource->instance.constData());
        QCOMPARE(daliCopy->instance.constData()->value, quint8(3));
        // The clone is one more holder of the shell. The check is relative to the count taken
        // before cloning, because other holders of the same small number may exist.
        QCOMPARE(refCount(daliCopy->instance.constData()), sourceCount + 1);
        QCOMPARE(daliCopy->device, quint8(9));
        // The clone's own count starts at 0 and is not taken over from the source, so that a first
        // holder can own it correctly.
        QCOMPARE(refCount(daliCopy), 0);

        // The button covers the other shared parts: a nested record, optional flags and a list
        // with one entry.
        const std::unique_ptr<Attributes> button = createFilled(
            "enginery", "Button",
            parse(R"({"on":{"title":"On"},"confirmable":true,"surfaces":[{"signature":"x"}],"hideLabel":true})"));
        std::unique_ptr<QClonable> buttonClone(button->clone());
        const auto *a = dynamic_cast<const ButtonAttributes *>(button.get());
        const auto *b = dynamic_cast<const ButtonAttributes *>(buttonClone.get());
        QVERIFY(b);
        QCOMPARE(b->on.constData(), a->on.constData());
        QCOMPARE(b->confirmable.constData(), a->confirmable.constData());
        QCOMPARE(b->hideLabel.constData(), a->hideLabel.constData());
        // The entries of the list are shared as well: both lists point to the same surface.
        QCOMPARE(b->surfaces.at(0).constData(), a->surfaces.at(0).constData());
        QCOMPARE(b->describe(), a->describe());
    }

    // A holder of the abstract record detaches by cloning the concrete record.
    void holderDetachesByClone()
    {
        MessageCapture capture;
        // release() gives up the unique_ptr's ownership to the shared pointer; with both as owners
        // the record would be deleted twice.
        QSharedDataPointer<Attributes> first(
            createFilled("manager", "Vantoro", parse(R"({"ip":"10.0.0.3","port":1,"pollRate":2,"slave":4})")).release());
        QSharedDataPointer<Attributes> second = first;
        QCOMPARE(refCount(first.constData()), 2);
        // The non-const data() copies when the count is above 1. Attributes is abstract, so a copy
        // constructor can't do this and the concrete class has to be kept by clone().
        Attributes *own = second.data(); // detaches
        // first is read through constData() here and below, as non-const access could detach it in
        // turn and spoil the comparison.
        QVERIFY(own != first.constData());
        QCOMPARE(className(*own), QString("VantoroMgrAttributes"));
        // The detached holder has let go of the old record, which leaves first as its sole owner.
        QCOMPARE(refCount(first.constData()), 1);
        // Detaching copies one level: the record is new, but the shell of slave is still shared
        // with the original.
        QCOMPARE(dynamic_cast<VantoroMgrAttributes *>(own)->slave.constData(),
                 dynamic_cast<const VantoroMgrAttributes *>(first.constData())->slave.constData());
        // Plain values are the record's own after detaching: port becomes 99 here and stays 1 in
        // first.
        dynamic_cast<VantoroMgrAttributes *>(own)->port = 99;
        QCOMPARE(dynamic_cast<const IPDesc *>(first.constData())->port, quint16(1));
    }

    // Records are read-only; the bare frame cannot read either.
    void refusals()
    {
        // save() is tried on a whole record, on a bare descriptor and on a nested value, since
        // each must refuse by throwing and not do nothing in silence.
        VentilationUnitAttributes unit;
        QCOMPARE(thrownBy([&] { unit.save(); }), QString("save is not possible"));
        PowerDesc power;
        QCOMPARE(thrownBy([&] { power.save(); }), QString("save is not possible"));
        ThermoTarget target;
        QCOMPARE(thrownBy([&] { target.save(); }), QString("save is not possible"));
        // A record that adds nothing to the XAttributes frame. Even an empty object must make its
        // fill() throw, so a class without a reading of its own can't pass for one that was read.
        struct Bare : XAttributes<Bare>
        {
        };
        Bare bare;
        QCOMPARE(thrownBy([&] { bare.fill(QJsonObject()); }), QString("fiil is not possible"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestAttributes)
#include "tst_attributes.moc"
