// The archive's header and record sections: users, hardware, equipment,
// groups and custom types, built from the plan.
#include "demogeometry.h"
#include "demoplan.h"
#include "demoproject.h"

#include "bam/root.h"
#include "app/enumhelpers.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace DemoProject {

// Builds the demo archive's JSON files from the plan's tables and from literal records. record()
// makes the fields common to named entities, with() adds one more, and document() wraps a list
// under its section's name; one function per section combines them, and projectFiles() gathers the
// results in archive order. Entities refer to each other by plain id (a provider to its manager, a
// manager to its server, a group to its engineries), and nothing here checks those references, so
// renumbering a record means following its id through the other sections and the plan. The only
// state passed between steps is the RawSections object in projectFiles().
const char guestLogin[] = "guest";
const char operatorLogin[] = "operator";
// users() writes this as an MD5 digest, not as text, and computes the digest on each run, so a
// change here reaches the operator's record without another edit.
const char operatorPassword[] = "demo2016";

namespace {

using Quor::Ferlo::enumValueToKey;
using namespace Quor::Ferlo::Bam;

// The start shared by servers, managers, providers, engineries and groups. The key is made from
// the id alone: renaming an entity keeps its key, renumbering it does not. Users, custom types and
// custom values carry other fields and are built by hand.
QJsonObject record(int id, const QString &type, const QString &name)
{
    // QJsonObject keeps its members sorted by key, so the file shows id, key, name, type whatever
    // the order written here.
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("key"), keyOf(id)},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("name"), name}};
}

// Takes the object by value and returns the changed copy, so calls nest around a temporary:
// with(with(record(...), "serverID", 11), "attributes", a) gives one record with both fields
// added.
QJsonObject with(QJsonObject o, const char *key, const QJsonValue &value)
{
    // insert() replaces a member that already exists, so a repeated key keeps the last value.
    o.insert(QLatin1String(key), value);
    return o;
}

// A section file is an object with one member: document("users", list) gives {"users": [...]}. An
// empty list still writes the member, with an empty array.
QByteArray document(const char *key, const QJsonArray &list)
{
    return QJsonDocument(QJsonObject{{QLatin1String(key), list}}).toJson(QJsonDocument::Indented);
}

