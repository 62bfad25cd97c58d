#include "logic/skin.h"

namespace Quor::Ferlo::Logic {

Skin::Skin(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

} // namespace Quor::Ferlo::Logic
