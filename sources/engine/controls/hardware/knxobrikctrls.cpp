/*
 * Fills the information rows of the KNX and Obrik inspector pages. Device rows come from the
 * interfaces a device implements, found by dynamic_cast, and manager rows from the attributes in
 * the manager's record. The Obrik dimmer adds live readings: load() requests them, each unit's
 * changed signal reaches its own update slot, and the slot writes the row through
 * obrikShowReading(). The specific rows are written before the base class's updateInfo() is
 * called.
 */
#include "engine/controls/hardware/knxobrikctrls.h"

#include "bam/attributes/managerattributes.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/recordshell.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/units/jifrlhardware.h"

#include <QDateTime>

#include <iterator>
#include <type_traits>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace {

// A reading as its row shows it: the time as text, small signed and
// unsigned numbers as plain integers.
template<typename T>
QVariant obrikRowValue(const T &value)
{
    // Without the int conversion, QVariant::fromValue() would keep qint8 and quint16 as their own
    // narrow metatypes. A qint8 tilt of -5, for example, leaves here as the int -5.
    if constexpr (std::is_same_v<T, QDateTime>)
        return value.toString(Qt::TextDate);
    else if constexpr (std::is_same_v<T, qint8> || std::is_same_v<T, quint16>)
        return int(value);
    else
        return QVariant::fromValue(value);
}

// T is deduced from the unit pointer. The callers' conditional expressions keep that pointer type
// even when they yield null, so a missing interface still compiles to the right instance and ends
// at the null check.
template<typename T>
void obrikShowReading(EntityCtrl &control, bool settled, const char *captionKey, Zenkot::FRLFUnit<T, 1> *unit)
{
    // Only a settled value that exists: a pending or emptied unit keeps the
    // row as it was.
    if (!settled || !unit || unit->stored().isEmpty())
        return;
    // The row is written before the signal, so a listener that reads the rows on infoChanged
    // already finds the new value.
    control.setInfo(captionKey, obrikRowValue(unit->stored().value));
    emit control.infoChanged();
}

// The ten readings' units, in the order the device is asked for them.
constexpr int obrikReadingClassIds[] = {
    Zenkot::ClassId::ObrikDimmer_Time,         Zenkot::ClassId::ObrikDimmer_OperTime,
    Zenkot::ClassId::ObrikDimmer_Latitude,     Zenkot::ClassId::ObrikDimmer_Longitude,
    Zenkot::ClassId::ObrikDimmer_Altitude,     Zenkot::ClassId::ObrikDimmer_Tilt,
    Zenkot::ClassId::ObrikDimmer_Illumination, Zenkot::ClassId::ObrikDimmer_Temp,
    Zenkot::ClassId::ObrikDimmer_TempMin,      Zenkot::ClassId::ObrikDimmer_TempMax,
};

} // namespace

// Qt calls this once the component's initial properties are set. The base class goes first, as Qt
// requires of an override, and the rows are filled afterwards.
void KnxPvdCtrl::componentComplete()
{
    ProviderCtrl::componentComplete();
    updateInfo();
}

// The three tests are independent, not alternatives: a motor that implements all three interfaces
// gets all three address rows. A null device needs no check of its own, because dynamic_cast on a
// null pointer yields null and each row is then skipped.
void KnxPvdCtrl::updateInfo()
{
    Entities::ProviderShell *device = m_provider.data();
    if (const auto *base = dynamic_cast<const Zenkot::JIFRLKnxBase *>(device))
        setInfo("barInspectorKnxStateAddress", base->stateAddress());
    if (const auto *control = dynamic_cast<const Zenkot::JIFRLKnxControl *>(device))
        setInfo("barInspectorKnxControlAddress", control->controlAddress());
    if (const auto *motor = dynamic_cast<const Zenkot::JIFRLKnxMotor *>(device))
        setInfo("barInspectorKnxStopAddress", motor->stopAddress());
    ProviderCtrl::updateInfo();
}

void KnxMgrCtrl::componentComplete()
{
    ManagerCtrl::componentComplete();
    updateInfo();
}

// Both a missing manager and missing MQTT attributes end in a null pointer here. The two KNX rows
// are then left out, but the base class still adds its own.
void KnxMgrCtrl::updateInfo()
{
    const auto *attributes = m_manager ? Entities::attributesOf<Bam::MqttMgrAttributes>(m_manager->record()) : nullptr;
    if (attributes) {
        setInfo("barInspectorBusTopic", attributes->bus);
        setInfo("barInspectorPollRate", attributes->pollRate);
    }
    ManagerCtrl::updateInfo();
}

void ObrikPvdCtrl::updateInfo()
{
    if (const auto *device = dynamic_cast<const Zenkot::JIFRLObrikDevice *>(m_provider.data()))
        setInfo("barInspectorObrikEuiAddress", device->euiAddress());
    ProviderCtrl::updateInfo();
}

ObrikDimmerCtrl::ObrikDimmerCtrl(QQuickItem *parent) : ObrikPvdCtrl(parent) {}

ObrikDimmerCtrl::~ObrikDimmerCtrl() = default;

