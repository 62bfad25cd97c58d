/*
 * Presents a duct fan to QML: state items fill the units, while a write to the on unit goes out as
 * a set item and leaves the value for the answer to change. The record's type picks the class ids
 * once, in the constructor; alerts, validity and the chart are then tied to those units.
 */
#include "logic/entities/climate/ductfanobject.h"

#include "logic/entities/climate/climateobject.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;
using E = Bam::EngineryType;

// Checks the id formula against the enum at compile time: 1090000 + 5 * 100 + 1 and 1090000 + 6 *
// 100 + 33.
static_assert(ItemEquipmentObject::airClass(5, 1) == C::InflowDuctFan_On);
static_assert(ItemEquipmentObject::airClass(6, 33) == C::OutflowDuctFan_NoPressureDrop);

} // namespace

QString alertNameOf(int classId)
{
    return QString::fromLatin1(QMetaEnum::fromType<C::Enum>().valueToKey(classId));
}

DuctFanObject::DuctFanObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager)
    : ItemEquipmentObject(record, providers, manager)
{
    const int kind = flowKind();
    const auto id = [kind](int function) { return kind < 0 ? 0 : airClass(5 + kind, function); };
    addUnit(m_on, id(1));
    addUnit(m_runningTime, id(11));
    addUnit(m_frequency, id(12));
    addUnit(m_amperage, id(13));
    addUnit(m_velocity, id(14));
    addUnit(m_overheat, id(32));
    addUnit(m_noPressureDrop, id(33));
    addUnit(m_charts, id(2));
    m_overheatAlert = new ZenkotAlert(&m_overheat, alertNameOf(id(32)), QStringLiteral("barEventsOverheat"), true,
                                      true, this);
    m_noPressureDropAlert = new ZenkotAlert(&m_noPressureDrop, alertNameOf(id(33)),
                                            QStringLiteral("barEventsNoPressureDrop"), true, true, this);
    followValidity(m_on, id(1));
    // onId is captured by value because id is a local of the constructor. A value that
    // readWritten() rejects sends nothing.
    m_on.setSetter([this, onId = id(1)](const QVariant &written) {
        bool on = false;
        if (readWritten(written, on, onId))
            sendSet(onId, new Zenkot::AtomData<bool>(on));
    });
    followChartValue<bool>(this, m_on, m_charts);
    acquireFirst();
}

ChartAssistant *DuctFanObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *DuctFanObject::createAssistant(QObject *parent)
{
    return makeClimateChart<BoolDS>(parent, this, -1, m_charts.classId(), {ChartDSrcReader::BOOL, 0, QString()});
}

int DuctFanObject::flowKind() const
{
    return kindOf(type(), E::InflowDuctFan, E::OutflowDuctFan);
}

// Both alerts are created whatever the record's type, so neither pointer needs a null check here.
void DuctFanObject::setAlertHandler(Logic::IAlertController *handler)
{
    m_overheatAlert->setHandler(handler);
    m_noPressureDropAlert->setHandler(handler);
}

} // namespace Quor::Ferlo::Logic::Entities
