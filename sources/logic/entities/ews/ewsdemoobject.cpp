/*
 * Answers the Exchange operations from memory. The constructor makes a room with a mailbox and a
 * calendar folder from each usable provider alias, and books up to three meetings in it. Meetings
 * are kept as a JSON array under "Items" in m_store and point to their folder by ParentId. A
 * reader goes from mailbox to folder with getCalendarFolders, on to ids with findItemsInPeriod,
 * and to whole items with getItems. Changes work on a copy of the array, which has to be written
 * back.
 */
#include "logic/entities/ews/ewsdemoobject.h"

#include "app/utilities.h"
#include "system/conversions.h"

#include <QLoggingCategory>
#include <QRegExp>
#include <QTextCodec>

namespace Quor::Ferlo::Logic::Entities {

namespace {

Q_LOGGING_CATEGORY(lcEwsDemo, "pavik.ews.demo")

// n random bytes of 0..127.
QByteArray demoRandomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(System::randomValue() % 128);
    return bytes;
}

// n counts the bytes before encoding: 30 bytes make 40 characters here, and 56 make 112 in
// demoHex.
QString demoBase64(int n)
{
    return QString::fromLatin1(demoRandomBytes(n).toBase64());
}

QString demoHex(int n)
{
    return QString::fromLatin1(demoRandomBytes(n).toHex());
}

QString demoUtcText(const QDateTime &time)
{
    // Milliseconds are written only when there are some: "09:00:00Z", but "09:00:00.250Z".
    const QDateTime utc = time.toUTC();
    return utc.toString(utc.time().msec() ? QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")
                                          : QStringLiteral("yyyy-MM-ddThh:mm:ssZ"));
}

// Both parts must agree. updateItemPeriods gives an item a new ChangeKey, so a reference taken
// before the update no longer matches.
bool sameItem(const QJsonObject &stored, const QJsonObject &requested)
{
    return stored.value(QLatin1String("Id")) == requested.value(QLatin1String("Id"))
           && stored.value(QLatin1String("ChangeKey")) == requested.value(QLatin1String("ChangeKey"));
}

QJsonObject itemsAnswer(const QJsonArray &items)
{
    return QJsonObject{{QStringLiteral("Items"), items}};
}

// Callers may pass null when they don't want the result.
void succeed(int *error)
{
    if (error)
        *error = 0;
}

} // namespace

const QString EwsDemoObject::mailDomain = QStringLiteral("demo.local");

EwsDemoObject::EwsDemoObject(const Bam::Manager *manager, QVector<QSharedPointer<ProviderShell>> &providers,
                             Synchronizer::IKiroManager *sender, System::CoreOptions *settings)
    : EwsBaseObject(manager, providers, sender, settings)
{
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(timeZone());
    // The current hour with its minutes cut off, in the zone used for Exchange; the sample
    // meetings are counted from here.
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0), now.timeZone());
    // Explicit: the names' CRC must not follow the process locale.
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    for (const QSharedPointer<ProviderShell> &provider : providers) {
        const auto *solver = dynamic_cast<const INameSolver *>(provider.data());
        if (!solver)
            continue;
        const auto [name, email] = mailboxOfAlias(solver->alias());
        // An alias that yields no address gets no room, and providers sharing an address share one
        // room and one set of meetings.
        if (email.isEmpty() || m_directory.contains(email))
            continue;
        m_directory.insert(email, Room{name, QUuid::createUuid()});
        // Has to be in place before createMeeting runs below, which takes the meeting's ParentId
        // from it. Without that id findItemsInPeriod would not find the meeting.
        m_folders.insert(email, QJsonObject{{QStringLiteral("Id"), demoBase64(88)},
                                            {QStringLiteral("ChangeKey"), demoBase64(30)},
                                            {QStringLiteral("FolderClass"), QStringLiteral("IPF.Appiontment")},
                                            {QStringLiteral("DisplayName"), QStringLiteral("Calendar")}});
        const QByteArray bytes = codec ? codec->fromUnicode(name) : name.toLatin1();
        // The two low bits of the checksum give 0 to 3 meetings, so a room keeps its number of
        // meetings from one run to the next.
        const unsigned meetings = crc32(bytes.constData(), bytes.size()) & 3u;
        for (unsigned i = 0; i < meetings; ++i) {
            int error = -1;
            // One-hour meetings with an hour between them, starting three hours after the full
            // hour. At 14:20 that means 17:00 to 18:00, 19:00 to 20:00 and 21:00 to 22:00.
            createMeeting({name, email}, false, hour.addSecs(3600 * (3 + 2 * i)), hour.addSecs(3600 * (4 + 2 * i)),
                          QStringLiteral("Meeting %1").arg(i + 1), QString(), {}, {}, false, &error);
        }
    }
}

