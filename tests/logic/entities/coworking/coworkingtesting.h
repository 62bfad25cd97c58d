/*
 * A test sets answers and errors by operation name in ScriptedScheduler; Site puts that scheduler
 * behind one room mailbox and builds resources on it. The resources under test call the scheduler,
 * which records what they asked and looks up the reply at that moment, so the tables are filled
 * before the operation starts. Polls run the other way: Site::poll turns Item lists into answers
 * and passes them to the handlers registered with the scheduler.
 */
#pragma once

// Bookable resources built on a scripted Exchange manager: calendar answers
// are composed in the tests, nothing goes on the network.
#include "logic/entities/entitytesting.h"

#include "logic/entities/coworking/coworkingresobject.h"
#include "logic/entities/entitycreators.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace CoworkingTesting {

using namespace EntityTesting;

// A manager that is a scheduler; the operations answer nothing.
class ScriptedScheduler : public ManagerObjTemplate<Bam::Attributes>, public IEventsScheduler
{
public:
    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override { return 0; }

    // The same pair is given whatever id is asked for. A test empties the pair to play a resource
    // that has no mailbox address.
    QPair<QString, QString> resourceMailbox(const QUuid &) const override { return mailbox; }
    QSharedPointer<INameSolver> nameSolver(const QUuid &) const override { return {}; }
    QJsonArray getAliasEntries(const QString &) override { return {}; }
    quint32 pollRate() const override { return 30000; }
    QString login() const override { return QStringLiteral("booking"); }
    QString domain() const override { return QStringLiteral("example.test"); }
    quint8 daysToPasswordExpirationWarning() const override { return 0; }
    QTimeZone timeZone() const override { return zone; }
    // Matches the default zone but is not derived from it: a test that changes zone still gets
    // this id.
    QByteArray timeZoneWindowsId() const override { return "W. Europe Standard Time"; }
    QJsonObject findPeople(const QString &, int *error) override { return op("findPeople", error); }
    QJsonObject getCalendarFolders(const QSet<QString> &, const QString &who, int *error) override
    {
        return op("getCalendarFolders", error, who);
    }
    QJsonObject findItemsByUid(const QJsonArray &, const QSet<QString> &, const QString &who, int *error) override
    {
        return op("findItemsByUid", error, who);
    }
    QJsonObject findItemsInPeriod(const QJsonArray &, const QDateTime &, const QDateTime &, const QSet<QString> &,
                                  int *error) override
    {
        return op("findItemsInPeriod", error);
    }
    QJsonObject getItems(const QJsonArray &, bool, int *error) override { return op("getItems", error); }
    QJsonObject getItemAttendees(const QJsonArray &, int *error) override { return op("getItemAttendees", error); }
    // Goes round op(), so neither the during hook nor the errors table applies here. An address
    // missing from photos gives error 404 and an empty Items array; a known one gives error 0.
    QJsonObject getUserPhoto(const QString &email, int *error) override
    {
        calls << "getUserPhoto " + email;
        *error = photos.contains(email) ? 0 : 404;
        return QJsonObject{{"Items", photos.value(email)}};
    }
    // The place recorded after the name is not a mailbox here but the calendar that was chosen:
    // "createMeeting room" or "createMeeting own".
    QJsonObject createMeeting(const EWS::MeetingLocation &, bool inRoom, const QDateTime &, const QDateTime &,
                              const QString &, const QString &, const QStringList &, const QStringList &, bool,
                              int *error) override
    {
        return op("createMeeting", error, inRoom ? "room" : "own");
    }
    QJsonObject updateItemPeriods(const QJsonArray &, const QList<EWS::Period> &, const QString &who,
                                  int *error) override
    {
        return op("updateItemPeriods", error, who);
    }
    QJsonObject acceptItems(const QJsonArray &, bool, const QString &who, int *error) override
    {
        return op("acceptItems", error, who);
    }
    QJsonObject cancelCalendarItems(const QJsonArray &, bool, const QString &who, int *error) override
    {
        return op("cancelCalendarItems", error, who);
    }
    QJsonObject deleteItems(const QJsonArray &, bool, const QString &who, int *error) override
    {
        return op("deleteItems", error, who);
    }

    // Records the call ("name" or "name who"), runs the hook as a waiting
    // call would, answers what the test set.
    QJsonObject op(const QString &name, int *error, const QString &who = QString())
    {
        // The test is isNull, not isEmpty: a call in the account's own name passes no who and is
        // recorded bare, while an empty but non-null who would leave a trailing space.
        calls << (who.isNull() ? name : name + ' ' + who);
        // The hook runs after the call is recorded and before error and answer are looked up, so
        // it can still change this call's result. It may also delete the calling resource, as
        // destroyedDuringACallIsSafe does.
        if (during)
            during(name);
        *error = errors.value(name, 0);
        // Without a set answer the call succeeds and finds nothing. Error and answer are looked up
        // separately, so a failing call still returns its answer.
        return answers.value(name, QJsonObject{{"Items", QJsonArray()}});
    }

    // The flag is set before the handlers are told, so a handler that reads it on the notice sees
    // the new mode.
    void changeAccount(bool privateProcessing)
    {
        usePrivateProcessing = privateProcessing;
        tellHandlers(true);
    }

