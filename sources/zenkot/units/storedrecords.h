#pragma once

#include "zenkot/busdata.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>

// The records that stored values hold besides plain and Qt values: the
// entries of the keyed and group-alert lists and the answers of a bus scan.
namespace Quor::Ferlo::Zenkot {

// One value of a keyed unit, by name; QML reads it as a gadget.
class NamedValue
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "NamedValue")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QJsonValue value READ getValue CONSTANT)
    Q_PROPERTY(bool invalid READ getInvalid CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ getTimestamp CONSTANT)

public:
    QString getName() const { return name; }
    QJsonValue getValue() const { return value; }
    bool getInvalid() const { return invalid; }
    QDateTime getTimestamp() const { return timestamp; }

    QString name;
    QJsonValue value;
    bool invalid = false;
    QDateTime timestamp;
};

// One alarm state of a group-alert unit, by tag; object is the state's JSON.
class NamedAlert
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "NamedAlert")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QJsonObject object READ getObject CONSTANT)
    Q_PROPERTY(bool invalid READ getInvalid CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ getTimestamp CONSTANT)

public:
    QString getName() const { return name; }
    QJsonObject getObject() const { return object; }
    bool getInvalid() const { return invalid; }
    QDateTime getTimestamp() const { return timestamp; }

    QString name;
    QJsonObject object;
    bool invalid = false;
    QDateTime timestamp;
};

// The drawing attributes of one surface of a generic object, keyed by its
// signature character. A colour the surface lacks stays invalid; a flag it
// lacks stays null. The flags are shared with the payload they came from.
struct GenericSurface
{
    Q_GADGET
    Q_CLASSINFO("QML.Element", "GenericSurface")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString signature READ getSignature CONSTANT)
    Q_PROPERTY(QColor fillColor MEMBER fillColor CONSTANT)
    Q_PROPERTY(QColor edgeColor MEMBER edgeColor CONSTANT)
    // Null when the surface does not say.
    Q_PROPERTY(QVariant useLight READ getUseLight CONSTANT)
    Q_PROPERTY(QVariant writeToDepth READ getWriteToDepth CONSTANT)

public:
    QString getSignature() const { return signature ? QString(QLatin1Char(signature)) : QString(); }
    QVariant getUseLight() const { return useLight ? QVariant(*useLight) : QVariant(); }
    QVariant getWriteToDepth() const { return writeToDepth ? QVariant(*writeToDepth) : QVariant(); }

    char signature = 0;
    QColor fillColor;
    QColor edgeColor;
    QSharedPointer<bool> useLight;
    QSharedPointer<bool> writeToDepth;
    bool invalid = false;
    QDateTime timestamp;
};

// The last device a bus scan reported.
struct BusFoundEvent
{
    quint32 total = 0;
    BusScope::Enum scope = BusScope::Enum(0);
    QJsonObject value;
};

// The last answer to a get request of a bus unit.
struct BusGetResponce
{
    QJsonObject value;
};

bool operator==(const NamedValue &a, const NamedValue &b);
bool operator==(const NamedAlert &a, const NamedAlert &b);
// Flags compare by value, not by holder.
bool operator==(const GenericSurface &a, const GenericSurface &b);
bool operator==(const BusFoundEvent &a, const BusFoundEvent &b);
bool operator==(const BusGetResponce &a, const BusGetResponce &b);
inline bool operator!=(const NamedValue &a, const NamedValue &b) { return !(a == b); }
inline bool operator!=(const NamedAlert &a, const NamedAlert &b) { return !(a == b); }
inline bool operator!=(const GenericSurface &a, const GenericSurface &b) { return !(a == b); }
inline bool operator!=(const BusFoundEvent &a, const BusFoundEvent &b) { return !(a == b); }
inline bool operator!=(const BusGetResponce &a, const BusGetResponce &b) { return !(a == b); }

} // namespace Quor::Ferlo::Zenkot

Q_DECLARE_METATYPE(Quor::Ferlo::Zenkot::NamedValue)
Q_DECLARE_METATYPE(Quor::Ferlo::Zenkot::NamedAlert)
Q_DECLARE_METATYPE(Quor::Ferlo::Zenkot::GenericSurface)
Q_DECLARE_METATYPE(Quor::Ferlo::Zenkot::BusFoundEvent)
Q_DECLARE_METATYPE(Quor::Ferlo::Zenkot::BusGetResponce)
