/*
 * Restores the last pushed matrix; with assertions disabled, an unmatched pop changes nothing.
 */
#include "engine/mnemo/matrixstack.h"

namespace Quor::Ferlo::Engine {

void MatrixStack::pop()
{
    Q_ASSERT_X(!m_saved.isEmpty(), "MatrixStack::pop", "pop without push");
    if (m_saved.isEmpty())
        return;
    m_current = m_saved.takeLast();
}

} // namespace Quor::Ferlo::Engine
