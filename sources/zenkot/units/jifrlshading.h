/*
 * Gives client code the units of blinds, motorised mechanics and alarm equipment. The interfaces
 * are stateless and independent of one another, so an engine that both moves and rotates inherits
 * one of each sort. A caller has to try the cast for each generation, because neither derives from
 * the other. The engine and mechanics interfaces are registered with Qt as well, while the alarm
 * ones are reached by dynamic cast.
 */
#pragma once

#include "zenkot/units/frlinstances.h"

// Client-side interfaces of shading, mechanics and alarm equipment. The
// shading engines come in two generations: state enumerations with a
// position, and the older set of boolean states with a closeness level.
namespace Quor::Ferlo::Zenkot {

class JIFRLMotionEngine
{
public:
    virtual FRLEnumFUnit<MotionShadingState::Enum, 1> *motion() = 0;
    virtual FRLFUnit<quint16, 1> *positionLevel() = 0;
    virtual ~JIFRLMotionEngine() {}
};

class JIFRLRotationEngine
{
public:
    virtual FRLEnumFUnit<RotationShadingState::Enum, 1> *rotation() = 0;
    // Signed, so tilts to either side can be told apart, for example -45 and 45.
    virtual FRLFUnit<short, 1> *positionAngle() = 0;
    virtual ~JIFRLRotationEngine() {}
};

// Movement is spread over five independent boolean units. As they are updated one by one, a reader
// should allow for a moment in which none or two of them are true.
class JIFRLMotionEngineOld
{
public:
    virtual FRLFUnit<bool, 1> *isOpening() = 0;
    virtual FRLFUnit<bool, 1> *isOpened() = 0;
    virtual FRLFUnit<bool, 1> *isClosing() = 0;
    virtual FRLFUnit<bool, 1> *isClosed() = 0;
    virtual FRLFUnit<bool, 1> *isStopped() = 0;
    virtual FRLFUnit<int, 1> *closenessLevel() = 0;
    virtual ~JIFRLMotionEngineOld() {}
};

class JIFRLRotationEngineOld
{
public:
    virtual FRLFUnit<bool, 1> *isRotatingMinus() = 0;
    virtual FRLFUnit<bool, 1> *isRotatedMinus() = 0;
    virtual FRLFUnit<bool, 1> *isRotatingPlus() = 0;
    virtual FRLFUnit<bool, 1> *isRotatedPlus() = 0;
    virtual FRLFUnit<bool, 1> *isRotationStopped() = 0;
    virtual FRLFUnit<int, 1> *rotationAngle() = 0;
    virtual ~JIFRLRotationEngineOld() {}
};

// Shares three accessor signatures with JIFRLMotionEngineOld, but not a base: a cast to one
// doesn't find an object that has only the other.
class JIFRLMotionMechanics
{
public:
    virtual FRLFUnit<bool, 1> *isOpened() = 0;
    virtual FRLFUnit<bool, 1> *isClosed() = 0;
    virtual FRLFUnit<bool, 1> *isStopped() = 0;
    virtual ~JIFRLMotionMechanics() {}
};

class JIFRLAlertSensor
{
public:
    virtual FRLFUnit<bool, 1> *triggered() = 0;
    virtual ~JIFRLAlertSensor() {}
};

class JIFRLSecurityControl
{
public:
    virtual FRLFUnit<bool, 1> *guard() = 0;
    virtual ~JIFRLSecurityControl() {}
};

// The guard of the whole alarm group, with its inconsistency flag.
class JIFRLSecurityManager
{
public:
    // The channel kind makes this another return type than guard() in JIFRLSecurityControl, so one
    // class can't directly override both.
    virtual FRLFUnit<bool, 2> *guard() = 0;
    virtual ~JIFRLSecurityManager() {}
};

} // namespace Quor::Ferlo::Zenkot

Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLMotionEngine, "Zenkot::JIFRLMotionEngine")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLRotationEngine, "Zenkot::JIFRLRotationEngine")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLMotionEngineOld, "Zenkot::JIFRLMotionEngineOld")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLRotationEngineOld, "Zenkot::JIFRLRotationEngineOld")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLMotionMechanics, "Zenkot::JIFRLMotionMechanics")
