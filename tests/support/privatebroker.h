#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// A mosquitto broker of the test's own on a free loopback port, with a
// generated configuration, so broker tests never share state. Stopped (and its
// folder removed) on destruction.
class PrivateBroker
{
public:
    struct Options
    {
        // Password authentication: one user, anonymous access refused.
        QString user;
        QString password;
        // TLS listener: PEM files of the server's certificate and key. When set,
        // the broker also listens for TLS on tlsPort().
        QString certFile;
        QString keyFile;
        QString caFile;
        // Extra lines appended to the configuration.
        QString extraConfig;
    };

    PrivateBroker();
    explicit PrivateBroker(const Options &options);
    ~PrivateBroker();
    PrivateBroker(const PrivateBroker &) = delete;
    PrivateBroker &operator=(const PrivateBroker &) = delete;

    // Starts the broker and waits until it accepts connections.
    bool start(int timeoutMs = 5000);
    // Kills the broker (SIGKILL): clients see the connection drop.
    void kill();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QString folder() const { return m_dir.path(); }
    const Options &options() const { return m_options; }

    // Runs mosquitto_pub against this broker with the given extra arguments
    // (e.g. {"-t", topic, "-m", text, "-r"}); true when it exited 0.
    bool publish(const QStringList &arguments, int timeoutMs = 5000) const;
    // Arguments that point a mosquitto client at this broker (host, port, credentials).
    QStringList clientArguments() const;

private:
    QString writeConfig();

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
};

} // namespace TestSupport
