/*
 * Builds Vantoro, DALI-1 and DALI-2 device descriptors from a provider couple. Each make function
 * creates a device, then has fillIf probe the couple for one source interface at a time and run
 * the matching filler; an interface the couple lacks leaves its part at the defaults.
 * daliProviderKind turns the provider type into a role, which selects the parts that differ
 * between dimmers, combi units and sensors. The fillers append to lists, so each should run once
 * per descriptor.
 */
#include "zenkot/units/dalidescfillers.h"

#include "zenkot/idxvaldata.h"
#include "zenkot/valvectordata.h"

namespace Quor::Ferlo::Zenkot {

namespace {

// T follows from the argument, so a getter's return type decides the shell's type. The shell has
// no owner yet: pass it straight to a setter.
template<typename T>
QValueShell<T> *shell(const T &value)
{
    return new QValueShell<T>(value);
}

// The lists count with an 8-bit index.
void appendBytes(JsonValueList<quint8> &list, const QByteArray &bytes)
{
    // Longer input is cut without a report: of 300 bytes the first 255 are kept. The limit is per
    // call and does not count what the list already holds.
    appendByteShells(list, bytes.left(255));
}

// One new pair per entry, in order; at most 255, like the byte lists.
template<typename T>
void appendIdxValData(JsonRecordList<IdxValData<T>> &list, const QVector<IdxVal<T>> &pairs)
{
    // Each entry gets its own IdxValData, owned by the list through the shared pointer.
    for (const IdxVal<T> &pair : pairs.mid(0, 255))
        list.append(QSharedDataPointer<IdxValData<T>>(new IdxValData<T>(pair)));
}

// Calls fill with the couple's interface I when it implements it.
template<typename I, typename Part, typename Fill>
void fillIf(const ILbkProviderCouple *couple, Part &part, Fill fill)
{
    // The cast gives null both for a null couple and for one without the interface, so callers
    // need no check of their own.
    if (const auto *source = dynamic_cast<const I *>(couple))
        fill(*source, part);
}

} // namespace

// The address is a plain field here, whereas the DALI info below holds it as an optional shell
// that stays absent when the couple offers no JILbkDaliDevice.
void fillVantoroDeviceInfo(const JILbkDaliDevice &device, VantoroInfo &info)
{
    info.address = device.busAddress().address;
}

void fillDaliDeviceInfo(const JILbkDaliDevice &device, OstrelDaliInfo &info)
{
    info.setAddress(shell(device.busAddress().address));
}

void fillVantoroInfo(const JILbkVantoroInfo &source, VantoroInfo &info)
{
    info.version = source.version();
}

void fillOstrelDaliInfo(const JILbkOstrelDaliInfo &source, OstrelDaliInfo &info)
{
    info.gtin = source.gtin();
    info.gtinOem = source.gtinOem();
    info.serial = source.serial();
    info.serialOem = source.serialOem();
    info.firmwareVersion = source.firmwareVersion();
    info.hardwareVersion = source.hardwareVersion();
}

void fillDaliTypeDesc(const JILbkDaliTypeInfo &source, DaliDesc &desc)
{
    appendBytes(desc.types, source.types());
}

// Each scalar gets a shell whatever its value, so it counts as present. A fade time of 0 is
// therefore stored as 0, and applyDaliLightingDesc writes that 0 rather than skipping the field.
void fillDaliLightingDesc(const JILbkDaliLighting &source, DaliDesc &desc)
{
    desc.setPhysicalMinLevelRaw(shell(source.physicalMinLevelRaw()));
    desc.setMinLevelRaw(shell(source.minLevelRaw()));
    desc.setMaxLevelRaw(shell(source.maxLevelRaw()));
    desc.setPowerOnLevelRaw(shell(source.powerOnLevelRaw()));
    desc.setSystemFailureLevelRaw(shell(source.systemFailureLevelRaw()));
    appendIdxValData(desc.sceneLevelsRaw, source.sceneLevelsRaw());
    appendIdxValData(desc.groups, source.groups());
    desc.setFadeTime(shell(source.fadeTime()));
    desc.setFadeRate(shell(source.fadeRate()));
    desc.setDimmingCurve(shell(source.dimmingCurve()));
}

void fillCombiSensDesc(const JILbkDaliCombiSens &source, DaliDesc &desc)
{
    desc.setTargetGroup(shell(source.targetGroup()));
}

void fillCombiLightDesc(const JILbkDaliCombiLight &source, DaliDesc &desc)
{
    desc.setMode(shell(source.mode()));
    desc.setTuningSpeed(shell(source.tuningSpeed()));
    desc.setTargetLuminosity(shell(source.targetLuminosity()));
}

// Both target levels are read from the source; neither is derived from the other.
void fillCombiPresenceDesc(const JILbkDaliCombiPresence &source, DaliDesc &desc)
{
    desc.setDelay(shell(source.delay()));
    desc.setSensitivity(shell(source.sensitivity()));
    desc.setTargetLevelRaw(shell(source.targetLevelRaw()));
    desc.setTargetLevel(shell(source.targetLevel()));
}

// instancesNumber is what the source reports, not a count of the list: makeDefaultDali2Device adds
// one instance whatever this number is.
void fillDali2Desc(const JILbkDali2Desc &source, Dali2Desc &desc)
{
    desc.setOperationMode(shell(source.operationMode()));
    appendIdxValData(desc.groups, source.groups());
    desc.instancesNumber = source.instancesNumber();
}

void fillDali2Instance(const JILbkDali2Instance &source, Dali2Instance &instance)
{
    // Fixed, since a device made here has a single instance. The source's own number goes into
    // instanceIndex: instance 3 ends with index 0 and instanceIndex 3.
    instance.index = 0;
    instance.setGroup0(shell(source.group0()));
    instance.setGroup1(shell(source.group1()));
    instance.setGroup2(shell(source.group2()));
    instance.setResolution(shell(source.resolution()));
    instance.setEnabled(shell(source.enabled()));
    instance.setEventScheme(shell(source.eventScheme()));
    instance.setEventPriority(shell(source.eventPriority()));
    instance.setInstanceIndex(shell(source.instanceIndex()));
    instance.setInstanceType(shell(source.instanceType()));
    appendBytes(instance.featureTypes, source.featureTypes());
}

void fillDali2LightSensorInstance(const JILbkDali2LightSensor &source, Dali2Instance &instance)
{
    // The type is set here and not in fillDali2Instance, so an instance whose couple lacks the
    // sensor interface gets none. The cast makes the shell hold a quint8 instead of the enum.
    instance.setType(shell(quint8(LightSensorInstance)));
    instance.setLightSensorFilter(shell(source.eventFilter()));
    instance.setDeadTime(shell(source.deadTime()));
    instance.setReportTime(shell(source.reportTime()));
    instance.setHysteresis(shell(source.hysteresis()));
    instance.setHysteresisMin(shell(source.hysteresisMin()));
}

void fillDali2PresenceSensorInstance(const JILbkDali2PresenceSensor &source, Dali2Instance &instance)
{
    // Uses the presence filter and a hold time where the light sensor has its own filter and two
    // hysteresis values; the other timings share the same fields.
    instance.setType(shell(quint8(PresenceSensorInstance)));
    instance.setPresenceFilter(shell(source.eventFilter()));
    instance.setDeadTime(shell(source.deadTime()));
    instance.setHoldTime(shell(source.holdTime()));
    instance.setReportTime(shell(source.reportTime()));
}

// Splits a provider type into bus family and role: DaliRgbwaf gives Dali1 with Lighting,
// DaliLightSensor gives Dali2 with LightSensor. The make functions below use the role alone and do
// not check that the family fits the device they build.
DaliProviderKind daliProviderKind(Bam::ProviderType::Enum type)
{
    using P = Bam::ProviderType;
    using K = DaliProviderKind;
    switch (type) {
    case P::VantoroDimmer:
    case P::VantoroRelay:
        return {K::Vantoro, K::Lighting};
    case P::VantoroCombiLight:
        return {K::Vantoro, K::CombiLight};
    case P::VantoroCombiPresence:
        return {K::Vantoro, K::CombiPresence};
    case P::DaliDimmer:
    case P::DaliRelay:
    case P::DaliTunableWhite:
    case P::DaliRgbwaf:
    case P::DaliEmergency:
    case P::OstrelDaliDimmer:
    case P::OstrelDaliRelay:
    case P::OstrelDaliTunableWhite:
        return {K::Dali1, K::Lighting};
    case P::OstrelDaliCombiLight:
        return {K::Dali1, K::CombiLight};
    case P::OstrelDaliCombiPresence:
        return {K::Dali1, K::CombiPresence};
    case P::DaliLightSensor:
    case P::OstrelDaliLightSensor:
        return {K::Dali2, K::LightSensor};
    case P::DaliPresenceSensor:
    case P::OstrelDaliPresenceSensor:
        return {K::Dali2, K::PresenceSensor};
    // A new DALI or Vantoro provider type must be listed above, or it falls through to the default
    // kind.
    default:
        return {};
    }
}

namespace {

// The parts of a DALI-1 or Vantoro descriptor that depend on the role.
void fillRoleParts(DaliProviderKind::Role role, const ILbkProviderCouple *couple, DaliDesc &desc)
{
    // Both combi roles take the target group from the common interface first, then add their own
    // part. Sensor roles add nothing, as their values live in a DALI-2 instance.
    switch (role) {
    case DaliProviderKind::Lighting:
        fillIf<JILbkDaliLighting>(couple, desc, fillDaliLightingDesc);
        break;
    case DaliProviderKind::CombiLight:
        fillIf<JILbkDaliCombiSens>(couple, desc, fillCombiSensDesc);
        fillIf<JILbkDaliCombiLight>(couple, desc, fillCombiLightDesc);
        break;
    case DaliProviderKind::CombiPresence:
        fillIf<JILbkDaliCombiSens>(couple, desc, fillCombiSensDesc);
        fillIf<JILbkDaliCombiPresence>(couple, desc, fillCombiPresenceDesc);
        break;
    default:
        break;
    }
}

} // namespace

// The caller owns the new device, which is returned even for a null couple, then with nothing but
// defaults.
VantoroDevice *makeVantoroDevice(Bam::ProviderType::Enum type, const ILbkProviderCouple *couple)
{
    auto *device = new VantoroDevice;
    // Two views of the same object through its base classes; whatever the fillers write to them
    // lands in the device.
    VantoroInfo &info = *device;
    DaliDesc &desc = *device;
    fillIf<JILbkDaliDevice>(couple, info, fillVantoroDeviceInfo);
    fillIf<JILbkDaliTypeInfo>(couple, desc, fillDaliTypeDesc);
    fillIf<JILbkVantoroInfo>(couple, info, fillVantoroInfo);
    fillRoleParts(daliProviderKind(type).role, couple, desc);
    return device;
}

DefaultDaliDevice *makeDefaultDaliDevice(Bam::ProviderType::Enum type, const ILbkProviderCouple *couple)
{
    auto *device = new DefaultDaliDevice;
    OstrelDaliInfo &info = *device;
    DaliDesc &desc = *device;
    fillIf<JILbkDaliDevice>(couple, info, fillDaliDeviceInfo);
    fillIf<JILbkDaliTypeInfo>(couple, desc, fillDaliTypeDesc);
    // A couple without this interface still yields a device, with its address and descriptor but
    // default identity fields.
    fillIf<JILbkOstrelDaliInfo>(couple, info, fillOstrelDaliInfo);
    fillRoleParts(daliProviderKind(type).role, couple, desc);
    return device;
}

DefaultDali2Device *makeDefaultDali2Device(Bam::ProviderType::Enum type, const ILbkProviderCouple *couple)
{
    auto *device = new DefaultDali2Device;
    OstrelDaliInfo &info = *device;
    Dali2Desc &desc = *device;
    fillIf<JILbkDaliDevice>(couple, info, fillDaliDeviceInfo);
    fillIf<JILbkOstrelDaliInfo>(couple, info, fillOstrelDaliInfo);
    fillIf<JILbkDali2Desc>(couple, desc, fillDali2Desc);

    auto *instance = new Dali2Instance;
    // Owns the instance while it is filled, so it is freed if a filler throws. Writing goes
    // through the raw pointer until the list takes its share.
    QSharedDataPointer<Dali2Instance> held(instance);
    fillIf<JILbkDali2Instance>(couple, *instance, fillDali2Instance);
    // Any other role keeps just the common instance fields, without a type or a filter.
    switch (daliProviderKind(type).role) {
    case DaliProviderKind::LightSensor:
        fillIf<JILbkDali2LightSensor>(couple, *instance, fillDali2LightSensorInstance);
        break;
    case DaliProviderKind::PresenceSensor:
        fillIf<JILbkDali2PresenceSensor>(couple, *instance, fillDali2PresenceSensorInstance);
        break;
    default:
        break;
    }
    // Appended even when none of the instance interfaces was found, so the list has exactly one
    // entry. The count goes from 1 to 2 here and back to 1 when held ends, leaving the list as
    // sole owner.
    device->instances.append(held);
    return device;
}

} // namespace Quor::Ferlo::Zenkot
