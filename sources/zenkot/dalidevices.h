#pragma once

#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"
#include "json/valueshell.h"
#include "zenkot/eventflags.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/protocolenums.h"

#include <QFlags>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

// The records that describe one device found on a DALI bus. A device record
// is one flat JSON object assembled from parts: an identity part (who it is)
// and a settings part (how it is set up). Optional fields are shared value
// holders: null means absent and is not written. A copy of a record shares
// every holder and list with its original; a field changes only through its
// setter, which takes a new holder (or null) and releases the old one.
namespace Quor::Ferlo::Zenkot {

template<typename T>
using ShellField = QSharedDataPointer<QValueShell<T>>;

// Declares an optional field and the one setter that replaces its holder.
#define PAVIK_SHELL_FIELD(Type, name, Name)                                                                  \
    ShellField<Type> name;                                                                                   \
    void set##Name(QValueShell<Type> *shell) { name = shell; }

// The common base of the three device kinds; no fields, an empty JSON form.
class ScanDevice : public JsonItem
{
public:
    ~ScanDevice() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
};

// Identity of a device behind a Vantoro gateway: "address" and "version",
// both required.
class VantoroInfo : public JsonItem
{
public:
    ~VantoroInfo() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    quint8 address = 0;
    QString version;
};

// Identity of a DALI device on a Dali or OstrelDali bus: six texts, read when
// present and always written, and the bus address when known.
class OstrelDaliInfo : public JsonItem
{
public:
    ~OstrelDaliInfo() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    QString gtin;
    QString gtinOem;
    QString serial;
    QString serialOem;
    QString firmwareVersion;
    QString hardwareVersion;
    PAVIK_SHELL_FIELD(quint8, address, Address)
};

// Settings of DALI-1 control gear and of the combined light and presence
// sensors. Every field is optional; lists are written only when not empty.
// targetGroup 255 means no group and travels as null.
class DaliDesc : public JsonItem
{
public:
    ~DaliDesc() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    JsonValueList<quint8> types;
    PAVIK_SHELL_FIELD(quint8, physicalMinLevelRaw, PhysicalMinLevelRaw)
    PAVIK_SHELL_FIELD(quint8, minLevelRaw, MinLevelRaw)
    PAVIK_SHELL_FIELD(quint8, maxLevelRaw, MaxLevelRaw)
    PAVIK_SHELL_FIELD(quint8, powerOnLevelRaw, PowerOnLevelRaw)
    PAVIK_SHELL_FIELD(quint8, systemFailureLevelRaw, SystemFailureLevelRaw)
    PAVIK_SHELL_FIELD(FadeTime::Enum, fadeTime, FadeTime)
    PAVIK_SHELL_FIELD(FadeRate::Enum, fadeRate, FadeRate)
    PAVIK_SHELL_FIELD(DMCurve::Enum, dimmingCurve, DimmingCurve)
    JsonRecordList<IdxValData<quint8>> sceneLevelsRaw;
    JsonRecordList<IdxValData<bool>> groups;
    PAVIK_SHELL_FIELD(quint8, targetGroup, TargetGroup)
    PAVIK_SHELL_FIELD(CPDelay::Enum, delay, Delay)
    PAVIK_SHELL_FIELD(quint8, sensitivity, Sensitivity)
    PAVIK_SHELL_FIELD(quint8, targetLevelRaw, TargetLevelRaw)
    PAVIK_SHELL_FIELD(double, targetLevel, TargetLevel)
    PAVIK_SHELL_FIELD(CLMode::Enum, mode, Mode)
    PAVIK_SHELL_FIELD(CLTuningSpeed::Enum, tuningSpeed, TuningSpeed)
    PAVIK_SHELL_FIELD(quint16, targetLuminosity, TargetLuminosity)
};

// Settings of a DALI-2 input device. instancesNumber is not optional: read
// when present, always written.
class Dali2Desc : public JsonItem
{
public:
    ~Dali2Desc() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    PAVIK_SHELL_FIELD(quint8, operationMode, OperationMode)
    JsonRecordList<IdxValData<bool>> groups;
    quint16 instancesNumber = 0;
};

// The instance types that select an instance's event filter.
enum Dali2InstanceType : quint8 { PushButtonInstance = 1, PresenceSensorInstance = 3, LightSensorInstance = 4 };

// One input instance of a DALI-2 device. Its type picks which of the three
// event filters travels as "eventFilter"; reading a known type starts that
// filter empty, so the key is written back even when no bit is set.
class Dali2Instance : public JsonItem, public JsonObject<Dali2Instance>
{
public:
    ~Dali2Instance() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    quint8 index = 0;
    PAVIK_SHELL_FIELD(quint8, type, Type)
    PAVIK_SHELL_FIELD(quint8, group0, Group0)
    PAVIK_SHELL_FIELD(quint8, group1, Group1)
    PAVIK_SHELL_FIELD(quint8, group2, Group2)
    PAVIK_SHELL_FIELD(quint8, resolution, Resolution)
    PAVIK_SHELL_FIELD(bool, enabled, Enabled)
    PAVIK_SHELL_FIELD(EventScheme::Enum, eventScheme, EventScheme)
    PAVIK_SHELL_FIELD(quint8, eventPriority, EventPriority)
    PAVIK_SHELL_FIELD(quint8, instanceIndex, InstanceIndex)
    PAVIK_SHELL_FIELD(quint8, instanceType, InstanceType)
    JsonValueList<quint8> featureTypes;
    PAVIK_SHELL_FIELD(QFlags<LSEventFilter::Enum>, lightSensorFilter, LightSensorFilter)
    PAVIK_SHELL_FIELD(QFlags<PSEventFilter::Enum>, presenceFilter, PresenceFilter)
    PAVIK_SHELL_FIELD(QFlags<BtnEventFilter::Enum>, buttonFilter, ButtonFilter)
    PAVIK_SHELL_FIELD(quint8, deadTime, DeadTime)
    PAVIK_SHELL_FIELD(quint8, holdTime, HoldTime)
    PAVIK_SHELL_FIELD(quint8, reportTime, ReportTime)
    PAVIK_SHELL_FIELD(quint8, hysteresis, Hysteresis)
    PAVIK_SHELL_FIELD(quint8, hysteresisMin, HysteresisMin)
    PAVIK_SHELL_FIELD(quint8, shortTime, ShortTime)
    PAVIK_SHELL_FIELD(quint8, shortTimeMin, ShortTimeMin)
    PAVIK_SHELL_FIELD(quint8, doubleTime, DoubleTime)
    PAVIK_SHELL_FIELD(quint8, doubleTimeMin, DoubleTimeMin)
    PAVIK_SHELL_FIELD(quint8, repeatTime, RepeatTime)
    PAVIK_SHELL_FIELD(quint8, stuckTime, StuckTime)
};

// A device behind a Vantoro gateway. fill and save through any part act on
// the whole device.
class VantoroDevice : public JsonObject<VantoroDevice>, public ScanDevice, public VantoroInfo, public DaliDesc
{
public:
    ~VantoroDevice() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    quint8 busAddress() const { return address; }
};

// A DALI-1 device on a Dali or OstrelDali bus.
class DefaultDaliDevice : public JsonObject<DefaultDaliDevice>,
                          public ScanDevice,
                          public OstrelDaliInfo,
                          public DaliDesc
{
public:
    ~DefaultDaliDevice() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
};

// A DALI-2 input device with its instances. Its own instancesNumber, when
// set, is written over the descriptor's.
class DefaultDali2Device : public JsonObject<DefaultDali2Device>,
                           public ScanDevice,
                           public OstrelDaliInfo,
                           public Dali2Desc
{
public:
    ~DefaultDali2Device() override;
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    PAVIK_SHELL_FIELD(quint8, ownInstancesNumber, OwnInstancesNumber)
    JsonRecordList<Dali2Instance> instances;
};

} // namespace Quor::Ferlo::Zenkot
