#include "logic/bamconfigurator.h"

namespace Quor::Ferlo::Logic {

BamConfigurator::BamConfigurator(QObject *parent)
    : QObject(parent)
{
}

} // namespace Quor::Ferlo::Logic
