/*
 * Downloads one configured address into a fixed file and then opens a dialog on it. clicked starts
 * the request and keeps it in m_reply, which doubles as the busy mark. The manager's finished
 * signal leads to downloadFinished, which frees that mark, passes the reply to saveToDisk and
 * shows the dialog only if the file was written.
 */
#include "engine/controls/status/netsavecontrol.h"

#include "app/settingsfile.h"
#include "bam/requests/blockingrequests.h"
#include "mqtt/tlspolicy.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

namespace Quor::Ferlo::Engine::Controls {

NetSaveControl::NetSaveControl(QObject *parent)
    : StatusControl(parent)
    , m_url(settingsFileValue(QStringLiteral("NetSave/url")).toString())
{
    setLogo(QStringLiteral("image://ferlo/Classic/Images/Bam/ScanLoad.svg"));
    setLabel(QString());
}

NetSaveControl::~NetSaveControl()
{
    // Done here, while the members still exist, because an aborted reply also emits finished,
    // which can lead back into downloadFinished.
    if (m_reply)
        m_reply->abort();
}

QString NetSaveControl::savedFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/netSave.frl");
}

void NetSaveControl::clicked()
{
    if (m_reply)
        return;
    const QUrl url(m_url);
    if (m_url.isEmpty() || !url.isValid()) {
        qDebug() << "Network save: no download URL is set";
        return;
    }
    QNetworkRequest request(url);
    // One policy object serves both halves: its settings must be on the request before get(),
    // while watch() needs the reply that get() returns.
    const Synchronizer::TlsPolicy policy = Bam::requestTlsPolicy();
    policy.set(&request);
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        // Connected once, together with the manager; connecting on each tap would run
        // downloadFinished several times per download.
        connect(m_manager, &QNetworkAccessManager::finished, this, &NetSaveControl::downloadFinished);
    }
    m_reply = m_manager->get(request);
    policy.watch(m_reply);
    connect(m_reply.data(), &QNetworkReply::downloadProgress, this, &NetSaveControl::progressChanged);
}

void NetSaveControl::progressChanged(qint64 received, qint64 total)
{
    // Without a known total there is no share to tell.
    if (total > 0)
        qDebug() << "progress" << double(received) * 100.0 / double(total);
}

void NetSaveControl::downloadFinished(QNetworkReply *reply)
{
    // Cleared before the dialog, which can block here while it is open, so a new download is
    // possible by then. A reply that is not the current one leaves the mark alone.
    if (reply == m_reply)
        m_reply.clear();
    const QString path = savedFilePath();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "Download of" << reply->url().toEncoded() << "failed:" << reply->errorString();
    } else if (saveToDisk(path, reply)) {
        qDebug() << "Download succeeded";
        if (m_dialog)
            m_dialog(path);
        else
            QFileDialog::getOpenFileName(nullptr, tr("Show saved file"), QFileInfo(path).absoluteFilePath(),
                                         tr("Saved file (*.frl)"));
    }
    // The reply is still signalling its end when this slot runs, so it must not be deleted
    // directly.
    reply->deleteLater();
}

bool NetSaveControl::saveToDisk(const QString &path, QIODevice *device)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Could not open" << path << "for writing:" << file.errorString();
        return false;
    }
    const QByteArray data = device->readAll();
    // A short write skips commit(), and without a commit QSaveFile never replaces the old file.
    // The whole content is held in memory until then.
    if (file.write(data) != data.size() || !file.commit()) {
        qDebug().noquote() << "Could not write" << path << ":" << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace Quor::Ferlo::Engine::Controls
