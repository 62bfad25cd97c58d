/*
 * Runs a mosquitto process of its own on loopback, with a configuration written to the object's
 * folder from the options. start() picks the ports, writes the file, launches the broker and waits
 * until it accepts connections; the destructor kills it. publish() runs the command line client
 * with the arguments that fit this broker.
 */
#include "support/privatebroker.h"

#include "support/network.h"

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

namespace TestSupport {

PrivateBroker::PrivateBroker()
    : PrivateBroker(Options{})
{
}

PrivateBroker::PrivateBroker(const Options &options)
    : m_options(options)
{
    // Errors and log output share one channel, so the warning in start() can show both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

PrivateBroker::~PrivateBroker()
{
    kill();
}

QString PrivateBroker::writeConfig()
{
    const QString path = m_dir.filePath("mosquitto.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QTextStream out(&file);
    // As root mosquitto drops to its own user, which cannot read our private folder.
    if (::geteuid() == 0)
        out << "user root\n";
    // Keeps the login settings below common to both listeners.
    out << "per_listener_settings false\n";
    out << "persistence false\n";
    out << "log_dest stdout\n";
    out << "listener " << m_port << " 127.0.0.1\n";
    if (!m_options.certFile.isEmpty()) {
        // The certificate lines that follow apply to the listener named last, so the plain port
        // stays without TLS.
        out << "listener " << m_tlsPort << " 127.0.0.1\n";
        out << "certfile " << m_options.certFile << "\n";
        out << "keyfile " << m_options.keyFile << "\n";
        if (!m_options.caFile.isEmpty())
            out << "cafile " << m_options.caFile << "\n";
    }
    if (!m_options.user.isEmpty()) {
        const QString passwords = m_dir.filePath("passwords");
        // Must finish before the broker starts, which reads the file it creates.
        QProcess::execute("mosquitto_passwd", {"-b", "-c", passwords, m_options.user, m_options.password});
        out << "allow_anonymous false\n";
        out << "password_file " << passwords << "\n";
    } else {
        out << "allow_anonymous true\n";
    }
    out << m_options.extraConfig << "\n";
    return path;
}

bool PrivateBroker::start(int timeoutMs)
{
    if (isRunning())
        return true;
    if (QStandardPaths::findExecutable("mosquitto").isEmpty()
        && !QFile::exists("/usr/sbin/mosquitto"))
        return false;
    // Chosen once and then kept, so a broker started again after kill() is found on the same port.
    if (m_port == 0)
        m_port = freePort();
    if (!m_options.certFile.isEmpty() && m_tlsPort == 0)
        m_tlsPort = freePort();
    const QString config = writeConfig();
    const QString program = QFile::exists("/usr/sbin/mosquitto") ? QStringLiteral("/usr/sbin/mosquitto")
                                                                 : QStringLiteral("mosquitto");
    m_process.start(program, {"-c", config});
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    // A started process is not yet listening, so the plain port is tried until it answers.
    if (!waitForPort(m_port, timeoutMs)) {
        qWarning("mosquitto did not start: %s", m_process.readAll().constData());
        kill();
        return false;
    }
    return true;
}

void PrivateBroker::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits for the process to end, so that its port is released before a restart.
        m_process.waitForFinished(3000);
    }
}

bool PrivateBroker::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QStringList PrivateBroker::clientArguments() const
{
    QStringList args{"-h", host(), "-p", QString::number(m_port)};
    if (!m_options.user.isEmpty())
        args << "-u" << m_options.user << "-P" << m_options.password;
    return args;
}

bool PrivateBroker::publish(const QStringList &arguments, int timeoutMs) const
{
    QProcess pub;
    pub.start("mosquitto_pub", clientArguments() + arguments);
    if (!pub.waitForFinished(timeoutMs))
        return false;
    // A client that crashed or reported an error counts as a failure too.
    return pub.exitStatus() == QProcess::NormalExit && pub.exitCode() == 0;
}

} // namespace TestSupport
