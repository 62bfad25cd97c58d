/*
 * Plays both ends of a room temperature sensor. The client object commits received temperatures,
 * feeds them to its charts and passes chart replies on to them; the couple lets its loopback
 * resource produce temperatures and answer chart requests. With items, requests and replies share
 * the chart class id; with variables, a request goes to index 1 and its reply returns at index 2.
 */
#include "logic/entities/climate/tmpsensor.h"

#include "logic/entities/climate/climatecharts.h"

#include "logic/entities/loopback/kindresources.h"
#include "system/conversions.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

TmpSensorObject::TmpSensorObject(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : ClimateObjTemplate(record, providers, manager)
{
    addUnit(m_temperature, C::TemperatureSensor_Temperature, 0, 0, true, false,
            [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                commitReceived(m_temperature, quint16(value.toInt()), valid, time);
            });
    m_charts.setClassId(C::TemperatureSensor_Chart);
    m_charts.setParent(this);
    // The charts follow the unit's committed value, so live points and the displayed temperature
    // come from the same source.
    followChartValue<quint16>(this, m_temperature, m_charts);
    acquireFirst();
}

ChartAssistant *TmpSensorObject::assistant(QObject *requester)
{
    return m_charts.assistant(requester, this, QString());
}

ChartAssistant *TmpSensorObject::createAssistant(QObject *parent)
{
    // Requests go out at index 1 while replies come in at chartIndex, 2; swapping the two would
    // send requests to the reply channel.
    return makeClimateChart<TemprDS>(parent, this, chartRequestIndex, C::TemperatureSensor_Chart,
                                     {ChartDSrcReader::DOUBLE, 1, QString::fromUtf8("\u00b0C")});
}

void TmpSensorObject::ProcessVariable(int index, bool valid, const Synchronizer::Value &value,
                                      const QDateTime &time, bool initial)
{
    // Only chart replies are handled here; the temperature at index 0 takes the base class's path
    // to the handler given to addUnit.
    if (index != chartIndex) {
        ClimateObjTemplate::ProcessVariable(index, valid, value, time, initial);
        return;
    }
    if (!valid)
        return;
    try {
        // A value that is not a string throws TypeError; it is caught here so that one bad reply
        // does not escape into the caller.
        emitLegacyChartReply(m_charts, value.toString(), time);
    } catch (const Synchronizer::Value::TypeError &error) {
        warnWrongType(error);
        emit stateChanged(this, QByteArray());
    }
}

void TmpSensorObject::acquire(Registrations &registered)
{
    const EntityOptions options = EntityOptions::current();
    // Shared by both modes: item mode registers these readers alone, variable mode adds them to
    // its variables unless the project is the demo. The captures are by reference, so the lambda
    // must not outlive this call.
    const auto readers = [&] {
        acquireReaders(registered);
        registered.addReader(*this, C::TemperatureSensor_Chart, &m_charts);
    };
    if (options.usesItems()) {
        readers();
        return;
    }
    acquireVariables(registered);
    registered.addVariable(*this, chartIndex);
    // A controller may report the temperature as items as well.
    if (options.projectSrc != EntityOptions::Demo)
        readers();
}

TmpSensorCouple::TmpSensorCouple(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : ClimateCplTemplate(record, providers, manager)
{
    // Set once here; switchState has an empty body, so a switch command cannot turn the sensor
    // off.
    m_on = true;
    m_chart.setClassId(C::TemperatureSensor_Chart);
    // Having a parent does not lead to a double delete: the member is destroyed before the QObject
    // base and leaves the child list as it goes.
    m_chart.setParent(this);
    const bool items = unitsAnswer();
    // Channel 0 the chart (requests, replies), channel 1 the temperature
    // (produced here, reported at its class id or state index).
    const LoopbackUnitMap channels =
        items ? LoopbackUnitMap{{0, {C::TemperatureSensor_Chart, C::TemperatureSensor_Chart}},
                                {1, {-1, C::TemperatureSensor_Temperature}}}
              : LoopbackUnitMap{{0, {chartCommandIndex, TmpSensorObject::chartIndex}}, {1, {-1, 0}}};
    // Must exist before requests can arrive, since the feedback handler and ProcessVariable both
    // use m_resource without a null check.
    m_resource = new TmpSensorLbkResource(this, channels, items, true);
    if (items) {
        // Needed with items only; with variables, requests reach the resource through
        // ProcessVariable.
        connect(&m_chart, &Zenkot::LbkDataSetFUnit::feedback, this,
                [this](const QUuid &request, const QJsonObject &record) { m_resource->answerRequest(request, record); });
    }
    acquireFirst();
}

void TmpSensorCouple::acquire(Registrations &registered)
{
    // One channel or the other, never both, so a chart request is not answered twice.
    if (itemMode())
        registered.addReader(*this, C::TemperatureSensor_Chart, &m_chart);
    else
        registered.addVariable(*this, chartCommandIndex);
}

void TmpSensorCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &,
                                      bool)
{
    if (index != chartCommandIndex || !valid)
        return;
    try {
        // A command variable brings no request id, so the answer goes out under a null one.
        m_resource->answerRequest(QUuid(), System::jsonObjectFromString(value.toString()));
    } catch (const Synchronizer::Value::TypeError &error) {
        warnWrongType(error);
        announceVariable();
    }
}

void TmpSensorCouple::switchState(bool, bool, const QUuid &)
{
}

void TmpSensorCouple::start()
{
    // The interval is in milliseconds, which makes one step a second.
    m_resource->startAutofill(1000);
}

} // namespace Quor::Ferlo::Logic::Entities
