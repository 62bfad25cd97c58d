/*
 * Reads and writes the self-description of a server and merges discovery replies into the list of
 * found servers. A reply enters at mergeDiscoveryReply, which checks kdp, fills a NeskInfo while
 * collecting the read reports, checks the listen entries and then calls updateList for each
 * position. updateList builds the list entry from the saved records, not from the reply's own
 * JSON, and markFitness completes it. Entries are told apart by their hardware part alone.
 */
#include "bam/neskinfo/neskinfo.h"

#include "app/enumhelpers.h"
#include "app/readreports.h"
#include "bam/bamnode.h"
#include "json/jsonreaders.h"

#include <QStringList>

#include <cmath>

namespace Quor::Ferlo {

namespace {

QString addressText(const QHostAddress &address)
{
    return address.isNull() ? QString() : address.toString();
}

// An empty list leaves its key out instead of writing an empty array.
template<typename T>
void writeList(const JsonRecordList<T> &list, QJsonObject &object, const char *key)
{
    if (!list.isEmpty())
        writeJsonObjectList(list, object, key, list.size());
}

QJsonValue hardwareOf(const QJsonObject &entry)
{
    // A missing hardware part is turned into null, so it compares equal to an explicit null. All
    // servers that send no hardware therefore share one list entry. A level that is no object
    // reads as an empty one, so the chain needs no checks.
    const QJsonValue hardware = entry.value(QLatin1String("info")).toObject().value(QLatin1String("hardware"));
    return hardware.isUndefined() ? QJsonValue() : hardware;
}

// Why a listen entry that read without reports cannot be listed: the reader
// takes an address that is no IP address as null and keeps the low bits of a
// port out of range, both silently. Empty when every entry can be.
QString listenFault(const NeskInfo::Server &server, const QJsonArray &listen)
{
    // The records and the raw array are walked by the same index, so listen must be the array that
    // server was filled from.
    for (int i = 0; i < server.listen.size(); ++i) {
        const NeskInfo::Server::Entry *entry = server.listen.at(i).constData();
        if (!entry)
            continue;
        if (entry->address.isNull())
            return QStringLiteral("listen entry %1 has no IP address").arg(i);
        // The raw number is needed because the record's port is already cut to 16 bits: 65616
        // would stand there as a plausible 80. A value that is no number reads as 0 and fails the
        // range; 80.5 is within the range but fails the floor test.
        const double port = listen.at(i).toObject().value(QLatin1String("port")).toDouble();
        if (!(port >= 1 && port <= 65535 && std::floor(port) == port))
            return QStringLiteral("listen entry %1 has port %2, not 1-65535").arg(i).arg(port, 0, 'g', 12);
    }
    return QString();
}

} // namespace

void NeskInfo::Server::Entry::fill(const QJsonObject &object)
{
    address = readJsonValue<QHostAddress>(object, "address", true);
    port = readJsonValue<quint16>(object, "port", true);
    service = readJsonValue<Service::Enum>(object, "service", true);
    protocol = readJsonValue<Protocol::Enum>(object, "protocol", true);
}

QJsonObject NeskInfo::Server::Entry::save() const
{
    // Service and protocol are written as key texts, and markFitness relies on this when it
    // compares the service with "kiro3".
    return QJsonObject{{QStringLiteral("address"), addressText(address)},
                       {QStringLiteral("port"), int(port)},
                       {QStringLiteral("service"), enumValueToKey(service)},
                       {QStringLiteral("protocol"), enumValueToKey(protocol)}};
}

void NeskInfo::Server::fill(const QJsonObject &object)
{
    date = readJsonValue<QDateTime>(object, "date", true);
    build = readJsonValue<QJsonValue>(object, "build", true);
    version = readJsonValue<QString>(object, "version", true);
    Bam::readOptionalRecords(listen, object, "listen");
}

QJsonObject NeskInfo::Server::save() const
{
    QJsonObject object{{QStringLiteral("date"), date.toLocalTime().toString(Qt::ISODate)},
                       {QStringLiteral("build"), build},
                       {QStringLiteral("version"), version}};
    writeList(listen, object, "listen");
    return object;
}

void NeskInfo::Project::fill(const QJsonObject &object)
{
    id = readJsonValue<qint32>(object, "id", true);
    name = readJsonValue<QString>(object, "name", true);
    title = readJsonValue<QString>(object, "title", true);
    version = readJsonValue<qint32>(object, "version", true);
}

QJsonObject NeskInfo::Project::save() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("version"), version}};
}

void NeskInfo::Hardware::Entry::fill(const QJsonObject &object)
{
    ip = readJsonValue<QHostAddress>(object, "ip", true);
}

QJsonObject NeskInfo::Hardware::Entry::save() const
{
    return QJsonObject{{QStringLiteral("ip"), addressText(ip)}};
}

void NeskInfo::Hardware::fill(const QJsonObject &object)
{
    Bam::readOptionalRecords(interfaces, object, "interfaces");
}

QJsonObject NeskInfo::Hardware::save() const
{
    QJsonObject object;
    writeList(interfaces, object, "interfaces");
    return object;
}

