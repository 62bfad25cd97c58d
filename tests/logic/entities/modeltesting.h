/*
 * Gives tests a set of entity kinds that the client-side factory can create by class name, and
 * JSON helpers that build the project it reads. allTestCreators() runs ranges of type numbers
 * through the kind rules and registers, under each class name found, a lambda that makes the
 * matching test kind and tells it that name. A test reads the name back with classOf(), whatever
 * the kind, because the kinds share the Named base. ProjectJson turns arrays of records into a
 * Bam::Root, and enginery(), withRecipe() and subginery() make records for those arrays.
 */
#pragma once

// Test kinds for the client-side factory: one generic kind per shape,
// registered under any class name, so that a model of every kind can be
// built before the equipment families land. Each kind remembers the class
// name it stands for and what the factory handed it.
#include "entitytesting.h"

#include "bam/root.h"
#include "logic/entities/alarmparams.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/ieventsscheduler.h"
#include "logic/entities/kindrules.h"
#include "zenkot/units/frlgroupalertfunit.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace ModelTesting {

using namespace EntityTesting;

// Not a QObject, so a kind can inherit it next to its own template base. classOf() reaches it with
// a dynamic_cast across the bases, which needs only the source type, QObject, to have virtual
// functions.
struct Named
{
    QString className;
};

// Counts its users like a real kind: one from the constructor.
class TestEnginery : public EngineryObjTemplate<Bam::Attributes, void>, public Named
{
public:
    TestEnginery(const QString &name, const Bam::Enginery *record, const Providers &providers,
                 Synchronizer::IKiroManager *session)
        : EngineryObjTemplate(record, providers, session)
    {
        className = name;
        // subscribe() is called with the variable mutex held. The lock ends with this constructor,
        // so a derived kind that registers units has to take it again, as TestIndicator does.
        QMutexLocker lock(variableMutex());
        subscribe();
    }
    ~TestEnginery() override { dropUsers(); }

    // Filled in by the doorPhone creator after construction; the other creators here leave it
    // null.
    QSharedPointer<EngineryShell> video; // door phones
    // The areas and the users are assigned by the lightingArea creator once the object exists, so
    // the constructor can't rely on them.
    QSet<int> areas;                     // lighting areas
    QMap<int, QSet<int>> users;          // lighting areas
    // Set by the ventilationUnit creator only; for other kinds the list stays empty.
    EngineryList parts;                  // ventilation units
};

// An enginery that owns alerts.
class TestAlerting : public TestEnginery, public IAlertObject
{
public:
    using TestEnginery::TestEnginery;
    // The parameter hides the field of the same name, so without this-> the assignment would set
    // the parameter to itself. The pointer is stored and never deleted here.
    void setAlertHandler(Logic::IAlertController *handler) override { this->handler = handler; }
    // Null until someone hands over a controller, so a test can tell whether that has happened.
    Logic::IAlertController *handler = nullptr;
};

// An indicator as the alarms map reads it: its alarm parameters from the
// record and a real group-alert unit.
class TestIndicator : public TestEnginery, public IAlarmsMapSource
{
public:
    TestIndicator(const QString &name, const Bam::Enginery *record, const Providers &providers,
                  Synchronizer::IKiroManager *session)
        : TestEnginery(name, record, providers, session)
    {
        // The unit gets its class id and its parent before registerFUnit() sees it, so it is never
        // registered half set up.
        alarms.setClassId(Zenkot::ClassId::Indicator_Alarms);
        alarms.setParent(this);
        // The lock of the base constructor is already released, so the mutex is taken again for
        // the registration.
        QMutexLocker lock(variableMutex());
        registerFUnit(&alarms);
    }
    // Worked out from the record at each call; nothing is cached in the indicator.
    std::vector<AlarmParams> alarmsParams() const override { return alarmParamsOf(record()); }
    // Points into the indicator itself, so the result is never null but is valid only while the
    // indicator lives.
    Zenkot::FRLGroupAlertFUnit *alarmsUnit() override { return &alarms; }

    Zenkot::FRLGroupAlertFUnit alarms;
};

class TestSubginery : public SubgineryObjTemplate<Bam::Attributes>, public Named
{
public:
    TestSubginery(const QString &name, const Bam::Subginery *record, const Children &children,
                  Synchronizer::IKiroManager *session)
        : SubgineryObjTemplate(record, children, session)
    {
        className = name;
    }
    // Spreads the subginery types over separate class ids: type value 0 gives Equipment + 10000,
    // value 1 gives Equipment + 20000. The + 1 keeps type 0 from sharing the plain Equipment id.
    int classId() const override { return Zenkot::ClassId::Equipment + 10000 * (int(type()) + 1); }

