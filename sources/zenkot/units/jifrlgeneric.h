/*
 * Gives client code access to the units of generic objects, meeting rooms and the journal, whose
 * contents are largely free-form: text, JSON, a URL, or values stored under a key. An object
 * inherits the interfaces it supports, and callers reach them by cast and then work on the
 * returned unit. Some of the interfaces are also registered with Qt at the end, which allows
 * qobject_cast to them.
 */
#pragma once

#include "zenkot/units/frlinstances.h"

// Client-side interfaces of the generic engineries, the meeting rooms and
// the history journal.
namespace Quor::Ferlo::Zenkot {

using FRLNamedValuesFUnit = FRLKeyedValFUnit<QJsonValue, QString, NamedValue, 1>;
using FRLSurfacesFUnit = FRLKeyedValFUnit<QGenericSurface, char, GenericSurface, 1>;

class JIFRLGeneric
{
public:
    virtual FRLFUnit<QString, 1> *title() = 0;
    virtual FRLSurfacesFUnit *surfaces() = 0;
    virtual ~JIFRLGeneric() {}
};

class JIFRLGenericEditor
{
public:
    virtual FRLNamedValuesFUnit *forms() = 0;
    virtual ~JIFRLGenericEditor() {}
};

// An indicator's metrics and the merged alarm list of its sources.
class JIFRLGenericIndicator
{
public:
    virtual FRLNamedValuesFUnit *metrics() = 0;
    virtual FRLGroupAlertFUnit *alarms() = 0;
    virtual ~JIFRLGenericIndicator() {}
};

class JIFRLGenericRegulator
{
public:
    virtual FRLFUnit<double, 1> *level() = 0;
    virtual ~JIFRLGenericRegulator() {}
};

class JIFRLGenericSelector
{
public:
    virtual FRLFUnit<QString, 1> *mode() = 0;
    virtual ~JIFRLGenericSelector() {}
};

class JIFRLNetworkLocator
{
public:
    virtual FRLFUnit<QUrl, 1> *url() = 0;
    virtual ~JIFRLNetworkLocator() {}
};

class JIFRLNavigator
{
public:
    virtual FRLFUnit<int, 1> *locationID() = 0;
    virtual ~JIFRLNavigator() {}
};

class JIFRLMeetingRoom
{
public:
    virtual FRLFUnit<quint8, 1> *capacity() = 0;
    // A flags unit, so one room can report several kinds of equipment together.
    virtual FRLFlagsFUnit<MeetingRoomEquipment::Enum, 1> *equipment() = 0;
    virtual ~JIFRLMeetingRoom() {}
};

class JIFRLHistoryJournal
{
public:
    // The whole JSON object is one value; changing a copy of it leaves the unit untouched.
    virtual FRLFUnit<QJsonObject, 1> *current() = 0;
    virtual ~JIFRLHistoryJournal() {}
};

} // namespace Quor::Ferlo::Zenkot

// Must stand outside the namespace, since the macro specialises global Qt templates. It makes
// qobject_cast to the interface compile; a class answers it only if it lists the interface in
// Q_INTERFACES.
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLGenericEditor, "Zenkot::JIFRLGenericEditor")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLGenericIndicator, "Zenkot::JIFRLGenericIndicator")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLGenericRegulator, "Zenkot::JIFRLGenericRegulator")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLGenericSelector, "Zenkot::JIFRLGenericSelector")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLNetworkLocator, "Zenkot::JIFRLNetworkLocator")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLNavigator, "Zenkot::JIFRLNavigator")