    QTimeZone zone = QTimeZone(QByteArrayLiteral("Europe/Berlin"));
    QPair<QString, QString> mailbox{QStringLiteral("Blue Room"), QStringLiteral("blue.room@example.test")};
    // Keyed by the bare operation name, without who, so repeated calls of one operation in a test
    // share one answer unless the test replaces it in between.
    QHash<QString, QJsonObject> answers;
    QHash<QString, int> errors;
    QHash<QString, QJsonArray> photos; // address -> [image, type]
    // Gets the bare operation name, even where calls records "name who".
    std::function<void(const QString &)> during;
    QStringList calls;
};

// A calendar item as the answer reader gives it.
struct Item
{
    // Tests fill these members by position, so their order must stay: {"new", start, end,
    // "Booked"} sets the subject. The uid also yields the item's id and change key, "m" giving
    // "id-m" and "ck-m".
    QString uid;
    QString start; // "2026-03-02T09:00:00.000Z"
    QString end;
    QString subject = QStringLiteral("Planning");
    QString status = QStringLiteral("Busy");
    QString response = QStringLiteral("Organizer");
    QString organizer = QStringLiteral("booking@example.test");
    bool cancelled = false;

    QJsonObject json() const
    {
        return {{"IsMeeting", true},
                {"UID", uid},
                {"Id", "id-" + uid},
                {"ChangeKey", "ck-" + uid},
                {"Start", start},
                {"End", end},
                {"Subject", subject},
                {"LegacyFreeBusyStatus", status},
                {"IsCancelled", cancelled},
                {"MyResponseType", response},
                {"Organizer", QJsonObject{{"Mailbox", QJsonObject{{"Name", organizer.section('@', 0, 0)},
                                                                   {"EmailAddress", organizer}}}}}};
    }
};

// Items keep their order and duplicates stay in. An empty list gives an empty Items array, not a
// missing one.
inline QJsonObject answer(const QVector<Item> &items)
{
    QJsonArray array;
    for (const Item &item : items)
        array.append(item.json());
    return {{"Items", array}};
}

// A resource whose booking flag the tests set.
class BookingResource : public CoworkingResObject
{
public:
    using CoworkingResObject::CoworkingResObject;
    using CoworkingResObject::setBusy;
};

// A scheduler owning one room mailbox, and resources on that mailbox.
class Site
{
public:
    Site()
    {
        const auto managerRec = record<Bam::Manager>(entityJson(950, "Ews", "Exchange"));
        QVector<QSharedPointer<ProviderShell>> none;
        scheduler.reset(new ScriptedScheduler(managerRec.data(), none, &session));
        scheduler->account = {QStringLiteral("Booking"), QStringLiteral("booking@example.test"), QString(), QString()};
        QJsonObject json = entityJson(960, "EwsRoom", "Blue");
        json.insert("managerID", 950);
        json.insert("attributes", QJsonObject{{"alias", "Blue"}});
        const auto mailboxRec = record<Bam::Provider>(json);
        // The creator is called without a check, so it has to be registered in the global table
        // before a Site is built.
        const auto create = EntityCreators::global().providers.value("EwsResourceObject");
        mailbox.reset(create(mailboxRec.data(), &session));
        mailbox->setOwner(scheduler);
    }

    // Without a mailbox the resource stays unbound.
    template<typename R = CoworkingResObject>
    std::unique_ptr<R> resource(bool withMailbox = true, const QString &displayName = "Blue room")
    {
        // Ids count up from 400 so that state items can be routed to one resource. The tests' own
        // records start at 470, which leaves room for 70 resources in a Site.
        QJsonObject json = entityJson(400 + int(made++), "MeetingRoom", "Room");
        // A null name leaves the attributes out altogether, while an empty one is written as it
        // is; boundResourceReadsTheScheduler needs that difference.
        if (!displayName.isNull())
            json.insert("attributes", QJsonObject{{"displayName", displayName}});
        // The resource gets a bare pointer, so the Site keeps the record alive. Growth of the
        // vector moves the shared pointers, not the records they point to.
        records.append(record<Bam::Enginery>(json));
        QVector<QSharedPointer<ProviderShell>> providers;
        if (withMailbox)
            providers.append(mailbox);
        return std::make_unique<R>(records.last().data(), providers, &session);
    }

    // The lists travel under the mailbox's id and so reach the resources bound to that mailbox.
    // The first list is the personal calendar, the second the room's.
    void poll(bool ok, const QVector<Item> &own, const QVector<Item> &room, const QSet<QString> &group = {})
    {
        scheduler->notifyHandlers(mailbox->uuid(), ok, answer(own), answer(room), group);
    }

    // Declared first and so destroyed last, because the scheduler, the mailbox and the resources
    // are given its address. Resources belong to the test, which declares them after the Site so
    // that they go before it.
    RecordingManager session;
    QSharedPointer<ScriptedScheduler> scheduler;
    QSharedPointer<ProviderShell> mailbox;
    QVector<QExplicitlySharedDataPointer<Bam::Enginery>> records;
    int made = 0;
};

} // namespace CoworkingTesting
