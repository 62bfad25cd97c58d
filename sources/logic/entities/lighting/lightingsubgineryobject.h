/*
 * Declares the object through which QML shows and commands a lighting group. All properties except
 * isLightAreasOn are constant: they hand out pointers to member units or lists that the
 * constructor fills once, so new values are announced by the channels themselves, while the areas'
 * state has its own signal. Registration with the session is tied to the subscription count and
 * the watching of areas to activation, so each pair of calls has to be kept balanced.
 */
#pragma once

#include "logic/entities/history/chartassistant.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/dynamiclightobject.h"
#include "logic/entities/lighting/emergencyunitobject.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/lighting/onoffstate.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "logic/entities/lighting/switchinglightobject.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"
#include "logic/entities/subgineryobject.h"
#include "zenkot/units/jifrllighting.h"

#include <QMetaObject>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// The lighting subginery: the controller's group functions (all on, all
// off, level, two scenes, the sensor regulations, power) and the
// subginery's lighting engineries sorted by kind for QML. Every aggregate
// is the controller's; nothing is computed here but the state of the
// lighting areas, which have no group function.
class LightingObject : public SubgineryObjTemplate<Bam::Attributes>,
                       public Zenkot::JIFRLOn,
                       public Zenkot::JIFRLOff,
                       public Zenkot::JIFRLScenesManager,
                       public Zenkot::JIFRLLightSensorsManager,
                       public Zenkot::JIFRLPresenceSensorsManager,
                       public Zenkot::JIFRLPowerMeter,
                       public IChartAssistantMgr
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LightingObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLOn Quor::Ferlo::Zenkot::JIFRLPowerMeter
                     Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *off READ off CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *level READ level CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *scene1On READ scene1On CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *scene2On READ scene2On CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *lssOn READ lssOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *lssOff READ lssOff CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *pssOn READ pssOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *pssOff READ pssOff CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *power READ power CONSTANT)
    Q_PROPERTY(bool hasLights READ hasLights CONSTANT)
    Q_PROPERTY(bool hasLightSensors READ hasLightSensors CONSTANT)
    Q_PROPERTY(bool hasPresenceSensors READ hasPresenceSensors CONSTANT)
    Q_PROPERTY(bool hasLightingAreas READ hasLightingAreas CONSTANT)
    Q_PROPERTY(bool hasEmergencyUnits READ hasEmergencyUnits CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::OnOffState::Enum isLightAreasOn READ isLightAreasOn NOTIFY
                   isLightAreasOnChanged)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::SwitchingLightObject *> switchingLights READ
                   switchingLights CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::DimmingLightObject *> dimmingLights READ dimmingLights
                   CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::TunableWhiteLightObject *> tunableWhiteLights READ
                   tunableWhiteLights CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::RgbLightObject *> rgbLights READ rgbLights CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::RgbwLightObject *> rgbwLights READ rgbwLights CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::DynamicLightObject *> dynamicLights READ dynamicLights
                   CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::EmergencyUnitObject *> emergencyUnits READ emergencyUnits
                   CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::LightingAreaObject *> lightingAreas READ lightingAreas
                   CONSTANT)

public:
    using List = QVector<QSharedPointer<EngineryObject>>;

    // The engineries are sorted here once. One added to the group later would not appear in the
    // lists, which is what lets their properties be constant.
    LightingObject(const Bam::Subginery *record, Children &engineries, Synchronizer::IKiroManager *session);
    ~LightingObject() override;

    // Both return the count of the base class, whether or not this call registered or released
    // anything.
    int subscribe() override;
    int unsubscribe() override;
    int classId() const override { return 1010000; }
    void activate() override;
    void deactivate() override;
    // The implementation does not use initial: first and later values are handled alike.
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

    // These point into the object itself, so callers must neither delete them nor keep them beyond
    // its lifetime.
    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<bool, 1> *off() override { return &m_off; }
    Zenkot::FRLFUnit<quint8, 1> *level() override { return &m_level; }
    Zenkot::FRLFUnit<bool, 1> *scene1On() override { return &m_scene1On; }
    Zenkot::FRLFUnit<bool, 1> *scene2On() override { return &m_scene2On; }
    Zenkot::FRLFUnit<bool, 1> *lssOn() override { return &m_lssOn; }
    Zenkot::FRLFUnit<bool, 1> *lssOff() override { return &m_lssOff; }
    Zenkot::FRLFUnit<bool, 1> *pssOn() override { return &m_pssOn; }
    Zenkot::FRLFUnit<bool, 1> *pssOff() override { return &m_pssOff; }
    Zenkot::FRLFUnit<int, 1> *power() override { return &m_power; }

    // True if one of seven lists has an entry: the six kinds of lamps or the emergency units.
    bool hasLights() const;
    // Also decides whether the light sensors' validity keys, 15 and 16, start out valid;
    // hasPresenceSensors() does the same for 19 and 20.
    bool hasLightSensors() const { return !m_lightSensors.isEmpty(); }
    bool hasPresenceSensors() const { return !m_presenceSensors.isEmpty(); }
    bool hasLightingAreas() const { return !m_lightingAreas.isEmpty(); }
    bool hasEmergencyUnits() const { return !m_emergencyUnits.isEmpty(); }
    // Unknown until checkLightAreasState() has first run, and again whenever the areas differ or
    // one that matters is not valid.
    OnOffState::Enum isLightAreasOn() const { return m_isLightAreasOn; }
    // The lamps' nominal power until the controller reports its own.
    double installedPower() const { return m_installedPower; }

    // Each call builds a new vector of plain pointers. The objects stay owned by the shared
    // pointers in the lists, so callers must not delete them, and a loop should fetch the vector
    // once.
    std::vector<SwitchingLightObject *> switchingLights() const;
    std::vector<DimmingLightObject *> dimmingLights() const;
    std::vector<TunableWhiteLightObject *> tunableWhiteLights() const;
    std::vector<RgbLightObject *> rgbLights() const;
    std::vector<RgbwLightObject *> rgbwLights() const;
    std::vector<DynamicLightObject *> dynamicLights() const;
    std::vector<EmergencyUnitObject *> emergencyUnits() const;
    std::vector<LightingAreaObject *> lightingAreas() const;

    // Every area gets the command, whatever its state.
    Q_INVOKABLE void turnLightAreasOn(bool on);

    // The requester's power chart.
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    // Points to a member; ownership stays here.
    ChartAssistantStorage *chartStorage() { return &m_charts; }

    static void registerMetaTypes();

