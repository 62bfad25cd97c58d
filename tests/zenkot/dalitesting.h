/*
 * Supplies test doubles for both ends of the DALI exchange. The couples answer from const getters
 * with constants, apart from the few values their constructors take, so a test can state the
 * expected output in advance. The objects hand out pointers to units they hold as members, so what
 * one caller sets through a pointer is what the next caller of the same getter finds. The writer
 * is a sink: it takes over the items and acknowledgements given to it and frees them when it is
 * destroyed.
 */
#pragma once

// Fixtures of the DALI tests: a packet writer that keeps what it is given,
// gateway-side couples and client-side objects that implement the DALI
// function-unit interfaces over fixed values or real units, standing in for
// the equipment couples and objects of the live model.

#include "zenkot/bundleitem.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/ilbkprovidercouple.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/jipacketwriter.h"

#include <QVector>

namespace DaliTesting {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

// Keeps every item and acknowledgement in the order written, owning them (the
// gateway-unit tests use it too).
class RecordingWriter : public JIPacketWriter
{
public:
    // Frees what is still in the two lists, so pointers a test copied out of them dangle once the
    // writer is gone. A test that deletes an entry itself must also take it out of its list, or it
    // is deleted twice.
    ~RecordingWriter() override
    {
        qDeleteAll(items);
        qDeleteAll(acks);
    }
    // Joins the batches into one list and notes their sizes, so the boundaries can be rebuilt.
    // Sends of 2 and then 3 items leave five items and batchSizes {2, 3}, the second batch being
    // items[2] to items[4]. An empty batch adds no item but still records a 0.
    void send(const QVector<SynItem *> &batch) override
    {
        batchSizes.append(batch.size());
        items += batch;
    }
    // Acknowledgement batches are joined without noting their sizes, so batchSizes speaks of
    // send() alone and an empty acknowledgement batch leaves no trace.
    void sendAck(const QVector<AckItem *> &batch) override { acks += batch; }