// The timing, position and environment interfaces are taken all or none. If one is missing, all
// three pointers are cleared, so readings() stays empty and nothing is connected or requested from
// here.
void ObrikDimmerCtrl::componentComplete()
{
    ObrikPvdCtrl::componentComplete();
    Entities::ProviderShell *device = m_provider.data();
    m_timing = dynamic_cast<Zenkot::JIFRLObrikTiming *>(device);
    m_position = dynamic_cast<Zenkot::JIFRLObrikPosition *>(device);
    m_environment = dynamic_cast<Zenkot::JIFRLObrikEnvironment *>(device);
    if (!m_timing || !m_position || !m_environment) {
        m_timing = nullptr;
        m_position = nullptr;
        m_environment = nullptr;
        return;
    }
    // Connecting comes before load(), so an answer to the request finds its slot already attached.
    for (const Reading &reading : readings())
        connect(reading.unit, &QMutable::changed, this, reading.update);
    updateInfo();
    // Here doCancel() serves to show the values the units already hold, without waiting for the
    // device to report them again.
    doCancel();
    if (initialGet())
        load(true);
}

// This table pairs each unit with the slot that shows it, and both the connections and doCancel()
// run over it. A further reading needs an entry here, a slot, and its class id in
// obrikReadingClassIds, or it is never requested by load().
QVector<ObrikDimmerCtrl::Reading> ObrikDimmerCtrl::readings() const
{
    if (!m_timing || !m_position || !m_environment)
        return {};
    return {
        {m_timing->time(), &ObrikDimmerCtrl::updateTime},
        {m_timing->operTime(), &ObrikDimmerCtrl::updateOperTime},
        {m_position->latitude(), &ObrikDimmerCtrl::updateLatitude},
        {m_position->longitude(), &ObrikDimmerCtrl::updateLongitude},
        {m_position->altitude(), &ObrikDimmerCtrl::updateAltitude},
        {m_position->tilt(), &ObrikDimmerCtrl::updateTilt},
        {m_environment->illumination(), &ObrikDimmerCtrl::updateIllumination},
        {m_environment->temp(), &ObrikDimmerCtrl::updateTemp},
        {m_environment->tempMin(), &ObrikDimmerCtrl::updateTempMin},
        {m_environment->tempMax(), &ObrikDimmerCtrl::updateTempMax},
    };
}

// Nothing is returned here: a row changes only when its unit signals a settled value. The argument
// is ignored, so a first and a repeated load ask for the same ten ids.
void ObrikDimmerCtrl::load(bool)
{
    if (m_provider)
        m_provider->requestValues(obrikReadingClassIds, int(std::size(obrikReadingClassIds)));
}

// The page edits none of the readings, so cancelling only writes the stored values into their rows
// again. Passing true presents them as settled, which obrikShowReading() demands.
void ObrikDimmerCtrl::doCancel()
{
    for (const Reading &reading : readings()) {
        if (!reading.unit->storedValue()->isEmpty())
            (this->*reading.update)(true);
    }
}

// The slots from here to updateTempMax() follow one pattern: each passes its caption and its unit,
// or null when the interface is absent.
void ObrikDimmerCtrl::updateTime(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikTime", m_timing ? m_timing->time() : nullptr);
}

void ObrikDimmerCtrl::updateOperTime(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikOperTime", m_timing ? m_timing->operTime() : nullptr);
}

void ObrikDimmerCtrl::updateLatitude(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikLatitude", m_position ? m_position->latitude() : nullptr);
}

void ObrikDimmerCtrl::updateLongitude(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikLongitude", m_position ? m_position->longitude() : nullptr);
}

void ObrikDimmerCtrl::updateAltitude(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikAltitude", m_position ? m_position->altitude() : nullptr);
}

void ObrikDimmerCtrl::updateTilt(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikTilt", m_position ? m_position->tilt() : nullptr);
}

void ObrikDimmerCtrl::updateIllumination(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikIllumination",
                     m_environment ? m_environment->illumination() : nullptr);
}

void ObrikDimmerCtrl::updateTemp(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikTemp", m_environment ? m_environment->temp() : nullptr);
}

void ObrikDimmerCtrl::updateTempMin(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikTempMin", m_environment ? m_environment->tempMin() : nullptr);
}

void ObrikDimmerCtrl::updateTempMax(bool settled)
{
    obrikShowReading(*this, settled, "barInspectorObrikTempMax", m_environment ? m_environment->tempMax() : nullptr);
}

void ObrikMgrCtrl::componentComplete()
{
    ManagerCtrl::componentComplete();
    updateInfo();
}

// The altitude is converted to int for its row, while the other attributes are handed over in
// their own types. Without a manager or its Obrik attributes only the base class's rows are
// written.
void ObrikMgrCtrl::updateInfo()
{
    const auto *attributes = m_manager ? Entities::attributesOf<Bam::ObrikMgrAttributes>(m_manager->record()) : nullptr;
    if (attributes) {
        setInfo("barInspectorObrikSsl", attributes->ssl);
        setInfo("barInspectorObrikLogin", attributes->login);
        setInfo("barInspectorObrikUpLink", attributes->upLink);
        setInfo("barInspectorObrikDownLink", attributes->downLink);
        setInfo("barInspectorObrikLatitude", attributes->latitude);
        setInfo("barInspectorObrikLongitude", attributes->longitude);
        setInfo("barInspectorObrikAltitude", int(attributes->altitude));
        setInfo("barInspectorObrikEuiAddress", attributes->broadcast);
    }
    ManagerCtrl::updateInfo();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
