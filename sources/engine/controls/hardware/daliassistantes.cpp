/*
 * Shows the identity values of a DALI provider as info rows on the owning page. Each concrete
 * constructor looks for the interfaces it needs, sets m_applicable when they are there, connects
 * the units to its slots and then shows what the units already hold. load asks the provider for
 * the values, and later changes reach the slots, which pass them to the page through putRow. The
 * interface pointers are raw and rely on m_provider to keep the object alive.
 */
#include "engine/controls/hardware/daliassistantes.h"

#include "engine/controls/hardware/dalipvdctrl.h"
#include "logic/entities/hardwareobjects.h"
#include "zenkot/units/jifrldali.h"

#include <QByteArray>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace {

QString daliTypesText(const QVector<quint8> &types)
{
    return bytesToText(QByteArray(reinterpret_cast<const char *>(types.constData()), types.size()));
}

// Connects unit's changes to slot and shows what it already holds.
template<typename Unit, typename Assistante>
void followDaliUnit(Unit *unit, Assistante *assistante, void (Assistante::*slot)(bool))
{
    // Makes the connection only. A value already held raises no signal at this point, so
    // showDaliUnitIfHeld has to be called as well to display it.
    QObject::connect(unit, &QMutable::changed, assistante, slot);
}

// Calls the slot directly with true, since the slots ignore false. A null unit or an empty stored
// value adds no row.
template<typename Unit, typename Assistante>
void showDaliUnitIfHeld(Unit *unit, Assistante *assistante, void (Assistante::*slot)(bool))
{
    if (unit && !unit->stored().isEmpty())
        (assistante->*slot)(true);
}

} // namespace

// The page becomes the QObject parent and so deletes the assistante with itself. Without a page
// m_provider stays null, the casts in the derived constructors give null, and the object remains
// not applicable.
DaliAssistante::DaliAssistante(DaliPvdCtrl *control) : QObject(control)
{
    if (control)
        m_provider = control->provider();
}

DaliAssistante::~DaliAssistante() = default;

void DaliAssistante::load(bool) {}

DaliPvdCtrl *DaliAssistante::control() const
{
    // The cast holds because the constructor accepts only a DaliPvdCtrl as parent; setting another
    // parent later would break it.
    return static_cast<DaliPvdCtrl *>(parent());
}

void DaliAssistante::putRow(const char *captionKey, const QVariant &value)
{
    // The parent is null when the object was built without a page, and the row is then dropped.
    if (DaliPvdCtrl *page = control()) {
        page->setInfo(captionKey, value);
        emit page->infoChanged();
    }
}

VantoroAssistante::VantoroAssistante(DaliPvdCtrl *control) : DaliAssistante(control)
{
    m_typeInfo = dynamic_cast<Zenkot::JIFRLDaliTypeInfo *>(m_provider.data());
    m_vantoroInfo = dynamic_cast<Zenkot::JIFRLVantoroInfo *>(m_provider.data());
    // Both interfaces are required here, so a provider with only one of them is treated like one
    // with neither.
    if (!m_typeInfo || !m_vantoroInfo) {
        m_typeInfo = nullptr;
        m_vantoroInfo = nullptr;
        return;
    }
    m_applicable = true;
    // Connecting first and showing held values second fills the rows whether the values came
    // before this object or come after it.
    followDaliUnit(m_typeInfo->types(), this, &VantoroAssistante::updateTypes);
    followDaliUnit(m_vantoroInfo->version(), this, &VantoroAssistante::updateVersion);
    showDaliUnitIfHeld(m_typeInfo->types(), this, &VantoroAssistante::updateTypes);
    showDaliUnitIfHeld(m_vantoroInfo->version(), this, &VantoroAssistante::updateVersion);
}

void VantoroAssistante::load(bool)
{
    if (!m_applicable)
        return;
    // The count passed below must be kept in step with this array.
    const int classIds[] = {m_typeInfo->types()->classId(), m_vantoroInfo->version()->classId()};
    m_provider->requestValues(classIds, 2);
}

void VantoroAssistante::updateTypes(bool settled)
{
    if (settled)
        putRow("barInspectorDaliTypes", daliTypesText(m_typeInfo->types()->stored().value));
}

void VantoroAssistante::updateVersion(bool settled)
{
    if (settled)
        putRow("barInspectorDaliVersion", m_vantoroInfo->version()->stored().value);
}

