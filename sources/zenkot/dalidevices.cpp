#include "zenkot/dalidevices.h"

#include "json/enumhelpers.h"
#include "json/jsonreaders.h"

#include <algorithm>
#include <type_traits>

namespace Quor::Ferlo::Zenkot {

namespace {

// A protocol enumeration's key as it travels: without E's key prefix.
template<typename E>
QString wireKey(E value)
{
    const QString key = enumValueToKey(value);
    const QString prefix = enumKeyPrefix<E>();
    return key.startsWith(prefix) ? key.mid(prefix.size()) : key;
}

template<typename T>
QJsonValue shellToJson(const T &value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>)
        return QJsonValue(value);
    else if constexpr (std::is_enum_v<T>)
        return QJsonValue(wireKey(value));
    else
        return QJsonValue(qint64(value));
}

bool present(const QJsonObject &object, const char *key)
{
    return object.contains(QLatin1String(key));
}

bool presentNotNull(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// Present: a new holder with the converted value (the converter reports a
// wrong kind and gives its fallback). Absent: the holder stays.
template<typename T>
void readShell(const QJsonObject &object, const char *key, ShellField<T> &field)
{
    if (present(object, key))
        field = new QValueShell<T>(fromJsonValue<T>(object.value(QLatin1String(key))));
}

// A group number where null stands for "none" (255).
void readGroupShell(const QJsonObject &object, const char *key, ShellField<quint8> &field)
{
    if (!present(object, key))
        return;
    const quint8 value = object.value(QLatin1String(key)).isNull() ? quint8(255)
                                                                    : readJsonValue<quint8>(object, key, true);
    field = new QValueShell<quint8>(value);
}

template<typename T>
void writeShell(QJsonObject &object, const char *key, const ShellField<T> &field)
{
    if (field)
        object.insert(QLatin1String(key), shellToJson(field->value));
}

void writeGroupShell(QJsonObject &object, const char *key, const ShellField<quint8> &field)
{
    if (field)
        object.insert(QLatin1String(key), field->value == 255 ? QJsonValue() : QJsonValue(int(field->value)));
}

template<typename T>
void readValueList(const QJsonObject &object, const char *key, JsonValueList<T> &list)
{
    if (presentNotNull(object, key))
        readJsonValueList(list, object, key);
}

template<typename T>
void writeValueList(QJsonObject &object, const char *key, const JsonValueList<T> &list)
{
    if (!list.isEmpty())
        writeJsonValueList(list, object, key, list.size());
}

template<typename T>
void readRecordList(const QJsonObject &object, const char *key, JsonRecordList<T> &list)
{
    if (presentNotNull(object, key))
        readJsonObjectList(list, object, key);
}

template<typename T>
void writeRecordList(QJsonObject &object, const char *key, const JsonRecordList<T> &list)
{
    if (!list.isEmpty())
        writeJsonObjectList(list, object, key, list.size());
}

// The filter of a known instance type starts empty; the listed keys are
// added to it.
template<typename E>
void readFilter(const QJsonObject &object, ShellField<QFlags<E>> &field)
{
    QFlags<E> flags;
    if (presentNotNull(object, "eventFilter"))
        readJsonFlags(flags, object, "eventFilter");
    field = new QValueShell<QFlags<E>>(flags);
}

template<typename E>
void writeFilter(QJsonObject &object, const ShellField<QFlags<E>> &field)
{
    if (field)
        writeJsonFlags(field->value, object, "eventFilter", true);
}

// Every key of from copied into to, replacing what to held under it.
void merge(QJsonObject &to, const QJsonObject &from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        to.insert(it.key(), it.value());
}

} // namespace

ScanDevice::~ScanDevice() = default;

void ScanDevice::fill(const QJsonObject &) {}

QJsonObject ScanDevice::save() const
{
    return QJsonObject();
}

VantoroInfo::~VantoroInfo() = default;

void VantoroInfo::fill(const QJsonObject &object)
{
    readJsonField(object, address, "address", true);
    readJsonField(object, version, "version", true);
}

QJsonObject VantoroInfo::save() const
{
    return QJsonObject{{QStringLiteral("address"), int(address)}, {QStringLiteral("version"), version}};
}

OstrelDaliInfo::~OstrelDaliInfo() = default;

void OstrelDaliInfo::fill(const QJsonObject &object)
{
    readJsonField(object, gtin, "gtin", false);
    readJsonField(object, gtinOem, "gtinOem", false);
    readJsonField(object, serial, "serial", false);
    readJsonField(object, serialOem, "serialOem", false);
    readJsonField(object, firmwareVersion, "firmwareVersion", false);
    readJsonField(object, hardwareVersion, "hardwareVersion", false);
    readShell(object, "address", address);
}

QJsonObject OstrelDaliInfo::save() const
{
    QJsonObject object{{QStringLiteral("gtin"), gtin},
                       {QStringLiteral("gtinOem"), gtinOem},
                       {QStringLiteral("serial"), serial},
                       {QStringLiteral("serialOem"), serialOem},
                       {QStringLiteral("firmwareVersion"), firmwareVersion},
                       {QStringLiteral("hardwareVersion"), hardwareVersion}};
    writeShell(object, "address", address);
    return object;
}

DaliDesc::~DaliDesc() = default;

void DaliDesc::fill(const QJsonObject &object)
{
    readValueList(object, "types", types);
    readShell(object, "physicalMinLevelRaw", physicalMinLevelRaw);
    readShell(object, "minLevelRaw", minLevelRaw);
    readShell(object, "maxLevelRaw", maxLevelRaw);
    readShell(object, "powerOnLevelRaw", powerOnLevelRaw);
    readShell(object, "systemFailureLevelRaw", systemFailureLevelRaw);
    readShell(object, "fadeTime", fadeTime);
    readShell(object, "fadeRate", fadeRate);
    readShell(object, "dimmingCurve", dimmingCurve);
    readRecordList(object, "sceneLevelsRaw", sceneLevelsRaw);
    readRecordList(object, "groups", groups);
    readGroupShell(object, "targetGroup", targetGroup);
    readShell(object, "delay", delay);
    readShell(object, "sensitivity", sensitivity);
    readShell(object, "targetLevelRaw", targetLevelRaw);
    readShell(object, "targetLevel", targetLevel);
    readShell(object, "mode", mode);
    readShell(object, "tuningSpeed", tuningSpeed);
    readShell(object, "targetLuminosity", targetLuminosity);
}

QJsonObject DaliDesc::save() const
{
    QJsonObject object;
    writeValueList(object, "types", types);
    writeShell(object, "physicalMinLevelRaw", physicalMinLevelRaw);
    writeShell(object, "minLevelRaw", minLevelRaw);
    writeShell(object, "maxLevelRaw", maxLevelRaw);
    writeShell(object, "powerOnLevelRaw", powerOnLevelRaw);
    writeShell(object, "systemFailureLevelRaw", systemFailureLevelRaw);
    writeShell(object, "fadeTime", fadeTime);
    writeShell(object, "fadeRate", fadeRate);
    writeShell(object, "dimmingCurve", dimmingCurve);
    writeRecordList(object, "sceneLevelsRaw", sceneLevelsRaw);
    writeRecordList(object, "groups", groups);
    writeGroupShell(object, "targetGroup", targetGroup);
    writeShell(object, "delay", delay);
    writeShell(object, "sensitivity", sensitivity);
    writeShell(object, "targetLevelRaw", targetLevelRaw);
    writeShell(object, "targetLevel", targetLevel);
    writeShell(object, "mode", mode);
    writeShell(object, "tuningSpeed", tuningSpeed);
    writeShell(object, "targetLuminosity", targetLuminosity);
    return object;
}

Dali2Desc::~Dali2Desc() = default;

void Dali2Desc::fill(const QJsonObject &object)
{
    readShell(object, "operationMode", operationMode);
    readRecordList(object, "groups", groups);
    readJsonField(object, instancesNumber, "instancesNumber", false);
}

QJsonObject Dali2Desc::save() const
{
    QJsonObject object;
    writeShell(object, "operationMode", operationMode);
    writeRecordList(object, "groups", groups);
    object.insert(QStringLiteral("instancesNumber"), int(instancesNumber));
    return object;
}

Dali2Instance::~Dali2Instance() = default;

void Dali2Instance::fill(const QJsonObject &object)
{
    readJsonField(object, index, "index", true);
    readShell(object, "type", type);
    readGroupShell(object, "group0", group0);
    readGroupShell(object, "group1", group1);
    readGroupShell(object, "group2", group2);
    readShell(object, "resolution", resolution);
    readShell(object, "enabled", enabled);
    readShell(object, "eventScheme", eventScheme);
    readShell(object, "eventPriority", eventPriority);
    readShell(object, "instanceIndex", instanceIndex);
    readShell(object, "instanceType", instanceType);
    readValueList(object, "featureTypes", featureTypes);
    if (type) {
        switch (type->value) {
        case PushButtonInstance:
            readFilter(object, buttonFilter);
            break;
        case PresenceSensorInstance:
            readFilter(object, presenceFilter);
            break;
        case LightSensorInstance:
            readFilter(object, lightSensorFilter);
            break;
        default:
            break;
        }
    }
    readShell(object, "deadTime", deadTime);
    readShell(object, "holdTime", holdTime);
    readShell(object, "reportTime", reportTime);
    readShell(object, "hysteresis", hysteresis);
    readShell(object, "hysteresisMin", hysteresisMin);
    readShell(object, "shortTime", shortTime);
    readShell(object, "shortTimeMin", shortTimeMin);
    readShell(object, "doubleTime", doubleTime);
    readShell(object, "doubleTimeMin", doubleTimeMin);
    readShell(object, "repeatTime", repeatTime);
    readShell(object, "stuckTime", stuckTime);
}

QJsonObject Dali2Instance::save() const
{
    QJsonObject object{{QStringLiteral("index"), int(index)}};
    writeShell(object, "type", type);
    writeGroupShell(object, "group0", group0);
    writeGroupShell(object, "group1", group1);
    writeGroupShell(object, "group2", group2);
    writeShell(object, "resolution", resolution);
    writeShell(object, "enabled", enabled);
    writeShell(object, "eventScheme", eventScheme);
    writeShell(object, "eventPriority", eventPriority);
    writeShell(object, "instanceIndex", instanceIndex);
    writeShell(object, "instanceType", instanceType);
    writeValueList(object, "featureTypes", featureTypes);
    if (type) {
        switch (type->value) {
        case PushButtonInstance:
            writeFilter(object, buttonFilter);
            break;
        case PresenceSensorInstance:
            writeFilter(object, presenceFilter);
            break;
        case LightSensorInstance:
            writeFilter(object, lightSensorFilter);
            break;
        default:
            break;
        }
    }
    writeShell(object, "deadTime", deadTime);
    writeShell(object, "holdTime", holdTime);
    writeShell(object, "reportTime", reportTime);
    writeShell(object, "hysteresis", hysteresis);
    writeShell(object, "hysteresisMin", hysteresisMin);
    writeShell(object, "shortTime", shortTime);
    writeShell(object, "shortTimeMin", shortTimeMin);
    writeShell(object, "doubleTime", doubleTime);
    writeShell(object, "doubleTimeMin", doubleTimeMin);
    writeShell(object, "repeatTime", repeatTime);
    writeShell(object, "stuckTime", stuckTime);
    return object;
}

VantoroDevice::~VantoroDevice() = default;

void VantoroDevice::fill(const QJsonObject &object)
{
    VantoroInfo::fill(object);
    DaliDesc::fill(object);
}

QJsonObject VantoroDevice::save() const
{
    QJsonObject object = VantoroInfo::save();
    merge(object, DaliDesc::save());
    return object;
}

DefaultDaliDevice::~DefaultDaliDevice() = default;

void DefaultDaliDevice::fill(const QJsonObject &object)
{
    OstrelDaliInfo::fill(object);
    DaliDesc::fill(object);
}

QJsonObject DefaultDaliDevice::save() const
{
    QJsonObject object = OstrelDaliInfo::save();
    merge(object, DaliDesc::save());
    return object;
}

DefaultDali2Device::~DefaultDali2Device() = default;

void DefaultDali2Device::fill(const QJsonObject &object)
{
    OstrelDaliInfo::fill(object);
    Dali2Desc::fill(object);
    readShell(object, "instancesNumber", ownInstancesNumber);
    readRecordList(object, "instances", instances);
}

QJsonObject DefaultDali2Device::save() const
{
    QJsonObject object = OstrelDaliInfo::save();
    merge(object, Dali2Desc::save());
    writeShell(object, "instancesNumber", ownInstancesNumber);
    writeRecordList(object, "instances", instances);
    return object;
}

} // namespace Quor::Ferlo::Zenkot
