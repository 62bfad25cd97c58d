/*
 * Places the view settings in an INI file in the user's configuration folder and provides the file
 * dialog helpers. chooseFile asks dialogFolder for a starting folder, runs a modal dialog and
 * hands the last folder back through startDir.
 */
#include "system/viewoptions.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace Quor::Ferlo::System {

ViewOptions::ViewOptions()
    : QSettings(settingsFileName(), QSettings::IniFormat)
{
}

QString ViewOptions::settingsFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)).filePath(QStringLiteral("views.conf"));
}

QString ViewOptions::chooseFile(QDir *startDir, const QString &nameFilter, const QString &saveName)
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    // A null startDir passes an empty path, which dialogFolder turns into the home folder.
    dialog.setDirectory(dialogFolder(startDir ? startDir->absolutePath() : QString(), true));
    dialog.setNameFilter(nameFilter);
    if (!saveName.isEmpty()) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(saveName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A centred half of the first screen; the screen's own origin is not added.
    if (!QGuiApplication::screens().isEmpty()) {
        const QRect screen = QGuiApplication::screens().constFirst()->geometry();
        // On a 1920 by 1080 screen this gives a 960 by 540 dialog at 480, 270.
        dialog.setGeometry(screen.width() / 4, screen.height() / 4, screen.width() / 2, screen.height() / 2);
    }
    // Cancelling returns here, before startDir is touched, so the caller's folder stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (startDir)
        *startDir = dialog.directory();
    return dialog.selectedFiles().constFirst();
}

QString ViewOptions::dialogFolder(const QString &wanted, bool needsEntries)
{
    // An empty path would name the working folder.
    if (wanted.isEmpty())
        return QDir::homePath();
    const QDir folder(wanted);
    if (!folder.exists())
        return QDir::homePath();
    // Hidden and system entries count as content. The "." and ".." entries are left out, since
    // they would make an empty folder look filled.
    if (needsEntries
        && folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::Drives | QDir::NoDotAndDotDot)
               .isEmpty())
        return QDir::homePath();
    return folder.absolutePath();
}

} // namespace Quor::Ferlo::System
