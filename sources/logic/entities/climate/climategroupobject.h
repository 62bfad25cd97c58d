#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/climate/thermocontrolreadings.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/subgineryobject.h"
#include "zenkot/units/jifrlclimate.h"

#include <QStringList>

#include <vector>

Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLThermoregulatorsManager, "Zenkot::JIFRLThermoregulatorsManager")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLHeatedFloorsManager, "Zenkot::JIFRLHeatedFloorsManager")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLClimaticFansManager, "Zenkot::JIFRLClimaticFansManager")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLClimaticThermoManager, "Zenkot::JIFRLClimaticThermoManager")

namespace Quor::Ferlo::Logic::Entities {

// The thermoregulator parameters a climate group configures: null when the
// record has no climate attributes or no thermoregulator present, which
// counts as nothing configured.
const Bam::ThermoControlDesc *groupThermoParameters(const Bam::ClimateAttributes *attributes);

// The climate of a location as one device (client side): whether its
// thermoregulators, heated floors and fans are on (inconsistent while the
// members disagree), the group's set-point and four mode selections, and the
// group temperature. Every value is the controller's (or the demo group
// couple's); nothing is computed from the members here. A write becomes one
// command addressed to the group.
//
// Framed indexes (state / command): thermoregulators 3 all on, 4 all off /
// 1 on, 2 off; set-point 6 / 5; preset 8 / 7; mode 10 / 9; fan speed 12 /
// 11; louver 14 / 13; heated floors 17, 18 / 15, 16; fans 21, 22 / 19, 20;
// temperature 0. Selections travel as bit indexes, a negative one marks the
// members as disagreeing.
//
// Unlike the enginery objects it is registered only while something (its
// location) uses it; what the first user registered, the last one removes.
class ClimateObject : public SubgineryObjTemplate<Bam::ClimateAttributes>,
                      public Zenkot::JIFRLThermoregulatorsManager,
                      public Zenkot::JIFRLHeatedFloorsManager,
                      public Zenkot::JIFRLClimaticFansManager,
                      public Zenkot::JIFRLClimaticThermoManager,
                      public Zenkot::JIFRLThermoSensor,
                      public IChartAssistantMgr,
                      public ThermoControlReadings<ClimateObject>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ClimateObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLThermoregulatorsManager Quor::Ferlo::Zenkot::JIFRLHeatedFloorsManager
                     Quor::Ferlo::Zenkot::JIFRLClimaticFansManager Quor::Ferlo::Zenkot::JIFRLClimaticThermoManager
                         Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *trsOn READ trsOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *hfsOn READ hfsOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *fansOn READ fansOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *targetTemp READ targetTemp CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *preset READ preset CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *mode READ mode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *fsMode READ fsMode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelPropInc *lvMode READ lvMode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *temperature READ temperature CONSTANT)
    Q_PROPERTY(bool hasTemperatureSensors READ hasTemperatureSensors CONSTANT)
    Q_PROPERTY(bool hasThermoregulators READ hasThermoregulators CONSTANT)
    Q_PROPERTY(bool hasHeatedFloors READ hasHeatedFloors CONSTANT)
    Q_PROPERTY(bool hasFans READ hasFans CONSTANT)
    Q_PROPERTY(bool hasTarget READ hasTarget CONSTANT)
    Q_PROPERTY(double minTmp READ minTmp CONSTANT)
    Q_PROPERTY(double maxTmp READ maxTmp CONSTANT)
    Q_PROPERTY(double step READ step CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::Preset::Flags presets READ presets CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::Mode::Flags modes READ modes CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::FanSpeedMode::Flags fanSpeeds READ fanSpeeds CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::LouverMode::Flags louverModes READ louverModes CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::TmpSensorObject *> sensors READ sensors CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::ThermoregulatorObject *> thermoregulators READ
                   thermoregulators CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::FanObject *> fans READ fans CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::HeatedFloorObject *> heatedFloors READ heatedFloors CONSTANT)

