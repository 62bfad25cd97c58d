#pragma once

// Running the command-line tools the tests need (the kpz packer, openssl).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace ToolTesting {

// Runs program with args (in folder when one is given); true when it exits
// normally with code 0 within 30 s.
inline bool runTool(const QString &program, const QStringList &args, const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace ToolTesting