QPair<QString, QString> EwsDemoObject::mailboxOfAlias(const QString &alias)
{
    // "+-_" is the range from "+" to "_", as the demo data was made with.
    static const QRegExp address(QStringLiteral("^[0-9a-zA-Z+-_]+@[0-9a-zA-Z-.]+$"));
    static const QRegExp plain(QStringLiteral("^[0-9a-zA-Z ]+$"));
    if (address.exactMatch(alias))
        return {alias.section(QLatin1Char('@'), 0, 0).replace(QLatin1Char('.'), QLatin1Char(' ')), alias};
    if (plain.exactMatch(alias))
        return {alias, QString(alias).replace(QLatin1Char(' '), QLatin1Char('.')) + QLatin1Char('@') + mailDomain};
    return {};
}

void EwsDemoObject::fillAccountData(bool reset)
{
    // A refresh queued before stop must not re-arm the timer.
    if (!running)
        return;
    qCInfo(lcEwsDemo) << " begin [fillAccountData]";
    if (reset) {
        account.name.clear();
        account.image.clear();
        account.imageType.clear();
    }
    const quint8 days = daysToPasswordExpirationWarning();
    // The demo password always expires in 30 days.
    if (days != 0 && days >= 30) {
        const QDateTime now = QDateTime::currentDateTime();
        raisePasswordExpirationAlert(now.addDays(30), now);
    }
    qCInfo(lcEwsDemo) << " end [fillAccountData]";
    // The timer is single-shot, so without this the refresh would end after the first run.
    armAccountRefresh();
}

QJsonObject EwsDemoObject::directoryEntry(const QString &email) const
{
    // An unknown address would give an entry with an empty name, so getAliasEntries passes only
    // addresses it has found in the directory.
    const Room room = m_directory.value(email);
    const QString id = room.id.toString(QUuid::WithoutBraces);
    return QJsonObject{
        {QStringLiteral("Mailbox"), QJsonObject{{QStringLiteral("Name"), room.name},
                                                {QStringLiteral("EmailAddress"), email},
                                                {QStringLiteral("RoutingType"), QStringLiteral("SMTP")},
                                                {QStringLiteral("MailboxType"), QStringLiteral("Mailbox")}}},
        {QStringLiteral("Contact"), QJsonObject{{QStringLiteral("ContactSource"), QStringLiteral("ActiveDirectory")},
                                                {QStringLiteral("DirectoryId"), QStringLiteral("<GUID=%1>").arg(id)}}}};
}

QJsonArray EwsDemoObject::getAliasEntries(const QString &alias)
{
    qCInfo(lcEwsDemo) << " begin [getAliasEntries](" << alias << ")";
    QJsonArray answer;
    // The alias is tried as an address first and as a room name only if that fails.
    if (m_directory.contains(alias)) {
        answer.append(directoryEntry(alias));
    } else {
        for (auto it = m_directory.cbegin(); it != m_directory.cend(); ++it) {
            if (it->name == alias)
                answer = QJsonArray{directoryEntry(it.key())};
        }
    }
    qCInfo(lcEwsDemo) << " end [getAliasEntries] success";
    return answer;
}

void EwsDemoObject::getDgroupMembers()
{
    if (distributionGroup().isEmpty())
        return;
    qCInfo(lcEwsDemo) << " begin [getDgroupMembers]";
    qCInfo(lcEwsDemo) << " end [getDgroupMembers] success";
}

QJsonObject EwsDemoObject::findPeople(const QString &, int *error)
{
    succeed(error);
    return itemsAnswer({});
}

QJsonObject EwsDemoObject::getCalendarFolders(const QSet<QString> &mailboxes, const QString &, int *error)
{
    QJsonArray folders;
    for (const QString &mailbox : mailboxes) {
        // A mailbox without a demo folder is left out and is not an error, so the answer can be
        // shorter than the question.
        const auto found = m_folders.constFind(mailbox);
        if (found != m_folders.constEnd())
            folders.append(*found);
    }
    succeed(error);
    return itemsAnswer(folders);
}

