#include "logic/entities/lbkcreators.h"

#include <QMutex>


namespace Quor::Ferlo::Logic::Entities {

namespace {

QMutex &tableMutex()
{
    static QMutex mutex;
    return mutex;
}

CoupleCreators &table()
{
    static CoupleCreators creators = [] {
        CoupleCreators built;
        registerBuiltinCouples(built);
        return built;
    }();
    return creators;
}

} // namespace
CoupleCreators CoupleCreators::global()
{
    QMutexLocker lock(&tableMutex());
    return table();
}

void CoupleCreators::editGlobal(const std::function<void(CoupleCreators &)> &edit)
{
    QMutexLocker lock(&tableMutex());
    edit(table());
}

void registerBuiltinCouples(CoupleCreators &creators)
{
    // The equipment families (lighting/, climate/, hardware/...) register
    // their couples here as they land.
    Q_UNUSED(creators)
}

} // namespace Quor::Ferlo::Logic::Entities
