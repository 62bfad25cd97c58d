#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/coworking/coworkingrecords.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/ieventsscheduler.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// One calendar item as parsed.
struct CoworkingEventRecord
{
    QString uid;
    QString id;
    QString changeKey;
    CoworkingEventData data;
};

// A bookable resource (meeting room or workplace): its bookings from the
// account's calendar and the resource's own, joined by calendar UID, as they
// come from the Exchange manager owning its mailbox provider.
class CoworkingResObject : public EngineryObjTemplate<Bam::CoworkingResourceAttributes, void>, public IEventsHandler
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CoworkingResObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IEventsHandler)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::CoworkingEvent *> events READ events NOTIFY eventsChanged)
    Q_PROPERTY(bool usePrivateProcessing READ usePrivateProcessing NOTIFY processingChanged)
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)

public:
    // The first provider is the resource's mailbox; its owner the scheduler.
    CoworkingResObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~CoworkingResObject() override;


    std::vector<CoworkingEvent *> events() const { return m_events; }
    bool usePrivateProcessing() const { return m_usePrivateProcessing; }
    int tick() const { return m_tick; }
    bool busy() const { return m_busy; }
    QString displayName() const { return m_displayName; }
    QUuid resourceId() const { return m_resourceId; }
    IEventsScheduler *scheduler() const { return m_scheduler.data(); }

    Q_INVOKABLE QByteArray timeZoneWindowsId() const;
    Q_INVOKABLE QDateTime currentLocalDateTime() const;
    Q_INVOKABLE QVariant getOrganizer() const;

    void setPrivateProcessing(bool usePrivateProcessing, bool dropEvents) override;
    void updateEvents(bool ok, const QJsonObject &ownEvents, const QJsonObject &roomEvents,
                      const QSet<QString> &groupMemberAddresses) override;

    // The meetings of an answer keyed by UID, times in zone.
    static QMap<QString, CoworkingEventRecord> parseCalendarItems(const QJsonObject &answer, const QTimeZone &zone);
    // a before b: earlier start, or the same start and a later end.
    static bool eventBefore(const CoworkingEvent *a, const CoworkingEvent *b);

signals:
    void eventsChanged();
    void processingChanged();
    void tickChanged();
    void busyChanged();
    // Requests of the QML pages, run on a later pass of the event loop.
    void fillMembers(const QString &uid, bool withPhotos, bool onlyMissing);
    void addMeeting(const QString &subject, const QDateTime &start, const QDateTime &end, bool privateMeeting,
                    const QStringList &required, const QStringList &optional);
    void changeMeeting(const QString &uid, const QDateTime &start, const QDateTime &end, bool impersonate);
    void releaseMeeting(const QString &uid, bool impersonate);

protected:
    void setBusy(bool value);
    // Brings the event list in line with the two maps.
    void mergeEvents(const QSet<QString> &groupMemberAddresses);
    QTimeZone schedulerZone() const;

    QMap<QString, CoworkingEventRecord> personalEvents;
    QMap<QString, CoworkingEventRecord> resourceEvents;

private:
    // One calendar's map into the list; personal picks the event's record.
    bool mergeCalendar(const QMap<QString, CoworkingEventRecord> &records, bool personal);
    void insertEvent(CoworkingEvent *event);

    std::vector<CoworkingEvent *> m_events;
    bool m_usePrivateProcessing = false;
    int m_tick = 0;
    bool m_busy = false;
    QString m_displayName;
    QUuid m_resourceId;
    QSharedPointer<IEventsScheduler> m_scheduler;
};

} // namespace Quor::Ferlo::Logic::Entities

