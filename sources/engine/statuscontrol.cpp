/*
 * Holds what a status button shows and signals when either flag is written. Tap and close each
 * move the active flag one way, checking it first because setActive emits unconditionally. The
 * press, move, release, hold, attach and detach handlers here do nothing.
 */
#include "engine/statuscontrol.h"

namespace Quor::Ferlo::Engine {

StatusControl::StatusControl(QObject *parent)
    : QObject(parent)
{
}

StatusControl::~StatusControl() = default;

void StatusControl::setActive(bool active)
{
    m_active = active;
    emit activeChanged();
}

void StatusControl::updateActive(bool active)
{
    if (active != m_active)
        setActive(active);
}

void StatusControl::setHighlight(bool highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    emit highlightChanged();
}

// Not a toggle: a tap on a lit control changes nothing and emits nothing.
void StatusControl::clicked()
{
    if (!m_active)
        setActive(true);
}

void StatusControl::holdandpressed()
{
}

void StatusControl::closed()
{
    if (m_active)
        setActive(false);
}

void StatusControl::pressed(int, int)
{
}

void StatusControl::moved(int, int)
{
}

void StatusControl::released(int, int)
{
}

void StatusControl::setLogo(const QString &cLogo)
{
    m_logo = cLogo;
}

void StatusControl::setLabel(const QString &cLabel)
{
    m_label = cLabel;
}

void StatusControl::attach()
{
}

void StatusControl::detach()
{
}

} // namespace Quor::Ferlo::Engine