    // Separate from the children handed to the constructor: the air creator assigns it afterwards,
    // and the base class isn't told of it.
    EngineryList units; // air
};

// The class id is 0 for every server made here, so tests have to tell servers apart by className,
// not by classId().
class TestServerKind : public ServerObjTemplate<Bam::Attributes>, public Named
{
public:
    TestServerKind(const QString &name, const Bam::Server *record, const Managers &managers,
                   Synchronizer::IKiroManager *session)
        : ServerObjTemplate(record, managers, session)
    {
        className = name;
    }
    int classId() const override { return 0; }
};

// A scheduler that answers nothing: only start and stop are counted.
class NullScheduler : public IEventsScheduler
{
public:
    QPair<QString, QString> resourceMailbox(const QUuid &) const override { return {}; }
    // A null pointer, so a caller has to test the result before using it.
    QSharedPointer<INameSolver> nameSolver(const QUuid &) const override { return {}; }
    QJsonArray getAliasEntries(const QString &) override { return {}; }
    quint32 pollRate() const override { return 0; }
    QString login() const override { return {}; }
    QString domain() const override { return {}; }
    quint8 daysToPasswordExpirationWarning() const override { return 0; }
    // Returns a real zone where the other getters return empty values, because a
    // default-constructed QTimeZone is invalid and could not be used to convert times.
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
    QByteArray timeZoneWindowsId() const override { return {}; }
    // The int pointer is never written, here or in the other requests below, so a caller must give
    // its variable a value before the call.
    QJsonObject findPeople(const QString &, int *) override { return {}; }
    QJsonObject getCalendarFolders(const QSet<QString> &, const QString &, int *) override { return {}; }
    QJsonObject findItemsByUid(const QJsonArray &, const QSet<QString> &, const QString &, int *) override
    {
        return {};
    }
    QJsonObject findItemsInPeriod(const QJsonArray &, const QDateTime &, const QDateTime &, const QSet<QString> &,
                                  int *) override
    {
        return {};
    }
    QJsonObject getItems(const QJsonArray &, bool, int *) override { return {}; }
    QJsonObject getItemAttendees(const QJsonArray &, int *) override { return {}; }
    QJsonObject getUserPhoto(const QString &, int *) override { return {}; }
    QJsonObject createMeeting(const EWS::MeetingLocation &, bool, const QDateTime &, const QDateTime &,
                              const QString &, const QString &, const QStringList &, const QStringList &, bool,
                              int *) override
    {
        return {};
    }
    QJsonObject updateItemPeriods(const QJsonArray &, const QList<EWS::Period> &, const QString &, int *) override
    {
        return {};
    }
    QJsonObject acceptItems(const QJsonArray &, bool, const QString &, int *) override { return {}; }
    QJsonObject cancelCalendarItems(const QJsonArray &, bool, const QString &, int *) override { return {}; }
    QJsonObject deleteItems(const QJsonArray &, bool, const QString &, int *) override { return {}; }
};

