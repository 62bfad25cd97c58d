#include "support/privatepulse.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace TestSupport {

PrivatePulse::~PrivatePulse()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString PrivatePulse::start()
{
    const QString program = QStandardPaths::findExecutable("pulseaudio");
    if (program.isEmpty())
        return "pulseaudio is not installed";
    const QString socket = m_dir.path() + "/native";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_RUNTIME_PATH", m_dir.path());
    environment.insert("PULSE_STATE_PATH", m_dir.path());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                              "--use-pid-file=no", "--log-target=stderr", "--log-level=error",
                              "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                              "--load=module-null-sink sink_name=test_null",
                              "--load=module-always-sink"});
    if (!m_process.waitForStarted(10000))
        return "pulseaudio did not start: " + m_process.errorString();
    // Waits without the event loop: a window test starts its server while
    // the previous window's deferred deletions are still queued.
    for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i) {
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(50))
            return "pulseaudio ended at once";
    }
    if (!QFileInfo::exists(socket))
        return "pulseaudio made no socket";
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    return QString();
}

} // namespace TestSupport