QJsonObject EwsDemoObject::findItemsByUid(const QJsonArray &, const QSet<QString> &, const QString &, int *error)
{
    // Reports success with an empty list whatever is asked, so a search by UID finds no demo
    // meeting, not even a stored one.
    succeed(error);
    return itemsAnswer({});
}

// Returns only Id and ChangeKey of each meeting; getItems turns these into whole items. An invalid
// start or end leaves that side of the period open.
QJsonObject EwsDemoObject::findItemsInPeriod(const QJsonArray &parentFolderIds, const QDateTime &start,
                                             const QDateTime &end, const QSet<QString> &, int *error)
{
    QJsonArray found;
    const QJsonArray items = m_store.value(QLatin1String("Items")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        for (const QJsonValue &folder : parentFolderIds) {
            if (folder.toObject().value(QLatin1String("Id")) != item.value(QLatin1String("ParentId")))
                continue;
            // The comparison below is between points in time, so the conversion changes the
            // notation and not the outcome. Parsing accepts both the UTC text of createMeeting and
            // text with an offset.
            const QDateTime itemStart =
                QDateTime::fromString(item.value(QLatin1String("Start")).toString(), Qt::ISODateWithMs)
                    .toTimeZone(timeZone());
            const QDateTime itemEnd =
                QDateTime::fromString(item.value(QLatin1String("End")).toString(), Qt::ISODateWithMs)
                    .toTimeZone(timeZone());
            // Strict: a meeting that only touches the period is not in it.
            if ((!start.isValid() || start < itemEnd) && (!end.isValid() || itemStart < end))
                found.append(QJsonObject{{QStringLiteral("Id"), item.value(QLatin1String("Id"))},
                                         {QStringLiteral("ChangeKey"), item.value(QLatin1String("ChangeKey"))}});
        }
    }
    succeed(error);
    return itemsAnswer(found);
}

QJsonObject EwsDemoObject::getItems(const QJsonArray &itemIds, bool, int *error)
{
    QJsonArray found;
    const QJsonArray items = m_store.value(QLatin1String("Items")).toArray();
    // The answer follows the order of the request, and a reference that matches nothing is skipped
    // without an error.
    for (const QJsonValue &requested : itemIds) {
        for (const QJsonValue &item : items) {
            if (sameItem(item.toObject(), requested.toObject()))
                found.append(item);
        }
    }
    succeed(error);
    return itemsAnswer(found);
}

QJsonObject EwsDemoObject::getItemAttendees(const QJsonArray &, int *error)
{
    succeed(error);
    return itemsAnswer({});
}

QJsonObject EwsDemoObject::getUserPhoto(const QString &, int *)
{
    // Leaves the caller's error value as it was, unlike the operations that end in succeed.
    return {};
}

// Stores the meeting without looking for others at the same time, and returns it whole, including
// the Id and ChangeKey that later calls need.
QJsonObject EwsDemoObject::createMeeting(const EWS::MeetingLocation &location, bool, const QDateTime &start,
                                         const QDateTime &end, const QString &subject, const QString &,
                                         const QStringList &, const QStringList &, bool, int *error)
{
    const QJsonObject folder = m_folders.value(location.second);
    const QString organizer = login().split(QLatin1Char('\\')).last() + QLatin1Char('@') + domain();
    QJsonObject item{
        {QStringLiteral("ParentChangeKey"), QStringLiteral("AQAAAA==")},
        {QStringLiteral("Id"), demoBase64(113)},
        {QStringLiteral("ChangeKey"), demoBase64(30)},
        {QStringLiteral("ItemClass"), QStringLiteral("CalendarItem")},
        {QStringLiteral("Subject"), subject},
        {QStringLiteral("Sensitivity"), QStringLiteral("Normal")},
        {QStringLiteral("Culture"), QStringLiteral("ru-RU")},
        {QStringLiteral("UID"), demoHex(56)},
        {QStringLiteral("Start"), demoUtcText(start)},
        {QStringLiteral("End"), demoUtcText(end)},
        {QStringLiteral("LegacyFreeBusyStatus"), QStringLiteral("Busy")},
        {QStringLiteral("Location"), location.first},
        {QStringLiteral("LocationEmail"), location.second},
        {QStringLiteral("IsMeeting"), true},
        {QStringLiteral("MyResponseType"), QStringLiteral("Organizer")},
        {QStringLiteral("IsCancelled"), false},
        {QStringLiteral("Organizer"),
         QJsonObject{{QStringLiteral("Mailbox"), QJsonObject{{QStringLiteral("Name"), QStringLiteral("Resource Delegate")},
                                                             {QStringLiteral("EmailAddress"), organizer}}}}}};
    // A location without a demo folder gives an item with no ParentId. It is stored and getItems
    // can return it, but a search by folder passes it over.
    if (folder.contains(QLatin1String("Id")))
        item.insert(QStringLiteral("ParentId"), folder.value(QLatin1String("Id")));
    // A missing "Items" reads as an empty array, so the first meeting needs no special case. The
    // array is a copy, hence the insert after the append.
    QJsonArray items = m_store.value(QLatin1String("Items")).toArray();
    items.append(item);
    m_store.insert(QStringLiteral("Items"), items);
    succeed(error);
    return itemsAnswer({item});
}

