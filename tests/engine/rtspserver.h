#pragma once

#include <QByteArray>
#include <QColor>
#include <QProcess>
#include <QString>
#include <QVector>
#include <QtTest>

// The local RTSP server of rtsp_test_server.py (GStreamer) on a loopback port.
class RtspServer
{
public:
    // One opening a client began (its OPTIONS request): the path and the
    // server's monotonic clock in ms.
    struct Try
    {
        QString path;
        qint64 atMs;
    };

    // A server that neither answers nor exits in this long hangs. Its quiet
    // start takes well under a second; a busy machine starts it later, and
    // the wait follows the server, so this is only the guard against a hang.
    static constexpr int hangLimitMs = 90000;

    // On a free loopback port (freeServicePort()), or on the given one.
    explicit RtspServer(quint16 port = 0);
    ~RtspServer();
    RtspServer(const RtspServer &) = delete;
    RtspServer &operator=(const RtspServer &) = delete;

    // Starts the server on port() and waits until it answers an RTSP
    // request there. On failure error() says why; unavailable() when this
    // machine lacks what the server needs (the GStreamer bindings or
    // elements), the one reason a test may skip. Until the server first
    // ran, a free port that another process took meanwhile is given up for
    // another one; a restart keeps its port.
    bool start();
    bool unavailable() const { return m_unavailable; }
    // Closes every client's connection and keeps listening, as a camera
    // whose connection drops and that is there again at once; returns once
    // the server has done it.
    bool dropClients();
    // The streams go (every connection closes, every path answers "not
    // found" while the server still sees each try), or come back. Returns
    // once the server has done it; *atMs is when, on the server's clock.
    bool setAway(bool away, qint64 *atMs = nullptr);
    // The openings the server saw since it last started, of one path or of
    // all, in order.
    QVector<Try> tries(const QString &path = QString());
    // SIGKILL: clients see the connection drop, new ones are refused.
    void kill();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

private:
    bool startOnce(bool *portTaken);
    bool answersOptions(int timeoutMs);
    // What the server printed so far (its "READY", "DROPPED" lines).
    QByteArray output();

    QProcess m_process;
    quint16 m_port;
    bool m_fixedPort;
    bool m_unavailable = false;
    bool m_away = false;
    QString m_error;
    QByteArray m_output;
};

// A TCP port on the loopback address that was free a moment ago, taken
// below the range the system gives outgoing connections (so that none takes
// it while a server is down between two runs) and away from the ports below
// 10000, where the README's and other programs' servers live.
quint16 freeServicePort();

// Starts the server for the test function it stands in: skips the test
// when this machine cannot run the server, fails it when the server does
// not come up.
#define PAVIK_START_RTSP_SERVER(server)                                                    \
    do {                                                                                   \
        if (!(server).start()) {                                                           \
            if ((server).unavailable())                                                    \
                QSKIP(qPrintable((server).error()));                                       \
            QFAIL(qPrintable("RTSP test server did not start: " + (server).error()));      \
        }                                                                                  \
    } while (false)

// The seven bars across the top two thirds of videotestsrc's SMPTE pattern
// (white, yellow, cyan, green, magenta, red, blue).
QVector<QColor> smpteBars();
// Whether a decoded colour is near the expected one in each channel.
bool nearColour(const QColor &actual, const QColor &expected, int tolerance = 60);
