/*
 * Gives the access group its broker topic subscription, parses card texts, and keeps the flags of
 * doors and turnstiles. The group asks for its topics when the subscriber count reaches one and
 * gives them back when it falls to zero. Door and turnstile setters store their flags first and
 * then emit stateChanged, so listeners read the new values.
 */
#include "logic/entities/alarm/accessobjects.h"

#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"

#include <QDebug>
#include <QTimer>

namespace Quor::Ferlo::Logic::Entities {

AccessObject::AccessObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *manager)
    : SubgineryObjTemplate(record, members, manager)
{
}

AccessObject::~AccessObject()
{
    // While this body runs, virtual calls still reach this class's unsubscribe() and m_topics is
    // alive; in a base destructor neither holds.
    dropUsers();
}

int AccessObject::classId() const
{
    return Zenkot::ClassId::Access;
}

int AccessObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    if (count == 1 && usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

int AccessObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    if (count == 0) {
        unsubscribeTopicList(m_topics);
        // Emptied so that a later first subscription does not start from topics already given
        // back.
        m_topics.clear();
    }
    return count;
}

CardInfo::CardInfo(QObject *parent)
    : QObject(parent)
{
}

bool CardInfo::parse(const QString &text)
{
    // The order must match CardInfo::Status, because the position in this list is stored as the
    // status.
    static const QStringList statuses{QStringLiteral("VALID"), QStringLiteral("INVALID"), QStringLiteral("UNKNOWN")};
    const QStringList fields = text.split(QLatin1Char('#'));
    // The size is tested before at(0) is used. Empty fields count: "VALID#Ann#Lee##17#" has six
    // and gives status 0, while a '#' inside a name makes seven and is refused.
    const int status = fields.size() == 6 ? statuses.indexOf(fields.at(0)) : -1;
    if (status < 0) {
        qDebug().noquote() << "Undefined card info format string";
        return false;
    }
    m_status = status;
    m_firstName = fields.at(1);
    m_lastName = fields.at(2);
    m_middleName = fields.at(3);
    m_id = fields.at(4);
    m_picture = fields.at(5);
    emit cardInfoChanged();
    return true;
}

DoorObject::DoorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager)
    : EngineryObject(record, providers, manager)
    , IDoorObject(true, false)
    , m_timer(new QTimer)
{
    // Never started: doors have no card events of their own yet.
    connect(m_timer, SIGNAL(timeout()), this, SLOT(cardEventGenerator()));
}

DoorObject::~DoorObject()
{
    // The timer was created without a parent, so the door has to delete it.
    delete m_timer;
}

void DoorObject::reset()
{
    m_flags.first = false;
    emit stateChanged(this, QByteArray());
}

void DoorObject::set()
{
    m_flags.first = true;
    emit stateChanged(this, QByteArray());
}

void DoorObject::setFlags(bool first, bool second)
{
    m_flags = {first, second};
    emit stateChanged(this, QByteArray());
}

void DoorObject::cardEventGenerator()
{
}

TurnstileObject::TurnstileObject(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : EngineryObject(record, providers, manager)
    , IDoorObject(true, true)
{
}

void TurnstileObject::setFlags(bool first, bool second, bool third, bool fourth)
{
    m_flags = {first, second};
    m_third = third;
    m_fourth = fourth;
    // Emitted once, after all four flags are stored, so no listener sees a half-changed set.
    emit stateChanged(this, QByteArray());
}

} // namespace Quor::Ferlo::Logic::Entities
