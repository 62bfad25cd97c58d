/*
 * Keeps the state common to all inspector pages: the caption rows, the bound editors, and the
 * changed and busy flags. Each bound view reports to calcChanged, which combines all views into
 * one flag. save and cancel disable the page before calling the hooks that derived pages override,
 * and calcChanged enables it again once no view differs. A single-shot timer ends the wait if that
 * does not happen.
 */
#include "engine/controls/hardware/entityctrl.h"

#include "engine/langpack.h"
#include "engine/storedchannelview.h"
#include "system/coreoptions.h"

#include <QJsonObject>
#include <QLoggingCategory>

namespace Quor::Ferlo::Logic::HardwareControls {

QString bytesToText(const QByteArray &bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    // The cast to quint8 matters where char is signed: the byte 0xFF would otherwise read as -1
    // instead of 255.
    for (const char byte : bytes)
        parts.append(QString::number(quint8(byte)));
    return parts.join(QLatin1Char(';'));
}

EntityCtrl::EntityCtrl(QQuickItem *parent) : QQuickItem(parent)
{
    // A setting of its own, read where it is used.
    System::CoreOptions *options = System::CoreOptions::instance();
    m_busyTimeout = options ? options->value(QStringLiteral("Inspector/BusyTimeout"), 10000).toInt() : 10000;
    m_busyTimer.setSingleShot(true);
    connect(&m_busyTimer, &QTimer::timeout, this, &EntityCtrl::busyExpired);
}

EntityCtrl::~EntityCtrl() = default;

void EntityCtrl::setInitialGet(bool initialGet)
{
    if (m_initialGet != initialGet)
        m_initialGet = initialGet;
}

void EntityCtrl::setEntityId(int entityId)
{
    if (m_entityId != entityId)
        m_entityId = entityId;
}

QJsonArray EntityCtrl::info() const
{
    QJsonArray rows;
    // QMap iterates in key order, which is what sorts the rows by caption.
    for (auto it = m_infoMap.cbegin(); it != m_infoMap.cend(); ++it)
        rows.append(QJsonObject{{QStringLiteral("key"), it.key()}, {QStringLiteral("val"), QJsonValue::fromVariant(it.value())}});
    return rows;
}

void EntityCtrl::setInfo(const char *captionKey, const QVariant &value)
{
    m_infoMap.insert(Engine::Langpack::textOf(captionKey), value);
}

void EntityCtrl::setInfoRaw(const char *caption, const QVariant &value)
{
    m_infoMap.insert(QString::fromLatin1(caption), value);
}

void EntityCtrl::removeInfo(const char *captionKey)
{
    m_infoMap.remove(Engine::Langpack::textOf(captionKey));
}

void EntityCtrl::removeInfoRaw(const char *caption)
{
    m_infoMap.remove(QString::fromLatin1(caption));
}

Engine::StoredChannelView *EntityCtrl::bindChannel(const char *property, IStoredChannel *channel)
{
    const QVariant held = QObject::property(property);
    QObject *object = held.value<QObject *>();
    // Second attempt for a property whose variant holds the view type itself and gave no object as
    // a plain QObject pointer.
    if (!object && held.canConvert<Engine::StoredChannelView *>())
        object = held.value<Engine::StoredChannelView *>();
    auto *view = qobject_cast<Engine::StoredChannelView *>(object);
    if (!view)
        return nullptr;
    view->setChannel(channel);
    // The unique connection keeps a view that is bound again from calling calcChanged twice per
    // change.
    connect(view, &Engine::StoredChannelView::changedChanged, this, &EntityCtrl::calcChanged, Qt::UniqueConnection);
    m_views.insert(QString::fromLatin1(property), view);
    return view;
}

void EntityCtrl::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    if (!busy)
        m_busyTimer.stop();
}

void EntityCtrl::calcChanged()
{
    bool now = false;
    for (const Engine::StoredChannelView *view : qAsConst(m_views))
        now = now || (view && view->changed());
    // With two edited views, the first to agree leaves now true and returns here; the second makes
    // it false, emits the signal and ends the busy wait.
    if (now == m_changed)
        return;
    m_changed = now;
    emit changedChanged();
    if (m_busy && !m_changed)
        setBusy(false);
}

void EntityCtrl::load()
{
    load(false);
}

void EntityCtrl::save()
{
    // Busy before set, so that an answer arriving during the call can already enable the page; the
    // other way round the page would be disabled after its answer.
    startBusy();
    set();
}

void EntityCtrl::cancel()
{
    startBusy();
    doCancel();
}

void EntityCtrl::load(bool) {}

void EntityCtrl::set() {}

void EntityCtrl::doCancel() {}

void EntityCtrl::updateInfo()
{
    emit infoChanged();
}

void EntityCtrl::startBusy()
{
    setBusy(true);
    // A timeout of zero or less starts no timer, so the wait then has no time limit.
    if (m_busyTimeout > 0)
        m_busyTimer.start(m_busyTimeout);
}

void EntityCtrl::busyExpired()
{
    if (!m_busy)
        return;
    qWarning().noquote() << QStringLiteral("Inspector page of entity %1: no answer within %2 ms, page enabled again")
                                .arg(m_entityId)
                                .arg(m_busyTimeout);
    // Only enables the page; the edits and the changed flag stay as they are.
    setBusy(false);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
