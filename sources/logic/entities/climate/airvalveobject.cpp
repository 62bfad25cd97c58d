/*
 * Shows a valve's motion and position on the client and turns writes into set items. A write goes
 * through a setter, which checks it and calls sendSet without storing it in the unit itself. Each
 * stored position also moves the live point of the charts.
 */
#include "logic/entities/climate/airvalveobject.h"

#include "logic/entities/climate/climateobject.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;
using Command = Zenkot::MotionFlapCommand::Enum;

// Ties the arithmetic of airClass to the class ids, so that renumbering either side stops the
// build: 7 is the inflow valve, 8 the outflow valve, function 1 the motion and 2 the position.
static_assert(ItemEquipmentObject::airClass(7, 1) == C::InflowAirValve_Motion);
static_assert(ItemEquipmentObject::airClass(8, 2) == C::OutflowAirValve_PositionLevel);

} // namespace

AirValveObject::AirValveObject(const Bam::Enginery *record, Providers &providers,
                               Synchronizer::IKiroManager *manager)
    : ItemEquipmentObject(record, providers, manager)
{
    const int kind = flowKind();
    const int motionId = kind < 0 ? 0 : airClass(7 + kind, 1);
    const int positionId = kind < 0 ? 0 : airClass(7 + kind, 2);
    addUnit(m_motion, motionId);
    addUnit(m_position, positionId);
    addUnit(m_charts, kind < 0 ? 0 : airClass(7 + kind, 3));
    followValidity(m_motion, motionId);
    // The unit shows the motion state; what is written is a command.
    m_motion.setSetter([this, motionId](const QVariant &written) {
        Command command = Zenkot::MotionFlapCommand::Open;
        // When readWritten returns false nothing is sent, so the Open set above does not go out in
        // place of an unreadable value.
        if (readWritten(written, command, motionId))
            sendSet(motionId, Zenkot::makeEnumData(command, Zenkot::enumKeyPrefix<Command>()));
    });
    m_position.setSetter([this, positionId](const QVariant &written) {
        quint16 level = 0;
        if (readWritten(written, level, positionId))
            sendSet(positionId, new Zenkot::AtomData<quint16>(level));
    });
    // Connected before acquireFirst, so that a position arriving with the first subscription
    // already reaches the charts.
    followChartValue<quint16>(this, m_position, m_charts);
    acquireFirst();
}

ChartAssistant *AirValveObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *AirValveObject::createAssistant(QObject *parent)
{
    return makeClimateChart<LevelDS>(parent, this, -1, m_charts.classId(),
                                     {ChartDSrcReader::PERCENT, 0, QStringLiteral("%")});
}

int AirValveObject::flowKind() const
{
    return kindOf(type(), E::InflowAirValve, E::OutflowAirValve);
}

} // namespace Quor::Ferlo::Logic::Entities
