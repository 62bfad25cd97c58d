// DALI device descriptors and bus scan results: their flat JSON forms, the
// reports of bad input, and the per-manager store of scan data.

#include "payloadtesting.h"
#include "support/messagecapture.h"
#include "zenkot/dalidevices.h"
#include "zenkot/scanresult.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using PayloadTesting::compact;
using PayloadTesting::parse;

namespace {

// The record starts default-built, so a key the input lacks shows up in the result only if the
// type writes its default. That is what the rows with "{}" as input rely on. T needs fill() and
// save().
template<typename T>
QString roundTripAs(const QJsonObject &in)
{
    T record;
    record.fill(in);
    return compact(record.save());
}

// Reads text as a record of the named kind and writes it back.
QString roundTrip(const QString &kind, const QString &text)
{
    const QJsonObject in = parse(text);
    if (kind == QLatin1String("vantoro"))
        return roundTripAs<VantoroDevice>(in);
    if (kind == QLatin1String("dali"))
        return roundTripAs<DefaultDaliDevice>(in);
    if (kind == QLatin1String("dali2"))
        return roundTripAs<DefaultDali2Device>(in);
    if (kind == QLatin1String("instance"))
        return roundTripAs<Dali2Instance>(in);
    if (kind == QLatin1String("result"))
        return roundTripAs<ScanResult>(in);
    // A kind misspelt in a data row ends the whole run here instead of failing that one row. The
    // return only satisfies the function's signature.
    qFatal("unknown kind");
    return QString();
}

// Six text fields that both dali kinds write even when they were never read. It is a fragment
// without braces, for withIdentity() to splice in.
const QString identity = QStringLiteral(
    R"("firmwareVersion":"","gtin":"","gtinOem":"","hardwareVersion":"","serial":"","serialOem":"")");

// Takes a fragment without braces or trailing comma. For "targetGroup":3 it builds
// {"targetGroup":3,"firmwareVersion":"",...}, and parsing then moves targetGroup to the end. An
// empty rest gets no comma, since a leading one would not parse. The fragment must not name an
// identity key itself, as that key would then occur twice.
QString withIdentity(const QString &rest)
{
    // Normalised: written objects list their keys sorted.
    return compact(parse(QLatin1Char('{') + (rest.isEmpty() ? identity : rest + QLatin1Char(',') + identity)
                         + QLatin1Char('}')));
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data fills the table for the slot
// whose name it extends, and that slot then runs once per row. The three table-driven slots go
// through roundTrip(), while the others build records directly to look at their fields.
class TestDaliDevices : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data();
    void roundTrips();
    void reports_data();
    void reports();
    void enumerationsDropTheirPrefix();
    void copiesShareHolders();
    void instanceFilterFollowsType();
    void partsActOnWholeDevice();
    void scanResults_data();
    void scanResults();
    void scanResultReports();
    void scanDataKeepsRaw();
    void scanStoreKeepsLatestPerManager();
};

void TestDaliDevices::roundTrips_data()
{
    // The column names and types must match the QFETCH lines of roundTrips(), which look the
    // values up by name.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    // Only keys that were read come back: none of the other settings appears in the output with a
    // default.
    QTest::newRow("vantoro three keys") << "vantoro" << R"({"address":5,"version":"1.2","fadeTime":"ft7"})"
                                        << R"({"address":5,"fadeTime":"ft7","version":"1.2"})";
    QTest::newRow("dali empty") << "dali"
                                << "{}" << withIdentity(QString());
    // An explicit null is a value of its own here and is written back as null, while an absent
    // targetGroup, as in the row above, is not written at all.
    QTest::newRow("target group null") << "dali" << R"({"targetGroup":null})" << withIdentity(R"("targetGroup":null)");
    QTest::newRow("target group number") << "dali" << R"({"targetGroup":3})" << withIdentity(R"("targetGroup":3)");
    // An empty list and a null list both count as nothing to write, unlike the null of
    // targetGroup.
    QTest::newRow("empty lists not written") << "dali" << R"({"types":[],"groups":[],"sceneLevelsRaw":null})"
                                             << withIdentity(QString());
    // A null inside sceneLevelsRaw stays in its place, so the entries around it keep their
    // positions.
    QTest::newRow("gear settings")
        << "dali"
        << R"({"address":9,"types":[6,8],"minLevelRaw":1,"maxLevelRaw":254,"sceneLevelsRaw":[{"index":0,"value":200},null],)"
           R"("groups":[{"index":3,"value":true}],"dimmingCurve":"Linear","fadeRate":"fr40"})"
        << withIdentity(R"("address":9,"dimmingCurve":"Linear","fadeRate":"fr40","groups":[{"index":3,"value":true}],)"
                        R"("maxLevelRaw":254,"minLevelRaw":1,"sceneLevelsRaw":[{"index":0,"value":200},null],"types":[6,8])");
    QTest::newRow("presence settings") << "dali" << R"({"delay":"30s","sensitivity":4,"targetLevelRaw":7,"targetLevel":12.5})"
                                       << withIdentity(R"("delay":"30s","sensitivity":4,"targetLevel":12.5,"targetLevelRaw":7)");
    QTest::newRow("light settings") << "vantoro" << R"({"address":1,"version":"","mode":"Constant","tuningSpeed":"1div2Hz","targetLuminosity":500})"
                                    << R"({"address":1,"mode":"Constant","targetLuminosity":500,"tuningSpeed":"1div2Hz","version":""})";
    // The expected object is spelt out because withIdentity() would add gtin and serial a second
    // time, with empty values.
    QTest::newRow("identity kept") << "dali" << R"({"gtin":"123","serial":"s","address":4})"
                                   << R"({"address":4,"firmwareVersion":"","gtin":"123","gtinOem":"","hardwareVersion":"","serial":"s","serialOem":""})";

    // This kind writes instancesNumber in every case: the number that was read, or 0 as in the
    // next row.
    QTest::newRow("dali2 own instancesNumber") << "dali2" << R"({"instancesNumber":2})"
                                               << withIdentity(R"("instancesNumber":2)");
    QTest::newRow("dali2 never read") << "dali2"
                                      << "{}" << withIdentity(R"("instancesNumber":0)");
    // The count is not derived from the list: two entries, one of them null, still give
    // instancesNumber 0. The instance without a type writes no eventFilter and raises no report.
    QTest::newRow("dali2 null instance") << "dali2" << R"({"instances":[null,{"index":1}]})"
                                         << withIdentity(R"("instances":[null,{"index":1}],"instancesNumber":0)");
    QTest::newRow("dali2 desc") << "dali2" << R"({"operationMode":1,"groups":[{"index":0,"value":false}]})"
                                << withIdentity(R"("groups":[{"index":0,"value":false}],"instancesNumber":0,"operationMode":1)");

    // For types 1, 3 and 4 an eventFilter is written even when none was given, as an empty list.
    QTest::newRow("instance presence without filter") << "instance" << R"({"index":0,"type":3})"
                                                      << R"({"eventFilter":[],"index":0,"type":3})";
    // Type 2 has no filter, so the list in the input is dropped without a report.
    QTest::newRow("instance of another type") << "instance" << R"({"index":0,"type":2,"eventFilter":["occupiedEvents"]})"
                                              << R"({"index":0,"type":2})";
    QTest::newRow("instance light sensor")
        << "instance"
        << R"({"index":1,"type":4,"eventFilter":["illuminanceLevelEvents"],"group0":2,"group1":null,"enabled":true,)"
           R"("eventScheme":"esAddressAndType","featureTypes":[1,2],"deadTime":3,"hysteresisMin":5})"
        << R"({"deadTime":3,"enabled":true,"eventFilter":["illuminanceLevelEvents"],"eventScheme":"esAddressAndType",)"
           R"("featureTypes":[1,2],"group0":2,"group1":null,"hysteresisMin":5,"index":1,"type":4})";
    // A null eventFilter reads like an absent one and comes back as an empty list.
    QTest::newRow("instance button timings")
        << "instance" << R"({"index":2,"type":1,"eventFilter":null,"shortTime":1,"stuckTime":20})"
        << R"({"eventFilter":[],"index":2,"shortTime":1,"stuckTime":20,"type":1})";
}

void TestDaliDevices::roundTrips()
{
    QFETCH(QString, kind);
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The capture has to exist before the round trip, as it is the reading that would raise
    // messages.
    TestSupport::MessageCapture capture;
    // The expected text goes through parse and compact too, so spacing and key order in the rows
    // do not matter.
    QCOMPARE(roundTrip(kind, in), compact(parse(out)));
    QCOMPARE(capture.count(QtCriticalMsg) + capture.count(QtWarningMsg), 0);
}

void TestDaliDevices::reports_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("reports");

