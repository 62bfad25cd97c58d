/*
 * Forwards alert messages to a QML bar by function name and keeps the alarm sounds in step with
 * them. Both add methods go through addMessage, which calls the bar, records the pair and starts
 * its sound; accepting and deleting go through stopSound, which undoes the sound part. The
 * recorded pairs are what clear has to silence.
 */
#include "engine/alertcontroller.h"

#include "engine/quoraudio.h"
#include "engine/quorview.h"
#include "logic/entities/alerts.h"

#include <QMetaObject>
#include <QVariant>

namespace Quor::Ferlo::Engine {

namespace {

Logic::Entities::IEntity *entityOf(Logic::Entities::IAlertNode *node)
{
    // A null node gives a null entity, which still forms a key together with the function unit.
    return node ? node->entity() : nullptr;
}

} // namespace

AlertController::AlertController(QuorView *view)
    : m_view(view)
{
}

AlertController::~AlertController() = default;

QuorAudio *AlertController::audio() const
{
    if (m_audio)
        return m_audio;
    return m_view ? m_view->audio() : nullptr;
}

void AlertController::addMessage(const char *function, Logic::Entities::IAlertNode *node, const QString &funit,
                                 bool isAlarmed, const QString &text, const QDateTime &date, const QDateTime &eventDate)
{
    if (m_bar) {
        // The function is looked up by name and argument types at run time. QML functions take
        // QVariant arguments, so every value is wrapped, the node as a QObject pointer.
        QMetaObject::invokeMethod(m_bar, function, Q_ARG(QVariant, QVariant::fromValue<QObject *>(node)),
                                  Q_ARG(QVariant, funit), Q_ARG(QVariant, isAlarmed), Q_ARG(QVariant, text),
                                  Q_ARG(QVariant, date), Q_ARG(QVariant, eventDate));
    }
    Logic::Entities::IEntity *entity = entityOf(node);
    // Several messages for one pair share a single entry, so one stopSound ends it for all of
    // them. The pair is recorded even when there is no player.
    m_soundingAlarms.insert(SoundKey(entity, funit));
    if (QuorAudio *player = audio())
        player->playAlarm(entity, funit);
}

void AlertController::addRawMessage(Logic::Entities::IAlertNode *node, const QString &funit, bool isAlarmed,
                                    const QString &text, const QDateTime &date, const QDateTime &eventDate)
{
    addMessage("addRawMessage", node, funit, isAlarmed, text, date, eventDate);
}

void AlertController::addKeyMessage(Logic::Entities::IAlertNode *node, const QString &funit, bool isAlarmed,
                                    const QString &key, const QDateTime &date, const QDateTime &eventDate)
{
    addMessage("addKeyMessage", node, funit, isAlarmed, key, date, eventDate);
}

void AlertController::stopSound(Logic::Entities::IAlertNode *node, const QString &funit)
{
    Logic::Entities::IEntity *entity = entityOf(node);
    if (QuorAudio *player = audio())
        player->stopAlarm(entity, funit);
    m_soundingAlarms.remove(SoundKey(entity, funit));
}

void AlertController::messageAccepted(Logic::Entities::IAlertNode *node, const QString &funit)
{
    // The row stays: the bar shows the message as accepted.
    stopSound(node, funit);
}

void AlertController::deleteMessage(Logic::Entities::IAlertNode *node, const QString &funit)
{
    stopSound(node, funit);
    if (m_bar) {
        QMetaObject::invokeMethod(m_bar, "deleteMessage", Q_ARG(QVariant, QVariant::fromValue<QObject *>(node)),
                                  Q_ARG(QVariant, funit));
    }
}

void AlertController::clear()
{
    QuorAudio *player = audio();
    // The loop calls the player directly because stopSound would remove entries from the set being
    // walked.
    for (const SoundKey &key : qAsConst(m_soundingAlarms)) {
        if (player)
            player->stopAlarm(key.first, key.second);
    }
    m_soundingAlarms.clear();
    if (m_bar)
        QMetaObject::invokeMethod(m_bar, "clear");
}

} // namespace Quor::Ferlo::Engine
