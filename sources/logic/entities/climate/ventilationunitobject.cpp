/*
 * Connects the ten values of an air-handling unit to items, on the client side. The constructor
 * registers each unit for reception, hands two of them to the alert mechanism and gives seven a
 * setter; a QML write is then read, optionally filtered, and sent as a set item under the unit's
 * class id. There is no variable path here.
 */
#include "logic/entities/climate/ventilationunitobject.h"

#include "logic/entities/climate/climateobject.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The device only takes a failure being cleared.
bool clearsFailure(bool failure)
{
    return !failure;
}

} // namespace

VentilationUnitObject::VentilationUnitObject(const Bam::Enginery *record, EngineryList &components,
                                             Providers &providers, Synchronizer::IKiroManager *manager)
    : ItemObjTemplate(record, providers, manager), m_components(components)
{
    addUnit(m_on, C::VentilationUnit_On);
    addUnit(m_targetTemperature, C::VentilationUnit_TargetTemperature);
    addUnit(m_operationMode, C::VentilationUnit_OperationMode);
    addUnit(m_thermalMode, C::VentilationUnit_ThermalMode);
    addUnit(m_fanSpeed, C::VentilationUnit_FanSpeed);
    addUnit(m_failure, C::VentilationUnit_Failure);
    addUnit(m_status, C::VentilationUnit_Status);
    addUnit(m_scheduled, C::VentilationUnit_Scheduled);
    addUnit(m_remote, C::VentilationUnit_Remote);
    addUnit(m_noInputVoltage, C::VentilationUnit_NoInputVoltage);
    // Failure and missing supply voltage are the two values that raise alerts, each with its own
    // event name.
    addAlert(m_failure, C::VentilationUnit_Failure, "barEventsFailure");
    addAlert(m_noInputVoltage, C::VentilationUnit_NoInputVoltage, "barEventsNoInputVoltage");
    // The object's validity is taken from the on value alone, so an invalid fan speed, say, does
    // not invalidate the whole unit.
    followValidity(m_on, C::VentilationUnit_On);
    installSetter<bool>(m_on, C::VentilationUnit_On);
    installSetter<quint16>(m_targetTemperature, C::VentilationUnit_TargetTemperature);
    installSetter<Zenkot::OperationMode::Enum>(m_operationMode, C::VentilationUnit_OperationMode);
    installSetter<Zenkot::FanSpeed::Enum>(m_fanSpeed, C::VentilationUnit_FanSpeed);
    // Writing true stops in the setter and sends nothing; writing false passes the filter and
    // leaves as a set item.
    installSetter<bool>(m_failure, C::VentilationUnit_Failure, clearsFailure);
    installSetter<bool>(m_scheduled, C::VentilationUnit_Scheduled);
    installSetter<bool>(m_remote, C::VentilationUnit_Remote);
    acquireFirst();
}

// T is named by the caller because it cannot be deduced from the unit, while U can. The definition
// may stay in this source file as long as the calls do too; a call from elsewhere would not link.
template<typename T, typename U>
void VentilationUnitObject::installSetter(U &unit, int classId, bool (*accept)(T))
{
    unit.setSetter([this, classId, accept](const QVariant &written) {
        T value{};
        // The order matters: accept may only judge a value that readWritten has filled in. A null
        // accept lets every readable value through.
        if (!readWritten(written, value, classId) || (accept && !accept(value)))
            return;
        // The choice has to be made at compile time, so that the enumeration branch is not
        // instantiated for bool or quint16.
        if constexpr (std::is_enum_v<T>)
            sendSet(classId, Zenkot::makeEnumData(value, QString()));
        else
            sendSet(classId, new Zenkot::AtomData<T>(value));
    });
}

} // namespace Quor::Ferlo::Logic::Entities