    // Both address and version are required, and each raises its own report. The record still
    // saves, with 0 and an empty text in their place.
    QTest::newRow("vantoro identity missing") << "vantoro"
                                              << "{}" << R"({"address":0,"version":""})"
                                              << QStringList{"C:not exists", "C:not exists"};
    // Only the index is required of an instance; the absent type is not reported.
    QTest::newRow("instance index missing") << "instance"
                                            << "{}" << R"({"index":0})" << QStringList{"C:not exists"};
    // The reader puts the prefix "d" in front of the wire text, so "d30s" is looked up as "dd30s"
    // and not found. The field still counts as present and is written as an empty text.
    QTest::newRow("delay with its prefix") << "dali" << R"({"delay":"d30s"})" << withIdentity(R"("delay":"")")
                                           << QStringList{"C:unknown key dd30s of Quor::Ferlo::Zenkot::CPDelay"};
    // A value of the wrong type leaves the field present with 0, so the key does not vanish from
    // the output.
    QTest::newRow("mistyped level") << "dali" << R"({"minLevelRaw":"x"})" << withIdentity(R"("minLevelRaw":0)")
                                    << QStringList{"C:invalid type of quint8"};
}

void TestDaliDevices::reports()
{
    QFETCH(QString, kind);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QStringList, reports);
    TestSupport::MessageCapture capture;
    QCOMPARE(roundTrip(kind, in), compact(parse(out)));
    QCOMPARE(PayloadTesting::capturedReports(capture), PayloadTesting::expectedReports(reports));
}

