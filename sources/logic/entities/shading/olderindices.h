#pragma once

// Variable indices of the older blinds, curtains and shutters and of the
// mechanics group: every state and command is one variable keyed
// makeKey(entity id, index). The objects and the demo couples both read
// them from here.
namespace Quor::Ferlo::Logic::Entities::OlderShading {

// One axis is a block of ten: the command towards the lower end with its
// moving and arrived states, the same towards the upper end, stop with its
// stopped state, a reserved index and the integer position. Travel is the
// block at 0 (lower end open, upper end closed); a blind's slats are the
// block at 10 (minus and plus).
enum Axis : int { Travel = 0, Slats = 10 };

enum Offset : int {
    ToLower = 0,
    MovingLower = 1,
    AtLower = 2,
    ToUpper = 3,
    MovingUpper = 4,
    AtUpper = 5,
    Halt = 6,
    Halted = 7,
    Reserved = 8,
    Position = 9,
};

enum Index : int {
    Open = Travel + ToLower,
    IsOpening = Travel + MovingLower,
    IsOpened = Travel + AtLower,
    Close = Travel + ToUpper,
    IsClosing = Travel + MovingUpper,
    IsClosed = Travel + AtUpper,
    Stop = Travel + Halt,
    IsStopped = Travel + Halted,
    TravelReserved = Travel + Reserved,
    ClosenessLevel = Travel + Position,
    RotateMinus = Slats + ToLower,
    IsRotatingMinus = Slats + MovingLower,
    IsRotatedMinus = Slats + AtLower,
    RotatePlus = Slats + ToUpper,
    IsRotatingPlus = Slats + MovingUpper,
    IsRotatedPlus = Slats + AtUpper,
    RotationStop = Slats + Halt,
    IsRotationStopped = Slats + Halted,
    SlatsReserved = Slats + Reserved,
    RotationAngle = Slats + Position,
};

// The mechanics group's own compact block.
enum MechanicsIndex : int {
    GroupOpen = 0,
    GroupIsOpened = 1,
    GroupClose = 2,
    GroupIsClosed = 3,
    GroupStop = 4,
    GroupIsStopped = 5,
};

} // namespace Quor::Ferlo::Logic::Entities::OlderShading
