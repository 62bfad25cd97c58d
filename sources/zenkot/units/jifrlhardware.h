/*
 * Combines two sorts of accessor for hardware objects: addresses returned as plain strings, and
 * measured values returned as units. The strings carry no state or notification of their own,
 * while the units do their own bookkeeping. Callers pick the interface by cast.
 */
#pragma once

#include "zenkot/units/frlinstances.h"

#include <QString>

// Client-side interfaces of KNX and Obrik devices and of Nesk servers. The
// KNX and Obrik addresses are copies of the provider's project attributes,
// not units.
namespace Quor::Ferlo::Zenkot {

class JIFRLKnxBase
{
public:
    virtual QString stateAddress() const = 0;
    virtual ~JIFRLKnxBase() {}
};

class JIFRLKnxControl : public JIFRLKnxBase
{
public:
    virtual QString controlAddress() const = 0;
};

// Extends the control interface, so a motor is also found by casts to JIFRLKnxControl and
// JIFRLKnxBase and has three addresses in all.
class JIFRLKnxMotor : public JIFRLKnxControl
{
public:
    virtual QString stopAddress() const = 0;
};

class JIFRLObrikDevice
{
public:
    virtual QString euiAddress() const = 0;
    virtual ~JIFRLObrikDevice() {}
};

class JIFRLObrikTiming
{
public:
    virtual FRLFUnit<QDateTime, 1> *time() = 0;
    virtual FRLFUnit<uint, 1> *operTime() = 0;
    virtual ~JIFRLObrikTiming() {}
};

class JIFRLObrikPosition
{
public:
    virtual FRLFUnit<double, 1> *latitude() = 0;
    virtual FRLFUnit<double, 1> *longitude() = 0;
    virtual FRLFUnit<int, 1> *altitude() = 0;
    // A signed byte, as are the temperatures below: the range is -128 to 127.
    virtual FRLFUnit<qint8, 1> *tilt() = 0;
    virtual ~JIFRLObrikPosition() {}
};

class JIFRLObrikEnvironment
{
public:
    virtual FRLFUnit<quint16, 1> *illumination() = 0;
    virtual FRLFUnit<qint8, 1> *temp() = 0;
    virtual FRLFUnit<qint8, 1> *tempMin() = 0;
    virtual FRLFUnit<qint8, 1> *tempMax() = 0;
    virtual ~JIFRLObrikEnvironment() {}
};

class JIFRLNeskServer
{
public:
    virtual FRLFUnit<QString, 1> *properties() = 0;
    virtual ~JIFRLNeskServer() {}
};

} // namespace Quor::Ferlo::Zenkot