void TestDaliDevices::enumerationsDropTheirPrefix()
{
    DefaultDaliDevice device;
    device.fill(parse(R"({"delay":"30s","tuningSpeed":"1div2Hz"})"));
    // Optional settings sit in holders that are null until their key is read, so both are checked
    // before they are dereferenced.
    QVERIFY(device.delay && device.tuningSpeed);
    QCOMPARE(device.delay->value, CPDelay::d30s);
    QCOMPARE(device.tuningSpeed->value, CLTuningSpeed::ts1div2Hz);
    // The input did not name targetGroup, so it has no holder.
    QVERIFY(device.targetGroup.constData() == nullptr);

    // A null in the input does create a holder, with 255 standing for it. This is how a null
    // target group stays distinct from an absent one when the device is saved.
    device.fill(parse(R"({"targetGroup":null})"));
    QVERIFY(device.targetGroup);
    QCOMPARE(int(device.targetGroup->value), 255);
}

void TestDaliDevices::copiesShareHolders()
{
    QSharedDataPointer<DefaultDali2Device> device(
        JsonObject<DefaultDali2Device>::create(parse(R"({"operationMode":2,"instances":[{"index":0,"type":4}]})")));
    // The clone is a new object owned by the scoped pointer; copy below is only a typed view of it
    // and must not be deleted.
    QScopedPointer<QClonable> clone(device->clone());
    auto *copy = dynamic_cast<DefaultDali2Device *>(clone.data());
    QVERIFY(copy);
    // Equal addresses show that the clone shares its holders instead of copying them. constData()
    // is used because non-const access through a shared data pointer may detach, which would
    // change the very thing being compared.
    QCOMPARE(copy->operationMode.constData(), device->operationMode.constData());
    QCOMPARE(copy->instances.at(0).constData(), device->instances.at(0).constData());

    // A setter on the copy replaces its holder only.
    copy->setOperationMode(new QValueShell<quint8>(7));
    QCOMPARE(int(device->operationMode->value), 2);
    QCOMPARE(int(copy->operationMode->value), 7);
    QCOMPARE(compact(copy->save()), withIdentity(R"("instances":[{"eventFilter":[],"index":0,"type":4}],"instancesNumber":0,"operationMode":7)"));
}