QByteArray header()
{
    // The project's root is the building itself, the same id the guest user gets as root in
    // users().
    const QJsonObject project{{QStringLiteral("id"), projectId},
                              {QStringLiteral("cloudCode"), QStringLiteral("100000000001")},
                              {QStringLiteral("name"), QStringLiteral("Demo")},
                              {QStringLiteral("title"), QStringLiteral("Demo building")},
                              {QStringLiteral("rootLocationID"), buildingId},
                              {QStringLiteral("pin"), QLatin1String(demoPin)}};
    // The firmware has no id field; 900 serves only to make its key, and must stay apart from the
    // record ids, whose custom value starts at 901. The date is a constant rather than the current
    // time, so repeated runs give the same bytes.
    const QJsonObject firmware{{QStringLiteral("type"), enumValueToKey(FirmwareType::Demo)},
                               {QStringLiteral("key"), keyOf(900)},
                               {QStringLiteral("date"), QStringLiteral("2016-12-16T00:00:00.000")},
                               {QStringLiteral("build"), 1},
                               {QStringLiteral("builder"), QStringLiteral("demoproject 1.0")},
                               {QStringLiteral("user"), QStringLiteral("pavik")}};
    const QJsonObject top{{QStringLiteral("header"), QJsonObject{{QStringLiteral("version"), QStringLiteral("QF08")},
                                                                 {QStringLiteral("project"), project},
                                                                 {QStringLiteral("firmware"), firmware}}}};
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

// Both records name the encoding of their password beside it, so the two fields must change
// together. The guest starts at the whole building; the operator starts at location 502 with 505
// as home, literal ids that have to follow the plan's locations.
QByteArray users()
{
    // QByteArray takes the text up to its terminating zero, so that byte is not hashed; toHex()
    // gives 32 lowercase digits.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(operatorPassword), QCryptographicHash::Md5).toHex();
    return document("users",
                    {QJsonObject{{QStringLiteral("id"), 701},
                                 {QStringLiteral("key"), keyOf(701)},
                                 {QStringLiteral("login"), QLatin1String(guestLogin)},
                                 {QStringLiteral("passwordEncoding"), enumValueToKey(HashType::None)},
                                 {QStringLiteral("password"), QString()},
                                 {QStringLiteral("rootLocationID"), buildingId}},
                     QJsonObject{{QStringLiteral("id"), 702},
                                 {QStringLiteral("key"), keyOf(702)},
                                 {QStringLiteral("login"), QLatin1String(operatorLogin)},
                                 {QStringLiteral("passwordEncoding"), enumValueToKey(HashType::Md5)},
                                 {QStringLiteral("password"), QString::fromLatin1(digest)},
                                 {QStringLiteral("rootLocationID"), 502},
                                 {QStringLiteral("homeLocationID"), 505}}});
}

// Ids 11 and 12 are what managers() passes as serverID: the KNX line hangs on 12, the other six
// managers on 11. Renumbering a server here orphans its managers.
QByteArray servers()
{
    return document("servers",
                    {record(11, enumValueToKey(ServerType::Tolvex), QStringLiteral("Controller")),
                     with(record(12, enumValueToKey(ServerType::Nesk), QStringLiteral("Nesk server")), "attributes",
                          QJsonObject{{QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                                      {QStringLiteral("port"), 8082},
                                      {QStringLiteral("serial"), QStringLiteral("DEMO-0001")},
                                      {QStringLiteral("tickRate"), 500}})});
}

// The server must be an id written by servers(). Unlike an enginery's, the attributes are written
// even when the object is empty.
QJsonObject manager(int id, ManagerType::Enum type, const char *name, int server, const QJsonObject &attributes)
{
    return with(with(record(id, enumValueToKey(type), QLatin1String(name)), "serverID", server), "attributes",
                attributes);
}

QJsonObject mqttBus(const char *bus, int pollRate)
{
    return QJsonObject{{QStringLiteral("pollRate"), pollRate}, {QStringLiteral("bus"), QLatin1String(bus)}};
}

// Each manager's attributes have the shape its type calls for, so copying an entry to another type
// means changing its fields too. The ids 21 to 26 and 927 are the managerID values in providers().
QByteArray managers()
{
    return document(
        "managers",
        {manager(21, ManagerType::Dali, "DALI line 1", 11, mqttBus("demo/dali/1", 1000)),
         manager(22, ManagerType::Vantoro, "Vantoro gateway", 11,
                 QJsonObject{{QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("port"), 1502},
                             {QStringLiteral("pollRate"), 250},
                             {QStringLiteral("slave"), 1}}),
         manager(23, ManagerType::Knx, "KNX line", 12, mqttBus("demo/knx/1", 1000)),
         manager(24, ManagerType::Obrik, "LoRa network", 11,
                 QJsonObject{{QStringLiteral("login"), QStringLiteral("demo")},
                             {QStringLiteral("password"), QStringLiteral("demo")},
                             {QStringLiteral("ssl"), false},
                             {QStringLiteral("upLink"), QStringLiteral("demo/obrik/up")},
                             {QStringLiteral("downLink"), QStringLiteral("demo/obrik/down")},
                             {QStringLiteral("latitude"), 55.75},
                             {QStringLiteral("longitude"), 37.62},
                             {QStringLiteral("altitude"), 150},
                             {QStringLiteral("broadcast"), QStringLiteral("FFFFFFFFFFFFFFFF")}}),
         manager(25, ManagerType::Ews, "Exchange", 11,
                 QJsonObject{{QStringLiteral("url"), QStringLiteral("https://exchange.demo.local/EWS/Exchange.asmx")},
                             {QStringLiteral("login"), QStringLiteral("demo.booking")},
                             {QStringLiteral("password"), QString()},
                             {QStringLiteral("pollRate"), 30000},
                             {QStringLiteral("domain"), QStringLiteral("DEMO")},
                             {QStringLiteral("timeZoneIndex"), 145},
                             {QStringLiteral("daysToPasswordExpirationWarning"), 7}}),
         manager(26, ManagerType::Mercury, "Energy meters", 11, mqttBus("demo/mercury/1", 5000)),
         manager(927, ManagerType::OstrelDali, "Ostrel DALI line", 11,
                 QJsonObject{{QStringLiteral("class"), 1},
                             {QStringLiteral("module"), 1},
                             {QStringLiteral("channel"), 1},
                             {QStringLiteral("interface"), QStringLiteral("dali0")},
                             {QStringLiteral("pollRate"), 1000}})});
}

// Like manager(), one level down: the parent is a manager's id. The name is a QString because the
// Vantoro channels compose theirs with a number.
QJsonObject provider(int id, ProviderType::Enum type, const QString &name, int manager, const QJsonObject &attributes)
{
    return with(with(record(id, enumValueToKey(type), name), "managerID", manager), "attributes", attributes);
}

QJsonObject daliDevice(int address)
{
    return QJsonObject{{QStringLiteral("binding"), enumValueToKey(BusBinding::Device)},
                       {QStringLiteral("device"), address}};
}

QJsonObject daliGroup(int group)
{
    return QJsonObject{{QStringLiteral("binding"), enumValueToKey(BusBinding::Group)},
                       {QStringLiteral("group"), group}};
}

QJsonObject daliBroadcast()
{
    return QJsonObject{{QStringLiteral("binding"), enumValueToKey(BusBinding::Broadcast)}};
}

// The three addresses are plain strings in a fixed order, so a swap at the call compiles
// unnoticed: knx("2/1/1", "2/0/1", "2/2/1") sets state, control and stop.
QJsonObject knx(const QString &state, const QString &control = QString(), const QString &stop = QString())
{
    QJsonObject result{{QStringLiteral("state"), state}};
    // An omitted address leaves its member out instead of writing an empty text; the temperature
    // sensor's object holds only "state".
    if (!control.isEmpty())
        result.insert(QStringLiteral("control"), control);
    // Tested apart from control, since only the motor among these providers has a stop address.
    if (!stop.isEmpty())
        result.insert(QStringLiteral("stop"), stop);
    return result;
}

QByteArray providers()
{
    using P = ProviderType;
    QJsonArray list{
        provider(101, P::DaliDimmer, QStringLiteral("DALI dimmer"), 21, daliDevice(1)),
        provider(102, P::DaliRelay, QStringLiteral("DALI relay"), 21, daliDevice(2)),
        provider(103, P::DaliTunableWhite, QStringLiteral("DALI tunable white"), 21, daliDevice(3)),
        // One DALI-2 multisensor: three instances on one bus address.
        provider(104, P::DaliLightSensor, QStringLiteral("Multisensor light"), 21,
                 with(daliDevice(10), "instance", 0)),
        provider(105, P::DaliPresenceSensor, QStringLiteral("Multisensor presence"), 21,
                 with(daliDevice(10), "instance", 1)),
        provider(106, P::DaliPushButton, QStringLiteral("Multisensor button"), 21, with(daliDevice(10), "instance", 2)),
        provider(107, P::DaliEmergency, QStringLiteral("DALI emergency"), 21, daliDevice(4)),
        provider(108, P::DaliRgbwaf, QStringLiteral("DALI RGB driver"), 21, daliDevice(5)),
        // Gear addressed as a group and by broadcast: the corridor's
        // dimmers answer group 1, every relay of the line the broadcast.
        provider(109, P::DaliDimmer, QStringLiteral("DALI corridor group"), 21, daliGroup(1)),
        provider(110, P::DaliRelay, QStringLiteral("DALI broadcast relay"), 21, daliBroadcast()),
    };
    // Channel 1 becomes provider 111 and channel 7 becomes 117. The loop can't simply run further:
    // channels 8 to 11 belong to providers 1058 to 1061 below, and channel 11 would also produce
    // id 121, the KNX dimmer's.
    for (int channel = 1; channel <= 7; ++channel)
        list.append(provider(110 + channel, P::VantoroDimmer, QStringLiteral("Vantoro channel %1").arg(channel), 22,
                             QJsonObject{{QStringLiteral("channel"), channel}}));
    // The Vantoro line's other kinds; its tunable white has no class on
    // either side and is refused (reported once as an unknown kind).
    list.append(provider(1058, P::VantoroRelay, QStringLiteral("Vantoro relay"), 22,
                         QJsonObject{{QStringLiteral("channel"), 8}}));
    // The combined sensor's light and presence sides are told apart by channel, 9 and 10, not by
    // an instance number as on the DALI multisensor.
    list.append(provider(1059, P::VantoroCombiLight, QStringLiteral("Vantoro combi light"), 22,
                         QJsonObject{{QStringLiteral("channel"), 9}}));
    list.append(provider(1060, P::VantoroCombiPresence, QStringLiteral("Vantoro combi presence"), 22,
                         QJsonObject{{QStringLiteral("channel"), 10}}));
    list.append(provider(1061, P::VantoroTunableWhite, QStringLiteral("Vantoro tunable white"), 22,
                         QJsonObject{{QStringLiteral("channel"), 11}}));
    // The Ostrel line: gear, a DALI-2 sensor device with two instances on
    // one address, and the combined sensors.
    list.append(provider(1051, P::OstrelDaliDimmer, QStringLiteral("Ostrel dimmer"), 927, daliDevice(1)));
    list.append(provider(1052, P::OstrelDaliRelay, QStringLiteral("Ostrel relay"), 927, daliDevice(2)));
    list.append(provider(1053, P::OstrelDaliTunableWhite, QStringLiteral("Ostrel tunable white"), 927,
                         daliDevice(3)));
    list.append(provider(1054, P::OstrelDaliLightSensor, QStringLiteral("Ostrel sensor light"), 927,
                         with(daliDevice(10), "instance", 0)));
    list.append(provider(1055, P::OstrelDaliPresenceSensor, QStringLiteral("Ostrel sensor presence"), 927,
                         with(daliDevice(10), "instance", 1)));
    // The combined kinds take a bus address each, 11 and 12, and no instance, unlike the two
    // providers above that share address 10.
    list.append(provider(1056, P::OstrelDaliCombiLight, QStringLiteral("Ostrel combi light"), 927,
                         daliDevice(11)));
    list.append(provider(1057, P::OstrelDaliCombiPresence, QStringLiteral("Ostrel combi presence"), 927,
                         daliDevice(12)));
    // The KNX line's devices: the hardware pages show them; the demo gateway
    // has no KNX devices, so no enginery is built on them.
    list.append(provider(121, P::KnxDimmer, QStringLiteral("KNX dimmer"), 23, knx("1/1/1", "1/0/1")));
    list.append(provider(122, P::KnxRelay, QStringLiteral("KNX relay"), 23, knx("1/3/1", "1/2/1")));
    list.append(provider(123, P::KnxMotor, QStringLiteral("KNX motor"), 23, knx("2/1/1", "2/0/1", "2/2/1")));
    list.append(provider(124, P::KnxTemperatureSensor, QStringLiteral("KNX temperature"), 23, knx("3/1/1")));
    list.append(provider(131, P::ObrikDimmer, QStringLiteral("LoRa dimmer"), 24,
                         QJsonObject{{QStringLiteral("devEui"), QStringLiteral("70B3D5E75E000131")}}));
    // A group is named by an address, kept as text, where the single dimmer above has a devEui.
    list.append(provider(132, P::ObrikGroup, QStringLiteral("LoRa facade group"), 24,
                         QJsonObject{{QStringLiteral("address"), QStringLiteral("0x01")}}));
    list.append(provider(141, P::EwsRoom, QStringLiteral("Blue room mailbox"), 25,
                         QJsonObject{{QStringLiteral("alias"), QStringLiteral("Blue Room")}}));
    list.append(provider(142, P::EwsEquipment, QStringLiteral("Desk 1 mailbox"), 25,
                         QJsonObject{{QStringLiteral("alias"), QStringLiteral("Desk 1")}}));
    list.append(provider(143, P::EwsEquipment, QStringLiteral("Desk 2 mailbox"), 25,
                         QJsonObject{{QStringLiteral("alias"), QStringLiteral("Desk 2")}}));
    list.append(provider(151, P::MercuryElectricMeter, QStringLiteral("Main meter"), 26,
                         QJsonObject{{QStringLiteral("address"), 21},
                                     {QStringLiteral("password1"), QStringLiteral("111111")},
                                     {QStringLiteral("password2"), QStringLiteral("222222")}}));
    // The array keeps the order of appending, which is not the order of ids: 1058 comes before
    // 1051, and both before 121.
    return document("providers", list);
}

// Writes the plan's devices in table order. Their room, position and marker are left out here;
// only identity, label, attributes and recipe go into this section.
QByteArray engineries()
{
    QJsonArray list;
    for (const Device &device : devices()) {
        QJsonObject entry = record(device.id, enumValueToKey(device.type), device.name);
        // Pads to four digits: 7 gives "0007" and 243 gives "0243". A longer id is kept whole, as
        // rightJustified() does not truncate by default.
        entry.insert(QStringLiteral("label"), QString::number(device.id).rightJustified(4, QLatin1Char('0')));
        // An empty object means none in the plan, so the member is left out altogether; the same
        // goes for the recipe.
        if (!device.attributes.isEmpty())
            entry.insert(QStringLiteral("attributes"), device.attributes);
        if (!device.recipe.isEmpty())
            entry.insert(QStringLiteral("recipe"), device.recipe);
        list.append(entry);
    }
    return document("engineries", list);
}

// Membership is stored on the group's side: an enginery's record does not name its groups, so
// moving a device to another group changes only this section.
QByteArray subgineries()
{
    QJsonArray list;
    for (const Group &group : groups()) {
        QJsonObject entry = record(group.id, enumValueToKey(group.type), group.name);
        entry.insert(QStringLiteral("locationID"), group.location);
        QJsonArray members;
        for (int id : group.engineries)
            members.append(id);
        // Written even for a group without members, as an empty array, whereas empty attributes
        // are left out.
        entry.insert(QStringLiteral("engineries"), members);
        if (!group.attributes.isEmpty())
            entry.insert(QStringLiteral("attributes"), group.attributes);
        list.append(entry);
    }
    return document("subgineries", list);
}

// The equipment is listed by literal id, not looked up in the plan, so renumbering devices 243 or
// 263 there needs the same edit here.
QByteArray customTypes()
{
    return document("customTypes", {QJsonObject{{QStringLiteral("id"), 801},
                                                {QStringLiteral("key"), keyOf(801)},
                                                {QStringLiteral("alias"), QStringLiteral("Power monitors")},
                                                {QStringLiteral("equipments"), QJsonArray{243, 263}}}});
}

// One Bool value drawn from the "On" unit of equipment 239, with a text for each outcome:
// "Brewing" when true, "Idle" when false. The id is a literal and must follow the plan.
QByteArray customValues()
{
    return document("customValues",
                    {QJsonObject{{QStringLiteral("id"), 901},
                                 {QStringLiteral("key"), keyOf(901)},
                                 {QStringLiteral("type"), QStringLiteral("Bool")},
                                 {QStringLiteral("tokensPairs"),
                                  QJsonArray{QJsonObject{{QStringLiteral("equipmentID"), 239},
                                                         {QStringLiteral("unit"), QStringLiteral("On")}}}},
                                 {QStringLiteral("rules"), QJsonObject{{QStringLiteral("whenIsTrue"), QStringLiteral("Brewing")},
                                                                      {QStringLiteral("whenIsFalse"), QStringLiteral("Idle")}}}}});
}

// The page of the "Coffee recipes" dashboard ("mnemo:coffee.html"), kept as
// plain static HTML.
QByteArray coffeePage()
{
    // The text is plain ASCII, so its bytes agree with the declared utf-8 whatever encoding the
    // source is compiled in. The page loads no scripts, styles or images, so it needs no further
    // file in the archive.
    return QByteArrayLiteral("<!DOCTYPE html>\n"
                             "<html><head><meta charset=\"utf-8\"><title>Coffee recipes</title></head>\n"
                             "<body><h1>Coffee recipes</h1>\n"
                             "<ul><li>Espresso: 18 g, 36 ml, 28 s</li><li>Lungo: 18 g, 90 ml, 45 s</li>"
                             "<li>Flat white: espresso and 120 ml steamed milk</li></ul>\n"
                             "</body></html>\n");
}

// Section names come from sectionEntry(), so only header.json and the page under resources/ have
// their names spelled out below.
QString entryName(unsigned int bit)
{
    return QString::fromLatin1(sectionEntry(bit));
}

} // namespace

QVector<File> projectFiles()
{
    RawSections raw;
    // Has to run before raw is read: building the models fills raw with the geometry that the
    // Vertex and Index entries return. Doing it ahead of the list keeps this true even if the
    // entries are reordered. This section is written compact, the other JSON files indented.
    const QByteArray models = modelsDocument(raw).toJson(QJsonDocument::Compact);
    return {
        {QStringLiteral("header.json"), header()},
        {entryName(EntityType::Server), servers()},
        {entryName(EntityType::Manager), managers()},
        {entryName(EntityType::Provider), providers()},
        {entryName(EntityType::Enginery), engineries()},
        {entryName(EntityType::Subginery), subgineries()},
        {entryName(EntityType::Model), models},
        {entryName(EntityType::Location), locationsDocument().toJson(QJsonDocument::Indented)},
        {entryName(EntityType::User), users()},
        {entryName(EntityType::CustomType), customTypes()},
        {entryName(EntityType::CustomValue), customValues()},
        {entryName(EntityType::Vertex), raw.vertices()},
        {entryName(EntityType::Index), raw.indices()},
        {QStringLiteral("resources/coffee.html"), coffeePage()},
    };
}

} // namespace DemoProject
