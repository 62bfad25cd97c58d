#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QMap>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace Quor::Ferlo {
class IStoredChannel;
}

namespace Quor::Ferlo::Engine {
class StoredChannelView;
}

namespace Quor::Ferlo::Logic::HardwareControls {

// Every byte as an unsigned decimal, joined by ";" ({1, 2, 255} -> "1;2;255").
QString bytesToText(const QByteArray &bytes);

// The base of the hardware inspector's pages: the page's root item. The
// inspector sets `entityId` and `initialGet` before completion; the page
// shows `info` (rows {"key": caption, "val": value} in caption order) and
// binds its editors (StoredChannelView items held in properties of the
// root) to the entity's channels with bindChannel. `changed` tells that
// some editor holds an edit; save() and cancel() disable the page until
// every editor agrees with its channel again, or until the busy wait runs
// out, so that a device that never answers cannot leave the page disabled.
class EntityCtrl : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool initialGet READ initialGet WRITE setInitialGet)
    Q_PROPERTY(int entityId READ entityId WRITE setEntityId)
    Q_PROPERTY(QJsonArray info READ info NOTIFY infoChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)

public:
    explicit EntityCtrl(QQuickItem *parent = nullptr);
    ~EntityCtrl() override;

    bool initialGet() const { return m_initialGet; }
    void setInitialGet(bool initialGet);
    int entityId() const { return m_entityId; }
    void setEntityId(int entityId);

    // Built anew on every read.
    QJsonArray info() const;
    bool changed() const { return m_changed; }
    bool busy() const { return m_busy; }

    // Translated caption key; a row with the same caption text is replaced
    // (so two keys with one translation share a row). Emit nothing.
    void setInfo(const char *captionKey, const QVariant &value);
    void setInfoRaw(const char *caption, const QVariant &value);
    void removeInfo(const char *captionKey);
    void removeInfoRaw(const char *caption);

    // Binds the editor held in this item's property `property` to channel;
    // null (and nothing done) when the property holds no StoredChannelView.
    // A second view under the same name replaces the first.
    Engine::StoredChannelView *bindChannel(const char *property, IStoredChannel *channel);
    Engine::StoredChannelView *view(const QString &property) const { return m_views.value(property); }

    void setBusy(bool busy);

    // How long a save or cancel waits for the editors to agree (ms); the
    // "Inspector/BusyTimeout" setting, 10 s without settings.
    int busyTimeout() const { return m_busyTimeout; }
    void setBusyTimeout(int ms) { m_busyTimeout = ms; }

signals:
    void infoChanged();
    void changedChanged();

public slots:
    void calcChanged();
    void load();
    void save();
    void cancel();

protected:
    // Asks the device for fresh values; initial on completion.
    virtual void load(bool initial);
    // Sends the edited values.
    virtual void set();
    // Makes the editors re-read their channels.
    virtual void doCancel();
    // Puts the rows and emits infoChanged.
    virtual void updateInfo();

    const QMap<QString, Engine::StoredChannelView *> &views() const { return m_views; }

private:
    void startBusy();
    void busyExpired();

    bool m_changed = false;
    bool m_busy = false;
    QMap<QString, Engine::StoredChannelView *> m_views;
    bool m_initialGet = false;
    int m_entityId = -1;
    QMap<QString, QVariant> m_infoMap;
    int m_busyTimeout;
    QTimer m_busyTimer;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
