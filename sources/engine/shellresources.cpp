#include "engine/shellresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initGeneratedResources()
{
    Q_INIT_RESOURCE(skins);
    Q_INIT_RESOURCE(sounds);
}

namespace Quor::Ferlo::Engine {

void initShellResources()
{
    static const bool done = (initGeneratedResources(), true);
    Q_UNUSED(done)
}

} // namespace Quor::Ferlo::Engine
