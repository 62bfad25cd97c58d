/*
 * Finds servers on the local network by sending a short UDP probe at intervals and collecting the
 * JSON replies in m_servers. A search targets one address of m_interfaces: startSearch empties the
 * list, sends the first probe and starts the timer that repeats it. Replies come in through the
 * same socket, pass from readPendingDatagrams to processReply and are merged into the list, while
 * each probe also drops entries that have grown too old. The answer window is a separate
 * single-shot timer that marks only the start of a search, so later probes do not reopen it.
 */
#include "engine/serverfinder.h"

#include "app/utilities.h"
#include "bam/neskinfo/neskinfo.h"
#include "system/coreoptions.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSettings>
#include <QTextCodec>

namespace Quor::Ferlo::Engine {

namespace {

const char s_probe[] = "KDP1";
// Leaves out the array's terminating zero: four bytes go out, and the same four are compared when
// a probe comes back.
const int s_probeSize = 4;

// IPv4 broadcast addresses of the machine's interfaces, loopback excluded.
// Interfaces that are down still count; duplicates stay.
QStringList broadcastAddresses()
{
    QStringList result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : all) {
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress broadcast = entry.broadcast();
            const QString text = broadcast.toString();
            if (text.isEmpty() || broadcast.isLoopback())
                continue;
            result.append(text);
        }
    }
    return result;
}

