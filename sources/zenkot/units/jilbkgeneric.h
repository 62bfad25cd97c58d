/*
 * Abstract read-only views, one per kind of function, made of pure const getters. The classes
 * share no base, so one object can implement several of them side by side and be read through each
 * on its own.
 */
#pragma once

#include "app/genericsurface.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

// Gateway-side interfaces of the generic engineries.
namespace Quor::Ferlo::Zenkot {

class JILbkGeneric
{
public:
    virtual QString title() const = 0;
    virtual QGenericSurface surfaces() const = 0;
    virtual ~JILbkGeneric() {}
};

class JILbkGenericEditor
{
public:
    // A QJsonValue may be an array, an object or null, so test its type before converting.
    virtual QJsonValue forms() const = 0;
    virtual ~JILbkGenericEditor() {}
};

class JILbkGenericIndicator
{
public:
    virtual QJsonValue metrics() const = 0;
    virtual QJsonValue alarms() const = 0;
    virtual ~JILbkGenericIndicator() {}
};

class JILbkGenericRegulator
{
public:
    virtual double level() const = 0;
    virtual ~JILbkGenericRegulator() {}
};

class JILbkGenericSelector
{
public:
    virtual QString mode() const = 0;
    virtual ~JILbkGenericSelector() {}
};

class JILbkNetworkLocator
{
public:
    virtual QUrl url() const = 0;
    virtual ~JILbkNetworkLocator() {}
};

class JILbkNavigator
{
public:
    virtual int locationID() const = 0;
    virtual ~JILbkNavigator() {}
};

} // namespace Quor::Ferlo::Zenkot