void TestDaliDevices::instanceFilterFollowsType()
{
    TestSupport::MessageCapture capture;
    Dali2Instance instance;
    instance.fill(parse(R"({"index":0,"type":3,"eventFilter":["vacantEvents","movementEvents","bogus"]})"));
    // The unknown key costs one report and nothing else: the two good keys beside it are still
    // set.
    QCOMPARE(PayloadTesting::capturedReports(capture),
             PayloadTesting::expectedReports({"C:unknown key bogus of Quor::Ferlo::Zenkot::PSEventFilter"}));
    QVERIFY(instance.presenceFilter);
    // Type 3 selects the presence filter, and the filters of the other two types must stay unset.
    QVERIFY(!instance.lightSensorFilter && !instance.buttonFilter);
    QCOMPARE(int(instance.presenceFilter->value), int(PSEventFilter::vacantEvents | PSEventFilter::movementEvents));

    // A second read with a known type starts the filter afresh.
    instance.fill(parse(R"({"index":0,"type":3,"eventFilter":["occupiedEvents"]})"));
    // Reading a flag set adds to the bits it holds, so a filter kept from the first read would now
    // contain all three events instead of one.
    QCOMPARE(int(instance.presenceFilter->value), int(PSEventFilter::occupiedEvents));
}

// Fills and saves one device through references to its base parts. Each call must reach the whole
// device, otherwise code that holds just one part would read or write a fraction of the settings.
void TestDaliDevices::partsActOnWholeDevice()
{
    VantoroDevice device;
    // This local name hides the identity text at the top of the file.
    VantoroInfo &identity = device;
    DaliDesc &settings = device;
    // minLevelRaw is not part of the address and version pair, yet filling through this part must
    // store it in the device.
    identity.fill(parse(R"({"address":4,"version":"v","minLevelRaw":9})"));
    QVERIFY(device.minLevelRaw);
    QCOMPARE(compact(settings.save()), compact(parse(R"({"address":4,"minLevelRaw":9,"version":"v"})")));
    ScanDevice &base = device;
    QCOMPARE(compact(base.save()), compact(device.save()));
}

void TestDaliDevices::scanResults_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    // The managerType decides the shape of scanData: Vantoro has one devices list, Dali has
    // devices and devices2, and Knx has none.
    QTest::newRow("vantoro example")
        << R"({"managerID":12,"managerType":"Vantoro","scanIndex":0,"scanName":"","scanTime":"2024-05-06T10:11:12.345",)"
           R"("scanData":{"devices":[{"address":3,"version":"2.1","types":[6]}]}})"
        << R"({"managerID":12,"managerType":"Vantoro","scanData":{"devices":[{"address":3,"types":[6],"version":"2.1"}]},)"
           R"("scanIndex":0,"scanName":"","scanTime":"2024-05-06T10:11:12.345"})";
    // The scanData given for Knx is dropped silently, and the absent scanName is written as an
    // empty text without a report.
    QTest::newRow("knx keeps no scan data")
        << R"({"managerID":1,"managerType":"Knx","scanIndex":2,"scanTime":"2024-05-06T10:11:12.345","scanData":{"devices":[]}})"
        << R"({"managerID":1,"managerType":"Knx","scanIndex":2,"scanName":"","scanTime":"2024-05-06T10:11:12.345"})";
    // The devices list was not in the input but is written as empty, and the null entry of
    // devices2 survives.
    QTest::newRow("dali null dali2 entry")
        << R"({"managerID":3,"managerType":"Dali","scanIndex":1,"scanName":"a","scanTime":"2024-05-06T10:11:12.345","scanData":{"devices2":[null]}})"
        << R"({"managerID":3,"managerType":"Dali","scanData":{"devices":[],"devices2":[null]},"scanIndex":1,"scanName":"a",)"
           R"("scanTime":"2024-05-06T10:11:12.345"})";
}

