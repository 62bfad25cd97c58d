/*
 * Narrows incoming items down to run requests that carry a JSON object and passes each on by
 * signal with its request id. Other actions and runs without payload end in the log, and nothing
 * is sent back from here.
 */
#include "zenkot/units/lbkdatasetfunit.h"

#include "zenkot/atomdata.h"

#include <QDebug>

namespace Quor::Ferlo::Zenkot {

LbkDataSetFUnit::LbkDataSetFUnit(QObject *parent) : QObject(parent) {}

LbkDataSetFUnit::~LbkDataSetFUnit() = default;

void LbkDataSetFUnit::readSynItem(const SynItem &item)
{
    if (item.action != Action::run) {
        logInvalidAction(item.action);
        return;
    }
    // Without its request object there is nothing the couple could answer.
    const auto *request = item.dataAs<AtomData<QJsonObject>>();
    if (!request) {
        qCritical() << "run without request object for class" << classId();
        return;
    }
    emit feedback(item.requestId(), request->value);
}

void LbkDataSetFUnit::readAckItem(const AckItem &item)
{
    Q_UNUSED(item)
}

} // namespace Quor::Ferlo::Zenkot
