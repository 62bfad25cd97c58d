#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace Quor::Ferlo::Engine {

// Where a dashboard's web page saves the files it offers until the user
// agrees to them. The web engine writes a file as soon as its download is
// accepted, and the question can only come after that: the file is kept in
// a private folder of the program's cache, moved to the user's folder once
// agreed to and complete, and removed when refused. The folder goes with
// the object (the dashboard's bar), with whatever is still in it.
class DownloadStaging : public QObject
{
    Q_OBJECT

public:
    explicit DownloadStaging(QObject *parent = nullptr);
    ~DownloadStaging() override;

    // The private folder; empty when it could not be made.
    Q_INVOKABLE QString folder() const;
    // Moves the held file into destination (made when missing) under its
    // name, or "name (2).ext" and so on when that is taken. Gives the file's
    // new path, or an empty text (with a warning) when it could not move.
    Q_INVOKABLE QString deliver(const QString &fileName, const QString &destination);
    // Removes the held file, whole or partial.
    Q_INVOKABLE void discard(const QString &fileName);

private:
    // The held file's path; empty for a name that would leave the folder.
    QString heldPath(const QString &fileName) const;

    QTemporaryDir m_folder;
};

} // namespace Quor::Ferlo::Engine
