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
#include <QVariantList>

#include <functional>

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
    // The scheduler's zone ahead of UTC at that moment, in seconds (0
    // without a scheduler): the pages lay out the day on the scheduler's
    // clock, which QML's dates do not carry.
    Q_INVOKABLE int utcOffsetAt(const QDateTime &at) const;
    Q_INVOKABLE QVariant getOrganizer() const;

    // Follow-up refreshes after a change Exchange accepted.
    Q_INVOKABLE void _dumpMeetings(const QString &address, const QJsonObject &answer);
    Q_INVOKABLE void _dumpMeetings(const QString &address, const QSet<QString> &uids);
    Q_INVOKABLE void _fillMembers(const QString &uid, bool withPhotos, bool withResources);
    Q_INVOKABLE void _addMeeting(const QString &subject, const QDateTime &start, const QDateTime &end,
                                 bool appendResource, const QStringList &required, const QStringList &optional);
    // impersonate: the page's wish; the event's own flag must allow it too.
    Q_INVOKABLE void _changeMeeting(const QString &uid, const QDateTime &start, const QDateTime &end,
                                    bool impersonate);
    Q_INVOKABLE void _releaseMeeting(const QString &uid, bool impersonate);
    // Personas of the search, owned by this object until the next search
    // (or their detach).
    Q_INVOKABLE QVariantList findPeople(const QString &query);
    Q_INVOKABLE QVariant makeMember(const QString &name, const QString &email);

    // For tests: the 5, 10 and 15 s follow-ups are multiplied by scale.
    void setFollowUpScale(double scale) { m_followUpScale = scale; }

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
    void fillMembers(const QString &uid, bool withPhotos, bool withResources);
    void addMeeting(const QString &subject, const QDateTime &start, const QDateTime &end, bool appendResource,
                    const QStringList &required, const QStringList &optional);
    void changeMeeting(const QString &uid, const QDateTime &start, const QDateTime &end, bool impersonate);
    void releaseMeeting(const QString &uid, bool impersonate);
    // A booking operation failed at Exchange: operation as its log names it
    // ("addMeeting"), error the network error's name.
    void operationFailed(const QString &operation, const QString &error);

protected:
    void setBusy(bool value);
    // Brings the event list in line with the two maps.
    void mergeEvents(const QSet<QString> &groupMemberAddresses);
    QTimeZone schedulerZone() const;

    QMap<QString, CoworkingEventRecord> personalEvents;
    QMap<QString, CoworkingEventRecord> resourceEvents;

private:
    struct MeetingChoice
    {
        const CoworkingEventRecord *record = nullptr;
        QString impersonation; // null: the manager's own
    };
    MeetingChoice chooseMeeting(const QString &uid, bool impersonate) const;
    // The items naming the chosen meeting; false after a logged failure.
    bool meetingItems(const QString &uid, const MeetingChoice &choice, const char *operation, QJsonArray *items);
    void failed(const char *end, int error, const char *text);
    void followUp(int ms, std::function<void()> refresh);
    bool refreshPhoto(const QString &email, CoworkingMember *target);
    bool refreshPhotos(QList<CoworkingMember> &members);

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
    double m_followUpScale = 1.0;
    QObject *m_personas = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities

