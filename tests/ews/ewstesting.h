#pragma once

#include <QDomNode>
#include <QFile>
#include <QString>

namespace EwsTesting {

// A compact form of a DOM subtree with attributes sorted by name, so
// expectations do not depend on the order the DOM keeps them in.
QString canonical(const QDomNode &node);

inline QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("PAVIK_SOURCE_DIR") + QStringLiteral("/tests/ews/") + name;
}

inline QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace EwsTesting
