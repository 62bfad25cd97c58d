#include "rtspserver.h"

#include "support/network.h"

#include <QDeadlineTimer>

RtspServer::RtspServer(quint16 port)
    : m_port(port ? port : TestSupport::freePort())
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

RtspServer::~RtspServer()
{
    kill();
}

bool RtspServer::start(int timeoutMs)
{
    m_error.clear();
    // Debian's own interpreter: the GStreamer bindings are installed for it.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PAVIK_RTSP_SERVER_SCRIPT), QString::number(m_port)});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot run /usr/bin/python3: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(100);
        output += m_process.readAllStandardOutput();
        if (output.contains("READY"))
            return TestSupport::waitForPort(m_port, int(qMax<qint64>(deadline.remainingTime(), 1000)));
    }
    m_error = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    if (m_error.isEmpty())
        m_error = QStringLiteral("the RTSP test server did not start");
    kill();
    return false;
}

void RtspServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString RtspServer::url(const QString &path) const
{
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QVector<QColor> smpteBars()
{
    return {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
}

bool nearColour(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}
