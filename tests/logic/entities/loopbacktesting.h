/*
 * Builds gateway couples for tests, each handing its loopback resource a map of units, and the
 * JSON records and lookups the tests use with them. The temperature sensor takes chart requests
 * either from a functional unit or from a variable, and both paths end in the resource's
 * answerRequest. Its subscription count decides when those two inputs are registered. The light
 * and the aggregate couples have one unit each and no chart; the aggregate picks its unit, scaling
 * and recording maximum from the subginery type.
 */
#pragma once

// Gateway-side test couples that carry the demo resources the way the
// equipment families' couples do: a temperature sensor with a chart unit,
// a light, and lighting and climate subginery couples that aggregate them.
#include "entitytesting.h"

#include "logic/entities/loopback/kindresources.h"
#include "system/conversions.h"
#include "zenkot/units/lbkdatasetfunit.h"

#include <QJsonDocument>

namespace LoopbackTesting {

using namespace EntityTesting;

// A temperature sensor: its values come from a TmpSensorLbkResource, its
// chart unit (or, framed, the variable chartIndex) hands requests to it.
class TestTmpSensorCouple : public EngineryCplTemplate<Bam::Attributes, void>
{
public:
    static constexpr int valueIndex = 0;
    static constexpr int chartIndex = 1;

    TestTmpSensorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session,
                        bool items = true)
        : EngineryCplTemplate(record, providers, session), m_items(items)
    {
        chart.setClassId(Zenkot::ClassId::TemperatureSensor_Chart);
        chart.setParent(this);
        // Key 1 holds the measured value and key 0 the chart. With items both are addressed by
        // class ids; without, by variable indexes, so the value becomes {-1, 0} and the chart {1,
        // 1}.
        LoopbackUnitMap units;
        if (items)
            units = {{1, {-1, Zenkot::ClassId::TemperatureSensor_Temperature}},
                     {0, {Zenkot::ClassId::TemperatureSensor_Chart, Zenkot::ClassId::TemperatureSensor_Chart}}};
        else
            units = {{1, {-1, valueIndex}}, {0, {chartIndex, chartIndex}}};
        resource = new TmpSensorLbkResource(this, units, items, true);
        // The resource is the context object, so Qt drops this connection when the resource is
        // destroyed. The request id travels along so that the answer can be matched to it.
        connect(&chart, &Zenkot::LbkDataSetFUnit::feedback, resource,
                [this](const QUuid &request, const QJsonObject &record) { resource->answerRequest(request, record); });
        // The resource has to exist by now: once chartIndex is registered, ProcessVariable may use
        // it.
        QMutexLocker lock(variableMutex());
        subscribe();
    }
    // Virtual calls still reach this class's unsubscribe here; in a base destructor they no longer
    // would.
    ~TestTmpSensorCouple() override { dropUsers(); }

    int subscribe() override
    {
        const int count = EngineryCplTemplate::subscribe();
        // Only the step from 0 to 1 registers; a second subscriber just raises the count to 2.
        if (count == 1) {
            registerFUnit(&chart);
            registerVariable(chartIndex);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = EngineryCplTemplate::unsubscribe();
        // Mirrors subscribe: going from 2 to 1 keeps both registrations, and the last user leaving
        // removes them.
        if (count == 0) {
            unregisterFUnit(&chart);
            unregisterVariable(chartIndex);
        }
        return count;
    }
    void ProcessVariable(int index, bool, const Synchronizer::Value &value, const QDateTime &, bool) override
    {
        // A variable carries no request id, hence the null QUuid. With items the chart unit
        // delivers requests instead, so the variable is ignored.
        if (index == chartIndex && !m_items)
            resource->answerRequest(QUuid(), System::jsonObjectFromString(value.toString()));
    }

    void start() override { resource->startAutofill(1000); }
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    Zenkot::LbkDataSetFUnit chart;
    TmpSensorLbkResource *resource = nullptr;

private:
    bool m_items;
};

// A switching or dimming light with its power resource.
class TestLightCouple : public EngineryCplTemplate<Bam::DimmingLightAttributes, unsigned int>
{
public:
    TestLightCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session)
        : EngineryCplTemplate(record, providers, session)
    {
        resource = new GLightingLbkResource(this, {{1, {-1, Zenkot::ClassId::DimmingLight_Power}}}, true, true);
    }

    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    GLightingLbkResource *resource = nullptr;
};

// A lighting (total power) or climate (mean temperature) subginery couple.
template<typename A>
class TestAggregateCouple : public SubgineryCplTemplate<A>
{
public:
    TestAggregateCouple(const Bam::Subginery *record, const SubgineryShell::Children &children,
                        Synchronizer::IKiroManager *session)
        : SubgineryCplTemplate<A>(record, children, session)
    {
        // Any type other than Lighting is treated as climate.
        const bool lighting = this->type() == Bam::SubgineryType::Lighting;
        const int unit = lighting ? Zenkot::ClassId::Lighting_Power : Zenkot::ClassId::Climate_Temperature;
        // Lighting passes whole units, false and the address of recordingMax; climate passes
        // temperature units, true and a null pointer.
        resource = new SubgLbkResource(this, {{1, {-1, unit}}}, true,
                                       lighting ? LoopbackUnits::whole : LoopbackUnits::temperature, true,
                                       !lighting, lighting ? &recordingMax : nullptr);
    }

    int classId() const override
    {
        return this->type() == Bam::SubgineryType::Lighting ? int(Zenkot::ClassId::Lighting)
                                                            : int(Zenkot::ClassId::Climate);
    }
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    SubgLbkResource *resource = nullptr;
    int recordingMax = 0;
};

using TestLightingSubginery = TestAggregateCouple<Bam::Attributes>;
using TestClimateSubginery = TestAggregateCouple<Bam::ClimateAttributes>;

inline QJsonObject engineryJson(int id, const QString &type, quint32 power = 0)
{
    QJsonObject json = entityJson(id, type);
    // A power of 0 leaves the attributes out altogether; 60 yields power 60 with limits 0 to 100.
    // The cast is needed because QJsonValue has no unsigned constructor.
    if (power)
        json.insert("attributes", QJsonObject{{"power", int(power)}, {"lowerLimit", 0}, {"upperLimit", 100},
                                              {"positionCount", 10}});
    return json;
}

inline QJsonObject subgineryJson(int id, const QString &type, int location)
{
    QJsonObject json = entityJson(id, type);
    json.insert("locationID", location);
    return json;
}

// The value of the state item i of a recording session.
inline QJsonValue sentValue(const RecordingManager &session, int i)
{
    // A missing "data" or "value" gives an undefined QJsonValue, not an error.
    return session.sentJson(i).value("data").toObject().value("value");
}

inline QString fixture(const QString &name)
{
    // FIXTURE_DIR must expand to a string literal, since it is joined with the slash at compile
    // time.
    return QStringLiteral(FIXTURE_DIR "/") + name;
}

} // namespace LoopbackTesting
