// A DALI line's bus state applied to its providers: a scan of 64 control
// gear and 16 DALI-2 light sensors, stored and written into a line of 80
// provider objects as the mediator does on every bus state, measured next to
// reading the same scan result JSON alone, in the same run. Target: at most
// three times the reading. Reported, not asserted.
//
//   bench_daliscan
#include "../common/localkinds.h"

#include "logic/entities/hardware/dali2objects.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/dalimanagers.h"
#include "logic/entities/hardware/mediators.h"
#include "zenkot/scanresult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <cstdio>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;

namespace {

// Sets up one DALI line in memory and times two loops over the same scan JSON: one only fills a
// fresh scan result, the other stores the JSON in a scan and lets the mediator apply it to the
// line's providers. Provider bindings and scan entries both number their devices from 0, so that
// each provider has an entry with its address. Providers, line, mediator and JSON are all built
// before the clock starts. The objects live through all rounds, so later rounds write to providers
// that have already been given the same state.
constexpr int gearCount = 64;
constexpr int sensorCount = 16;
// Both loops run this often, so the ratio does not depend on it; a printed total of 100 ms means
// 0.5 ms a round.
constexpr int rounds = 200;
// One id ties together the provider records, the line's record, the scan result and the lookup in
// the applying loop.
constexpr int managerId = 40;

// A negative instance leaves the key out, which is how gear is bound; 0 is a real instance index,
// hence the test for >= 0. deviceBinding(5, 1) gives device 5, instance 1.
QJsonObject deviceBinding(int address, int instance = -1)
{
    QJsonObject json{{"binding", "Device"}, {"device", address}};
    if (instance >= 0)
        json.insert("instance", instance);
    return json;
}

QExplicitlySharedDataPointer<Bam::Provider> providerRecord(int id, const char *type, const QJsonObject &attributes)
{
    return QExplicitlySharedDataPointer<Bam::Provider>(Bam::Provider::create(
        QJsonObject{{"id", id}, {"type", type}, {"managerID", managerId}, {"attributes", attributes}}));
}

// Gear and sensors sit in separate arrays whose addresses both start at 0, so address 3 occurs in
// each and only the array tells them apart.
QJsonObject scanResult()
{
    QJsonArray devices;
    for (int address = 0; address < gearCount; ++address) {
        // The address is padded to five digits, so gear 7 gets the gtin 4012345000007. The maximum
        // level runs from 200 to 249 and starts over at address 50.
        devices.append(QJsonObject{{"address", address},
                                   {"gtin", QStringLiteral("40123450%1").arg(address, 5, 10, QLatin1Char('0'))},
                                   {"gtinOem", ""},
                                   {"serial", QString::number(address)},
                                   {"serialOem", ""},
                                   {"firmwareVersion", "2.1"},
                                   {"hardwareVersion", "1.0"},
                                   {"types", QJsonArray{6}},
                                   {"physicalMinLevelRaw", 1},
                                   {"minLevelRaw", 10},
                                   {"maxLevelRaw", 200 + address % 50},
                                   {"powerOnLevelRaw", 254},
                                   {"systemFailureLevelRaw", 254}});
    }
    QJsonArray devices2;
    for (int address = 0; address < sensorCount; ++address) {
        // Serials start at 100, clear of the gear's 0 to 63. Of the two instances, the one with
        // index 1 is the one the sensor providers are bound to.
        devices2.append(QJsonObject{
            {"address", address},
            {"gtin", "4012345000048"},
            {"gtinOem", ""},
            {"serial", QString::number(100 + address)},
            {"serialOem", ""},
            {"firmwareVersion", "3.0"},
            {"hardwareVersion", "2.0"},
            {"operationMode", 1},
            {"instancesNumber", 2},
            {"instances", QJsonArray{QJsonObject{{"index", 0}, {"type", 3}, {"deadTime", 3}, {"holdTime", 30}},
                                     QJsonObject{{"index", 1}, {"type", 4}, {"deadTime", 4}, {"hysteresis", 7}}}}});
    }
    return QJsonObject{{"managerID", managerId},
                       {"managerType", "Dali"},
                       {"scanIndex", 0},
                       {"scanTime", "2026-03-02T10:15:00"},
                       {"scanData", QJsonObject{{"devices", devices}, {"devices2", devices2}}}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the objects that are given its address, so it is destroyed after them.
    LargeProject::NullManager session;
    ProviderList providers;
    // Gear goes in first, so the gear at address n is also at index n of the list; the lookup of
    // the last gear at the end relies on this.
    for (int address = 0; address < gearCount; ++address) {
        const auto record = providerRecord(1000 + address, "DaliDimmer", deviceBinding(address));
        providers << QSharedPointer<ProviderShell>(new JointDaliDmRlObject(record.data(), &session));
    }
    for (int address = 0; address < sensorCount; ++address) {
        const auto record = providerRecord(2000 + address, "DaliLightSensor", deviceBinding(address, 1));
        providers << QSharedPointer<ProviderShell>(new JointDali2LSObject(record.data(), &session));
    }
    const auto line = QExplicitlySharedDataPointer<Bam::Manager>(
        Bam::Manager::create(QJsonObject{{"id", managerId}, {"type", "Dali"}, {"serverID", 3}}));
    const auto manager = QSharedPointer<ManagerObject>(new DaliObject(line.data(), providers, &session));
    Zenkot::Scan scan;
    DaliMediator mediator(manager, false, &scan);
    const QJsonObject state = scanResult();

    QElapsedTimer timer;
    timer.start();
    int read = 0;
    for (int i = 0; i < rounds; ++i) {
        // A new result each round, so that no round starts from what the last one filled in.
        Zenkot::ScanResult result;
        result.fill(state);
        // Reaches 200 when every round produced scan data; the printed count shows whether the
        // reading really took place.
        read += result.scanData() ? 1 : 0;
    }
    const double reading = timer.nsecsElapsed() / 1e6;

    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        // Storing is timed together with applying, so the ratio covers both steps.
        scan.addResult(state);
        mediator.apply(*scan.scanData(managerId));
    }
    const double applying = timer.nsecsElapsed() / 1e6;

    // The scan gives this gear, address 63, a maximum level of 200 + 63 % 50 = 213, the figure to
    // compare the printed level with.
    auto *last = dynamic_cast<JointDaliDmRlObject *>(providers.at(gearCount - 1).data());
    std::printf("DALI scan of %d gear and %d DALI-2 devices, %d rounds: %.1f ms applied, %.1f ms read, ratio %.2f "
                "(target <= 3; %d read, last gear max level %d)\n",
                gearCount, sensorCount, rounds, applying, reading, applying / reading, read,
                int(last->maxLevelRaw()->stored().value));
    return 0;
}