// Ids and periods belong together by position. Returns each matched reference with its new
// ChangeKey, which the caller must use from then on.
QJsonObject EwsDemoObject::updateItemPeriods(const QJsonArray &itemIds, const QList<EWS::Period> &periods,
                                             const QString &, int *error)
{
    QJsonArray updated;
    QJsonArray items = m_store.value(QLatin1String("Items")).toArray();
    for (int i = 0; i < itemIds.size(); ++i) {
        const QJsonObject requested = itemIds.at(i).toObject();
        // A missing period counts as an invalid one: times kept, key changed.
        const EWS::Period period = i < periods.size() ? periods.at(i) : EWS::Period();
        for (int k = 0; k < items.size(); ++k) {
            QJsonObject item = items.at(k).toObject();
            if (!sameItem(item, requested))
                continue;
            // Start and end are handled separately: a period with only a valid end moves the end
            // and keeps the start.
            if (period.first.isValid())
                item.insert(QStringLiteral("Start"), period.first.toString(Qt::ISODateWithMs));
            if (period.second.isValid())
                item.insert(QStringLiteral("End"), period.second.toString(Qt::ISODateWithMs));
            const QString key = demoBase64(30);
            item.insert(QStringLiteral("ChangeKey"), key);
            // Later ids in the same call are compared with this changed copy, so a repeated id
            // with the old key no longer matches.
            items[k] = item;
            QJsonObject answer = requested;
            answer.insert(QStringLiteral("ChangeKey"), key);
            updated.append(answer);
        }
        m_store.insert(QStringLiteral("Items"), items);
    }
    succeed(error);
    return itemsAnswer(updated);
}

QJsonObject EwsDemoObject::acceptItems(const QJsonArray &, bool, const QString &, int *error)
{
    // Reports success and leaves the stored items as they are.
    succeed(error);
    return {};
}

// Returns the references that matched, in the order of the request; the others are ignored.
// cancelCalendarItems and deleteItems both remove through here.
QJsonArray EwsDemoObject::removeItems(const QJsonArray &itemIds)
{
    QJsonArray removed;
    QJsonArray items = m_store.value(QLatin1String("Items")).toArray();
    for (const QJsonValue &requested : itemIds) {
        // Runs backwards because removeAt moves the later elements down; going forwards would skip
        // the one after each removal.
        for (int k = items.size() - 1; k >= 0; --k) {
            if (sameItem(items.at(k).toObject(), requested.toObject())) {
                items.removeAt(k);
                removed.append(requested);
            }
        }
    }
    if (!removed.isEmpty())
        m_store.insert(QStringLiteral("Items"), items);
    return removed;
}

QJsonObject EwsDemoObject::cancelCalendarItems(const QJsonArray &itemIds, bool, const QString &, int *error)
{
    const QJsonArray removed = removeItems(itemIds);
    succeed(error);
    return itemsAnswer(removed);
}

// Removes just as cancelCalendarItems does but answers with an empty object, so the caller cannot
// tell which references matched.
QJsonObject EwsDemoObject::deleteItems(const QJsonArray &itemIds, bool, const QString &, int *error)
{
    removeItems(itemIds);
    succeed(error);
    return {};
}

} // namespace Quor::Ferlo::Logic::Entities
