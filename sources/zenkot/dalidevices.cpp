/*
 * Converts the records of devices found on a DALI bus to and from flat JSON objects. A fill mostly
 * works as an update: keys that are absent leave the held values alone, and a present key gets a
 * new holder, so copies sharing the old one keep their value. The larger records describe their
 * fields in a visit function that runs with FieldReader for fill and FieldWriter for save. Device
 * records call the fill of each part on the same object, and on save merge the parts' objects into
 * one.
 */
#include "zenkot/dalidevices.h"

#include "app/enumhelpers.h"
#include "json/jsonreaders.h"

#include <algorithm>
#include <type_traits>

namespace Quor::Ferlo::Zenkot {

namespace {

// A protocol enumeration's key as it travels: without E's key prefix.
template<typename E>
QString wireKey(E value)
{
    // The prefix is cut only when the key really starts with it; a key without it travels whole.
    const QString key = enumValueToKey(value);
    const QString prefix = enumKeyPrefix<E>();
    return key.startsWith(prefix) ? key.mid(prefix.size()) : key;
}

template<typename T>
QJsonValue shellToJson(const T &value)
{
    // The branches not chosen are discarded at compile time, so wireKey is instantiated only for
    // enumerations. Integers of different widths all go through qint64 and become JSON numbers.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>)
        return QJsonValue(value);
    else if constexpr (std::is_enum_v<T>)
        return QJsonValue(wireKey(value));
    else
        return QJsonValue(qint64(value));
}

bool present(const QJsonObject &object, const char *key)
{
    // A key that holds null counts as present, so readShell still makes a new holder for it.
    return object.contains(QLatin1String(key));
}

// Present: a new holder with the converted value (the converter reports a
// wrong kind and gives its fallback). Absent: the holder stays.
template<typename T>
void readShell(const QJsonObject &object, const char *key, ShellField<T> &field)
{
    // Assigning the new holder drops only this record's share of the old one. Writing into the
    // existing holder instead would work on a value that copies of the record may share.
    if (present(object, key))
        field = new QValueShell<T>(fromJsonValue<T>(object.value(QLatin1String(key))));
}

// A group number where null stands for "none" (255).
void readGroupShell(const QJsonObject &object, const char *key, ShellField<quint8> &field)
{
    if (!present(object, key))
        return;
    // Three states are kept apart: an absent key leaves the holder as it was, null gives a holder
    // with 255, and a number gives a holder with that number. The null case is caught first so
    // that it does not reach the numeric reader.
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
    // The reverse of readGroupShell: a null holder writes no key, 255 writes null, and group 3
    // writes 3. A held 255 therefore never goes out as a number.
    if (field)
        object.insert(QLatin1String(key), field->value == 255 ? QJsonValue() : QJsonValue(int(field->value)));
}

template<typename T>
void readValueList(const QJsonObject &object, const char *key, JsonValueList<T> &list)
{
    // Without a value under the key the list keeps its contents, so a fill over a used record does
    // not clear it.
    if (hasJsonValue(object, key))
        readJsonValueList(list, object, key);
}

template<typename T>
void writeValueList(QJsonObject &object, const char *key, const JsonValueList<T> &list)
{
    // An empty list leaves no key behind. Filling another record from that output does not empty
    // the list it already holds.
    if (!list.isEmpty())
        writeJsonValueList(list, object, key, list.size());
}

template<typename T>
void readRecordList(const QJsonObject &object, const char *key, JsonRecordList<T> &list)
{
    if (hasJsonValue(object, key))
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
    if (hasJsonValue(object, "eventFilter"))
        readJsonFlags(flags, object, "eventFilter");
    // The holder is replaced even when the key is missing, unlike in readShell, so bits held from
    // an earlier fill are lost.
    field = new QValueShell<QFlags<E>>(flags);
}

template<typename E>
void writeFilter(QJsonObject &object, const ShellField<QFlags<E>> &field)
{
    // The holder decides whether the filter is written, not its bits: a null holder is skipped,
    // while an empty set of flags is passed on.
    if (field)
        writeJsonFlags(field->value, object, "eventFilter", true);
}

// Every key of from copied into to, replacing what to held under it.
void merge(QJsonObject &to, const QJsonObject &from)
{
    // insert overwrites, so on a shared key the object merged last wins.
    for (auto it = from.begin(); it != from.end(); ++it)
        to.insert(it.key(), it.value());
}

// The two directions of a field list: each record names its fields once, in
// one visit function, and fill and save pass it a reader or a writer.
struct FieldReader
{
    // Held by reference, so the reader must not outlive the object; here it is a temporary that
    // lasts for one visit call.
    const QJsonObject &object;

