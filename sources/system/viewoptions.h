#pragma once

#include <QDir>
#include <QSettings>
#include <QString>

namespace Quor::Ferlo::System {

// The view settings store, "views.conf" beside "pavik.conf": where the main
// window was left (group "Window"), kept between starts. Published to QML as
// "viewSettings".
class ViewOptions : public QSettings
{
    Q_OBJECT

public:
    ViewOptions();

    // The full name of the view settings file.
    static QString settingsFileName();

    // Lets the user pick a file: an existing one when saveName is empty, or a
    // file to save with saveName preselected. The dialog opens in startDir
    // when that folder holds anything, and startDir becomes the dialog's last
    // folder when the user accepts. Returns the chosen path, or an empty
    // string. Main thread only (a modal dialog).
    static QString chooseFile(QDir *startDir, const QString &nameFilter, const QString &saveName = QString());

    // The folder a file dialog opens in: wanted when that folder exists (and,
    // with needsEntries, holds anything), else the home folder; never the
    // process's working folder, where a dialog given a missing folder opens.
    static QString dialogFolder(const QString &wanted, bool needsEntries = false);
};

} // namespace Quor::Ferlo::System
