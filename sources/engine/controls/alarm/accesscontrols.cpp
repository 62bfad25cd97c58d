/*
 * Draws doors and turnstiles in the scene and resets them on a tap. Both controls set up their
 * parts from a string of part letters, and on each colour update turn the equipment's flags into a
 * table of looks that paintAccessParts applies. The colours come from the current skin, or from
 * built-in defaults while there is none. The door also listens for card reads between bind and
 * unbind.
 */
#include "engine/controls/alarm/accesscontrols.h"

#include "engine/quorview.h"
#include "logic/skin.h"

#include <QColor>

#include <initializer_list>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// Returns a reference into the current skin, so callers fetch it anew for each repaint instead of
// keeping it.
const Logic::AccessSubgineryColors &accessPalette()
{
    static const Logic::AccessSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->access : defaults;
}

// One part's fill by one flag.
struct AccessPartLook
{
    char key;
    bool set;
    QColor whenSet;
    QColor whenClear;
};

// Sets the fill alone and leaves edges as they are. A letter the model has no surface for is
// skipped, so one table serves models with fewer parts.
void paintAccessParts(MnemoControl &control, std::initializer_list<AccessPartLook> looks)
{
    for (const AccessPartLook &look : looks) {
        if (MnemoSurface *surface = control.part(look.key))
            surface->fill = look.set ? look.whenSet : look.whenClear;
    }
}

// Each letter of the string names one part, which is both drawn and overlaid. 'C' is overlaid but
// not drawn, unless the string names it.
void setupAccessParts(MnemoControl &control, const char *drawn)
{
    for (const char *key = drawn; *key; ++key)
        control.showPart(*key);
    for (const char *key = drawn; *key; ++key)
        control.overlayPart(*key);
    control.overlayPart('C');
}

} // namespace

DoorControl::DoorControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

void DoorControl::setupParts()
{
    setupAccessParts(*this, "BIO");
}

// Just one connection handle is kept, so each bind needs its unbind before the next one; otherwise
// the first handle is overwritten.
void DoorControl::bindEquipment()
{
    if (Logic::Entities::DoorObject *door = equipment())
        m_cardConnection = connect(door->firstCard(), &Logic::Entities::CardInfo::cardInfoChanged, this,
                                   &DoorControl::ProcessCardInfo);
    MnemoControl::bindEquipment();
}

void DoorControl::unbindEquipment()
{
    disconnect(m_cardConnection);
    MnemoControl::unbindEquipment();
}

void DoorControl::tap(int part)
{
    Q_UNUSED(part)
    if (Logic::Entities::DoorObject *door = equipment())
        door->reset();
}

// The leaf 'B' vanishes while the second flag is set and shows red while it is clear.
void DoorControl::updateColors()
{
    MnemoControl::updateColors();
    const Logic::Entities::DoorObject *door = equipment();
    if (!door)
        return;
    const Logic::AccessSubgineryColors &access = accessPalette();
    const auto &flags = door->flags();
    paintAccessParts(*this, {
                                {'B', flags.second, access.invisible, access.doorRed2},
                                {'I', flags.first, access.doorRed2, access.doorGreen},
                                {'O', flags.first, access.doorRed2, access.doorGreen},
                            });
}

TurnstileControl::TurnstileControl(Logic::Entities::EngineryShell *equipment)
    : MnemoControlTemplate(equipment)
{
}

void TurnstileControl::setupParts()
{
    setupAccessParts(*this, "FEABIO");
}

void TurnstileControl::tap(int part)
{
    Q_UNUSED(part)
    if (Logic::Entities::TurnstileObject *turnstile = equipment())
        turnstile->reset();
}

// With the third flag set and the fourth clear, the gate 'F' and arrow 'E' are green, while arrow
// 'A' and barrier 'B' are invisible. With both clear the gate and the barrier turn red and both
// arrows vanish. The base update runs last, and also when there is no turnstile.
void TurnstileControl::updateColors()
{
    const Logic::Entities::TurnstileObject *turnstile = equipment();
    if (turnstile) {
        const Logic::AccessSubgineryColors &access = accessPalette();
        const auto &flags = turnstile->flags();
        const bool third = turnstile->thirdFlag();
        const bool fourth = turnstile->fourthFlag();
        paintAccessParts(*this, {
                                    {'F', third || fourth, access.turnstileGateGreen, access.turnstileGateRed},
                                    {'E', third, access.turnstileGreen, access.invisible},
                                    {'A', fourth, access.turnstileGreen, access.invisible},
                                    {'B', third || fourth, access.invisible, access.turnstileRed2},
                                    {'I', flags.first, access.turnstileRed, access.turnstileGreen},
                                    {'O', flags.second, access.turnstileRed, access.turnstileGreen},
                                });
    }
    MnemoControl::updateColors();
}

} // namespace Quor::Ferlo::Engine::Controls