void TestDaliDevices::scanResults()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    TestSupport::MessageCapture capture;
    QCOMPARE(roundTrip(QStringLiteral("result"), in), compact(parse(out)));
    QCOMPARE(capture.count(QtCriticalMsg) + capture.count(QtWarningMsg), 0);
}

void TestDaliDevices::scanResultReports()
{
    {
        // Each block has its own capture, so the messages of one case cannot be counted in the
        // other.
        TestSupport::MessageCapture capture;
        ScanResult result;
        // The absent managerType is reported twice: once as not existing, then as an unknown key,
        // because the empty text is looked up as well. The type becomes -1, and without a known
        // type no scan data is made.
        result.fill(parse(R"({"managerID":4,"scanIndex":1,"scanTime":"2024-05-06T10:11:12.345","scanData":{}})"));
        QCOMPARE(int(result.managerType), -1);
        QVERIFY(!result.scanData());
        QCOMPARE(PayloadTesting::capturedReports(capture),
                 PayloadTesting::expectedReports(
                     {"C:not exists", "C:unknown key  of Quor::Ferlo::Bam::ManagerType"}));
    }
    {
        TestSupport::MessageCapture capture;
        ScanResult result;
        // An array in place of the scanData object costs a warning and the scan data, but the
        // fields around it are still read.
        result.fill(parse(R"({"managerID":4,"managerType":"Dali","scanIndex":1,"scanTime":"2024-05-06T10:11:12.345","scanData":[]})"));
        QCOMPARE(result.managerID, 4);
        QCOMPARE(result.managerType, Bam::ManagerType::Dali);
        QVERIFY(!result.scanData());
        QCOMPARE(PayloadTesting::capturedReports(capture), PayloadTesting::expectedReports({"W:scanData is not object"}));
    }
}

void TestDaliDevices::scanDataKeepsRaw()
{
    VantoroScanData data;
    // raw holds on to the input object, including keys the type does not know. save() works from
    // the fields, so "note" is not written back.
    data.fill(parse(R"({"devices":[],"note":"x"})"));
    QCOMPARE(data.raw.value(QStringLiteral("note")).toString(), QStringLiteral("x"));
    QCOMPARE(compact(data.save()), QStringLiteral(R"({"devices":[]})"));
}

void TestDaliDevices::scanStoreKeepsLatestPerManager()
{
    Scan scan;
    // Manager 7 is added twice and manager 8 once, which must leave two entries: a later result
    // replaces the earlier one of the same manager.
    scan.addResult(parse(R"({"managerID":7,"managerType":"Dali","scanIndex":0,"scanTime":"2024-05-06T10:11:12.345",)"
                         R"("scanData":{"devices":[{"address":1}]}})"));
    scan.addResult(parse(R"({"managerID":7,"managerType":"Dali","scanIndex":1,"scanTime":"2024-05-06T10:11:13.345",)"
                         R"("scanData":{"devices":[{"address":2}],"devices2":[]}})"));
    scan.addResult(parse(R"({"managerID":8,"managerType":"Knx","scanIndex":0,"scanTime":"2024-05-06T10:11:12.345"})"));
    QCOMPARE(scan.data.size(), 2);
    const auto *data = dynamic_cast<const DefaultDaliScanData *>(scan.scanData(7));
    QVERIFY(data);
    // The lists are not merged either: only the device with address 2 from the second result
    // remains.
    QCOMPARE(data->devices.size(), 1);
    QCOMPARE(int(data->devices.at(0)->address->value), 2);
    // A Knx result is stored although it has no scan data, so an entry in the store does not
    // promise a non-null pointer from either accessor.
    QVERIFY(scan.data.contains(8));
    QVERIFY(!scan.scanData(8));
    QVERIFY(!scan.mutableScanData(8));

    // Detaching access copies a shared scan data before handing it out.
    QSharedDataPointer<ScanDataBase> other = scan.data.value(7);
    ScanDataBase *own = scan.mutableScanData(7);
    QVERIFY(own != other.constData());
    QCOMPARE(own->raw, other->raw);
}

#include "support/testmain.h"
// The class with Q_OBJECT is defined in this source file, so the moc output must be included here,
// after the class.
PAVIK_TEST_GUILESS_MAIN(TestDaliDevices)
#include "tst_dalidevices.moc"