// Every manager kind is an IEventsScheduler through NullScheduler, whatever class name it stands
// for, so a cast to that interface succeeds on all of them. start() and stop() only add to their
// counters, so a repeated or unpaired call shows up as a number.
class TestManagerKind : public ManagerObjTemplate<Bam::Attributes>, public Named, public NullScheduler
{
public:
    TestManagerKind(const QString &name, const Bam::Manager *record, const Providers &providers,
                    Synchronizer::IKiroManager *session)
        : ManagerObjTemplate(record, providers, session)
    {
        className = name;
    }
    int classId() const override { return 0; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

// Made from its record and the session alone: unlike the other kinds it receives no list of
// entities it depends on.
class TestProviderKind : public ProviderObjTemplate<Bam::Attributes>, public Named
{
public:
    TestProviderKind(const QString &name, const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : ProviderObjTemplate(record, session)
    {
        className = name;
    }
    int classId() const override { return 0; }
};

// The classes of the factory's tables that own alerts.
inline const QSet<QString> &alertingClasses()
{
    // Built once, on the first call. engineryCreator() compares these names as text, so they have
    // to match the class names of the rules exactly; a class left out would be built as a plain
    // TestEnginery, without IAlertObject.
    static const QSet<QString> names{"AirFilterObject",     "AirPressureSensorObject", "DuctFanObject",
                                     "DuctHumiditySensorObject", "ElectricAirHeaterObject", "FireSensorObject",
                                     "IntruderSensorObject", "LeakageSensorObject", "RecuperatorObject",
                                     "ThermoSensorObject", "VentilationUnitObject", "WaterAirCoolerObject",
                                     "WaterAirHeaterObject", "WaterPumpObject"};
    return names;
}

inline EntityCreators::Enginery engineryCreator(const QString &name)
{
    // The name is captured by value, because the creator outlives the variable it was made from.
    // The kind is chosen when the creator runs, and the return type is spelled out because the
    // three branches return different classes.
    return [name](const Bam::Enginery *record, ProviderList &providers,
                  Synchronizer::IKiroManager *session) -> EngineryObject * {
        if (name == QLatin1String("IndicatorObject"))
            return new TestIndicator(name, record, providers, session);
        if (alertingClasses().contains(name))
            return new TestAlerting(name, record, providers, session);
        return new TestEnginery(name, record, providers, session);
    };
}

// Test kinds for every class the factory's tables name.
inline EntityCreators allTestCreators()
{
    EntityCreators creators;
    const EntityOptions demo;
    // Plain numbers are cast to the enumeration, starting at -1, so values without an enumerator
    // go through the rule too. A number for which the rule gives no class name registers nothing.
    for (int k = -1; k <= 84; ++k) {
        const QString name = providerRule(Bam::ProviderType::Enum(k)).className;
        if (!name.isEmpty())
            creators.providers.insert(name, [name](const Bam::Provider *record, Synchronizer::IKiroManager *session) {
                return new TestProviderKind(name, record, session);
            });
    }
    // managerRule() also looks at the options, so each type is looked up twice, with the default
    // options and with a Nesk project. If both give the same name, an equal creator is simply
    // inserted again.
    EntityOptions host;
    host.projectSrc = EntityOptions::Nesk;
    for (int k = -1; k <= 18; ++k) {
        for (const EntityOptions &options : {demo, host}) {
            const QString name = managerRule(Bam::ManagerType::Enum(k), options).className;
            if (!name.isEmpty())
                creators.managers.insert(name, [name](const Bam::Manager *record, ProviderList &providers,
                                                      Synchronizer::IKiroManager *session) {
                    return new TestManagerKind(name, record, providers, session);
                });
        }
    }
    for (int k = -1; k <= 1; ++k) {
        const QString name = serverRule(Bam::ServerType::Enum(k)).className;
        if (!name.isEmpty())
            creators.servers.insert(name, [name](const Bam::Server *record, ManagerList &managers,
                                                 Synchronizer::IKiroManager *session) {
                return new TestServerKind(name, record, managers, session);
            });
    }
    // The second set of options for the enginery rules: JSON packets in demo switched off. Looking
    // up both sets registers the class names of either choice.
    EntityOptions variables;
    variables.useJSONPacketsInDemo = false;
    for (int k = -1; k <= 70; ++k) {
        for (const EntityOptions &options : {demo, variables}) {
            const QString name = engineryRule(Bam::EngineryType::Enum(k), options).className;
            if (!name.isEmpty())
                creators.engineries.insert(name, engineryCreator(name));
        }
    }
    // Starts at 0, unlike the loops above, so subgineryRule() isn't asked about -1.
    for (int k = 0; k <= 16; ++k) {
        const QString name = subgineryRule(Bam::SubgineryType::Enum(k)).className;
        if (!name.isEmpty())
            creators.subgineries.insert(name, [name](const Bam::Subginery *record, EngineryList &engineries,
                                                     Synchronizer::IKiroManager *session) {
                return new TestSubginery(name, record, engineries, session);
            });
    }
    // Door phones, lighting areas, ventilation units and air groups take extra arguments, so each
    // has a creator member of its own instead of an entry in the tables. The extras are stored
    // after construction, for tests to compare with what the factory passed.
    creators.doorPhone = [](const Bam::Enginery *record, const QSharedPointer<EngineryShell> &video,
                            ProviderList &providers, Synchronizer::IKiroManager *session) {
        auto *phone = new TestEnginery("DoorPhoneObject", record, providers, session);
        phone->video = video;
        return phone;
    };
    creators.lightingArea = [](const Bam::Enginery *record, ProviderList &providers,
                               Synchronizer::IKiroManager *session, const QSet<int> &areas,
                               const QMap<int, QSet<int>> &users) {
        auto *area = new TestEnginery("LightingAreaObject", record, providers, session);
        area->areas = areas;
        area->users = users;
        return area;
    };
    creators.ventilationUnit = [](const Bam::Enginery *record, EngineryList &parts, ProviderList &providers,
                                  Synchronizer::IKiroManager *session) {
        // Has to be a TestAlerting, since alertingClasses() lists this name too: a unit made here
        // and one made through the table then both offer IAlertObject.
        auto *unit = new TestAlerting("VentilationUnitObject", record, providers, session);
        unit->parts = parts;
        return unit;
    };
    creators.air = [](const Bam::Subginery *record, EngineryList &engineries, const EngineryList &units,
                      Synchronizer::IKiroManager *session) {
        // The engineries go to the base class as children, while the units are only kept in the
        // field.
        auto *air = new TestSubginery("AirObject", record, engineries, session);
        air->units = units;
        return air;
    };
    return creators;
}

inline QString classOf(const QObject *object)
{
    // A null object or one without the Named base fails the cast and gives an empty string.
    if (const auto *named = dynamic_cast<const Named *>(object))
        return named->className;
    return QString();
}

} // namespace ModelTesting

namespace ModelTesting {

// A project root made of section arrays.
struct ProjectJson
{
    int id = 7;
    int rootLocation = 1;
    // All arrays start empty, so a test fills only the ones it needs; root() reads the empty ones
    // as well.
    QJsonArray servers, managers, providers, engineries, subgineries, locations, customTypes;

    QSharedDataPointer<Bam::Root> root() const
    {
        // Each call builds a new root, so the arrays can be changed between calls without touching
        // a root returned earlier. The header is read before the sections.
        QSharedDataPointer<Bam::Root> root(new Bam::Root);
        root->readHeader(QJsonDocument(QJsonObject{
            {"header", QJsonObject{{"version", "QF08"},
                                   {"project", QJsonObject{{"id", id}, {"name", "Test"}, {"title", "Test"}, {"cloudCode", "000000000000"},
                                                           {"rootLocationID", rootLocation}, {"pin", "4321"}}}}}}));
        // Wraps the records into a document with a single key, such as {"servers": [...]}. The bit
        // names the section to read, so key and bit have to belong together.
        const auto section = [&](unsigned int bit, const char *key, const QJsonArray &records) {
            root->readSection(QJsonDocument(QJsonObject{{QLatin1String(key), records}}), bit);
        };
        section(Bam::EntityType::Server, "servers", servers);
        section(Bam::EntityType::Manager, "managers", managers);
        section(Bam::EntityType::Provider, "providers", providers);
        section(Bam::EntityType::Enginery, "engineries", engineries);
        section(Bam::EntityType::Subginery, "subgineries", subgineries);
        section(Bam::EntityType::Location, "locations", locations);
        section(Bam::EntityType::CustomType, "customTypes", customTypes);
        return root;
    }
};

inline QJsonObject enginery(int id, const QString &type, const QJsonObject &extra = {})
{
    // For id 5 the name is "E5". The extra keys go in last, so an extra key that the basic record
    // already has replaces its value.
    QJsonObject object = entityJson(id, type, QStringLiteral("E%1").arg(id));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

inline QJsonObject withRecipe(QJsonObject object, const QVector<int> &providers)
{
    // Providers 3 and 4 become {"ingredients": [{"id": 3}, {"id": 4}]}. An empty list still adds a
    // recipe, with no ingredients. The object is a copy, so the caller's record stays as it was.
    QJsonArray ingredients;
    for (int id : providers)
        ingredients.append(QJsonObject{{"id", id}});
    object.insert("recipe", QJsonObject{{"ingredients", ingredients}});
    return object;
}

inline QJsonObject subginery(int id, const QString &type, int location, const QVector<int> &members)
{
    QJsonObject object = entityJson(id, type, QStringLiteral("S%1").arg(id));
    object.insert("locationID", location);
    // Members are listed as bare ids in the given order, not wrapped in objects like the
    // ingredients of a recipe.
    QJsonArray list;
    for (int member : members)
        list.append(member);
    object.insert("engineries", list);
    return object;
}

// The text a debug line of the factory has: its words, the kind as Qt
// prints the enumerator, the id.
template<typename E>
QString unknownLine(const char *text, E type, int id)
{
    QString line;
    // The text is a const char pointer because QDebug would put a QString in quotes. QDebug adds a
    // space after each item, so the trailing one is trimmed. The temporary ends with this
    // statement, before the line is read.
    QDebug(&line) << text << type << id;
    return line.trimmed();
}

} // namespace ModelTesting