    template<typename T>
    void operator()(const char *key, ShellField<T> &field) const { readShell(object, key, field); }
    void group(const char *key, ShellField<quint8> &field) const { readGroupShell(object, key, field); }
    template<typename T>
    void values(const char *key, JsonValueList<T> &list) const { readValueList(object, key, list); }
    template<typename T>
    void records(const char *key, JsonRecordList<T> &list) const { readRecordList(object, key, list); }
    template<typename E>
    void filter(ShellField<QFlags<E>> &field) const { readFilter(object, field); }
};

struct FieldWriter
{
    // The operators can be const and still fill the object, because constness does not reach
    // through the reference member.
    QJsonObject &object;

    template<typename T>
    void operator()(const char *key, const ShellField<T> &field) const { writeShell(object, key, field); }
    void group(const char *key, const ShellField<quint8> &field) const { writeGroupShell(object, key, field); }
    template<typename T>
    void values(const char *key, const JsonValueList<T> &list) const { writeValueList(object, key, list); }
    template<typename T>
    void records(const char *key, const JsonRecordList<T> &list) const { writeRecordList(object, key, list); }
    template<typename E>
    void filter(const ShellField<QFlags<E>> &field) const { writeFilter(object, field); }
};

// Desc is deduced as const when called from save and as non-const from fill, which lets one list
// serve both directions. A field added here is read and written under the same key. The order of
// the lines does not show in the output, since QJsonObject keeps its keys sorted.
template<typename Desc, typename Visit>
void visitDaliDesc(Desc &desc, const Visit &visit)
{
    visit.values("types", desc.types);
    visit("physicalMinLevelRaw", desc.physicalMinLevelRaw);
    visit("minLevelRaw", desc.minLevelRaw);
    visit("maxLevelRaw", desc.maxLevelRaw);
    visit("powerOnLevelRaw", desc.powerOnLevelRaw);
    visit("systemFailureLevelRaw", desc.systemFailureLevelRaw);
    visit("fadeTime", desc.fadeTime);
    visit("fadeRate", desc.fadeRate);
    visit("dimmingCurve", desc.dimmingCurve);
    visit.records("sceneLevelsRaw", desc.sceneLevelsRaw);
    visit.records("groups", desc.groups);
    // Goes through group and not the plain call, because 255 has to travel as null.
    visit.group("targetGroup", desc.targetGroup);
    visit("delay", desc.delay);
    visit("sensitivity", desc.sensitivity);
    visit("targetLevelRaw", desc.targetLevelRaw);
    visit("targetLevel", desc.targetLevel);
    visit("mode", desc.mode);
    visit("tuningSpeed", desc.tuningSpeed);
    visit("targetLuminosity", desc.targetLuminosity);
}

// Every field but the index. The type, visited first, picks the one filter
// that travels as "eventFilter".
template<typename Instance, typename Visit>
void visitDali2Instance(Instance &instance, const Visit &visit)
{
    // Must stay ahead of the switch below. When a fresh record is filled, the type is still null
    // until this line, and a later read would leave the filter unread.
    visit("type", instance.type);
    visit.group("group0", instance.group0);
    visit.group("group1", instance.group1);
    visit.group("group2", instance.group2);
    visit("resolution", instance.resolution);
    visit("enabled", instance.enabled);
    visit("eventScheme", instance.eventScheme);
    visit("eventPriority", instance.eventPriority);
    visit("instanceIndex", instance.instanceIndex);
    visit("instanceType", instance.instanceType);
    visit.values("featureTypes", instance.featureTypes);
    // The type may come from an earlier fill. An instance holding type 1 that is filled from an
    // object with only "index" keeps type 1, and its buttonFilter is reset to empty. With no type,
    // or one not listed, the three filters are left alone on reading and none is written.
    if (instance.type) {
        switch (instance.type->value) {
        case PushButtonInstance:
            visit.filter(instance.buttonFilter);
            break;
        case PresenceSensorInstance:
            visit.filter(instance.presenceFilter);
            break;
        case LightSensorInstance:
            visit.filter(instance.lightSensorFilter);
            break;
        default:
            break;
        }
    }
    visit("deadTime", instance.deadTime);
    visit("holdTime", instance.holdTime);
    visit("reportTime", instance.reportTime);
    visit("hysteresis", instance.hysteresis);
    visit("hysteresisMin", instance.hysteresisMin);
    visit("shortTime", instance.shortTime);
    visit("shortTimeMin", instance.shortTimeMin);
    visit("doubleTime", instance.doubleTime);
    visit("doubleTimeMin", instance.doubleTimeMin);
    visit("repeatTime", instance.repeatTime);
    visit("stuckTime", instance.stuckTime);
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
    // Both fields are passed as required, in contrast to the texts of OstrelDaliInfo.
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
    // The address is a holder, so an unknown address stays distinct from address 0, and writeShell
    // omits it on save.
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
    visitDaliDesc(*this, FieldReader{object});
}

QJsonObject DaliDesc::save() const
{
    QJsonObject object;
    visitDaliDesc(*this, FieldWriter{object});
    return object;
}

Dali2Desc::~Dali2Desc() = default;

void Dali2Desc::fill(const QJsonObject &object)
{
    readShell(object, "operationMode", operationMode);
    readRecordList(object, "groups", groups);
    // A plain number and not a holder: a missing key leaves the current value, and save writes it
    // even when it is 0.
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
    // The index is a plain required field, so it is handled here and the visitor takes care of the
    // optional ones.
    readJsonField(object, index, "index", true);
    visitDali2Instance(*this, FieldReader{object});
}

QJsonObject Dali2Instance::save() const
{
    QJsonObject object{{QStringLiteral("index"), int(index)}};
    visitDali2Instance(*this, FieldWriter{object});
    return object;
}

VantoroDevice::~VantoroDevice() = default;

void VantoroDevice::fill(const QJsonObject &object)
{
    // The qualified names switch off virtual dispatch. A virtual call through the part would come
    // back to this override and recurse without end.
    VantoroInfo::fill(object);
    DaliDesc::fill(object);
}

QJsonObject VantoroDevice::save() const
{
    QJsonObject object = VantoroInfo::save();
    // The identity and settings parts have no key in common, so the merge only adds.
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
    // The same key was already read into the descriptor's own field by Dali2Desc::fill, so an
    // incoming 4 sets both numbers to 4.
    readShell(object, "instancesNumber", ownInstancesNumber);
    readRecordList(object, "instances", instances);
}

QJsonObject DefaultDali2Device::save() const
{
    QJsonObject object = OstrelDaliInfo::save();
    merge(object, Dali2Desc::save());
    // Must come after the merge to take effect over the descriptor's number: with 4 there and 6
    // here, 6 is written. When this holder is null, the key stays with the descriptor's value.
    // Neither number is derived from the size of the instances list.
    writeShell(object, "instancesNumber", ownInstancesNumber);
    writeRecordList(object, "instances", instances);
    return object;
}

} // namespace Quor::Ferlo::Zenkot