void NeskInfo::fill(const QJsonObject &object)
{
    kdp = readJsonValue<QString>(object, "kdp", true);
    Bam::readOptionalRecord(server, object, "server");
    Bam::readOptionalRecord(project, object, "project");
    Bam::readOptionalRecord(hardware, object, "hardware");
}

QJsonObject NeskInfo::save() const
{
    QJsonObject object{{QStringLiteral("kdp"), kdp}};
    if (server)
        object.insert(QStringLiteral("server"), server->save());
    if (project)
        object.insert(QStringLiteral("project"), project->save());
    if (hardware)
        object.insert(QStringLiteral("hardware"), hardware->save());
    return object;
}

void NeskInfo::updateList(const QDateTime &time, int position, QJsonArray &list, bool *changed) const
{
    Q_ASSERT(server && position >= 0 && position < server->listen.size());
    // Q_ASSERT is compiled out of release builds, so the same condition is tested again and a bad
    // call leaves the list alone.
    if (!server || position < 0 || position >= server->listen.size())
        return;
    const Server::Entry *listenEntry = server->listen.at(position).constData();
    if (!listenEntry)
        return;
    if (listenEntry->service != Service::kiro3 || listenEntry->protocol != Protocol::tcp)
        return;

    QJsonObject candidate = listenEntry->save();
    // The whole description goes in, with all its listen entries, and it must be there before
    // markFitness and hardwareOf, which both read from "info".
    candidate.insert(QStringLiteral("info"), save());
    candidate.insert(QStringLiteral("dt"), time.toString(Qt::ISODate));
    markFitness(candidate);

    const QJsonValue hardwareValue = hardwareOf(candidate);
    bool matched = false;
    // The loop runs on after a match, so each entry with this hardware is replaced. When one
    // server has kiro3/tcp endpoints at positions 0 and 2, the first call adds the entry and the
    // second overwrites it: the last endpoint stays. Arrays compare in order, so the same
    // interfaces listed in another order count as different hardware.
    for (int i = 0; i < list.size(); ++i) {
        if (hardwareOf(list.at(i).toObject()) == hardwareValue) {
            list[i] = candidate;
            matched = true;
        }
    }
    if (!matched)
        list.prepend(candidate);
    // The flag is only raised here and not reset, so one variable can gather the result of several
    // calls.
    if (changed)
        *changed = true;
}

// Works on the JSON form alone and needs "info" in the entry. Missing levels read as empty objects
// or arrays, which ends in isFine false and an empty hi.
void markFitness(QJsonObject &entry)
{
    const QJsonObject info = entry.value(QLatin1String("info")).toObject();
    const QJsonArray interfaces =
        info.value(QLatin1String("hardware")).toObject().value(QLatin1String("interfaces")).toArray();
    const QJsonArray listen = info.value(QLatin1String("server")).toObject().value(QLatin1String("listen")).toArray();

    QStringList ips;
    for (const QJsonValue &item : interfaces)
        ips.append(item.toObject().value(QLatin1String("ip")).toString());

    bool fine = false;
    for (const QJsonValue &item : listen) {
        const QJsonObject endpoint = item.toObject();
        if (endpoint.value(QLatin1String("service")).toString() != QLatin1String("kiro3"))
            continue;
        const QJsonValue address = endpoint.value(QLatin1String("address"));
        // Without the string tests here and on ip below, a missing address and a missing ip would
        // both read as empty text and count as a match.
        if (!address.isString())
            continue;
        for (const QJsonValue &iface : interfaces) {
            const QJsonValue ip = iface.toObject().value(QLatin1String("ip"));
            if (ip.isString() && ip.toString() == address.toString())
                fine = true;
        }
    }
    entry.insert(QStringLiteral("isFine"), fine);
    entry.insert(QStringLiteral("hi"), fine ? QString() : ips.join(QStringLiteral(", ")));
}

bool mergeDiscoveryReply(const QJsonObject &reply, const QDateTime &time, QJsonArray &list, QString *fault)
{
    // Cleared before the first return, so a text left from an earlier reply cannot pass for the
    // reason of this one.
    if (fault)
        fault->clear();
    // Another version may be built otherwise: it is not read at all.
    if (reply.value(QLatin1String("kdp")) != QJsonValue(QStringLiteral("1.0")))
        return false;
    NeskInfo info;
    QString why;
    {
        // The inner block confines the collector to this one fill; the summary has to be taken
        // while it still exists.
        const ReadReports::Collector reports;
        info.fill(reply);
        why = reports.summary();
    }
    // The listen check waits for a reading without reports and a server to look at, and a read
    // fault takes precedence over a listen fault.
    if (why.isEmpty() && info.server) {
        const QJsonArray listen =
            reply.value(QLatin1String("server")).toObject().value(QLatin1String("listen")).toArray();
        why = listenFault(*info.server, listen);
    }
    if (!why.isEmpty()) {
        if (fault)
            *fault = why;
        return false;
    }
    if (!info.server)
        return false;
    bool changed = false;
    // The loop bounds meet the position rule of updateList. One changing call is enough for true;
    // an empty listen list gives false.
    for (int i = 0; i < info.server->listen.size(); ++i)
        info.updateList(time, i, list, &changed);
    return changed;
}

} // namespace Quor::Ferlo
