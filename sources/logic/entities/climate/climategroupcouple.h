#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/climatemodes.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/climate/thermoregulatorcouple.h"
#include "logic/entities/subginerycouple.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/lbkdatasetfunit.h"
#include "zenkot/units/lbkinstances.h"

#include <QMap>
#include <QVariant>

namespace Quor::Ferlo::Logic::Entities {

class SubgLbkResource;

// The controller of a climate group as the demo plays it: it hands the
// group's commands to its thermoregulators, heated floors and fans, follows
// their states and reports the group back: per on/off group whether all
// members are on and whether all are off, and per thermoregulator setting
// the members' common value or a mark that they disagree (0.0 K for the
// set-point, -1 for a selection). The group temperature and its chart are
// the mean of the temperature sensors' demo series.
//
// A command the group's parameters refuse (a set-point out of range, a
// selection the group does not offer) reaches no member. A switch to the
// state the group already is in is dropped without any answer.
//
// Framed indexes (command / state): thermoregulators 1 on, 2 off / 3 all
// on, 4 all off; set-point 5 / 6; preset 7 / 8; mode 9 / 10; fan speed 11 /
// 12; louver 13 / 14; heated floors 15, 16 / 17, 18; fans 19, 20 / 21, 22;
// chart 23 / 24; temperature 0.
class ClimateCouple : public SubgineryCplTemplate<Bam::ClimateAttributes>,
                      public IThermoControlFacility,
                      public Zenkot::JILbkThermoregulatorsManager,
                      public Zenkot::JILbkHeatedFloorsManager,
                      public Zenkot::JILbkClimaticFansManager,
                      public Zenkot::JILbkClimaticThermoControl
{
    Q_OBJECT

public:
    ClimateCouple(const Bam::Subginery *record, Children &members, Synchronizer::IKiroManager *manager);
    ~ClimateCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    bool trsOn() const override { return m_trsOnUnit.value; }
    bool hfsOn() const override { return m_hfsOnUnit.value; }
    bool fansOn() const override { return m_fansOnUnit.value; }
    quint16 targetTemp() const override { return m_targetUnit.value; }
    Bam::Preset::Enum preset() const override { return m_presetUnit.value; }
    Bam::Mode::Enum mode() const override { return m_modeUnit.value; }
    Bam::FanSpeedMode::Enum fsMode() const override { return m_fsModeUnit.value; }
    Bam::LouverMode::Enum lvMode() const override { return m_lvModeUnit.value; }

    // Stores value as the group's dim; publish: reports it (a disagreement
    // marked inconsistent). notify is not used by the group.
    void setDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId, bool publish,
                bool notify) override;

    const QMap<int, QVariant> &dims() const { return m_dims; }
    bool trsAllOn() const { return m_trs.allOn; }
    bool trsAllOff() const { return m_trs.allOff; }
    bool hfsAllOn() const { return m_hfs.allOn; }
    bool hfsAllOff() const { return m_hfs.allOff; }
    bool fansAllOn() const { return m_fans.allOn; }
    bool fansAllOff() const { return m_fans.allOff; }
    SubgLbkResource *resource() const { return m_resource; }
    const Registrations &registrations() const { return m_registered; }

    static bool itemMode();

public slots:
    // A thermoregulator's setting changed: the group's value becomes the
    // common one, or the disagreement mark while the members differ.
    void onDimChanged(const QObject *sender, QByteArray json, QUuid requestId);
    void onItemStateChanged(const QObject *item, QByteArray requestId) override;

private:
    // One on/off group of members: its unit, its aggregates and indexes.
    struct Group
    {
        Zenkot::LbkFUnit<bool> *unit;
        int classId;
        int onCommand;
        int allOnIndex;
        Couples members;
        bool allOn = false;
        bool allOff = true;
    };

    void bindGroup(Group &group);
    template<typename U>
    void bindSetting(U &unit, int classId, ThermoDims::Enum dim);
    // Switches the group's members unless it already is in that state;
    // with a request id (items) acknowledged first.
    bool switchGroup(Group &group, bool on, const QUuid &requestId);
    void updateGroup(Group &group, bool publish, const QUuid &requestId);
    // Hands value to every thermoregulator, unless the group's parameters
    // refuse it.
    void applyDim(ThermoDims::Enum dim, const QVariant &value, const QUuid &requestId);
    // Whether the state index's setting is configured (and so registered).
    bool configured(ThermoDims::Enum dim) const;
    template<typename E>
    Zenkot::SynItem *modeStateItem(int classId, ThermoDims::Enum dim) const;
    Zenkot::SynItem *stateItem(int classId, Zenkot::SynDataBase *payload, bool inconsistent) const;

    Zenkot::LbkFUnit<bool> m_trsOnUnit;
    Zenkot::LbkFUnit<bool> m_hfsOnUnit;
    Zenkot::LbkFUnit<bool> m_fansOnUnit;
    Zenkot::LbkFUnit<quint16> m_targetUnit;
    Zenkot::LbkEnumFUnit<Bam::Preset::Enum> m_presetUnit;
    Zenkot::LbkEnumFUnit<Bam::Mode::Enum> m_modeUnit;
    Zenkot::LbkEnumFUnit<Bam::FanSpeedMode::Enum> m_fsModeUnit;
    Zenkot::LbkEnumFUnit<Bam::LouverMode::Enum> m_lvModeUnit;
    Zenkot::LbkDataSetFUnit m_chart;

    Group m_trs;
    Group m_hfs;
    Group m_fans;
    QMap<int, QVariant> m_dims;
    SubgLbkResource *m_resource = nullptr;
    Registrations m_registered;
    bool m_itemsAtStart;
};

} // namespace Quor::Ferlo::Logic::Entities
