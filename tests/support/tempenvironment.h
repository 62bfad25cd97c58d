#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <QPair>

namespace TestSupport {

// Points HOME and the XDG folders (config, data, cache, runtime) at a fresh
// temporary folder while alive, so QStandardPaths and QSettings of a test touch
// nothing of the user's. Restores the previous values on destruction.
class TempEnvironment
{
public:
    TempEnvironment();
    ~TempEnvironment();
    TempEnvironment(const TempEnvironment &) = delete;
    TempEnvironment &operator=(const TempEnvironment &) = delete;

    QString root() const { return m_dir.path(); }
    QString configHome() const { return m_dir.path() + "/config"; }
    QString dataHome() const { return m_dir.path() + "/data"; }
    QString cacheHome() const { return m_dir.path() + "/cache"; }
    QString runtimeDir() const { return m_dir.path() + "/runtime"; }

    // Sets one more variable for the lifetime of this object.
    void set(const char *name, const QByteArray &value);

private:
    QTemporaryDir m_dir;
    QVector<QPair<QByteArray, QByteArray>> m_saved; // name, old value ("\0" marks unset)
    QVector<bool> m_wasSet;
};

} // namespace TestSupport
