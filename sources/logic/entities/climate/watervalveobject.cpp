/*
 * Offers a valve's position as a readable and writable unit and draws its chart. The circuit kind
 * selects the ids, the position decides validity, and a written level leaves as a set request.
 */
#include "logic/entities/climate/watervalveobject.h"

#include "logic/entities/climate/climateobject.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// One check for each base, 11 for the heater and 12 for the cooler, so computed and named ids
// cannot drift apart unnoticed.
static_assert(ItemEquipmentObject::airClass(11, 1) == C::HeaterWaterValve_PositionLevel);
static_assert(ItemEquipmentObject::airClass(12, 2) == C::CoolerWaterValve_Chart);

} // namespace

WaterValveObject::WaterValveObject(const Bam::Enginery *record, Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : ItemEquipmentObject(record, providers, manager)
{
    const int kind = circuitKind();
    // A cooler valve (kind 1) gets airClass(12, 1) here and airClass(12, 2) for its chart; a type
    // that is neither gets 0 for both.
    const int positionId = kind < 0 ? 0 : airClass(11 + kind, 1);
    addUnit(m_position, positionId);
    addUnit(m_charts, kind < 0 ? 0 : airClass(11 + kind, 2));
    followValidity(m_position, positionId);
    m_position.setSetter([this, positionId](const QVariant &written) {
        // A value that readWritten() cannot turn into a level sends nothing.
        quint16 level = 0;
        if (readWritten(written, level, positionId))
            sendSet(positionId, new Zenkot::AtomData<quint16>(level));
    });
    followChartValue<quint16>(this, m_position, m_charts);
    acquireFirst();
}

ChartAssistant *WaterValveObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *WaterValveObject::createAssistant(QObject *parent)
{
    return makeClimateChart<LevelDS>(parent, this, -1, m_charts.classId(),
                                     {ChartDSrcReader::PERCENT, 0, QStringLiteral("%")});
}

int WaterValveObject::circuitKind() const
{
    return kindOf(type(), E::HeaterWaterValve, E::CoolerWaterValve);
}

} // namespace Quor::Ferlo::Logic::Entities
