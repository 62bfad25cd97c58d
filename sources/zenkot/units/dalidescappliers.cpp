/*
 * Copies the fields of device descriptors into a device object through the setters of its
 * interfaces. Optional fields pass through applyIf, which skips absent ones, while lists are first
 * turned into plain vectors by byteValues or pairs. Plain fields have no absent state and are
 * written unconditionally. Each function serves one interface and keeps no state, so a device with
 * several interfaces needs several calls.
 */
#include "zenkot/units/dalidescappliers.h"

namespace Quor::Ferlo::Zenkot {

namespace {

// Calls the setter with the holder's value when the field is present.
template<typename I, typename T, typename V>
void applyIf(const ShellField<T> &field, I &target, void (I::*setter)(const V &))
{
    // V is deduced from the setter and T from the field, so the two may differ, and the explicit
    // conversion bridges them. It checks no range: a value that does not fit V is converted
    // silently.
    if (field)
        (target.*setter)(V(field->value));
}

// Null entries are dropped and later values move up: 6, null, 8 gives {6, 8}. The result can thus
// be shorter than the list.
QVector<quint8> byteValues(const JsonValueList<quint8> &list)
{
    QVector<quint8> values;
    values.reserve(list.size());
    for (const auto &entry : list) {
        if (entry)
            values.append(entry->value);
    }
    return values;
}

// Null entries are dropped here too, but each pair carries its own index, so the others keep their
// meaning: index 0, null, index 2 gives pairs with indexes 0 and 2. Order and duplicates are
// passed on as they are.
template<typename T>
QVector<IdxVal<T>> pairs(const JsonRecordList<IdxValData<T>> &list)
{
    QVector<IdxVal<T>> values;
    values.reserve(list.size());
    for (const auto &entry : list) {
        if (entry)
            values.append(IdxVal<T>{entry->index, entry->value});
    }
    return values;
}

} // namespace

void applyVantoroInfo(const VantoroInfo &info, JIFRLVantoroInfo &target)
{
    target.setVersion(info.version);
}

// These are plain fields, so a descriptor that never had them filled overwrites the target with
// its defaults.
void applyOstrelDaliInfo(const OstrelDaliInfo &info, JIFRLOstrelDaliInfo &target)
{
    target.setGtin(info.gtin);
    target.setGtinOem(info.gtinOem);
    target.setSerial(info.serial);
    target.setSerialOem(info.serialOem);
    target.setFirmwareVersion(info.firmwareVersion);
    target.setHardwareVersion(info.hardwareVersion);
}

void applyDaliTypeDesc(const DaliDesc &desc, JIFRLDaliTypeInfo &target)
{
    target.setTypes(byteValues(desc.types));
}

// Scalars and lists behave differently here: a descriptor holding nothing but a fade time changes
// that one scalar, yet still replaces both the scene levels and the groups with empty lists.
void applyDaliLightingDesc(const DaliDesc &desc, JIFRLDaliLighting &target)
{
    applyIf(desc.physicalMinLevelRaw, target, &JIFRLDaliLighting::setPhysicalMinLevelRaw);
    applyIf(desc.minLevelRaw, target, &JIFRLDaliLighting::setMinLevelRaw);
    applyIf(desc.maxLevelRaw, target, &JIFRLDaliLighting::setMaxLevelRaw);
    applyIf(desc.powerOnLevelRaw, target, &JIFRLDaliLighting::setPowerOnLevelRaw);
    applyIf(desc.systemFailureLevelRaw, target, &JIFRLDaliLighting::setSystemFailureLevelRaw);
    target.setSceneLevelsRaw(pairs(desc.sceneLevelsRaw));
    target.setGroups(pairs(desc.groups));
    applyIf(desc.fadeTime, target, &JIFRLDaliLighting::setFadeTime);
    applyIf(desc.fadeRate, target, &JIFRLDaliLighting::setFadeRate);
    applyIf(desc.dimmingCurve, target, &JIFRLDaliLighting::setDimmingCurve);
}

// Kept apart from the light and presence functions because the target group belongs to both kinds;
// fillRoleParts reads it for either role.
void applyCombiSensDesc(const DaliDesc &desc, JIFRLDaliCombiSens &target)
{
    applyIf(desc.targetGroup, target, &JIFRLDaliCombiSens::setTargetGroup);
}

void applyCombiLightDesc(const DaliDesc &desc, JIFRLDaliCombiLight &target)
{
    applyIf(desc.mode, target, &JIFRLDaliCombiLight::setMode);
    applyIf(desc.tuningSpeed, target, &JIFRLDaliCombiLight::setTuningSpeed);
    applyIf(desc.targetLuminosity, target, &JIFRLDaliCombiLight::setTargetLuminosity);
}

// The raw target level and the target level are independent fields. Neither is computed from the
// other, so a descriptor may set one of them alone.
void applyCombiPresenceDesc(const DaliDesc &desc, JIFRLDaliCombiPresence &target)
{
    applyIf(desc.sensitivity, target, &JIFRLDaliCombiPresence::setSensitivity);
    applyIf(desc.delay, target, &JIFRLDaliCombiPresence::setDelay);
    applyIf(desc.targetLevelRaw, target, &JIFRLDaliCombiPresence::setTargetLevelRaw);
    applyIf(desc.targetLevel, target, &JIFRLDaliCombiPresence::setTargetLevel);
}

// instancesNumber is written as the descriptor states it, without comparing it with the instances
// actually listed.
void applyDali2Desc(const Dali2Desc &desc, JIFRLDali2Desc &target)
{
    applyIf(desc.operationMode, target, &JIFRLDali2Desc::setOperationMode);
    target.setGroups(pairs(desc.groups));
    target.setInstancesNumber(desc.instancesNumber);
}

// Covers what all instances have in common. Event filters and timings are left to the two sensor
// functions below, which take the same Dali2Instance.
void applyDali2Instance(const Dali2Instance &instance, JIFRLDali2Instance &target)
{
    applyIf(instance.group0, target, &JIFRLDali2Instance::setGroup0);
    applyIf(instance.group1, target, &JIFRLDali2Instance::setGroup1);
    applyIf(instance.group2, target, &JIFRLDali2Instance::setGroup2);
    applyIf(instance.resolution, target, &JIFRLDali2Instance::setResolution);
    applyIf(instance.enabled, target, &JIFRLDali2Instance::setEnabled);
    applyIf(instance.eventScheme, target, &JIFRLDali2Instance::setEventScheme);
    applyIf(instance.eventPriority, target, &JIFRLDali2Instance::setEventPriority);
    applyIf(instance.instanceIndex, target, &JIFRLDali2Instance::setInstanceIndex);
    applyIf(instance.instanceType, target, &JIFRLDali2Instance::setInstanceType);
    target.setFeatureTypes(byteValues(instance.featureTypes));
}

// A filter that the descriptor lacks (its type was not a light sensor's)
// leaves the unit alone, like every other absent field.
void applyDali2LightSensorInstance(const Dali2Instance &instance, JIFRLDali2LightSensor &target)
{
    // The descriptor has a separate filter field for each sensor kind, though both targets name
    // their setter setEventFilter. Dead time and report time are common to both kinds, so they
    // would be applied even to an instance of the other kind.
    applyIf(instance.lightSensorFilter, target, &JIFRLDali2LightSensor::setEventFilter);
    applyIf(instance.deadTime, target, &JIFRLDali2LightSensor::setDeadTime);
    applyIf(instance.reportTime, target, &JIFRLDali2LightSensor::setReportTime);
    applyIf(instance.hysteresis, target, &JIFRLDali2LightSensor::setHysteresis);
    applyIf(instance.hysteresisMin, target, &JIFRLDali2LightSensor::setHysteresisMin);
}

void applyDali2PresenceSensorInstance(const Dali2Instance &instance, JIFRLDali2PresenceSensor &target)
{
    applyIf(instance.presenceFilter, target, &JIFRLDali2PresenceSensor::setEventFilter);
    applyIf(instance.deadTime, target, &JIFRLDali2PresenceSensor::setDeadTime);
    applyIf(instance.holdTime, target, &JIFRLDali2PresenceSensor::setHoldTime);
    applyIf(instance.reportTime, target, &JIFRLDali2PresenceSensor::setReportTime);
}

} // namespace Quor::Ferlo::Zenkot
