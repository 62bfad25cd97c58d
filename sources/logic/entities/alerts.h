#pragma once

#include "logic/entities/ialertcontroller.h"
#include "logic/entities/ientity.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

namespace Quor::Ferlo {
class IStoredChannel;
}

namespace Quor::Ferlo::Logic::Entities {

class EngineryObject;
class IEntity;

// Anything that puts messages into an alert bar: it remembers which
// messages the user opened and sends the accept command of a message that
// names a function unit ("<ClassId key>/<tag>").
class IAlertNode : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IAlertNode")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::IEntity *entity READ entity CONSTANT)

public:
    explicit IAlertNode(QObject *parent = nullptr);

    Q_INVOKABLE virtual void acceptMessage(const QString &id) = 0;
    virtual IEntity *entity() const = 0;

    Q_INVOKABLE void setNavigated(const QString &id) { m_navigated.insert(id); }
    bool isNavigated(const QString &id) const { return m_navigated.contains(id); }
    void resetNavigated(const QString &id) { m_navigated.remove(id); }
    void accept(const QString &id) { acceptMessage(id); }
    // An id of exactly two "/"-separated parts whose first is a ClassId key:
    // one set item with AlertCommand Accept to that unit of the entity,
    // tagged with the second part. Anything else sends nothing.
    void sendAccept(const QString &id);

private:
    QSet<QString> m_navigated;
};

// An alert of a live object (its QObject parent) reporting to one controller.
// Without a controller, reports and deletions are dropped; accepting still
// sends its command.
class Alert : public IAlertNode
{
public:
    explicit Alert(QObject *parent);

    void setHandler(Logic::IAlertController *handler) { m_handler = handler; }
    Logic::IAlertController *handler() const { return m_handler; }

    IEntity *entity() const override;
    void acceptMessage(const QString &id) override;

    // addKeyMessage; an invalid eventDate becomes the current date and time.
    void report(const QString &id, bool isAlarmed, const QString &text, const QDateTime &date,
                const QDateTime &eventDate);
    // addRawMessage, the same way.
    void reportRaw(const QString &id, bool isAlarmed, const QString &text, const QDateTime &date,
                   const QDateTime &eventDate);
    void deleteMessage(const QString &id);

private:
    Logic::IAlertController *m_handler = nullptr;
};

// An alert following one boolean channel: a rise reports (when enabled), a
// fall deletes the message (when deleteOnClear). Only edges of valid values
// count. A channel whose value is no boolean leaves the alert unconnected.
class ZenkotAlert : public Alert
{
public:
    ZenkotAlert(IStoredChannel *channel, const QString &id, const QString &text, bool deleteOnClear, bool enabled,
                EngineryObject *owner);

    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_active; }
    // Enabling while the channel is up reports at once with eventDate;
    // disabling deletes nothing.
    void setEnabled(const QDateTime &eventDate, const QString &id, const QString &text, bool enabled);

private:
    void onPermanent(IStoredChannel *channel, const QString &id, const QString &text, bool deleteOnClear,
                     const QDateTime &eventDate);

    bool m_active = false;
    bool m_enabled;
};

// An object that owns alerts; the factory hands it the events controller.
class IAlertObject
{
public:
    virtual ~IAlertObject() = default;
    // Passes the controller to every alert of the object.
    virtual void setAlertHandler(Logic::IAlertController *handler) = 0;
};

// An alarm sensor that the demo-mode control can trip.
class IAlertObjectWDemo : public IAlertObject
{
public:
    virtual bool isAlarmed() const = 0;
    virtual bool isDemoAllowed() const = 0;
    virtual void demoAlarm(bool alarmed) = 0;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IAlertObject, "IAlertObject")
Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IAlertObjectWDemo, "IAlertObjectWDemo")
