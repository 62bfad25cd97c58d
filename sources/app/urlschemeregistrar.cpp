/*
 * Registers the program as handler for its own URL scheme on a freedesktop desktop.
 * registerIfMissing() first searches the mimeapps.list files, and only when none names a handler
 * does it write the desktop entry and then make it the default, through xdg-mime or by editing the
 * user's list. The entry comes first because the default refers to it by file name.
 */
#include "app/urlschemeregistrar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace Quor::Ferlo {

namespace {

// Quoting of an Exec argument in a desktop entry.
QString quoteExecArgument(const QString &argument)
{
    QString escaped;
    for (const QChar c : argument) {
        // These four keep a special meaning inside double quotes, so they get a backslash:
        // /opt/a$b becomes "/opt/a\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return '"' + escaped + '"';
}

QStringList mimeappsFiles()
{
    QStringList files;
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    files << configHome + "/mimeapps.list";
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << dir + "/mimeapps.list";
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files << dir + "/mimeapps.list";
    // standardLocations() includes the writable folder as well, so the user's file would otherwise
    // be read twice.
    files.removeDuplicates();
    return files;
}

// Only the Default Applications section counts; a line under another header is skipped. A key with
// an empty value does not count as a handler, and a file that cannot be opened lists none.
bool listsHandler(const QString &file, const QString &mimeType)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    bool inDefaults = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inDefaults = line.compare("[Default Applications]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf('=');
        if (inDefaults && eq > 0 && line.left(eq).trimmed().compare(mimeType, Qt::CaseInsensitive) == 0
            && !line.mid(eq + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

UrlSchemeRegistrar::UrlSchemeRegistrar(const QString &scheme, const QString &programPath)
    : m_scheme(scheme.toLower())
    , m_programPath(programPath)
{
}

QString UrlSchemeRegistrar::mimeType() const
{
    return "x-scheme-handler/" + m_scheme;
}

QString UrlSchemeRegistrar::desktopFileName() const
{
    return m_scheme + "-url-handler.desktop";
}

QString UrlSchemeRegistrar::desktopFilePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + '/' + desktopFileName();
}

QString UrlSchemeRegistrar::desktopEntry() const
{
    const QString program = QDir::toNativeSeparators(m_programPath);
    // The four-argument arg() replaces all markers in one pass, so a %1 inside the program path
    // stays as it is. %u is no numbered marker and survives for the desktop to fill in with the
    // link.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=URL:%1\n"
                          "Icon=%2\n"
                          "Exec=%3 %u\n"
                          "MimeType=%4;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(m_scheme, program, quoteExecArgument(program), mimeType());
}

bool UrlSchemeRegistrar::hasHandler() const
{
    for (const QString &file : mimeappsFiles())
        if (listsHandler(file, mimeType()))
            return true;
    return false;
}

void UrlSchemeRegistrar::registerIfMissing() const
{
    if (hasHandler())
        return;
    QDir().mkpath(QFileInfo(desktopFilePath()).path());
    QFile desktop(desktopFilePath());
    if (desktop.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        desktop.write(desktopEntry().toUtf8());
    desktop.close();
    writeDefault();
}

void UrlSchemeRegistrar::writeDefault() const
{
    // xdg-mime knows the desktop's own database; without it, edit the user's
    // mimeapps.list directly (the file every desktop reads).
    if (!QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
        // The exit code is not used: whether the lists now name a handler decides if the direct
        // edit is still needed.
        QProcess::execute("xdg-mime", {"default", desktopFileName(), mimeType()});
        if (hasHandler())
            return;
    }
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list";
    QDir().mkpath(QFileInfo(path).path());
    QStringList lines;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly | QIODevice::Text))
            lines = QString::fromUtf8(in.readAll()).split('\n');
    }
    // split() turns the final newline into an empty last line; dropping it lets the write below
    // add exactly one newline back.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString entry = mimeType() + '=' + desktopFileName() + ';';
    int section = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().compare("[Default Applications]", Qt::CaseInsensitive) == 0)
            section = i;
    // With several such headers the last is used. The entry goes right under the header, before
    // the keys already there, which are kept.
    if (section < 0)
        lines << "[Default Applications]" << entry;
    else
        lines.insert(section + 1, entry);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        out.write((lines.join('\n') + '\n').toUtf8());
}

} // namespace Quor::Ferlo
