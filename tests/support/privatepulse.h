#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// A pulseaudio of the test's own with one null sink, on a socket in a
// temporary folder; the process's players reach it through PULSE_SERVER.
class PrivatePulse
{
public:
    ~PrivatePulse();
    // Empty when it runs; otherwise why not (the caller skips).
    QString start();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace TestSupport
