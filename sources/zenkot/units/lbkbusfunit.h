#pragma once

#include "bam/entitykinds.h"
#include "zenkot/bundleitem.h"
#include "zenkot/scanresult.h"
#include "zenkot/units/ilbkprovidercouple.h"
#include "zenkot/units/jiitemreader.h"
#include "zenkot/units/jipacketwriter.h"

#include <QMap>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QVector>

namespace Quor::Ferlo::Zenkot {

// The bus controller's side of a DALI manager's bus exchange, in process.
// It acknowledges every request 300 ms ahead, answers a get 600 ms ahead
// with the stored scan result of the asked index, and answers a run with a
// scan of the manager's providers as configured: one found item and one
// progress item per device, the first at 300 ms and one every 200 ms after,
// then progress 100 at 300 + 200 per provider. No timer runs here: the
// packet writer (the gateway service) holds each item until its time stamp
// is due, so the time stamps alone pace the exchange.
//
// Invariants: without a writer every item is ignored; a provider entry that
// is not a provider couple (null) is skipped but still counts for the pace.
class LbkBusFUnit : public JIItemReader
{
public:
    using Providers = QVector<QSharedPointer<ILbkProviderCouple>>;
    using Results = QMap<quint32, QSharedDataPointer<ScanResult>>;

    explicit LbkBusFUnit(Bam::ManagerType::Enum managerType = Bam::ManagerType::Unknown);
    ~LbkBusFUnit() override;

    // The writer is not owned; the provider list is shared, in bus order.
    void init(JIPacketWriter *writer, qint32 managerId, const Providers &providers);
    // The manager couple's own provider list: each entry is taken as a
    // provider couple (null when it is none).
    template<typename P>
    void init(JIPacketWriter *writer, qint32 managerId, const QVector<QSharedPointer<P>> &providers)
    {
        Providers couples;
        couples.reserve(providers.size());
        for (const auto &provider : providers)
            couples.append(qSharedPointerDynamicCast<ILbkProviderCouple>(provider));
        init(writer, managerId, couples);
    }

    void readSynItem(const SynItem &item) override;
    void readAckItem(const AckItem &item) override;
    // Stores a scan of the providers as they are now under index, sending
    // nothing: the bus state a controller holds from before the client came.
    void keepScan(quint32 index);

    JIPacketWriter *writer() const { return m_writer; }
    qint32 managerId() const { return m_managerId; }
    Bam::ManagerType::Enum managerType() const { return m_managerType; }
    const Providers &providers() const { return m_providers; }
    const Results &results() const { return m_results; }

private:
    // One device record per provider couple, in bus order, into the scan
    // data of the manager's kind; reports gets each record's JSON.
    QSharedDataPointer<ScanDataBase> scanProviders(QVector<QJsonObject> &reports) const;
    void storeResult(quint32 index, const QDateTime &time, const QSharedDataPointer<ScanDataBase> &scanData);
    void answerGet(const SynItem &item, const QUuid &request, const QDateTime &now);
    void runScan(const SynItem &item, const QUuid &request, const QDateTime &now);
    // A new reply address: the request's id and class, no tag, no path.
    Address *replyAddress(const SynItem &item) const;
    void sendItem(const SynItem &item, const QUuid &request, const QDateTime &time, Action::Enum action,
                  SynDataBase *payload);

    JIPacketWriter *m_writer = nullptr;
    qint32 m_managerId = -1;
    Providers m_providers;
    Results m_results;
    Bam::ManagerType::Enum m_managerType;
};

// A reader that accepts the items of a function the simulation does not
// play (a combined presence sensor's test target): no acknowledgement, no
// answer.
class ServerRunUnit : public JIItemReader
{
public:
    void readSynItem(const SynItem &item) override;
    void readAckItem(const AckItem &item) override;
};

} // namespace Quor::Ferlo::Zenkot
