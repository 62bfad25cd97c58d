#pragma once

#include "app/classkey.h"
#include "bam/entitykinds.h"

#include <QHash>
#include <QString>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {
class EngineryShell;
}

namespace Quor::Ferlo::Engine {

class MnemoControl;

// How the scene makes the control of each control class: one creator per
// class name (mnemoControlClass names the class of an enginery type), each
// taking only the equipment. The equipment families register their
// classes; a class without a creator makes no control. A creator returns a
// new control without parent; it runs on model-building threads, several
// at once, and must only read shared state.
struct MnemoControlCreators
{
    using Creator = std::function<MnemoControl *(Logic::Entities::EngineryShell *)>;

    QHash<QString, Creator> controls;

    bool has(const QString &className) const { return controls.contains(className); }

    // A copy of the process-wide table (the built-in controls and whatever
    // start-up added).
    static MnemoControlCreators global();
    // Changes the process-wide table; for start-up, before any scene is built.
    static void editGlobal(const std::function<void(MnemoControlCreators &)> &edit);

    template<typename T>
    static Creator control()
    {
        return [](Logic::Entities::EngineryShell *equipment) -> MnemoControl * { return new T(equipment); };
    }
    // Files T under its own class name (the name mnemoControlClass gives).
    template<typename T>
    void add()
    {
        controls.insert(classKey<T>(), control<T>());
    }
};

// Fills the process-wide table with the controls of the equipment families
// (one call per family, in engine/controls/builtinregistry.cpp). Runs once,
// on the first use of the table.
void registerBuiltinControls(MnemoControlCreators &creators);

// The control class of an enginery type (in Quor::Ferlo::Engine::Controls),
// empty for types that have no control (Stove, Panel, Scenario, PushSensor,
// MotionSensor, Screen, Unknown, anything outside 0..70). shadingItems picks
// the newer shading controls ("BlindControl_" and the like).
QString mnemoControlClass(Bam::EngineryType::Enum type, bool shadingItems);

// Whether shading engineries get the newer controls: items travel (JSON
// packets in demo mode, or Tolvex over MQTT). Read from the settings at
// every call, as the object factory does.
bool shadingItemsInUse();

// A new control for the equipment (not null), without parent, or null when
// its type has no control class or the class no creator.
MnemoControl *createMnemoControl(Logic::Entities::EngineryShell *equipment,
                                 const MnemoControlCreators &creators = MnemoControlCreators::global());

} // namespace Quor::Ferlo::Engine
