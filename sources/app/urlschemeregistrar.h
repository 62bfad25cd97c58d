#pragma once

#include <QString>

namespace Quor::Ferlo {

// Makes the desktop open links of the application's own scheme with this
// program. On Linux: a desktop entry in the user's applications folder that
// declares x-scheme-handler/<scheme>, made the default handler in the user's
// mimeapps.list. Nothing is touched when any handler for the scheme exists.
class UrlSchemeRegistrar
{
public:
    UrlSchemeRegistrar(const QString &scheme, const QString &programPath);

    // Whether the user's or the system's mime defaults name a handler for the
    // scheme (compared without regard to case).
    bool hasHandler() const;
    // Registers this program when no handler exists; results are not examined.
    void registerIfMissing() const;

    QString desktopFileName() const;
    QString desktopFilePath() const;
    // Text of the desktop entry this registrar writes.
    QString desktopEntry() const;

private:
    QString mimeType() const;
    void writeDefault() const;

    QString m_scheme;
    QString m_programPath;
};

} // namespace Quor::Ferlo
