#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/alarm/accessobjects.h"

#include <QMetaObject>

namespace Quor::Ferlo::Engine::Controls {

// A door: a leaf ("B") and two indicators ("I", "O") in the access colours
// of its two flags; a tap resets the door. The factories build no door
// objects, so only doors a caller builds by hand show up.
class DoorControl : public MnemoControlTemplate<Logic::Entities::DoorObject>
{
    Q_OBJECT

public:
    explicit DoorControl(Logic::Entities::EngineryShell *equipment);

    void tap(int part) override;
    void bindEquipment() override;
    void unbindEquipment() override;

public slots:
    // A card was read: the door reports what follows through its own state.
    void ProcessCardInfo() {}
    void updateColors() override;

protected:
    void setupParts() override;

private:
    QMetaObject::Connection m_cardConnection;
};

// A turnstile: the gate ("F"), the entry and exit arrows ("E", "A"), the
// barrier ("B") and two indicators, from its four flags; a tap passes the
// door interface's reset, which a turnstile ignores.
class TurnstileControl : public MnemoControlTemplate<Logic::Entities::TurnstileObject>
{
    Q_OBJECT

public:
    explicit TurnstileControl(Logic::Entities::EngineryShell *equipment);

    void tap(int part) override;

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

} // namespace Quor::Ferlo::Engine::Controls
