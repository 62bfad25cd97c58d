/*
 * Abstract getters for drives, alert sensors and guards. JILbkShadingEngine repeats motion() and
 * rotation() with the signatures of the two single engines instead of deriving from them, so a
 * class that implements it along with one of them needs a single override per getter.
 */
#pragma once

#include "zenkot/protocolenums.h"

#include <QObject>

// Gateway-side interfaces of shading and alarm equipment. The shading
// engines keep the last command, not a state.
namespace Quor::Ferlo::Zenkot {

class JILbkMotionEngine
{
public:
    virtual MotionShadingCommand::Enum motion() const = 0;
    virtual quint16 positionLevel() const = 0;
    virtual ~JILbkMotionEngine() {}
};

class JILbkRotationEngine
{
public:
    virtual RotationShadingCommand::Enum rotation() const = 0;
    virtual short positionAngle() const = 0;
    virtual ~JILbkRotationEngine() {}
};

class JILbkShadingEngine
{
public:
    virtual MotionShadingCommand::Enum motion() const = 0;
    virtual RotationShadingCommand::Enum rotation() const = 0;
    virtual ~JILbkShadingEngine() {}
};

class JILbkAlertSensor
{
public:
    virtual bool triggered() const = 0;
    virtual ~JILbkAlertSensor() {}
};

class JILbkSecurityControl
{
public:
    virtual bool guard() const = 0;
    virtual ~JILbkSecurityControl() {}
};

class JILbkSecurityManager
{
public:
    virtual bool guard() const = 0;
    virtual ~JILbkSecurityManager() {}
};

} // namespace Quor::Ferlo::Zenkot

// Ties each interface to a string by which qobject_cast finds it; the macro must stand outside any
// namespace, after the class, and each string must stay unique.
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkMotionEngine, "Zenkot::JILbkMotionEngine")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkRotationEngine, "Zenkot::JILbkRotationEngine")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkShadingEngine, "Zenkot::JILbkShadingEngine")