DaliRawAssistante::DaliRawAssistante(DaliPvdCtrl *control) : DaliAssistante(control)
{
    // Only this interface decides whether the assistante applies; the type information is optional
    // and is checked wherever it is used.
    m_ostrelInfo = dynamic_cast<Zenkot::JIFRLOstrelDaliInfo *>(m_provider.data());
    if (!m_ostrelInfo)
        return;
    m_typeInfo = dynamic_cast<Zenkot::JIFRLDaliTypeInfo *>(m_provider.data());
    m_applicable = true;
    // m_applicable is already true at this point, so load can still be called for a group or
    // broadcast binding and has to repeat the address test.
    if (!ownAddress())
        return;
    if (m_typeInfo)
        followDaliUnit(m_typeInfo->types(), this, &DaliRawAssistante::updateTypes);
    Zenkot::JIFRLOstrelDaliInfo *info = m_ostrelInfo;
    followDaliUnit(info->gtin(), this, &DaliRawAssistante::updateGtin);
    followDaliUnit(info->gtinOem(), this, &DaliRawAssistante::updateGtinOem);
    followDaliUnit(info->serial(), this, &DaliRawAssistante::updateSerial);
    followDaliUnit(info->serialOem(), this, &DaliRawAssistante::updateSerialOem);
    followDaliUnit(info->firmwareVersion(), this, &DaliRawAssistante::updateFirmwareVersion);
    followDaliUnit(info->hardwareVersion(), this, &DaliRawAssistante::updateHardwareVersion);
    // The check is needed before the call, because types() is evaluated on the pointer before the
    // helper can test its argument.
    if (m_typeInfo)
        showDaliUnitIfHeld(m_typeInfo->types(), this, &DaliRawAssistante::updateTypes);
    showDaliUnitIfHeld(info->gtin(), this, &DaliRawAssistante::updateGtin);
    showDaliUnitIfHeld(info->gtinOem(), this, &DaliRawAssistante::updateGtinOem);
    showDaliUnitIfHeld(info->serial(), this, &DaliRawAssistante::updateSerial);
    showDaliUnitIfHeld(info->serialOem(), this, &DaliRawAssistante::updateSerialOem);
    showDaliUnitIfHeld(info->firmwareVersion(), this, &DaliRawAssistante::updateFirmwareVersion);
    showDaliUnitIfHeld(info->hardwareVersion(), this, &DaliRawAssistante::updateHardwareVersion);
}

bool DaliRawAssistante::ownAddress() const
{
    // Every provider with the identity texts also tells its bus address.
    const auto *device = dynamic_cast<const Zenkot::JIFRLDaliDevice *>(m_provider.data());
    // A provider that does not implement the device interface counts as having no address of its
    // own.
    return device && device->busAddress().binding == Bam::BusBinding::Device;
}

void DaliRawAssistante::load(bool)
{
    if (!m_applicable || !ownAddress())
        return;
    // Seven ids when the device has type information, otherwise six.
    QVector<int> classIds;
    if (m_typeInfo)
        classIds.append(m_typeInfo->types()->classId());
    classIds += unitClassIds({m_ostrelInfo->gtin(), m_ostrelInfo->gtinOem(), m_ostrelInfo->serial(),
                              m_ostrelInfo->serialOem(), m_ostrelInfo->firmwareVersion(),
                              m_ostrelInfo->hardwareVersion()});
    m_provider->requestValues(classIds.constData(), classIds.size());
}

void DaliRawAssistante::updateTypes(bool settled)
{
    if (settled && m_typeInfo)
        putRow("barInspectorDaliTypes", daliTypesText(m_typeInfo->types()->stored().value));
}

// The signal carries only the settled flag, so the value is read back from the unit, as in the
// slots that follow. m_ostrelInfo is set whenever these slots are connected.
void DaliRawAssistante::updateGtin(bool settled)
{
    if (settled)
        putRow("barInspectorDaliGtin", m_ostrelInfo->gtin()->stored().value);
}

void DaliRawAssistante::updateGtinOem(bool settled)
{
    if (settled)
        putRow("barInspectorDaliGtinOem", m_ostrelInfo->gtinOem()->stored().value);
}

void DaliRawAssistante::updateSerial(bool settled)
{
    if (settled)
        putRow("barInspectorDaliSerial", m_ostrelInfo->serial()->stored().value);
}

void DaliRawAssistante::updateSerialOem(bool settled)
{
    if (settled)
        putRow("barInspectorDaliSerialOem", m_ostrelInfo->serialOem()->stored().value);
}

void DaliRawAssistante::updateFirmwareVersion(bool settled)
{
    if (settled)
        putRow("barInspectorDaliFirmwareVersion", m_ostrelInfo->firmwareVersion()->stored().value);
}

void DaliRawAssistante::updateHardwareVersion(bool settled)
{
    if (settled)
        putRow("barInspectorDaliHardwareVersion", m_ostrelInfo->hardwareVersion()->stored().value);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
