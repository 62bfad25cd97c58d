/*
 * Wires an electric air heater's units for QML: on and power level accept writes, which leave as
 * set items, while overheat is given no setter here and raises an alert. The on unit alone decides
 * validity.
 */
#include "logic/entities/climate/electricairheaterobject.h"

#include "logic/entities/climate/climateobject.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

ElectricAirHeaterObject::ElectricAirHeaterObject(const Bam::Enginery *record, Providers &providers,
                                                 Synchronizer::IKiroManager *manager)
    : ItemObjTemplate(record, providers, manager)
{
    addUnit(m_on, C::ElectricAirHeater_On);
    addUnit(m_powerLevel, C::ElectricAirHeater_PowerLevel);
    addUnit(m_overheat, C::ElectricAirHeater_Overheat);
    addAlert(m_overheat, C::ElectricAirHeater_Overheat, "barEventsOverheat");
    followValidity(m_on, C::ElectricAirHeater_On);
    m_on.setSetter([this](const QVariant &written) {
        bool on = false;
        if (readWritten(written, on, C::ElectricAirHeater_On))
            sendSet(C::ElectricAirHeater_On, new Zenkot::AtomData<bool>(on));
    });
    // The level goes out in hundredths of a percent, so 50 % is written as 5000; nothing is sent
    // when readWritten() cannot read a quint16 from the value.
    m_powerLevel.setSetter([this](const QVariant &written) {
        quint16 level = 0;
        if (readWritten(written, level, C::ElectricAirHeater_PowerLevel))
            sendSet(C::ElectricAirHeater_PowerLevel, new Zenkot::AtomData<quint16>(level));
    });
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
