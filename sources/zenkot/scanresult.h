#pragma once

#include "bam/entitykinds.h"
#include "json/clonable.h"
#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"
#include "zenkot/dalidevices.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>

namespace Quor::Ferlo::Zenkot {

// The devices a scan found, grouped by device kind. Keeps the raw object it
// was filled from; only the device lists are written back.
class ScanDataBase : public JsonItem, public QClonable
{
public:
    ~ScanDataBase() override;
    // Keeps the object as the raw object.
    void fill(const QJsonObject &object) override;

    QJsonObject raw;
};

template<typename T>
using XScanDataBase = QXClonable<T, ScanDataBase>;

// The devices of a Vantoro bus.
class VantoroScanData : public XScanDataBase<VantoroScanData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    JsonRecordList<VantoroDevice> devices;
};

// The DALI-1 and DALI-2 devices of a Dali or OstrelDali bus.
class DefaultDaliScanData : public XScanDataBase<DefaultDaliScanData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    JsonRecordList<DefaultDaliDevice> devices;
    JsonRecordList<DefaultDali2Device> devices2;
};

// A new, empty scan data of the kind a manager type keeps; null for a type
// that keeps none (anything but Dali, Vantoro and OstrelDali).
ScanDataBase *makeScanData(Bam::ManagerType::Enum managerType);

} // namespace Quor::Ferlo::Zenkot

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Zenkot::ScanDataBase)

namespace Quor::Ferlo::Zenkot {

// The outcome of one scan of one manager's bus, stored under its scan index.
class ScanResult : public JsonItem, public JsonObject<ScanResult>
{
public:
    ~ScanResult() override;
    // "scanData" that is not an object is reported ("scanData is not object")
    // and leaves the held scan data; the keys before it keep what was read.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    const ScanDataBase *scanData() const { return m_scanData.constData(); }
    // Private to this result first; null when none.
    ScanDataBase *mutableScanData() { return m_scanData ? m_scanData.data() : nullptr; }
    // Takes a share of data (may be null); the same data again changes nothing.
    void setScanData(ScanDataBase *data) { m_scanData = data; }

    qint32 managerID = 0;
    Bam::ManagerType::Enum managerType = Bam::ManagerType::Enum(0);
    quint32 scanIndex = 0;
    QString scanName;
    QDateTime scanTime;

private:
    QSharedDataPointer<ScanDataBase> m_scanData;
};

// The client session's store of the latest scan data per manager id. No JSON
// form of its own; a new project starts a new, empty store.
class Scan : public JsonObject<Scan>
{
public:
    // Reads a scan result from a bus-state object and keeps its scan data
    // (null when it has none) under its manager id, replacing earlier data.
    void addResult(const QJsonObject &object);

    const ScanDataBase *scanData(qint32 managerId) const;
    // Private to this store first; null when there is none.
    ScanDataBase *mutableScanData(qint32 managerId);

    QMap<qint32, QSharedDataPointer<ScanDataBase>> data;
};

} // namespace Quor::Ferlo::Zenkot
