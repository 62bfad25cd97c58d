/*
 * Follows the call state of a door phone and turns its changes into alerts and ringing. An
 * incoming-call variable ends in setState like any other change, and there the old and new state
 * together decide which alert is reported or deleted and whether the process-wide ringer starts or
 * stops. Video comes from an attached camera. Panels are door phones that also enter a
 * mutex-guarded list, from which the index in the core options picks the current one.
 */
#include "logic/entities/media/doorphoneobject.h"

#include "synchronizer/variable.h"
#include "system/coreoptions.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

const QString incomingCallKey = QStringLiteral("barEventsEngineryDoorPhoneEventIncomingCall");
const QString missedCallKey = QStringLiteral("barEventsEngineryDoorPhoneEventMissedCall");

// One hook for all door phones, told by its first argument which of them rings; while it is empty
// nothing rings.
DoorPhoneObject::Ringer &ringer()
{
    static DoorPhoneObject::Ringer instance;
    return instance;
}

// Panels are built on the loader's thread and destroyed on the model's.
QMutex &panelsMutex()
{
    static QMutex instance;
    return instance;
}

QList<PanelObject *> &panelList()
{
    static QList<PanelObject *> instance;
    return instance;
}

} // namespace

DoorPhoneObject::DoorPhoneObject(const Bam::Enginery *record, const Providers &providers,
                                 const QString &dtmfCommands, const QString &sipAddress,
                                 const QSharedPointer<CameraObject> &camera, Synchronizer::IKiroManager *session)
    : EngineryObjTemplate(record, providers, session)
    , m_alert(new Alert(this))
    , m_dtmfCommands(dtmfCommands)
    , m_sipAddress(sipAddress)
    , m_camera(camera)
{
}

DoorPhoneObject::DoorPhoneObject(const Bam::Enginery *record, const QSharedPointer<CameraObject> &camera,
                                 const Providers &providers, Synchronizer::IKiroManager *session)
    : DoorPhoneObject(record, providers, QString(), QString(), camera, session)
{
}

// A derived part such as PanelObject's is already destroyed here, so the ringer may use the
// pointer as a plain door phone at most.
DoorPhoneObject::~DoorPhoneObject()
{
    // A ring started for this door phone ends with it.
    stopRing();
}

void DoorPhoneObject::setRinger(Ringer ringer_)
{
    ringer() = std::move(ringer_);
}

void DoorPhoneObject::setState(int state)
{
    // A repeated Incoming stops here, so it neither rings nor reports twice.
    if (state == m_state)
        return;
    qDebug() << "Door phone" << id() << "call state" << m_state << "->" << state;
    const QDateTime none;
    // Judged by the state being left: Incoming to Connected drops the alert, Incoming to Idle
    // reports a missed call, Connected to Idle reports nothing.
    if (m_state == Incoming && state == Connected)
        m_alert->deleteMessage(QString());
    else if (m_state == Incoming && state == Idle)
        m_alert->report(QString(), true, missedCallKey, none, QDateTime::currentDateTime());
    if (state == Incoming) {
        m_alert->report(QString(), true, incomingCallKey, none, QDateTime::currentDateTime());
        startRing();
    } else {
        // Runs on every change to a state other than Incoming, so a ringer must accept a stop
        // without a start.
        stopRing();
    }
    // Set after the alert choice, which needs the old state, and before the signal, so that slots
    // find the new one.
    m_state = state;
    emit stateChanged();
}

void DoorPhoneObject::setVolume(double volume)
{
    // Exact on purpose: a NaN always counts as a change.
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

void DoorPhoneObject::setSpeakerMuted(bool muted)
{
    if (muted == m_speakerMuted)
        return;
    m_speakerMuted = muted;
    emit speakerMutedChanged();
}

void DoorPhoneObject::setMicrophoneMuted(bool muted_)
{
    if (muted_ == m_microphoneMuted)
        return;
    m_microphoneMuted = muted_;
    emit muted(muted_);
}

// This is the camera's full URL, password included, so it does not belong in logs.
QString DoorPhoneObject::videoUrl() const
{
    return m_camera ? m_camera->path() : QString();
}

QString DoorPhoneObject::videoCodec() const
{
    return m_camera ? m_camera->codec() : QString();
}

void DoorPhoneObject::incomingCall(const Synchronizer::Variable &variable)
{
    qDebug() << "incoming call ";
    const Synchronizer::Value &value = variable.value();
    if (value.type() != Synchronizer::Value::String) {
        qDebug() << "DoorPhoneObj::incomingCall: wrong val type" << int(value.type());
        return;
    }
    qDebug() << "incoming call from: " << value.toString();
    setState(Incoming);
}

bool DoorPhoneObject::isMessageNavigated() const
{
    return m_alert->isNavigated(QString());
}

void DoorPhoneObject::clearMessageNavigated()
{
    m_alert->resetNavigated(QString());
}

void DoorPhoneObject::startRing()
{
    if (ringer())
        ringer()(this, true);
}

void DoorPhoneObject::stopRing()
{
    if (ringer())
        ringer()(this, false);
}

void DoorPhoneObject::setAlertHandler(Logic::IAlertController *handler)
{
    m_alert->setHandler(handler);
}

void DoorPhoneObject::ProcessVariable(int index, bool, const Synchronizer::Value &, const QDateTime &, bool)
{
    // Nothing registers variables for a door phone.
    qDebug() << "Undefined id DoorPhoneObject::ProcessVariable" << index;
}

// Leaves m_state alone: if it is Incoming, a later change to Idle still reports a missed call.
void DoorPhoneObject::kavitate()
{
    m_alert->acceptMessage(QString());
    stopRing();
}

void DoorPhoneObject::messageAccepted()
{
    m_alert->setNavigated(QString());
    m_alert->acceptMessage(QString());
    emit mgsAccepted();
}

// Enters the list last, when the panel's members are set, since other threads can find it from
// then on. The parameter hides the accessor's name, hence this->record().
PanelObject::PanelObject(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *session)
    : DoorPhoneObject(record, providers, QString(), QString(), {}, session)
    , m_panelAttributes(attributesOf<Bam::PanelAttributes>(this->record()))
{
    QMutexLocker lock(&panelsMutex());
    panelList().append(this);
}

PanelObject::~PanelObject()
{
    QMutexLocker lock(&panelsMutex());
    panelList().removeAll(this);
}

// The list is a copy, but its pointers own nothing: each is good only while its panel lives.
QList<PanelObject *> PanelObject::panels()
{
    QMutexLocker lock(&panelsMutex());
    return panelList();
}

// The index counts panels in order of construction, so with A, B and C index 1 is B, and C once A
// is destroyed. Without options the index is -1 and the result null, as for any index past the
// end.
PanelObject *PanelObject::currentPanel()
{
    const int index = panelIndex();
    QMutexLocker lock(&panelsMutex());
    return index >= 0 && index < panelList().size() ? panelList().at(index) : nullptr;
}

int PanelObject::panelIndex()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    return options ? options->panelIndex() : -1;
}

// The index is not checked against the list here; currentPanel does that. Without core options the
// call has no effect.
void PanelObject::setPanelIndex(int index)
{
    if (System::CoreOptions *options = System::CoreOptions::instance())
        options->setPanelIndex(index);
}

} // namespace Quor::Ferlo::Logic::Entities
