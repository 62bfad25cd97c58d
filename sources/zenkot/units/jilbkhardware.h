/*
 * Read-only views over device readings, grouped by topic so that an implementer takes on just the
 * groups it can supply. The classes are abstract and stateless; the return types set the range a
 * reading can have.
 */
#pragma once

#include <QDateTime>
#include <QString>

// Gateway-side interfaces of Obrik devices and Nesk servers.
namespace Quor::Ferlo::Zenkot {

class JILbkObrikTiming
{
public:
    virtual QDateTime time() const = 0;
    virtual uint operTime() const = 0;
    virtual ~JILbkObrikTiming() {}
};

class JILbkObrikPosition
{
public:
    virtual double latitude() const = 0;
    virtual double longitude() const = 0;
    virtual int altitude() const = 0;
    virtual qint8 tilt() const = 0;
    virtual ~JILbkObrikPosition() {}
};

class JILbkObrikEnvironment
{
public:
    virtual quint16 illumination() const = 0;
    // Signed 8-bit like the two limits below: whole steps from -128 to 127.
    virtual qint8 temp() const = 0;
    virtual qint8 tempMin() const = 0;
    virtual qint8 tempMax() const = 0;
    virtual ~JILbkObrikEnvironment() {}
};

class JILbkNeskServer
{
public:
    virtual QString properties() const = 0;
    virtual ~JILbkNeskServer() {}
};

} // namespace Quor::Ferlo::Zenkot
