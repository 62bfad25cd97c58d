/*
 * Plays the answering end of a bus exchange by turning configured provider couples into scan
 * records. readSynItem acknowledges a request, then hands it to answerGet, which looks a stored
 * result up by index, or to runScan, which builds records through scanProviders, sends them and
 * files the result through storeResult. init must come before any request, while keepScan needs no
 * writer. The items of one request are created at once and differ in their time stamps, taken from
 * one clock reading.
 */
#include "zenkot/units/lbkbusfunit.h"

#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/busdata.h"
#include "zenkot/units/dalidescfillers.h"

#include <QDebug>

namespace Quor::Ferlo::Zenkot {

namespace {

constexpr qint64 AckDelay = 300;
constexpr qint64 GetDelay = 600;
// The first found item gets the same stamp as the acknowledgement, which is handed to the writer
// before it. Later ones follow in FoundStep: the third falls at 300 + 200 * 2 = 700 ms.
constexpr qint64 FirstFoundDelay = 300;
constexpr qint64 FoundStep = 200;

void critical(const QString &text)
{
    QMessageLogger(nullptr, 0, nullptr).critical() << text;
}

// Appends the instances of added to those of held, numbered on from held's
// count; an instance shared with another record is copied first.
void mergeInstances(DefaultDali2Device &held, DefaultDali2Device &added)
{
    // Read before the loop, because append makes held longer. With 2 instances held and 3 added,
    // the new ones get the numbers 2, 3 and 4.
    const int base = held.instances.size();
    for (int i = 0; i < added.instances.size(); ++i) {
        QSharedDataPointer<Dali2Instance> &instance = added.instances[i];
        if (instance)
            instance->index = quint8(base + i);
        held.instances.append(instance);
    }
}

// The bus address under which a DALI descriptor is kept; false when the
// couple gave none.
template<typename D>
bool daliAddress(const D &device, quint8 &address)
{
    if (!device.address)
        return false;
    address = device.address->value;
    return true;
}

} // namespace

LbkBusFUnit::LbkBusFUnit(Bam::ManagerType::Enum managerType) : m_managerType(managerType) {}

LbkBusFUnit::~LbkBusFUnit() = default;

// Results stored earlier stay in m_results when this is called again.
void LbkBusFUnit::init(JIPacketWriter *writer, qint32 managerId, const Providers &providers)
{
    m_writer = writer;
    m_managerId = managerId;
    m_providers = providers;
}

void LbkBusFUnit::readSynItem(const SynItem &item)
{
    if (!m_writer)
        return;
    // One reading of the clock, so that the stamps keep their spacing.
    const QDateTime now = QDateTime::currentDateTime();
    const QUuid request = item.requestId();

    // Sent before the action is looked at, so a get or run without payload and an unsupported
    // action are acknowledged too.
    auto *ack = new AckItem(&request, now.addMSecs(AckDelay));
    ack->setAddress(replyAddress(item));
    m_writer->sendAck({ack});

    switch (item.action) {
    case Action::get:
        answerGet(item, request, now);
        break;
    case Action::run:
        runScan(item, request, now);
        break;
    default:
        logInvalidAction(item.action);
        break;
    }
}

void LbkBusFUnit::readAckItem(const AckItem &item)
{
    Q_UNUSED(item)
}

Address *LbkBusFUnit::replyAddress(const SynItem &item) const
{
    const Address *address = item.address();
    return address ? new Address(address->id, address->classId) : new Address(0, classId());
}

void LbkBusFUnit::sendItem(const SynItem &item, const QUuid &request, const QDateTime &time, Action::Enum action,
                           SynDataBase *payload)
{
    auto *reply = new SynItem(&request, time);
    reply->setAddress(replyAddress(item));
    reply->action = action;
    reply->setData(payload);
    m_writer->send({reply});
}

void LbkBusFUnit::answerGet(const SynItem &item, const QUuid &request, const QDateTime &now)
{
    // Without its payload the request names no index: only the
    // acknowledgement has gone.
    const auto *asked = item.dataAs<BusGetRequestData>();
    if (!asked) {
        critical(QStringLiteral("bus unit: get without index"));
        return;
    }
    auto *payload = new BusGetResponceData;
    const auto found = m_results.constFind(asked->index);
    // For an index never stored, value stays as constructed and the reply still goes out, so the
    // asker is not left waiting.
    if (found != m_results.constEnd() && *found)
        payload->value = (*found)->save();
    sendItem(item, request, now.addMSecs(GetDelay), Action::state, payload);
}

QSharedDataPointer<ScanDataBase> LbkBusFUnit::scanProviders(QVector<QJsonObject> &reports) const
{
    QSharedDataPointer<ScanDataBase> scanData(makeScanData(m_managerType));
    // Each cast gives null when the manager's scan data is of another kind; the type test below
    // relies on that to drop couples that do not fit.
    auto *vantoroData = dynamic_cast<VantoroScanData *>(scanData.data());
    auto *daliData = dynamic_cast<DefaultDaliScanData *>(scanData.data());

    // Keyed by bus address, so each map yields its records in ascending address order, whatever
    // the order of the couples. A second Vantoro or Dali1 couple at an address replaces the first,
    // while Dali2 couples are merged.
    QMap<quint8, QSharedDataPointer<VantoroDevice>> vantoro;
    QMap<quint8, QSharedDataPointer<DefaultDaliDevice>> dali1;
    QMap<quint8, QSharedDataPointer<DefaultDali2Device>> dali2;

    for (const auto &couple : qAsConst(m_providers)) {
        if (!couple) {
            critical(QStringLiteral("bus unit: a provider that is no provider couple is skipped"));
            continue;
        }
        const Bam::ProviderType::Enum type = couple->providerType();
        const DaliProviderKind::Device kind = daliProviderKind(type).device;
        if (kind == DaliProviderKind::NoDevice)
            continue;
        // A device the manager's scan data has no list for would be reported
        // but never stored: left out of the scan altogether.
        if ((kind == DaliProviderKind::Vantoro && !vantoroData) || (kind != DaliProviderKind::Vantoro && !daliData)) {
            critical(QStringLiteral("bus unit: provider type %1 does not belong on this bus").arg(int(type)));
            continue;
        }
        // Gear the project binds to a group or by broadcast has no short
        // address the bus would report it under.
        const auto *bound = dynamic_cast<const JILbkDaliDevice *>(couple.data());
        if (kind != DaliProviderKind::Vantoro && bound && bound->busAddress().binding != Bam::BusBinding::Device)
            continue;
        quint8 address = 0;
        switch (kind) {
        case DaliProviderKind::Vantoro: {
            QSharedDataPointer<VantoroDevice> device(makeVantoroDevice(type, couple.data()));
            vantoro.insert(device->address, device);
            break;
        }
        case DaliProviderKind::Dali1: {
            QSharedDataPointer<DefaultDaliDevice> device(makeDefaultDaliDevice(type, couple.data()));
            if (!daliAddress(*device, address)) {
                critical(QStringLiteral("bus unit: a DALI provider without bus address is skipped"));
                break;
            }
            dali1.insert(address, device);
            break;
        }
        case DaliProviderKind::Dali2: {
            QSharedDataPointer<DefaultDali2Device> device(makeDefaultDali2Device(type, couple.data()));
            if (!daliAddress(*device, address)) {
                critical(QStringLiteral("bus unit: a DALI provider without bus address is skipped"));
                break;
            }
            // Couples that share an address become one record: a second couple with one instance
            // extends a one-instance record by an instance numbered 1.
            auto held = dali2.find(address);
            if (held == dali2.end())
                dali2.insert(address, device);
            else
                mergeInstances(*held->data(), *device);
            break;
        }
        case DaliProviderKind::NoDevice:
            break;
        }
    }

    // The scan data pointers need no null check here: a map has entries only if its cast
    // succeeded. The reports are gathered in the same order as the stored records.
    for (const auto &device : qAsConst(vantoro)) {
        vantoroData->devices.append(device);
        reports.append(device->save());
    }
    for (const auto &device : qAsConst(dali1)) {
        daliData->devices.append(device);
        reports.append(device->save());
    }
    for (const auto &device : qAsConst(dali2)) {
        daliData->devices2.append(device);
        reports.append(device->save());
    }

    return scanData;
}

void LbkBusFUnit::runScan(const SynItem &item, const QUuid &request, const QDateTime &now)
{
    const auto *asked = item.dataAs<BusSaveRequestData>();
    if (!asked) {
        critical(QStringLiteral("bus unit: run without index"));
        return;
    }
    QVector<QJsonObject> reports;
    const QSharedDataPointer<ScanDataBase> scanData = scanProviders(reports);
    const int n = reports.size();
    // With 4 reports the step is 25 and the progress items carry 0, 25, 50 and 75, the closing one
    // 100. With none, the division is avoided and the closing item goes alone.
    const double step = n > 0 ? 100.0 / n : 0.0;
    for (int i = 0; i < n; ++i) {
        const QDateTime time = now.addMSecs(FirstFoundDelay + FoundStep * i);
        auto *found = new BusFoundEventData;
        found->total = quint32(i + 1);
        found->scope = BusScope::all;
        found->value = reports.at(i);
        sendItem(item, request, time, Action::found, found);
        sendItem(item, request, time, Action::progress, new AtomData<double>(i * step));
    }

    // Filed at once, not when the last item falls due, so a get arriving while progress is still
    // being delivered already finds this result.
    storeResult(asked->index, now, scanData);

    // Counted over all couples, skipped and merged ones included, so it falls after the last found
    // item: 5 couples yielding 3 records are found at 300, 500 and 700 ms and closed at 1300.
    const qint64 last = FirstFoundDelay + FoundStep * qint64(m_providers.size());
    sendItem(item, request, now.addMSecs(last), Action::progress, new AtomData<double>(100.0));
}

void LbkBusFUnit::keepScan(quint32 index)
{
    QVector<QJsonObject> reports;
    storeResult(index, QDateTime::currentDateTime(), scanProviders(reports));
}

void LbkBusFUnit::storeResult(quint32 index, const QDateTime &time, const QSharedDataPointer<ScanDataBase> &scanData)
{
    QSharedDataPointer<ScanResult> result(new ScanResult);
    result->managerID = m_managerId;
    result->managerType = m_managerType;
    result->scanIndex = index;
    result->scanTime = time;
    // constData() does not detach, so the setter receives the very object that was scanned, not a
    // copy; the cast only drops the const.
    result->setScanData(const_cast<ScanDataBase *>(scanData.constData()));
    // Replaces a result already held under this index.
    m_results.insert(index, result);
}

void ServerRunUnit::readSynItem(const SynItem &item)
{
    Q_UNUSED(item)
}

void ServerRunUnit::readAckItem(const AckItem &item)
{
    Q_UNUSED(item)
}

} // namespace Quor::Ferlo::Zenkot