public:
    ClimateObject(const Bam::Subginery *record, Children &members, Synchronizer::IKiroManager *manager);
    ~ClimateObject() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

    Zenkot::FRLFUnit<bool, 2> *trsOn() override { return &m_trsOn; }
    Zenkot::FRLFUnit<bool, 2> *hfsOn() override { return &m_hfsOn; }
    Zenkot::FRLFUnit<bool, 2> *fansOn() override { return &m_fansOn; }
    Zenkot::FRLFUnit<quint16, 2> *targetTemp() override { return &m_targetTemp; }
    Zenkot::FRLEnumFUnit<Bam::Preset::Enum, 2> *preset() override { return &m_preset; }
    Zenkot::FRLEnumFUnit<Bam::Mode::Enum, 2> *mode() override { return &m_mode; }
    Zenkot::FRLEnumFUnit<Bam::FanSpeedMode::Enum, 2> *fsMode() override { return &m_fsMode; }
    Zenkot::FRLEnumFUnit<Bam::LouverMode::Enum, 2> *lvMode() override { return &m_lvMode; }
    Zenkot::FRLFUnit<quint16, 1> *temperature() override { return &m_temperature; }

    // The requester's chart of the group temperature, in °C.
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

    bool hasTemperatureSensors() const;
    bool hasThermoregulators() const;
    bool hasHeatedFloors() const;
    bool hasFans() const;
    // Kelvin; 0.0 without a target range.

    // The members of each kind in the record's order; an entry of another
    // class is null.
    std::vector<TmpSensorObject *> sensors() const;
    std::vector<ThermoregulatorObject *> thermoregulators() const;
    std::vector<FanObject *> fans() const;
    std::vector<HeatedFloorObject *> heatedFloors() const;

    // The last aggregates received as variables.
    bool trsAllOn() const { return m_trs.allOn; }
    bool trsAllOff() const { return m_trs.allOff; }
    bool hfsAllOn() const { return m_hfs.allOn; }
    bool hfsAllOff() const { return m_hfs.allOff; }
    bool fansAllOn() const { return m_fans.allOn; }
    bool fansAllOff() const { return m_fans.allOff; }

    // What the present acquire registered (empty without users).
    const Registrations &registrations() const { return m_registered; }
    const QStringList &subscribedTopics() const { return m_topics; }

    const Bam::ThermoControlDesc *parameters() const { return groupThermoParameters(attributes()); }

    static void registerMetaTypes();

private:
    // One on/off group: its unit and the pair of aggregates it shows.
    struct Group
    {
        Zenkot::FRLFUnit<bool, 2> *unit;
        int classId;
        int allOnIndex;
        int onCommand;
        bool allOn = false;
        bool allOff = false;
    };

    void bindGroup(Group &group);
    template<typename E>
    void bindMode(Zenkot::FRLEnumFUnit<E, 2> &unit, int classId, int commandIndex);
    template<typename E>
    void storeMode(Zenkot::FRLEnumFUnit<E, 2> &unit, int index, bool valid, const QDateTime &time);
    void storeGroup(Group &group, bool first, bool flag, bool valid, const QDateTime &time);
    void followValidity(IStoredChannel &unit, const QVector<int> &keys, bool announce);
    void sendSet(int classId, Zenkot::SynDataBase *payload);
    // A setting (state index) the group configures: thermoregulators present
    // and the setting's range or set given.
    bool configured(int stateIndex) const;
    template<typename T>
    std::vector<T *> listOf(const Children &list) const;

    Zenkot::FRLFUnit<bool, 2> m_trsOn;
    Zenkot::FRLFUnit<bool, 2> m_hfsOn;
    Zenkot::FRLFUnit<bool, 2> m_fansOn;
    Zenkot::FRLFUnit<quint16, 2> m_targetTemp;
    Zenkot::FRLEnumFUnit<Bam::Preset::Enum, 2> m_preset;
    Zenkot::FRLEnumFUnit<Bam::Mode::Enum, 2> m_mode;
    Zenkot::FRLEnumFUnit<Bam::FanSpeedMode::Enum, 2> m_fsMode;
    Zenkot::FRLEnumFUnit<Bam::LouverMode::Enum, 2> m_lvMode;
    Zenkot::FRLFUnit<quint16, 1> m_temperature;
    ChartAssistantStorage m_charts;

    Group m_trs;
    Group m_hfs;
    Group m_fans;

    Children m_sensorList;
    Children m_thermoList;
    Children m_fanList;
    Children m_floorList;

    Registrations m_registered;
    QStringList m_topics;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::TmpSensorObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::ThermoregulatorObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::FanObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::HeatedFloorObject *>)