// Servers send JSON in UTF-8; a reply that is not valid UTF-8 is read as
// Latin-1, as older servers' replies always were.
QString replyText(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a sequence cut off at the end: a reply ending in the lone byte 0xE9
    // has one, so it is read as Latin-1, where that byte is "é".
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

// A bad port setting keeps the default port, and a bad address falls back to the interfaces'
// broadcast addresses. The first search starts in here, before a caller can connect to the
// signals, so its first state has to be read rather than awaited.
ServerFinder::ServerFinder(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    QSettings settings(System::CoreOptions::settingsFileName(), QSettings::IniFormat);
    const QVariant portValue = settings.value(QStringLiteral("Discovery/Port"));
    if (portValue.isValid()) {
        bool ok = false;
        const int port = portValue.toString().trimmed().toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            m_port = quint16(port);
        else
            qWarning().noquote() << "Discovery/Port is not a port:" << portValue.toString();
    }
    const QString target = settings.value(QStringLiteral("Discovery/Address")).toString().trimmed();
    QHostAddress targetAddress;
    if (!target.isEmpty() && !targetAddress.setAddress(target))
        qWarning().noquote() << "Discovery/Address is not a host address:" << target;

    // A failed bind is not reported: no reply arrives and the list stays empty.
    m_socket.bind(QHostAddress::Any, m_port, QAbstractSocket::ShareAddress);
    connect(&m_socket, &QUdpSocket::readyRead, this, &ServerFinder::readPendingDatagrams);
    connect(&m_timer, &QTimer::timeout, this, &ServerFinder::sendBroadcast);
    m_answerWindow.setSingleShot(true);
    connect(&m_answerWindow, &QTimer::timeout, this, &ServerFinder::searchingChanged);

    m_interfaces = targetAddress.isNull() ? broadcastAddresses() : QStringList{targetAddress.toString()};
    if (!m_interfaces.isEmpty())
        startSearch(0);
}

ServerFinder::~ServerFinder() = default;

// At least 1 ms, since a zero timer would fire on every pass of the event loop. A running timer
// restarts from now with the new interval; an open answer window keeps its length.
void ServerFinder::setProbeInterval(int ms)
{
    m_interval = qMax(1, ms);
    if (m_timer.isActive())
        m_timer.start(m_interval);
}

void ServerFinder::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

void ServerFinder::startSearch(int _index)
{
    // An index out of range leaves a running search as it is.
    if (_index < 0 || _index >= m_interfaces.size())
        return;
    m_servers = QJsonArray();
    emit serversChanged();
    m_toldSenders.clear();
    m_toldMoreSenders = false;
    m_address = QHostAddress(m_interfaces.at(_index));
    // Read before the window restarts, so that a search begun while another is still open does not
    // announce a change.
    const bool wasSearching = searching();
    m_answerWindow.start(qMin(AnswerWindowMs, m_interval));
    if (!wasSearching)
        emit searchingChanged();
    sendBroadcast();
    m_timer.start(m_interval);
}

void ServerFinder::sendBroadcast()
{
    // A failed send is not reported: that probe simply gets no answers.
    if (!m_address.isNull())
        m_socket.writeDatagram(s_probe, s_probeSize, m_address, m_port);

    // An entry stamped in the future never ages out.
    const QDateTime now = m_clock();
    bool removed = false;
    // The index moves on only when nothing was removed, as removeAt shifts the next entry into its
    // place.
    for (int i = 0; i < m_servers.size();) {
        const QDateTime stamp =
            QDateTime::fromString(m_servers.at(i).toObject().value(QLatin1String("dt")).toString(), Qt::ISODate);
        // An entry exactly MaxAgeSeconds old stays, and so does one whose stamp cannot be read.
        if (stamp.isValid() && stamp.secsTo(now) > MaxAgeSeconds) {
            m_servers.removeAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        emit serversChanged();
}

void ServerFinder::readPendingDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        const qint64 size = m_socket.pendingDatagramSize();
        if (size < 0 || size > MaxDatagramSize) {
            // Reading a single byte takes the whole datagram off the queue; the rest of it is
            // lost.
            char discard;
            if (m_socket.readDatagram(&discard, 1) < 0)
                break;
            continue;
        }
        QByteArray datagram(int(size), Qt::Uninitialized);
        QHostAddress sender;
        if (m_socket.readDatagram(datagram.data(), size, &sender) < 0)
            break;
        // The text ends at the first zero byte, so a probe or a reply sent with its terminator is
        // still recognised.
        const int end = datagram.indexOf('\0');
        if (end >= 0)
            datagram.truncate(end);
        // Probes, our own included: the socket receives its own broadcasts.
        if (datagram == QByteArray(s_probe, s_probeSize))
            continue;
        if (processReply(datagram, sender))
            emit serversChanged();
    }
    emit serversChanged();
}

// True when the list was replaced, which the caller then announces. Data that is not a JSON object
// is dropped without a word; only a refusal for which the merge gives a reason is logged.
bool ServerFinder::processReply(const QByteArray &datagram, const QHostAddress &sender)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(replyText(datagram).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // The merge works on a copy, so a refused reply leaves the list untouched.
    QJsonArray merged = m_servers;
    QString fault;
    if (!mergeDiscoveryReply(document.object(), m_clock(), merged, &fault)) {
        if (!fault.isEmpty())
            tellFault(sender, fault);
        return false;
    }
    // A full list still refreshes its servers but takes no new one.
    if (merged.size() > m_servers.size() && merged.size() > MaxServers)
        return false;
    m_servers = merged;
    return true;
}

// Logs one warning per sender and search, for at most MaxToldSenders senders, then a single line
// for all others. This bounds both the log and the set, however many addresses send faulty
// answers.
void ServerFinder::tellFault(const QHostAddress &sender, const QString &fault)
{
    // Bound to the dual-stack any address, the socket may give an IPv4
    // sender in its IPv6 form.
    bool isIPv4 = false;
    const quint32 ipv4 = sender.toIPv4Address(&isIPv4);
    const QString name = isIPv4 ? QHostAddress(ipv4).toString() : sender.toString();
    if (m_toldSenders.contains(name))
        return;
    if (m_toldSenders.size() >= MaxToldSenders) {
        if (!m_toldMoreSenders)
            qWarning().noquote() << QStringLiteral("Faulty discovery answers from more than %1 senders: "
                                                   "the others are not told until the next search")
                                        .arg(MaxToldSenders);
        m_toldMoreSenders = true;
        return;
    }
    m_toldSenders.insert(name);
    // The reason may quote a key from the datagram.
    qWarning().noquote() << QStringLiteral("Discovery answer from %1 is not listed: %2")
                                .arg(name, loggedExcerpt(fault, 240));
}

} // namespace Quor::Ferlo::Engine
