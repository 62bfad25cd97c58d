/*
 * Redirects environment variables for a test, noting each one's earlier state in two parallel
 * lists that the destructor plays back.
 */
#include "support/tempenvironment.h"

#include <QDir>
#include <QFile>

namespace TestSupport {

TempEnvironment::TempEnvironment()
{
    QDir root(m_dir.path());
    for (const char *sub : {"config", "data", "cache", "runtime"})
        root.mkpath(sub);
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("HOME", m_dir.path().toLocal8Bit());
    set("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    set("XDG_DATA_HOME", dataHome().toLocal8Bit());
    set("XDG_CACHE_HOME", cacheHome().toLocal8Bit());
    set("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
}

TempEnvironment::~TempEnvironment()
{
    // Newest first: a variable set twice has two entries, and the older, holding the value from
    // before this object, must win.
    for (int i = m_saved.size() - 1; i >= 0; --i) {
        if (m_wasSet[i])
            qputenv(m_saved[i].first.constData(), m_saved[i].second);
        else
            qunsetenv(m_saved[i].first.constData());
    }
}

void TempEnvironment::set(const char *name, const QByteArray &value)
{
    // Read before qputenv overwrites it; qgetenv alone cannot tell an unset variable from an empty
    // one.
    m_wasSet.append(qEnvironmentVariableIsSet(name));
    m_saved.append({QByteArray(name), qgetenv(name)});
    qputenv(name, value);
}

} // namespace TestSupport
