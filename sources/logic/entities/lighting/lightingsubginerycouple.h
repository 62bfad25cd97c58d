/*
 * Declares the group controller whose state exists in two forms. The units hold what was last
 * commanded, while the plain members hold what the couples actually report; the constructor copies
 * the second into the first when items are in use. Handlers compare against the reported flags
 * before acting, and the update methods are what brings those flags up to date.
 */
#pragma once

#include "logic/entities/subginerycouple.h"
#include "zenkot/units/jilbklighting.h"
#include "zenkot/units/lbkdatasetfunit.h"
#include "zenkot/units/lbkinstances.h"

#include <QMap>
#include <QVariant>

namespace Quor::Ferlo::Logic::Entities {

// A forward declaration is enough because the class is held by pointer; the source file includes
// its definition.
class SubgLbkResource;

// The demo controller of a lighting subginery: carries the group commands
// out on its lamp and sensor couples, follows their states and reports the
// aggregates; its resource answers power charts from a recording.
class LightingCouple : public SubgineryCplTemplate<Bam::Attributes>,
                       public Zenkot::JILbkOn,
                       public Zenkot::JILbkOff,
                       public Zenkot::JILbkScenesManager,
                       public Zenkot::JILbkLightSensorsManager,
                       public Zenkot::JILbkPresenceSensorsManager
{
    Q_OBJECT

public:
    LightingCouple(const Bam::Subginery *record, Children &couples, Synchronizer::IKiroManager *session);
    ~LightingCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override { return 1010000; }
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void onItemStateChanged(const QObject *item, QByteArray requestId) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    // The overrides from here to pssOff read the units, so they give commanded values. For the
    // state of the lamps themselves use lampsOn() and its neighbours.
    bool on() const override { return m_onUnit.value; }
    bool off() const override { return m_offUnit.value; }
    quint8 level() const override { return m_levelUnit.value; }
    // Returns the number last given to the store unit, and scene2On() that of the recall unit.
    // Whether a scene is on is told by sceneOn().
    quint8 scene1On() const override { return m_storeUnit.value; }
    quint8 scene2On() const override { return m_recallUnit.value; }
    bool lssOn() const override { return m_lssOnUnit.value; }
    bool lssOff() const override { return m_lssOffUnit.value; }
    bool pssOn() const override { return m_pssOnUnit.value; }
    bool pssOff() const override { return m_pssOffUnit.value; }

    bool lampsOn() const { return m_lampsOn; }
    bool lampsOff() const { return m_lampsOff; }
    bool lightSensorsOn() const { return m_lightSensorsOn; }
    // 2 selects the second slot and other numbers the first, so callers check the range
    // beforehand.
    bool sceneOn(int scene) const { return m_sceneOn[scene == 2]; }
    bool sceneStored(int scene) const { return m_sceneStored[scene == 2]; }
    int installedPower() const { return m_installedPower; }
    SubgLbkResource *resource() const { return m_resource; }

private:
    // Asks for the current setting at each call, unlike m_itemsAtStart.
    bool items() const;
    void updateLamps(bool publish, const QByteArray &request);
    void updateLightSensors(bool publish, const QByteArray &request);
    void updatePresenceSensors(bool publish, const QByteArray &request);
    void updateScene(int scene, bool publish, const QByteArray &request);
    void publishScene(int scene, const QUuid &request);
    void storeScene(int scene, const QUuid &request);
    void recallScene(int scene, const QUuid &request);
    void setLevel(int value, const QUuid &request);
    // With items at construction: the unit answers through its handler only.
    template<typename Unit, typename Handler>
    void bindUnit(Unit &unit, int classId, Handler handler);
    QVector<Zenkot::JIItemReader *> units();

    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<bool> m_offUnit;
    Zenkot::LbkFUnit<quint8> m_levelUnit;
    Zenkot::LbkFUnit<quint8> m_storeUnit;
    Zenkot::LbkFUnit<quint8> m_recallUnit;
    Zenkot::LbkFUnit<bool> m_lssOnUnit;
    Zenkot::LbkFUnit<bool> m_lssOffUnit;
    Zenkot::LbkFUnit<bool> m_pssOnUnit;
    Zenkot::LbkFUnit<bool> m_pssOffUnit;
    Zenkot::LbkDataSetFUnit m_dataSet;

    // The flags start as everything off, and the constructor corrects them from the couples
    // without publishing.
    bool m_lampsOn = false;
    bool m_lampsOff = true;
    int m_level = 0;
    bool m_sceneOn[2] = {false, false};
    bool m_sceneStored[2] = {false, false};
    bool m_lightSensorsOn = false;
    bool m_lightSensorsOff = true;
    bool m_presenceSensorsOn = false;
    bool m_presenceSensorsOff = true;
    // The resource holds this member's address.
    int m_installedPower = 0;
    // Lamp values by couple id, one map for each scene.
    QMap<int, QVariant> m_sceneValues[2];
    Couples m_lamps;
    Couples m_lightSensors;
    Couples m_presenceSensors;
    Couples m_lightingAreas;
    // Owned by this class and deleted in the destructor.
    SubgLbkResource *m_resource = nullptr;
    // Fixed at construction; it decides whether bindUnit gives the units their handlers.
    bool m_itemsAtStart;
};

} // namespace Quor::Ferlo::Logic::Entities
