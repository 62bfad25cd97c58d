#pragma once

#include <QColor>
#include <QProcess>
#include <QString>
#include <QVector>

// The local RTSP server of rtsp_test_server.py (GStreamer) on a loopback port.
class RtspServer
{
public:
    // On a free loopback port, or on the given one.
    explicit RtspServer(quint16 port = 0);
    ~RtspServer();
    RtspServer(const RtspServer &) = delete;
    RtspServer &operator=(const RtspServer &) = delete;

    // Starts the server on port() and waits until it listens. On failure
    // error() says why (missing GStreamer bindings or plugins, no port).
    bool start(int timeoutMs = 20000);
    // SIGKILL: clients see the connection drop.
    void kill();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

private:
    QProcess m_process;
    quint16 m_port;
    QString m_error;
};

// The seven bars across the top two thirds of videotestsrc's SMPTE pattern
// (white, yellow, cyan, green, magenta, red, blue).
QVector<QColor> smpteBars();
// Whether a decoded colour is near the expected one in each channel.
bool nearColour(const QColor &actual, const QColor &expected, int tolerance = 60);
