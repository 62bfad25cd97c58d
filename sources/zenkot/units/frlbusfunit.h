#pragma once

#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"
#include "zenkot/units/storedchannel.h"
#include "zenkot/units/storedrecords.h"

#include <QMap>
#include <QUuid>

namespace Quor::Ferlo::Zenkot {

// The client end of a DALI manager's bus scans: not a channel itself but a
// reader over three channels, one per kind of answer. Its user registers each
// request it sends in requests (get: the acknowledgement matters; run: it
// does not) before sending it; each acknowledgement removes its entry.
class FRLBusFUnit : public JIItemReader
{
public:
    void reset() override;
    void readSynItem(const SynItem &item) override;
    void readAckItem(const AckItem &item) override;

    QMap<QUuid, Action::Enum> requests;
    StoredChannel<double> progress;
    StoredChannel<BusFoundEvent> found;
    StoredChannel<BusGetResponce> getResponse;

private:
    // Each answer is stored valid and consistent, never preliminary; sender
    // and flags are ignored.
    void applyProgress(const QUuid &request, const QDateTime &time, const SynDataBase *payload);
    void applyFound(const QUuid &request, const QDateTime &time, const SynDataBase *payload);
    void applyGetResponse(const QUuid &request, const QDateTime &time, const SynDataBase *payload);
};

} // namespace Quor::Ferlo::Zenkot
