#include "engine/ferloui.h"

namespace Quor::Ferlo::Engine {

FerloUI::FerloUI(QObject *parent)
    : QObject(parent)
{
}

} // namespace Quor::Ferlo::Engine