signals:
    // Emitted only when the combined state differs from the last one, not on every update of an
    // area.
    void isLightAreasOnChanged();

public slots:
    // Can be called at any time and repeatedly, as it derives the state anew from the list and
    // keeps nothing between calls but the result.
    void checkLightAreasState();

private:
    // The order matters: the constructor hands out class ids by position.
    QVector<Zenkot::FRLFUnitBase<1> *> units();
    // Here index is where the command is posted, not where its state is reported.
    void bindCommand(Zenkot::FRLFUnit<bool, 1> &unit, int classId, int index);
    // The scene is 1 or 2; with the variable protocol any number but 1 is handled as 2.
    void bindScene(Zenkot::FRLFUnit<bool, 1> &unit, quint8 scene);
    // The key is one the constructor has inserted for validity.
    void followValidity(IStoredChannel &unit, int key);
    void sendItem(int classId, Zenkot::SynDataBase *payload);
    // Defined in the source file, so it can be instantiated only there.
    template<typename T>
    std::vector<T *> listOf(const List &list) const;

    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<bool, 1> m_off;
    Zenkot::FRLFUnit<quint8, 1> m_level;
    Zenkot::FRLFUnit<bool, 1> m_scene1On;
    Zenkot::FRLFUnit<bool, 1> m_scene2On;
    Zenkot::FRLFUnit<bool, 1> m_lssOn;
    Zenkot::FRLFUnit<bool, 1> m_lssOff;
    Zenkot::FRLFUnit<bool, 1> m_pssOn;
    Zenkot::FRLFUnit<bool, 1> m_pssOff;
    Zenkot::FRLFUnit<int, 1> m_power;

    // Set by the constructor and then changed only by variable 255. Chart sources hold its
    // address, so it must stay a double at a fixed place in the object.
    double m_installedPower = 0;
    OnOffState::Enum m_isLightAreasOn = OnOffState::Unknown;

    // Filled by the constructor and left unchanged afterwards. The shared pointers keep the
    // engineries alive for the plain pointers given to QML.
    List m_switchingLights;
    List m_dimmingLights;
    List m_tunableWhiteLights;
    List m_rgbLights;
    List m_rgbwLights;
    List m_dynamicLights;
    List m_emergencyUnits;
    // The two sensor lists have no accessor; only whether they are empty is used, for the has...()
    // answers and the validity keys.
    List m_lightSensors;
    List m_presenceSensors;
    List m_lightingAreas;

    // One entry for each area connected by activate(); empty while inactive.
    QVector<QMetaObject::Connection> m_areaConnections;
    // Declared after m_installedPower and so destroyed before it, which matters because chart
    // sources point to that field.
    ChartAssistantStorage m_charts;
};

} // namespace Quor::Ferlo::Logic::Entities

// The macro specialises a Qt template, so it has to stand outside the namespace with full type
// names. The properties and registerMetaTypes() need these declarations to carry the vectors in a
// QVariant.
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::SwitchingLightObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::DimmingLightObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::TunableWhiteLightObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::RgbLightObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::RgbwLightObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::DynamicLightObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::EmergencyUnitObject *>)
Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::LightingAreaObject *>)
