#pragma once

#include "engine/statuscontrol.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <functional>

class QIODevice;
class QNetworkReply;

namespace Quor::Ferlo::Engine::Controls {

// A download tool for people who work on installations: a tap fetches the
// file at the configured URL (the settings' "NetSave/url"; none by
// default, and then a tap only says so) into "netSave.frl" in the
// application's data folder and shows it in a file dialog. https peers are
// verified by the program's TLS policy. One download at a time: a tap
// while one runs is ignored. Failures are logged and show no dialog.
// GUI thread only.
class NetSaveControl : public StatusControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "NetSaveControl")
    Q_PROPERTY(QString url READ url WRITE setUrl)

public:
    // Shows the saved file to the user (a modal open-file dialog unless set).
    using FileDialog = std::function<void(const QString &path)>;

    explicit NetSaveControl(QObject *parent = nullptr);
    ~NetSaveControl() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    void setFileDialog(FileDialog dialog) { m_dialog = std::move(dialog); }
    bool downloading() const { return !m_reply.isNull(); }

    // "netSave.frl" in the writable application-data folder.
    static QString savedFilePath();
    // Writes what is left of device to path in one piece (the old file
    // stays unless all of it is written), creating the folder first.
    static bool saveToDisk(const QString &path, QIODevice *device);

public slots:
    void attach() override {}
    void clicked() override;
    void downloadFinished(QNetworkReply *reply);
    void progressChanged(qint64 received, qint64 total);

private:
    // Made at the first download: a live manager keeps Qt's bearer poll
    // waking the program every 10 s.
    QNetworkAccessManager *m_manager = nullptr;
    QString m_url;
    QPointer<QNetworkReply> m_reply;
    FileDialog m_dialog;
};

} // namespace Quor::Ferlo::Engine::Controls
