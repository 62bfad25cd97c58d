#pragma once

#include "bam/neskinfo/neskenums.h"
#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonValue>
#include <QSharedDataPointer>
#include <QString>

namespace Quor::Ferlo {

// The self-description of a Nesk server, from a discovery reply or a server
// device's property. It arrives unauthenticated: its texts are for display
// and for telling servers apart, never for deciding what a user may do.
// Users accept a description only when kdp is exactly "1.0".
class NeskInfo : public JsonItem, public JsonObject<NeskInfo>
{
public:
    class Server : public JsonItem, public JsonObject<Server>
    {
    public:
        // One endpoint the server listens on.
        class Entry : public JsonItem, public JsonObject<Entry>
        {
        public:
            void fill(const QJsonObject &object) override;
            QJsonObject save() const override;

            QHostAddress address;                 // "address", required
            quint16 port = 0;                     // "port", required
            Service::Enum service = Service::kiro3;   // "service", required
            Protocol::Enum protocol = Protocol::tcp; // "protocol", required
        };

        void fill(const QJsonObject &object) override;
        // "date" in local time without milliseconds; "listen" only when not empty.
        QJsonObject save() const override;

        QDateTime date;           // "date", required
        QJsonValue build;         // "build", required, kept as read
        QString version;          // "version", required
        JsonRecordList<Entry> listen; // "listen", when present and not null
    };

    class Project : public JsonItem, public JsonObject<Project>
    {
    public:
        void fill(const QJsonObject &object) override;
        QJsonObject save() const override;

        qint32 id = 0;      // "id", required
        QString name;       // "name", required
        QString title;      // "title", required
        qint32 version = 0; // "version", required
    };

    class Hardware : public JsonItem, public JsonObject<Hardware>
    {
    public:
        class Entry : public JsonItem, public JsonObject<Entry>
        {
        public:
            void fill(const QJsonObject &object) override;
            QJsonObject save() const override;

            QHostAddress ip; // "ip", required
        };

        void fill(const QJsonObject &object) override;
        // "interfaces" only when not empty.
        QJsonObject save() const override;

        JsonRecordList<Entry> interfaces; // "interfaces", when present and not null
    };

    // Never throws. A part present and not null replaces the previous one.
    void fill(const QJsonObject &object) override;
    // "kdp" always, each part only when set.
    QJsonObject save() const override;

    // Whether users accept the description.
    bool isSupported() const { return kdp == QLatin1String("1.0"); }

    // Merges listen entry position of server into list: kiro3/tcp endpoints
    // only, one list entry per distinct hardware part (replaced in place, a
    // new one goes to the front). Raises *changed when the list changed. An
    // empty slot at position changes nothing. Requires server to be set and
    // position to lie within its listen list.
    void updateList(const QDateTime &time, int position, QJsonArray &list, bool *changed = nullptr) const;

    QString kdp;                         // "kdp", required
    QSharedDataPointer<Server> server;   // "server"
    QSharedDataPointer<Project> project; // "project"
    QSharedDataPointer<Hardware> hardware; // "hardware"
};

// Sets "isFine" on a found-servers entry (the server listens for kiro3 on one
// of its own interface addresses) and "hi" (empty when fine, otherwise the
// interface addresses joined by ", ").
void markFitness(QJsonObject &entry);

// What the server finder does with one discovery reply: a supported
// description with listen entries is merged at every listen position, in
// order. Returns whether the list changed.
//
// A reply comes from anyone on the network, so it is merged only when it
// reads whole: a member of the wrong kind, a missing one or an unknown key
// anywhere in it, or a listen entry without an IP address or a port in
// 1-65535, keeps the whole reply out of the list, and *fault (when given)
// says why. The reader's own reports are kept out of the log: the caller
// decides how often to tell. A reply of another version, or without a
// server or listen entries, is left out with *fault empty.
bool mergeDiscoveryReply(const QJsonObject &reply, const QDateTime &time, QJsonArray &list, QString *fault = nullptr);

} // namespace Quor::Ferlo
