#pragma once

#include "engine/quoraudio.h"
#include "logic/entities/ialertcontroller.h"

#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

namespace Quor::Ferlo::Logic::Entities {
class IEntity;
}

namespace Quor::Ferlo::Engine {

class QuorView;

// The alert messages of one QML bar (the events bar or the alarms bar): each
// message goes to the bar's QML functions of the same name, and starts the
// alarm sound of its (entity, function unit) pair, whatever its alarm flag
// says. Accepting or deleting a message stops that pair's sound; clear stops
// the sounds this controller started, and no others.
//
// Until a bar is bound (or when the main window has none) the bar is not
// called; the sounds are handled all the same. GUI thread only.
class AlertController : public Logic::IAlertController
{
public:
    using SoundKey = QPair<Logic::Entities::IEntity *, QString>;

    explicit AlertController(QuorView *view);
    ~AlertController();
    AlertController(const AlertController &) = delete;
    AlertController &operator=(const AlertController &) = delete;

    // The QML bar (a QObject with addRawMessage, addKeyMessage,
    // deleteMessage and clear); null: none.
    void setBar(QObject *bar) { m_bar = bar; }
    QObject *bar() const { return m_bar; }
    // The sound player; the view's unless one is set here.
    void setAudio(QuorAudio *audio) { m_audio = audio; }
    QuorAudio *audio() const;

    // The pairs whose sound this controller started and has not stopped.
    const QSet<SoundKey> &soundingAlarms() const { return m_soundingAlarms; }

    // Logic::IAlertController
    void addRawMessage(Logic::Entities::IAlertNode *node, const QString &funit, bool isAlarmed, const QString &text,
                       const QDateTime &date, const QDateTime &eventDate) override;
    void addKeyMessage(Logic::Entities::IAlertNode *node, const QString &funit, bool isAlarmed, const QString &key,
                       const QDateTime &date, const QDateTime &eventDate) override;
    void messageAccepted(Logic::Entities::IAlertNode *node, const QString &funit) override;
    void deleteMessage(Logic::Entities::IAlertNode *node, const QString &funit) override;
    void clear() override;

private:
    void addMessage(const char *function, Logic::Entities::IAlertNode *node, const QString &funit, bool isAlarmed,
                    const QString &text, const QDateTime &date, const QDateTime &eventDate);
    void stopSound(Logic::Entities::IAlertNode *node, const QString &funit);

    QuorView *m_view;
    QPointer<QObject> m_bar;
    QPointer<QuorAudio> m_audio;
    QSet<SoundKey> m_soundingAlarms;
};

} // namespace Quor::Ferlo::Engine
