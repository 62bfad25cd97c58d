/*
 * Reads scan results from JSON, writes them back and keeps the latest device lists per manager id.
 * ScanResult::fill reads the manager type before the scan data, because makeScanData picks the
 * concrete class from it and that object then fills itself. Scan::addResult runs a temporary
 * ScanResult and keeps nothing of it but the scan data. Scan data is shared by reference count, so
 * the mutable accessors detach a shared object before handing it out.
 */
#include "zenkot/scanresult.h"

#include "app/enumhelpers.h"
#include "json/jsonreaders.h"

#include <QDebug>

#include <memory>

namespace Quor::Ferlo::Zenkot {

namespace {

// Leaves the list as it was when hasJsonValue finds nothing under the key.
template<typename T>
void readDevices(const QJsonObject &object, const char *key, JsonRecordList<T> &list)
{
    if (hasJsonValue(object, key))
        readJsonObjectList(list, object, key);
}

// These are the types makeScanData creates an object for. Keep the two in step: a type added only
// there would have its devices read but not saved.
bool keepsScanData(Bam::ManagerType::Enum type)
{
    return type == Bam::ManagerType::Dali || type == Bam::ManagerType::Vantoro
        || type == Bam::ManagerType::OstrelDali;
}

} // namespace

ScanDataBase::~ScanDataBase() = default;

void ScanDataBase::fill(const QJsonObject &object)
{
    raw = object;
}

void VantoroScanData::fill(const QJsonObject &object)
{
    ScanDataBase::fill(object);
    readDevices(object, "devices", devices);
}

QJsonObject VantoroScanData::save() const
{
    QJsonObject object;
    writeJsonObjectList(devices, object, "devices", devices.size());
    return object;
}

void DefaultDaliScanData::fill(const QJsonObject &object)
{
    ScanDataBase::fill(object);
    readDevices(object, "devices", devices);
    readDevices(object, "devices2", devices2);
}

QJsonObject DefaultDaliScanData::save() const
{
    QJsonObject object;
    writeJsonObjectList(devices, object, "devices", devices.size());
    writeJsonObjectList(devices2, object, "devices2", devices2.size());
    return object;
}

ScanDataBase *makeScanData(Bam::ManagerType::Enum managerType)
{
    switch (managerType) {
    case Bam::ManagerType::Vantoro:
        return new VantoroScanData;
    case Bam::ManagerType::Dali:
    case Bam::ManagerType::OstrelDali:
        return new DefaultDaliScanData;
    default:
        return nullptr;
    }
}

ScanResult::~ScanResult() = default;

void ScanResult::fill(const QJsonObject &object)
{
    readJsonField(object, managerID, "managerID", true);
    // Missing, it is looked up as the empty key: -1.
    managerType = enumKeyToValue<Bam::ManagerType::Enum>(readJsonValue<QString>(object, "managerType", true));
    readJsonField(object, scanIndex, "scanIndex", true);
    readJsonField(object, scanName, "scanName", false);
    readJsonField(object, scanTime, "scanTime", true);
    if (!object.contains(QLatin1String("scanData")))
        return;
    const QJsonValue data = object.value(QLatin1String("scanData"));
    if (!data.isObject()) {
        qWarning() << QStringLiteral("scanData is not object");
        return;
    }
    // Held here so that the object is freed if fill throws; setScanData takes over after release.
    std::unique_ptr<ScanDataBase> scan(makeScanData(managerType));
    if (!scan)
        return;
    scan->fill(data.toObject());
    setScanData(scan.release());
}

QJsonObject ScanResult::save() const
{
    QJsonObject object{{QStringLiteral("managerID"), managerID},
                       {QStringLiteral("managerType"), enumValueToKey(managerType)},
                       {QStringLiteral("scanIndex"), qint64(scanIndex)},
                       {QStringLiteral("scanName"), scanName},
                       {QStringLiteral("scanTime"), scanTime.toString(Qt::ISODateWithMs)}};
    // managerType is a public field and may have changed since the data was read, so holding data
    // is not enough to write it.
    if (m_scanData && keepsScanData(managerType))
        object.insert(QStringLiteral("scanData"), m_scanData->save());
    return object;
}

void Scan::addResult(const QJsonObject &object)
{
    ScanResult result;
    result.fill(object);
    // The result is the sole holder, so mutableScanData makes no copy. When the temporaries are
    // gone the map holds the one remaining share.
    data.insert(result.managerID, QSharedDataPointer<ScanDataBase>(result.mutableScanData()));
}

const ScanDataBase *Scan::scanData(qint32 managerId) const
{
    // An unknown id yields a null pointer. The temporary copy made by value() ends here, so the
    // returned pointer lives on the share the map holds: do not keep it after the entry is
    // replaced.
    return data.value(managerId).constData();
}

ScanDataBase *Scan::mutableScanData(qint32 managerId)
{
    // find, unlike operator[], adds no empty entry for an unknown id.
    auto it = data.find(managerId);
    if (it == data.end() || !*it)
        return nullptr;
    return it->data();
}

} // namespace Quor::Ferlo::Zenkot
