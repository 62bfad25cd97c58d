#pragma once

#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include <QJsonObject>
#include <QObject>
#include <QUuid>

namespace Quor::Ferlo::Zenkot {

// The gateway-side end of a chart, history or journal request: hands each
// run request to its couple through feedback; the couple builds and sends
// the answer itself. Keeps no state and has no writer.
class LbkDataSetFUnit : public QObject, public JIItemReader
{
    Q_OBJECT

public:
    explicit LbkDataSetFUnit(QObject *parent = nullptr);
    ~LbkDataSetFUnit() override;

    void readSynItem(const SynItem &item) override;
    void readAckItem(const AckItem &item) override;

signals:
    void feedback(const QUuid &requestId, const QJsonObject &request);
};

} // namespace Quor::Ferlo::Zenkot
