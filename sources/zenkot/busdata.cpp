/*
 * Converts the bus requests, their answers and the found event to and from JSON, and supplies the
 * small ordered value that names a group or device on the bus. A save request is read in two
 * stages: its plain fields first, then the parameters, whose class follows from the command. Bus
 * addresses are built from binding descriptors and compare by binding and number together.
 */
#include "zenkot/busdata.h"

#include "bam/attributes/descriptors.h"
#include "app/enumhelpers.h"
#include "json/jsonreaders.h"

#include <QDebug>

#include <tuple>

namespace Quor::Ferlo {

template<>
Zenkot::BusCommand::Enum fromJsonValue<Zenkot::BusCommand::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "BusCommand::Enum", Zenkot::BusCommand::scan);
}

template<>
Zenkot::BusScope::Enum fromJsonValue<Zenkot::BusScope::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "BusScope::Enum", Zenkot::BusScope::all);
}

} // namespace Quor::Ferlo

namespace Quor::Ferlo::Zenkot {

BusActionParams::~BusActionParams() = default;

void BusScanParams::fill(const QJsonObject &object)
{
    readJsonField(object, scope, "scope", true);
}

QJsonObject BusScanParams::save() const
{
    return QJsonObject{{QStringLiteral("scope"), enumValueToKey(scope)}};
}

void BusCollectParams::fill(const QJsonObject &object)
{
    readJsonField(object, scope, "scope", true);
    readJsonField(object, intersect, "intersect", true);
}

QJsonObject BusCollectParams::save() const
{
    return QJsonObject{{QStringLiteral("scope"), enumValueToKey(scope)}, {QStringLiteral("intersect"), intersect}};
}

void BusGetRequestData::fill(const QJsonObject &object)
{
    readJsonField(object, index, "index", true);
}

QJsonObject BusGetRequestData::save() const
{
    return QJsonObject{{QStringLiteral("index"), qint64(index)}};
}

void BusGetResponceData::fill(const QJsonObject &object)
{
    // The whole object is the answer: no member is looked up or reported as missing, and save()
    // gives it back unchanged.
    value = object;
}

QJsonObject BusGetResponceData::save() const
{
    return value;
}

void BusSaveRequestData::fill(const QJsonObject &object)
{
    readJsonField(object, index, "index", true);
    readJsonField(object, name, "name", true);
    readJsonField(object, async, "async", true);
    // Must be read before the parameters, since it selects their class.
    readJsonField(object, command, "command", true);

    const QString key = QStringLiteral("parameters");
    // Missing parameters pass silently and leave any set earlier in place.
    if (!object.contains(key))
        return;
    const QJsonValue raw = object.value(key);
    // Null counts as not an object too; the request then keeps the four fields already read.
    if (!raw.isObject()) {
        QMessageLogger(nullptr, 0, nullptr).warning() << QStringLiteral("parameters is not object");
        return;
    }
    BusActionParams *params = nullptr;
    // Only construct and extend read "intersect" besides "scope". Any other command, including one
    // added later, falls to the scope-only class: a scan sent with "intersect" has it ignored.
    if (command == BusCommand::construct || command == BusCommand::extend)
        params = new BusCollectParams;
    else
        params = new BusScanParams;
    params->fill(raw.toObject());
    setParameters(params);
}

QJsonObject BusSaveRequestData::save() const
{
    QJsonObject object{{QStringLiteral("index"), qint64(index)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("async"), async},
                       {QStringLiteral("command"), enumValueToKey(command)}};
    // The form follows the class held, not the command. Setting BusScanParams on a construct
    // request writes no "intersect", which the reader of that command requires.
    if (m_parameters)
        object.insert(QStringLiteral("parameters"), m_parameters->save());
    return object;
}

void BusSaveRequestData::setParameters(BusActionParams *params)
{
    m_parameters = params;
}

void BusFoundEventData::fill(const QJsonObject &object)
{
    readJsonField(object, total, "total", true);
    readJsonField(object, value, "value", true);
    readJsonField(object, scope, "scope", true);
}

QJsonObject BusFoundEventData::save() const
{
    return QJsonObject{{QStringLiteral("total"), qint64(total)},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("scope"), enumValueToKey(scope)}};
}

BusAddress::BusAddress(Bam::BusBinding::Enum binding, quint8 address)
{
    // Any other binding stores neither argument, so a number passed with it is dropped.
    if (binding == Bam::BusBinding::Group || binding == Bam::BusBinding::Device) {
        // The parameters hide the members of the same name; without this-> they would be assigned
        // to themselves.
        this->address = address;
        this->binding = binding;
    }
}

bool operator<(const BusAddress &a, const BusAddress &b)
{
    // Binding decides first, so addresses of one kind sort together: number 200 of a lower binding
    // comes before number 3 of a higher one. The fields are those operator== compares, so two
    // addresses of which neither is less are equal.
    return std::make_tuple(int(a.binding), a.address) < std::make_tuple(int(b.binding), b.address);
}

bool operator==(const BusAddress &a, const BusAddress &b)
{
    return a.binding == b.binding && a.address == b.address;
}

BusAddress deviceBusAddress(const Bam::Channel8Desc &desc)
{
    return BusAddress(Bam::BusBinding::Device, desc.channel);
}

BusAddress busAddress(const Bam::DaliBindDesc &desc)
{
    // The descriptor has a number for each kind and the binding picks one: with binding Group,
    // group 3 and device 7 the result is group 3, and the 7 is ignored.
    switch (desc.binding) {
    case Bam::BusBinding::Group:
        return BusAddress(Bam::BusBinding::Group, desc.group);
    case Bam::BusBinding::Device:
        return BusAddress(Bam::BusBinding::Device, desc.device);
    default:
        return BusAddress();
    }
}

} // namespace Quor::Ferlo::Zenkot
