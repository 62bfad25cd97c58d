#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

namespace Quor::Ferlo::Engine {

// Finds the installation's servers on the local network: probes a broadcast
// address with "KDP1" every ten seconds and lists the servers that answer
// (one entry per server, see NeskInfo::updateList), dropping a server once
// it has been silent for more than fifteen seconds. Created by the
// find-server bar, which shows `servers` and lets the user pick a line of
// `interfaces`.
//
// Replies arrive unauthenticated: their fields are shown, never trusted.
// A datagram longer than MaxDatagramSize is dropped, and a new server is not
// listed while MaxServers are. A reply that does not read whole lists
// nothing (mergeDiscoveryReply); its sender is told in one warning per
// search, and only the first MaxToldSenders senders of a search are: anyone
// can send these, from any address, as often as they like.
//
// Settings (pavik.conf, read once at construction):
//   Discovery/Address  host address to probe instead of the machine's
//                      broadcast addresses; when set, it is the only entry
//                      of `interfaces`. Default: unset.
//   Discovery/Port     UDP port bound locally and probed, 1..65535.
//                      Default: 55555.
// A value that does not parse is reported and its default is used.
//
// Everything runs on the thread that owns the finder.
class ServerFinder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ServerFinder")
    Q_PROPERTY(QStringList interfaces READ interfaces NOTIFY interfacesChanged)
    Q_PROPERTY(QJsonArray servers READ servers NOTIFY serversChanged)
    // The first probe of a search waits for its answers: the bar says it
    // searches, then lists what answered or that nothing did.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)

public:
    static constexpr quint16 DefaultPort = 55555;
    static constexpr int ProbeIntervalMs = 10000;
    static constexpr qint64 MaxAgeSeconds = 15;
    static constexpr qint64 MaxDatagramSize = 8192;
    static constexpr int MaxServers = 64;
    static constexpr int MaxToldSenders = 64;
    // How long a search counts as running after its first probe.
    static constexpr int AnswerWindowMs = 3000;

    using Clock = std::function<QDateTime()>;

    explicit ServerFinder(QObject *parent = nullptr);
    ~ServerFinder() override;

    // Broadcast addresses (or the configured address) as text; fixed at construction.
    QStringList interfaces() const { return m_interfaces; }
    // Found servers, newest first.
    QJsonArray servers() const { return m_servers; }
    bool searching() const { return m_answerWindow.isActive(); }

    // The address being probed; null while idle.
    QHostAddress address() const { return m_address; }
    // The port bound and probed.
    quint16 port() const { return m_port; }
    // The local port the socket holds; 0 when the bind failed.
    quint16 boundPort() const { return m_socket.localPort(); }

    // For tests: a shorter probe interval (takes effect at once when
    // searching) and a replacement of the local clock that stamps and ages
    // entries. The defaults are ProbeIntervalMs and the current local time.
    void setProbeInterval(int ms);
    void setClock(Clock clock);

public slots:
    // Reads every waiting datagram; ends with one serversChanged.
    void readPendingDatagrams();
    // Sends one probe and drops entries silent for more than MaxAgeSeconds.
    void sendBroadcast();
    // Empties the list and probes the address at this index of
    // `interfaces` from now on; an index outside the list is ignored.
    void startSearch(int _index);

signals:
    void interfacesChanged();
    void serversChanged();
    void searchingChanged();

private:
    bool processReply(const QByteArray &datagram, const QHostAddress &sender);
    void tellFault(const QHostAddress &sender, const QString &fault);

    QHostAddress m_address;
    QTimer m_timer;
    QTimer m_answerWindow;
    QStringList m_interfaces;
    QJsonArray m_servers;
    QUdpSocket m_socket;
    // Senders of faulty replies told in this search.
    QSet<QString> m_toldSenders;
    bool m_toldMoreSenders = false;

    quint16 m_port = DefaultPort;
    int m_interval = ProbeIntervalMs;
    Clock m_clock;
};

} // namespace Quor::Ferlo::Engine
