#include "synchronizer/lkirosession.h"

namespace Quor::Ferlo::Synchronizer {

LKiroSession::LKiroSession(QObject *parent)
    : PendingSession(parent)
{
}

LKiroSession::~LKiroSession() = default;

} // namespace Quor::Ferlo::Synchronizer