    QVector<SynItem *> items;
    QVector<AckItem *> acks;
    // One entry per send() call, in call order; they add up to items.size() as long as the test
    // does not edit the lists.
    QVector<int> batchSizes;
};

// What the manager couple holds its providers as; not every one is a couple.
class TestShell
{
public:
    // Virtual, so that a couple can be deleted through a TestShell pointer. It also makes the type
    // polymorphic, which dynamic_cast needs to get from the shell to one of the couple's
    // interfaces.
    virtual ~TestShell() = default;
};

// A DALI-1 or Vantoro device couple that answers every gear and combined
// sensor interface; the builders pick what they read by the provider type.
class GearCouple : public TestShell,
                   public ILbkProviderCouple,
                   public JILbkDaliDevice,
                   public JILbkDaliTypeInfo,
                   public JILbkVantoroInfo,
                   public JILbkOstrelDaliInfo,
                   public JILbkDaliLighting,
                   public JILbkDaliCombiSens,
                   public JILbkDaliCombiLight,
                   public JILbkDaliCombiPresence
{
public:
    // The type is stored as given: it changes neither which interfaces the couple implements nor
    // what the other getters return, so a test can pair a type with this couple freely.
    GearCouple(Bam::ProviderType::Enum type, quint8 address, const QString &serial = QString(),
               Bam::BusBinding::Enum binding = Bam::BusBinding::Device)
        : m_type(type), m_address(address), m_serial(serial), m_binding(binding)
    {
    }

    // Where several base interfaces declare a getter of the same signature, the single override
    // here answers for all of them, so they cannot be given different values.
    Bam::ProviderType::Enum providerType() const override { return m_type; }
    BusAddress busAddress() const override { return BusAddress(m_binding, m_address); }
    // The length is passed along, so the array holds exactly two bytes, 6 and 8, and does not
    // depend on the terminating zero.
    QByteArray types() const override { return QByteArray("\x06\x08", 2); }
    QString version() const override { return QStringLiteral("2.1"); }
    QString gtin() const override { return QStringLiteral("4000"); }
    // Null beside a filled gtin(), so output that mixed up the two numbers would show it.
    QString gtinOem() const override { return QString(); }
    QString serial() const override { return m_serial; }
    QString serialOem() const override { return QString(); }
    QString firmwareVersion() const override { return QStringLiteral("1.0"); }
    QString hardwareVersion() const override { return QStringLiteral("2"); }
    // Fixed at 99 whatever the constructor was given, so the two addresses can be told apart: a
    // couple built with address 5 reports 5 in busAddress() and 99 here.
    quint8 address() const override { return 99; }
    bool discovery() const override { return true; }
    // The six raw levels from here on all differ (100, 1, 2, 254, 200, 255), so reading the wrong
    // one of them gives a visibly wrong number. Keep them distinct when changing one.
    quint8 currentLevelRaw() const override { return 100; }
    quint8 physicalMinLevelRaw() const override { return 1; }
    quint8 minLevelRaw() const override { return 2; }
    quint8 maxLevelRaw() const override { return 254; }
    quint8 powerOnLevelRaw() const override { return 200; }
    quint8 systemFailureLevelRaw() const override { return 255; }
    // Pairs of index and value: index 0 carries 200 and index 1 carries 100. Other indices are
    // absent, not present with a zero.
    QVector<IdxVal<quint8>> sceneLevelsRaw() const override { return {{0, 200}, {1, 100}}; }
    // One pair, index 2 with true. A group left out has no entry at all, which is not the same as
    // an entry holding false.
    QVector<IdxVal<bool>> groups() const override { return {{2, true}}; }
    FadeTime::Enum fadeTime() const override { return FadeTime::ft7; }
    FadeRate::Enum fadeRate() const override { return FadeRate::fr40; }
    DMCurve::Enum dimmingCurve() const override { return DMCurve::Linear; }
    quint8 targetGroup() const override { return 5; }
    CLMode::Enum mode() const override { return CLMode::Constant; }
    CLTuningSpeed::Enum tuningSpeed() const override { return CLTuningSpeed::ts5Hz; }
    quint16 targetLuminosity() const override { return 400; }
    // Differs from targetLuminosity(), 400, so the measured and the wanted value cannot be swapped
    // unnoticed.
    quint16 currentLuminosity() const override { return 123; }
    CPDelay::Enum delay() const override { return CPDelay::d2m; }
    quint8 sensitivity() const override { return 3; }
    // The raw and the real target level are independent constants, not conversions of each other.
    // 42.5 has an exact binary form, so it can be compared for equality.
    quint8 targetLevelRaw() const override { return 9; }
    double targetLevel() const override { return 42.5; }

private:
    Bam::ProviderType::Enum m_type;
    quint8 m_address;
    QString m_serial;
    Bam::BusBinding::Enum m_binding;
};

// A DALI-2 input device couple with one instance.
class Dali2Couple : public TestShell,
                    public ILbkProviderCouple,
                    public JILbkDaliDevice,
                    public JILbkOstrelDaliInfo,
                    public JILbkDali2Desc,
                    public JILbkDali2Instance
{
public:
    // Two couples with the same address and the indices 0 and 1 can describe both instances that
    // instancesNumber() announces.
    Dali2Couple(Bam::ProviderType::Enum type, quint8 address, quint8 instanceIndex = 0)
        : m_type(type), m_address(address), m_instanceIndex(instanceIndex)
    {
    }

    Bam::ProviderType::Enum providerType() const override { return m_type; }
    // The binding is always Device here, whereas GearCouple lets the test choose it.
    BusAddress busAddress() const override { return BusAddress(Bam::BusBinding::Device, m_address); }
    QString gtin() const override { return QStringLiteral("7000"); }
    QString gtinOem() const override { return QString(); }
    QString serial() const override { return QStringLiteral("s2"); }
    QString serialOem() const override { return QString(); }
    QString firmwareVersion() const override { return QString(); }
    QString hardwareVersion() const override { return QString(); }
    // The constructor's address, equal to the one inside busAddress(); GearCouple answers an
    // unrelated 99 instead.
    quint8 address() const override { return m_address; }
    quint8 operationMode() const override { return 1; }
    QVector<IdxVal<bool>> groups() const override { return {{0, true}}; }
    // A constant and not a count of the couples a test creates: each couple describes one
    // instance, even when it is the only one built.
    quint16 instancesNumber() const override { return 2; }
    bool discovery() const override { return false; }
    // Of the three groups only group1() differs, with 4 between two values of 255, so a reader
    // that took it from a neighbour would be noticed.
    quint8 group0() const override { return 255; }
    quint8 group1() const override { return 4; }
    quint8 group2() const override { return 255; }
    quint8 resolution() const override { return 10; }
    bool enabled() const override { return true; }
    quint16 rawEvent() const override { return 77; }
    EventScheme::Enum eventScheme() const override { return EventScheme::esAddressAndType; }
    quint8 eventPriority() const override { return 3; }
    // Comes from the constructor, while the instance's other values are constants, so couples that
    // differ in index alone are alike in everything else.
    quint8 instanceIndex() const override { return m_instanceIndex; }
    quint8 instanceType() const override { return 4; }
    QByteArray featureTypes() const override { return QByteArray("\x20", 1); }

private:
    Bam::ProviderType::Enum m_type;
    quint8 m_address;
    quint8 m_instanceIndex;
};

// Adds the light sensor's getters to a DALI-2 couple. The inherited constructors still take the
// provider type from the caller, and nothing here checks or sets it, so the test must pass one
// that fits a light sensor.
class LightSensorCouple : public Dali2Couple, public JILbkDali2LightSensor
{
public:
    using Dali2Couple::Dali2Couple;
    // A single flag, where PresenceSensorCouple returns two, so between them the couples cover a
    // lone flag and a combination.
    QFlags<LSEventFilter::Enum> eventFilter() const override { return LSEventFilter::illuminanceLevelEvents; }
    quint8 deadTime() const override { return 6; }
    quint8 reportTime() const override { return 30; }
    quint8 hysteresis() const override { return 5; }
    quint8 hysteresisMin() const override { return 1; }
    quint16 currentLuminosity() const override { return 321; }
};

// The presence counterpart of LightSensorCouple, with the same duty on the caller to pass a
// fitting provider type. Its three times (2, 20 and 90) differ from each other and from the light
// sensor's 6 and 30.
class PresenceSensorCouple : public Dali2Couple, public JILbkDali2PresenceSensor
{
public:
    using Dali2Couple::Dali2Couple;
    QFlags<PSEventFilter::Enum> eventFilter() const override
    {
        // Two flags joined, so whoever reads the filter has to handle a set and not just one
        // enumerator.
        return PSEventFilter::occupiedEvents | PSEventFilter::vacantEvents;
    }
    quint8 deadTime() const override { return 2; }
    quint8 reportTime() const override { return 20; }
    quint8 holdTime() const override { return 90; }
    bool currentPresence() const override { return true; }
};

// Client side: the settings units of a DALI gear alone, for a provider of
// the live model to mix in where the device's other interfaces do not matter.
class LightingObject : public JIFRLDaliLighting
{
public:
    // The getters return the address of a member, so the pointer is never null, stays the same
    // from call to call and is valid only as long as the object. Callers must not delete it.
    FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    // The six level getters share one array, and the index is all that tells them apart: 0
    // current, 1 physical minimum, 2 minimum, 3 maximum, 4 power on, 5 system failure.
    FRLFUnit<quint8, 0> *currentLevelRaw() override { return &m_levels[0]; }
    FRLFUnit<quint8, 0> *physicalMinLevelRaw() override { return &m_levels[1]; }
    FRLFUnit<quint8, 0> *minLevelRaw() override { return &m_levels[2]; }
    FRLFUnit<quint8, 0> *maxLevelRaw() override { return &m_levels[3]; }
    FRLFUnit<quint8, 0> *powerOnLevelRaw() override { return &m_levels[4]; }
    FRLFUnit<quint8, 0> *systemFailureLevelRaw() override { return &m_levels[5]; }
    FRLIdxValVectorFUnit<quint8, 0> *sceneLevelsRaw() override { return &m_scenes; }
    FRLIdxValVectorFUnit<bool, 0> *groups() override { return &m_groups; }
    FRLEnumFUnit<FadeTime::Enum, 0> *fadeTime() override { return &m_fadeTime; }
    FRLEnumFUnit<FadeRate::Enum, 0> *fadeRate() override { return &m_fadeRate; }
    FRLEnumFUnit<DMCurve::Enum, 0> *dimmingCurve() override { return &m_curve; }

private:
    // The second template argument is part of the unit's type and must agree with the getter:
    // discovery has 1 where the other units have 0.
    FRLFUnit<bool, 1> m_discovery;
    // The size goes with the highest index used above, 5; a further level getter needs a larger
    // array.
    FRLFUnit<quint8, 0> m_levels[6];
    FRLIdxValVectorFUnit<quint8, 0> m_scenes;
    FRLIdxValVectorFUnit<bool, 0> m_groups;
    FRLEnumFUnit<FadeTime::Enum, 0> m_fadeTime;
    FRLEnumFUnit<FadeRate::Enum, 0> m_fadeRate;
    FRLEnumFUnit<DMCurve::Enum, 0> m_curve;
};

// Client side: a DALI-1 device object with every gear and combined-sensor unit.
class GearObject : public JIFRLDaliTypeInfo,
                   public JIFRLVantoroInfo,
                   public JIFRLOstrelDaliInfo,
                   public JIFRLDaliLighting,
                   public JIFRLDaliCombiSens,
                   public JIFRLDaliCombiLight,
                   public JIFRLDaliCombiPresence
{
public:
    // There is no constructor, so the units start in their default state and the test fills those
    // it needs.
    FRLValVectorFUnit<quint8, 0> *types() override { return &m_types; }
    FRLFUnit<QString, 0> *version() override { return &m_version; }
    FRLFUnit<QString, 0> *gtin() override { return &m_gtin; }
    FRLFUnit<QString, 0> *gtinOem() override { return &m_gtinOem; }
    FRLFUnit<QString, 0> *serial() override { return &m_serial; }
    FRLFUnit<QString, 0> *serialOem() override { return &m_serialOem; }
    FRLFUnit<QString, 0> *firmwareVersion() override { return &m_firmwareVersion; }
    FRLFUnit<QString, 0> *hardwareVersion() override { return &m_hardwareVersion; }
    FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    // The levels are separate members here and an array in LightingObject. Both classes implement
    // JIFRLDaliLighting, so a change to that interface touches both.
    FRLFUnit<quint8, 0> *currentLevelRaw() override { return &m_currentLevelRaw; }
    FRLFUnit<quint8, 0> *physicalMinLevelRaw() override { return &m_physicalMinLevelRaw; }
    FRLFUnit<quint8, 0> *minLevelRaw() override { return &m_minLevelRaw; }
    FRLFUnit<quint8, 0> *maxLevelRaw() override { return &m_maxLevelRaw; }
    FRLFUnit<quint8, 0> *powerOnLevelRaw() override { return &m_powerOnLevelRaw; }
    FRLFUnit<quint8, 0> *systemFailureLevelRaw() override { return &m_systemFailureLevelRaw; }
    FRLIdxValVectorFUnit<quint8, 0> *sceneLevelsRaw() override { return &m_sceneLevelsRaw; }
    FRLIdxValVectorFUnit<bool, 0> *groups() override { return &m_groups; }
    FRLEnumFUnit<FadeTime::Enum, 0> *fadeTime() override { return &m_fadeTime; }
    FRLEnumFUnit<FadeRate::Enum, 0> *fadeRate() override { return &m_fadeRate; }
    FRLEnumFUnit<DMCurve::Enum, 0> *dimmingCurve() override { return &m_dimmingCurve; }
    // This unit is of another template than the plain quint8 ones, although GearCouple's getter of
    // the same name returns an ordinary quint8.
    FRLNValFUnit<quint8, 0> *targetGroup() override { return &m_targetGroup; }
    FRLEnumFUnit<CLMode::Enum, 0> *mode() override { return &m_mode; }
    FRLEnumFUnit<CLTuningSpeed::Enum, 0> *tuningSpeed() override { return &m_tuningSpeed; }
    FRLFUnit<quint16, 0> *targetLuminosity() override { return &m_targetLuminosity; }
    FRLFUnit<quint16, 0> *currentLuminosity() override { return &m_currentLuminosity; }
    FRLEnumFUnit<CPDelay::Enum, 0> *delay() override { return &m_delay; }
    FRLFUnit<quint8, 0> *sensitivity() override { return &m_sensitivity; }
    // Two separate units that nothing here links: setting the raw level does not update
    // targetLevel(), so a test that needs both sets both.
    FRLFUnit<quint8, 0> *targetLevelRaw() override { return &m_targetLevelRaw; }
    FRLFUnit<double, 0> *targetLevel() override { return &m_targetLevel; }

private:
    FRLValVectorFUnit<quint8, 0> m_types;
    FRLFUnit<QString, 0> m_version, m_gtin, m_gtinOem, m_serial, m_serialOem, m_firmwareVersion, m_hardwareVersion;
    FRLFUnit<bool, 1> m_discovery;
    FRLFUnit<quint8, 0> m_currentLevelRaw, m_physicalMinLevelRaw, m_minLevelRaw, m_maxLevelRaw, m_powerOnLevelRaw,
        m_systemFailureLevelRaw;
    FRLIdxValVectorFUnit<quint8, 0> m_sceneLevelsRaw;
    FRLIdxValVectorFUnit<bool, 0> m_groups;
    FRLEnumFUnit<FadeTime::Enum, 0> m_fadeTime;
    FRLEnumFUnit<FadeRate::Enum, 0> m_fadeRate;
    FRLEnumFUnit<DMCurve::Enum, 0> m_dimmingCurve;
    FRLNValFUnit<quint8, 0> m_targetGroup;
    FRLEnumFUnit<CLMode::Enum, 0> m_mode;
    FRLEnumFUnit<CLTuningSpeed::Enum, 0> m_tuningSpeed;
    FRLFUnit<quint16, 0> m_targetLuminosity, m_currentLuminosity;
    FRLEnumFUnit<CPDelay::Enum, 0> m_delay;
    FRLFUnit<quint8, 0> m_sensitivity, m_targetLevelRaw;
    FRLFUnit<double, 0> m_targetLevel;
};

// Client side: the description and one instance of a DALI-2 device.
class Dali2Object : public JIFRLDali2Desc, public JIFRLDali2Instance
{
public:
    FRLFUnit<quint8, 0> *operationMode() override { return &m_operationMode; }
    FRLIdxValVectorFUnit<bool, 0> *groups() override { return &m_groups; }
    FRLFUnit<quint16, 0> *instancesNumber() override { return &m_instancesNumber; }
    FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    // Three single numbers, not to be confused with groups(), which is one unit over indexed
    // flags.
    FRLFUnit<quint8, 0> *group0() override { return &m_group0; }
    FRLFUnit<quint8, 0> *group1() override { return &m_group1; }
    FRLFUnit<quint8, 0> *group2() override { return &m_group2; }
    FRLFUnit<quint8, 0> *resolution() override { return &m_resolution; }
    FRLFUnit<bool, 0> *enabled() override { return &m_enabled; }
    FRLFUnit<quint16, 0> *rawEvent() override { return &m_rawEvent; }
    FRLEnumFUnit<EventScheme::Enum, 0> *eventScheme() override { return &m_eventScheme; }
    FRLFUnit<quint8, 0> *eventPriority() override { return &m_eventPriority; }
    FRLFUnit<quint8, 0> *instanceIndex() override { return &m_instanceIndex; }
    FRLFUnit<quint8, 0> *instanceType() override { return &m_instanceType; }
    // A vector unit over quint8, where the couples return the same list as a QByteArray; comparing
    // the two sides takes a conversion.
    FRLValVectorFUnit<quint8, 0> *featureTypes() override { return &m_featureTypes; }

private:
    FRLFUnit<quint8, 0> m_operationMode;
    FRLIdxValVectorFUnit<bool, 0> m_groups;
    FRLFUnit<quint16, 0> m_instancesNumber, m_rawEvent;
    FRLFUnit<bool, 1> m_discovery;
    FRLFUnit<quint8, 0> m_group0, m_group1, m_group2, m_resolution, m_eventPriority, m_instanceIndex, m_instanceType;
    FRLFUnit<bool, 0> m_enabled;
    FRLEnumFUnit<EventScheme::Enum, 0> m_eventScheme;
    FRLValVectorFUnit<quint8, 0> m_featureTypes;
};

// Mirrors PresenceSensorCouple with units in place of values. The description and instance units
// come from Dali2Object, so one object can be reached through all three interfaces.
class PresenceSensorObject : public Dali2Object, public JIFRLDali2PresenceSensor
{
public:
    // A flags unit and not an enumeration unit, because the filter may hold several flags at once.
    FRLFlagsFUnit<PSEventFilter::Enum, 0> *eventFilter() override { return &m_eventFilter; }
    FRLFUnit<quint8, 0> *deadTime() override { return &m_deadTime; }
    FRLFUnit<quint8, 0> *reportTime() override { return &m_reportTime; }
    FRLFUnit<quint8, 0> *holdTime() override { return &m_holdTime; }
    FRLFUnit<bool, 0> *currentPresence() override { return &m_currentPresence; }

private:
    FRLFlagsFUnit<PSEventFilter::Enum, 0> m_eventFilter;
    FRLFUnit<quint8, 0> m_deadTime, m_reportTime, m_holdTime;
    FRLFUnit<bool, 0> m_currentPresence;
};

// Mirrors LightSensorCouple. It has its own dead and report time units, as PresenceSensorObject
// does, because Dali2Object offers none; a change to one sensor's units does not reach the other.
class LightSensorObject : public Dali2Object, public JIFRLDali2LightSensor
{
public:
    FRLFlagsFUnit<LSEventFilter::Enum, 0> *eventFilter() override { return &m_eventFilter; }
    FRLFUnit<quint8, 0> *deadTime() override { return &m_deadTime; }
    FRLFUnit<quint8, 0> *reportTime() override { return &m_reportTime; }
    FRLFUnit<quint8, 0> *hysteresis() override { return &m_hysteresis; }
    FRLFUnit<quint8, 0> *hysteresisMin() override { return &m_hysteresisMin; }
    FRLFUnit<quint16, 0> *currentLuminosity() override { return &m_currentLuminosity; }

private:
    FRLFlagsFUnit<LSEventFilter::Enum, 0> m_eventFilter;
    FRLFUnit<quint8, 0> m_deadTime, m_reportTime, m_hysteresis, m_hysteresisMin;
    FRLFUnit<quint16, 0> m_currentLuminosity;
};

} // namespace DaliTesting
