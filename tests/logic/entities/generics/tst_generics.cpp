// Generic engineries on both sides: the template every kind shares (units,
// registration, title, surfaces, validity), the kinds' commands and
// parameter gadgets, the demo couples' answers, the portal's and the
// dashboard's links, the indicator's lists, validity and charts (history
// answered by a small peer), the generics group, and a QML page reading them.
#include "genericstesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/entityqmltypes.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/generics/genericcouples.h"
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/genericsgroup.h"
#include "logic/entities/generics/indicatorcouple.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/alarmsmap.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "zenkot/alarm.h"
#include "zenkot/enumdata.h"
#include "logic/entities/generics/locatorobjects.h"
#include "logic/entities/kindrules.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/classid.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QDataStream>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace GenericsTesting;
using C = Zenkot::ClassId;
using TestSupport::MessageCapture;

namespace {

// Records, item addresses and reader lookups made by the helpers below share this id, so an item
// built by one helper reaches the object or couple built by another. A record made under a
// different id would get nothing from metricItem() or alarmItem().
constexpr int genericId = 239;
// The demo's power monitor in office 101 (tools/demoproject).
constexpr int powerMonitorId = 243;

// One object or couple of a kind with its own recording session.
template<typename Shell>
struct Built
{
    // Members go in reverse order of declaration: the shell is destroyed first, while the session
    // it is registered with and the record it was built from still exist. Keep this order. The
    // session is mutable so that the const reader() can go through its variable manager.
    mutable RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<Shell> shell;

    // Gives the shell as its concrete class or as an interface it implements. The result is null
    // when the shell was not created or is of another class, and it stays owned by the shell
    // pointer.
    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(shell.data());
    }
    // Looks up who is registered for one unit of the record, by the pair of engineering id and
    // unit class id. Null means nobody is, which is how the template test sees that the last
    // unsubscribe() took the units away.
    Zenkot::JIItemReader *reader(int classId) const
    {
        return manager.variableManager()->reader({genericId, classId});
    }
};

// The client side of one kind. What a test writes to it ends up in the manager's sent list, and
// what a controller would report is handed in with deliver().
struct Object : Built<EngineryObject>
{
    // The class name comes from the kind rule under the current options, so an options provider
    // has to be set before construction; init() does that for each test. The record is made first
    // because the shell is built from it. Without a creator for the class the shell stays null.
    Object(E::Enum type, const QJsonObject &attributes = {})
    {
        record = genericRecord(genericId, type, attributes);
        shell.reset(makeObject(engineryRule(type, EntityOptions::current()).className, *record, manager));
    }
    // Fetches the unit the way QML does, by property name through the meta-object. It yields null
    // when the property does not exist or holds another type, so a renamed property shows up here
    // and not just in a page.
    IStoredChannelProp *channel(const char *name) const
    {
        return qvariant_cast<IStoredChannelProp *>(shell->property(name));
    }
};

// The controller side of one kind: it receives set and get items and answers them through its own
// session.
struct Couple : Built<EngineryCouple>
{
    // Same steps as for Object, but with the couple's rule, which may name another class for the
    // same type. makeCouple() passes an empty history where the creator wants one, so journal
    // tests construct their couple directly.
    Couple(E::Enum type, const QJsonObject &attributes = {})
    {
        record = genericRecord(genericId, type, attributes);
        shell.reset(makeCouple(engineryCoupleRule(type, EntityOptions::current()).className, *record, manager));
    }
    // What the couple answers to item (traffic lines).
    QStringList answer(Zenkot::SynItem *request)
    {
        // Forgets what earlier requests left behind, so the lines returned belong to this request
        // alone.
        manager.clear();
        // deliver() takes the item over and drops its reference afterwards; a caller must not
        // touch or send the same request again.
        deliver(manager, request);
        return traffic(manager);
    }
};

// Formats the couple's initial state as traffic lines. The items go through a throwaway session,
// so the couple's own sent list is not disturbed and a test may take a snapshot between two
// answers.
QStringList snapshot(EngineryCouple *couple)
{
    // Recording them in a session lets traffic() do the formatting, so that a snapshot and an
    // answer can be compared with the same kind of text.
    RecordingManager sink;
    QVector<Zenkot::SynItem *> items = couple->stateItems();
    sink.send(items);
    return traffic(sink);
}

// Fields are left out on purpose: "off" has no colour, surface "a" has nothing but its signature,
// and surface "b" has a fill colour and a light flag but no edge colour. The tests use the gaps to
// see how absent values read.
const QJsonObject coffeeMachine{
    {"title", "Coffee machine"},
    {"on", QJsonObject{{"title", "Brewing"}, {"color", "#00ff00"}}},
    {"off", QJsonObject{{"title", "Idle"}}},
    {"surfaces", QJsonArray{QJsonObject{{"signature", "a"}},
                            QJsonObject{{"signature", "b"}, {"fillColor", "#ff0000"}, {"useLight", true}}}}};
// One mode has an index and no colour, the other a colour and no index. "eco" stands first, which
// makes it the mode the demo couple starts in.
const QJsonObject twoModes{
    {"modes", QJsonArray{QJsonObject{{"name", "eco"}, {"title", "Eco"}, {"index", 2}},
                         QJsonObject{{"name", "boost"}, {"title", "Boost"}, {"color", "#0000ff"}}}}};
// "notice" is loggable and has no index, "limit" has index 1 and is confirmable but not loggable.
// The journal test relies on that difference: one of the two forms gets a record at start.
const QJsonObject twoForms{
    {"forms", QJsonArray{QJsonObject{{"name", "notice"}, {"title", "Notice"}, {"loggable", true}},
                         QJsonObject{{"name", "limit"}, {"index", 1}, {"confirmable", true}}}}};


// An indicator of three metrics (two charted, one with a template) and two
// alarms, one of them without index or level.
const QJsonObject powerMonitor{
    {"title", "Power monitor"},
    {"metrics", QJsonArray{QJsonObject{{"name", "power"}, {"index", 0}, {"title", "Power"}, {"units", "W"},
                                       {"color", "#ff0000"}, {"trendable", true}, {"loggable", true}},
                           QJsonObject{{"name", "state"}, {"template", "Normal"}, {"labelable", true}},
                           QJsonObject{{"name", "energy"}, {"index", 1}, {"trendable", true}}}},
    {"alarms", QJsonArray{QJsonObject{{"name", "overload"}, {"index", 3}, {"title", "Overload"}, {"level", 2},
                                      {"confirmable", true}},
                          QJsonObject{{"name", "phaseLoss"}}}}};

// Attributes without an "alarms" list, so that a couple's snapshot consists of metric items and
// nothing else.
QJsonObject metricsOnly(const QJsonArray &metrics)
{
    return QJsonObject{{"metrics", metrics}};
}

// A metric item as the controller sends it, flagged invalid when asked.
Zenkot::SynItem *metricItem(const QString &name, const QJsonValue &value, bool invalid = false)
{
    // The payload type is spelled out, so numbers and strings alike travel as a QJsonValue. The
    // metric's name is the address tag, and the object's list is keyed by it. The invalid bit is
    // added to the flags, leaving others as they are.
    Zenkot::SynItem *made = valueItem<QJsonValue>(Zenkot::Action::state, genericId, C::Indicator_Metrics, value, name);
    if (invalid)
        made->flags |= Zenkot::ActionMode::invalid;
    return made;
}

// An alarm state with nothing but a status, keyed by the alarm's name in the address tag just as
// metrics are. With invalid set the value still arrives, but its entry makes the whole indicator
// invalid.
Zenkot::SynItem *alarmItem(const QString &name, Zenkot::AlertStatus::Enum status, bool invalid = false)
{
    auto *payload = new Zenkot::AlertStateData;
    payload->value = new Zenkot::AlertStateValue;
    payload->value->status = status;
    Zenkot::SynItem *made = item(Zenkot::Action::state, genericId, C::Indicator_Alarms, payload, name);
    if (invalid)
        made->flags |= Zenkot::ActionMode::invalid;
    return made;
}

// "name=value" per entry of a keyed list, "!" after an invalid one.
template<typename E, typename F>
QString entries(const QList<E> &list, F text)
{
    // Within this template E is the entry type and hides the alias for enginery types. The text
    // callback supplies the separator itself: for "power" holding an invalid 5 it returns "=5",
    // which gives "power=5!". The order is that of the list, so sorting is tested too.
    QStringList parts;
    for (const E &entry : list)
        parts << entry.name + text(entry) + (entry.invalid ? "!" : "");
    return parts.join(',');
}

// The demo couple's draws for the test's lifetime.
struct DrawScope
{
    // The draw is static to the couple class and so applies to every indicator couple made while
    // the scope lives. Open the scope before building the couple. Scopes do not nest: the
    // destructor sets an empty draw and does not bring an earlier one back.
    explicit DrawScope(IndicatorCouple::Draw draw) { IndicatorCouple::setDraw(std::move(draw)); }
    ~DrawScope() { IndicatorCouple::setDraw(nullptr); }
};

// Answers every history request on the indicator's chart unit as a
// controller would: candles of one block, under the request's tag.
class ChartPeer : public RecordingManager
{
public:
    // Records the items like its base and then answers chart requests at once, inside the call. A
    // test therefore finds the history delivered by the time requestChart() returns and needs no
    // event loop.
    void send(const QVector<Zenkot::SynItem *> &items) override
    {
        // The loop below works on its own list of pointers and not on the caller's, because
        // delivering an answer runs the receiving object's code in the middle of the iteration.
        QVector<Zenkot::SynItem *> kept = items;
        RecordingManager::send(items);
        for (Zenkot::SynItem *request : kept) {
            const Zenkot::Address *address = request->address();
            // Titles, values and other traffic pass through without an answer; a request counts
            // when it is a run action addressed to the chart unit.
            if (request->action != Zenkot::Action::run || !address || address->classId != C::Indicator_Charts)
                continue;
            // The tag is noted before the answer goes out, so the list shows which metric asked
            // even if nobody picks the answer up.
            answered << address->tag;
            deliver(*this, answer(address->tag));
        }
    }
    // Static and independent of a request, so that a test can also send candles under a tag nobody
    // asked for and check that they are not shown.
    static Zenkot::SynItem *answer(const QString &tag)
    {
        // One block at 09:00, inside the 08:00 to 12:00 span that indicatorCharts() requests.
        const QJsonObject blocks{{"timeBlocks", QJsonArray{QJsonObject{
                                                    {"time", "2024-05-14T09:00:00.000"},
                                                    {"data", QJsonObject{{"len", 1}, {"num", 1}, {"avg", 7}}}}}}};
        // The blocks lie two levels deep: the outer object names the algorithm and the encoding,
        // and its "data" holds the block list.
        const QJsonObject candles{{"algorithm", "candles"}, {"encoding", "json"}, {"data", blocks}};
        return valueItem<QJsonObject>(Zenkot::Action::state, genericId, C::Indicator_Charts, candles, tag);
    }
    QStringList answered;
};

// The embedded demo project as a session loads it: the client-side model
// built from the archive the session received.
struct DemoModel
{
    // Connect before kpzStart(), otherwise the archive can arrive unseen. The lambda holds this
    // and the session by reference, so the model must stay in place for as long as the session can
    // still emit kpzLoaded.
    explicit DemoModel(Synchronizer::LKiroSession &session)
    {
        QObject::connect(&session, &Synchronizer::LKiroSession::kpzLoaded, &session,
                         [this, &session](const QByteArray &bytes, bool ok) {
                             // A failed load leaves root and entities null. The test notices
                             // because its wait for model.entities runs out.
                             if (!ok)
                                 return;
                             // The loader is given a loop, but the loop is not started here;
                             // readArchive() is called directly and the model is complete when the
                             // slot returns.
                             QEventLoop loop;
                             // The first part is converted to the flags type explicitly so that
                             // the following parts combine as flags. The loader gets a pointer to
                             // the received bytes, which is why it is used up within this call.
                             Synchronizer::KpzDataLoader loader(
                                 &loop, &bytes,
                                 Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                     | Synchronizer::FirmwareParts::Hardware | Synchronizer::FirmwareParts::Other,
                                 false);
                             // An archive that cannot be read ends like a failed load: nothing is
                             // built and the callback does not run.
                             if (!loader.readArchive())
                                 return;
                             // The root has to be stored first, because the entities take their
                             // project id from it and are then built from its content.
                             root = loader.root();
                             entities = QSharedPointer<FRLEntities>::create(&session, nullptr, nullptr,
                                                                            root->projectId());
                             // Creates the client objects from the project. After this object()
                             // finds them, and the callback that follows can open charts on them
                             // before the first state comes in.
                             entities->build(*root, Bam::ProjectIndex(root, QString()));
                             if (built)
                                 built();
                         });
    }
    // Null until the project is loaded, and null after that for an id without an enginery, so it
    // can be polled in a QTRY condition.
    EngineryObject *object(int id) const { return entities ? entities->findEnginery(id) : nullptr; }
    // Needs an enginery that exists: unlike object() it has no answer for a missing id. Wait for
    // object(id) first.
    IStoredChannelProp *channel(int id, const char *name) const
    {
        return qvariant_cast<IStoredChannelProp *>(object(id)->property(name));
    }

    // Declared before the entities, so the entities built from the root are destroyed ahead of it.
    QSharedDataPointer<Bam::Root> root;
    QSharedPointer<FRLEntities> entities;
    // Runs once the model is built, before the first state arrives.
    std::function<void()> built;
};

} // namespace

// Qt Test runs the private slots in order and feeds a slot from the slot of the same name ending
// in _data. init() and cleanup() surround each data row, so no row sees the options of the one
// before. The tests go from the shared template to the single kinds and end with the demo project
// and a QML page.
class TestGenerics : public QObject
{
    Q_OBJECT

private slots:
    // The kind rules choose class names from the current options, so these must be in place before
    // any Object or Couple is built. Setting them again per row also undoes what an OptionsScope
    // left, since that clears the provider when it ends.
    void init() { EntityOptions::setProvider([] {
        EntityOptions options;
        options.projectSrc = EntityOptions::Demo;
        options.useJSONPacketsInDemo = true;
        return options;
    }); }
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // Every kind of the family has its object and its couple.
    void kindsAreComplete_data()
    {
        // The type travels as an int so that the column needs no meta-type of its own; the test
        // casts it back.
        QTest::addColumn<int>("type");
        for (E::Enum t : {E::Dashboard, E::Portal, E::Button, E::Selector, E::Indicator, E::Regulator, E::Editor})
            QTest::newRow(qPrintable(keyOf(t))) << int(t);
    }
    void kindsAreComplete()
    {
        QFETCH(int, type);
        // Both rules are asked under the same options. It is not enough that a rule says Build:
        // the class it names must also have a creator, or the project would hold a kind nobody can
        // make.
        const KindRule object = engineryRule(E::Enum(type), EntityOptions::current());
        const KindRule couple = engineryCoupleRule(E::Enum(type), EntityOptions::current());
        QVERIFY(object.action == KindRule::Build && EntityCreators::global().has(object.className));
        QVERIFY(couple.action == KindRule::Build && CoupleCreators::global().has(couple.className));
        // The group around the generics goes through its own rule and its own creators, so it is
        // checked apart from the kinds.
        QVERIFY(EntityCreators::global().has(subgineryRule(Bam::SubgineryType::Generics).className));
        QVERIFY(CoupleCreators::global().has(subgineryCoupleRule(Bam::SubgineryType::Generics).className));
    }

    // The template over every kind: unit class ids, registration once and in
    // full on both sides, a record without attributes, and the validity the
    // kind starts with.
    void templateOverTheKinds_data()
    {
        // A unit's class id is 1120000 + 100 * kind + unit, where units 1 and 2 are the title and
        // surfaces of the template. ownUnits lists what a kind adds: Portal is kind 2 with units 3
        // and 4, hence 1120203 and 1120204.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<int>>("ownUnits");
        QTest::addColumn<bool>("validAtStart");
        QTest::newRow("Dashboard") << int(E::Dashboard) << 1 << QVector<int>{3} << false;
        QTest::newRow("Portal") << int(E::Portal) << 2 << QVector<int>{3, 4} << false;
        QTest::newRow("Button") << int(E::Button) << 3 << QVector<int>{3} << false;
        QTest::newRow("Selector") << int(E::Selector) << 4 << QVector<int>{3} << false;
        // The indicator's chart unit (5) is the object's alone: indicatorCharts.
        QTest::newRow("Indicator") << int(E::Indicator) << 5 << QVector<int>{3, 4} << true;
        QTest::newRow("Regulator") << int(E::Regulator) << 6 << QVector<int>{3} << false;
        // Editor and Indicator are the two kinds that start valid. The others wait for a reported
        // value before they call themselves valid.
        QTest::newRow("Editor") << int(E::Editor) << 7 << QVector<int>{3} << true;
    }
    void templateOverTheKinds()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(QVector<int>, ownUnits);
        QFETCH(bool, validAtStart);
        // For Button, kind 3, this gives 1120301 for the title and 1120302 for the surfaces; the
        // loop then adds 1120303 for its command unit. The numbers are computed here and not read
        // from the class, so a shifted id is caught.
        QVector<int> classIds{1120000 + 100 * kind + 1, 1120000 + 100 * kind + 2};
        for (int unit : ownUnits)
            classIds << 1120000 + 100 * kind + unit;

        // The braces matter: with parentheses this line would declare a function taking a
        // parameter named type. Later tests pass a second argument and so can use parentheses.
        Object object{E::Enum(type)};
        QVERIFY(object.shell);
        // The shell pointer has the general enginery type, so the generic part is reached by a
        // cast to the interface, which fails if the kind is not built on the template.
        auto *generic = dynamic_cast<IGenericObject *>(object.shell.data());
        QVERIFY(generic);
        QCOMPARE(generic->title()->classId(), classIds[0]);
        QCOMPARE(generic->surfaces()->classId(), classIds[1]);
        // A new object counts its creator as the first user and has its units registered without a
        // call to subscribe(). The group object, by contrast, starts at zero.
        QCOMPARE(object.shell->useCount(), 1);
        for (int classId : classIds)
            QVERIFY2(object.reader(classId), qPrintable(QString::number(classId)));
        // Registered is the title unit itself, so an item routed to this class id reaches the very
        // channel that QML reads.
        QCOMPARE(object.reader(classIds[0]), static_cast<Zenkot::JIItemReader *>(generic->title()));
        // Twice then once keeps them; the last user takes them away.
        object.shell->subscribe();
        // The count went from 1 to 2 and is back at 1, so the readers must still be there. A
        // registration that ignored the count would already have lost them.
        object.shell->unsubscribe();
        for (int classId : classIds)
            QVERIFY(object.reader(classId));
        // With the count at 0 each unit is taken out of the session, template units included, so
        // later items find no reader.
        object.shell->unsubscribe();
        for (int classId : classIds)
            QVERIFY(!object.reader(classId));

        // Without attributes: a working object with nothing of the project.
        QCOMPARE(generic->title()->value().toString(), QString());
        // The value reads as an empty text and the state says that nothing was received. The two
        // are separate facts, which the title test below relies on.
        QCOMPARE(generic->title()->state(), StoreType::IsEmpty);
        QCOMPARE(generic->hideLabel(), false);
        QVERIFY(generic->surfacesParams().empty());
        QCOMPARE(object.shell->property("hideLabel").toBool(), false);
        QCOMPARE(object.shell->isValid(), validAtStart);

        // The couple gets the same list of class ids as the object: an item can only be exchanged
        // when both ends are registered for the unit.
        Couple couple{E::Enum(type)};
        QVERIFY(couple.shell);
        for (int classId : classIds)
            QVERIFY(couple.reader(classId));
        auto *jenericCouple = dynamic_cast<IJenericCouple *>(couple.shell.data());
        QVERIFY(jenericCouple);
        QCOMPARE(jenericCouple->title(), QString());
        QVERIFY(!jenericCouple->surfaces().hasFillColor());
        QCOMPARE(jenericCouple->hideLabel(), false);
        // Read before the switch below, so an empty list here cannot be an effect of switching.
        QVERIFY(couple.shell->stateVariables().isEmpty());
        // The group's switching passes the generic couples by.
        couple.shell->switchState(true, false, QUuid::createUuid());
        // After a request to switch on, the couple still reports off. A button's value lives in
        // its own unit and is reached through that unit, not through the group's switching.
        QVERIFY(!couple.shell->isOn());
    }

    // The project's title shows from the start with nothing received; a
    // reported one, even empty, stays whatever permanent signals follow.
    void titleFallsBackToTheProject()
    {
        // The title is read twice, by interface and by property, to show that both lead to one
        // channel. The project's text is a fallback value: the state stays IsEmpty while it is
        // shown.
        Object button(E::Button, coffeeMachine);
        auto *title = dynamic_cast<IGenericObject *>(button.shell.data())->title();
        QCOMPARE(title->value().toString(), QStringLiteral("Coffee machine"));
        QCOMPARE(title->state(), StoreType::IsEmpty);
        QCOMPARE(button.channel("title"), static_cast<IStoredChannelProp *>(title));
        // Emitted by hand to stand in for the session's notice. With nothing received, it must not
        // wipe the project's title.
        emit title->permanent(true, QDateTime());
        QCOMPARE(title->value().toString(), QStringLiteral("Coffee machine"));

        // An empty text is still a report. The state turns valid and the value becomes empty, so
        // "Coffee machine" does not return; a test for emptiness in place of the state would bring
        // it back wrongly.
        deliver(button.manager, valueItem<QString>(Zenkot::Action::state, genericId, C::Button_Title, QString()));
        QCOMPARE(title->state(), StoreType::IsValid);
        QCOMPARE(title->value().toString(), QString());
        // Both values of the flag are tried, since either could trigger the fallback if the unit
        // did not look at its state first.
        emit title->permanent(true, QDateTime());
        emit title->permanent(false, QDateTime());
        QCOMPARE(title->value().toString(), QString());
    }

    // The descriptor's surfaces in order: what a surface lacks stays invalid
    // (a colour) or null (a flag); the label flag as given.
    void surfacesFromTheDescriptor()
    {
        // A copy, because the shared attributes are constant and other tests expect them without
        // the flag.
        QJsonObject attributes = coffeeMachine;
        attributes.insert("hideLabel", true);
        Object button(E::Button, attributes);
        auto *generic = dynamic_cast<IGenericObject *>(button.shell.data());
        const std::vector<Zenkot::GenericSurface> surfaces = generic->surfacesParams();
        QCOMPARE(int(surfaces.size()), 2);
        QCOMPARE(surfaces[0].signature, 'a');
        QVERIFY(!surfaces[0].fillColor.isValid());
        // The light flag has three states: not given, false and true. Null means the project left
        // it out, so the renderer's own setting can stand; reading it as false would lose that.
        QVERIFY(surfaces[0].useLight.isNull());
        QCOMPARE(surfaces[1].fillColor, QColor(Qt::red));
        QVERIFY(!surfaces[1].edgeColor.isValid());
        // Checks that the flag is present before reading it. The neighbouring writeToDepth is
        // absent in the same surface, so one given flag does not fill in the others.
        QVERIFY(surfaces[1].useLight && *surfaces[1].useLight);
        QVERIFY(surfaces[1].writeToDepth.isNull());
        QVERIFY(generic->hideLabel());
    }

    // A QML write of a command unit's value: what is sent, what is refused
    // (silently for a type that cannot convert, with one warning for a
    // conversion that fails), and the channel left as it was.
    void commands_data()
    {
        // A row holds the value as QML might write it and the traffic lines that must follow. An
        // empty list means that nothing leaves the object.
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("warnings");
        // A map converts to neither a bool, a text nor a number, so the same value serves as the
        // refused write for three kinds.
        const QVariant object = QVariantMap{{"a", 1}};
        // The text "true" converts to a bool and goes out as a JSON true without quotes, which
        // shows that the unit sends its own type and not the type written.
        QTest::newRow("button text") << int(E::Button) << QJsonObject() << QByteArray("on") << QVariant("true")
                                     << QStringList{"set 1120303 true"} << 0;
        QTest::newRow("button bool") << int(E::Button) << QJsonObject() << QByteArray("on") << QVariant(false)
                                     << QStringList{"set 1120303 false"} << 0;
        QTest::newRow("button object") << int(E::Button) << QJsonObject() << QByteArray("on") << object
                                       << QStringList() << 0;
        // The mode is a text, so the number 12 is sent as "12" in quotes.
        QTest::newRow("selector number") << int(E::Selector) << twoModes << QByteArray("mode") << QVariant(12)
                                         << QStringList{"set 1120403 \"12\""} << 0;
        // Neither project mode is called "turbo", yet it is sent. The channel does not check names
        // against the list; the controller decides.
        QTest::newRow("selector unknown mode") << int(E::Selector) << twoModes << QByteArray("mode")
                                               << QVariant("turbo") << QStringList{"set 1120403 \"turbo\""} << 0;
        QTest::newRow("selector object") << int(E::Selector) << twoModes << QByteArray("mode") << object
                                         << QStringList() << 0;
        QTest::newRow("regulator") << int(E::Regulator) << QJsonObject() << QByteArray("level") << QVariant(42.5)
                                   << QStringList{"set 1120603 42.5"} << 0;
        // With max 100 the value 1000 goes out unchanged. The limits are parameters for the page
        // to read, not a clamp in the channel.
        QTest::newRow("regulator above max") << int(E::Regulator) << QJsonObject{{"min", 0}, {"max", 100}}
                                             << QByteArray("level") << QVariant(1000)
                                             << QStringList{"set 1120603 1000"} << 0;
        QTest::newRow("regulator text") << int(E::Regulator) << QJsonObject() << QByteArray("level")
                                        << QVariant("17.25") << QStringList{"set 1120603 17.25"} << 0;
        // Text to number is a possible conversion, so this write gets as far as parsing and fails
        // there with one warning. The map in the next row is refused earlier, by its type, without
        // a message.
        QTest::newRow("regulator no number") << int(E::Regulator) << QJsonObject() << QByteArray("level")
                                             << QVariant("warm") << QStringList() << 1;
        QTest::newRow("regulator object") << int(E::Regulator) << QJsonObject() << QByteArray("level") << object
                                          << QStringList() << 0;
    }
    void commands()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(QByteArray, channel);
        QFETCH(QVariant, written);
        QFETCH(QStringList, sent);
        QFETCH(int, warnings);
        Object object(E::Enum(type), attributes);
        IStoredChannelProp *unit = object.channel(channel.constData());
        QVERIFY(unit);
        // Taken before the write, so the test needs no knowledge of a kind's initial value.
        const QVariant before = unit->value();
        // Opened after the object is built, so messages from construction do not count as warnings
        // of the write.
        MessageCapture messages;
        unit->setValue(written);
        QCOMPARE(traffic(object.manager), sent);
        QCOMPARE(messages.count(QtWarningMsg), warnings);
        // These three kinds have one command unit without keys, so a tag would send the value to
        // an address the couple does not expect. Editor is the keyed one and is tested separately.
        for (const auto &item : object.manager.sent)
            QVERIFY(item->address() && item->address()->id == genericId && item->address()->tag.isEmpty());
        // The channel shows only what the controller answers.
        QCOMPARE(unit->value(), before);
        // The written value is not shown ahead of the answer. A page bound to the channel keeps
        // the old value until the controller reports the new one.
        QCOMPARE(unit->state(), StoreType::IsEmpty);
    }

    // The editor writes to the key it is given: nothing without one, one set
    // per key whose addresses differ only in their tags.
    void editorWritesByKey()
    {
        // write() stores its key as the target and then writes the value through the forms
        // channel, so the target outlasts the call and decides where a later plain write goes.
        Object editor(E::Editor, twoForms);
        auto *object = editor.as<EditorObject>();
        // An empty key is refused as a whole: nothing is sent and the target remains empty.
        object->write(QString(), QJsonValue(5));
        QVERIFY(editor.manager.sent.isEmpty());
        QCOMPARE(object->target(), QString());
        object->write(QStringLiteral("notice"), QJsonValue(QStringLiteral("Descaling due")));
        object->write(QStringLiteral("limit"), QJsonValue(QJsonObject{{"cups", 3}}));
        QCOMPARE(traffic(editor.manager),
                 (QStringList{"set 1120703/notice \"Descaling due\"", "set 1120703/limit {\"cups\":3}"}));
        // The second write leaves its key behind. The next step replaces it, otherwise the plain
        // write would go to "limit".
        QCOMPARE(object->target(), QStringLiteral("limit"));
        // A target set alone takes the next write of the channel's value.
        editor.manager.clear();
        // Set through the meta-object, as a binding in QML would do it, and without sending
        // anything by itself.
        object->setProperty("target", QStringLiteral("notice"));
        object->forms()->setValue(QVariant::fromValue(QJsonValue(true)));
        QCOMPARE(traffic(editor.manager), QStringList{"set 1120703/notice true"});

        // Reported values collect per key.
        deliver(editor.manager, valueItem<QJsonValue>(Zenkot::Action::state, genericId, C::Editor_Forms,
                                                      QJsonValue(7), QStringLiteral("limit")));
        // One entry, though three writes went out before: the list holds what was reported, not
        // what was sent. The entry's name comes from the tag of the reported item.
        const auto values = object->forms()->stored().value;
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().name, QStringLiteral("limit"));
        QVERIFY(object->isValid());
    }

    // The parameter gadgets: absent records and values read as "not given".
    void parameters()
    {
        Object button(E::Button, coffeeMachine);
        // Read through the property and QVariant, which works only while the gadget is known to
        // the meta-type system; the "off" record below is read by the plain getter.
        const ButtonParams on = button.shell->property("onParams").value<ButtonParams>();
        QCOMPARE(on.title, QStringLiteral("Brewing"));
        QCOMPARE(on.color, QColor(Qt::green));
        const ButtonParams off = button.as<ButtonObject>()->offParams();
        QCOMPARE(off.title, QStringLiteral("Idle"));
        QVERIFY(!off.color.isValid());
        // The "on" record is missing entirely here, while "off" above is present but lacks a
        // colour. Both gaps must read the same: an empty title and an invalid colour.
        Object plain(E::Button, QJsonObject{{"off", QJsonObject{{"title", "Idle"}}}});
        const ButtonParams absent = plain.as<ButtonObject>()->onParams();
        QCOMPARE(absent.title, QString());
        QVERIFY(!absent.color.isValid());

        Object selector(E::Selector, twoModes);
        const std::vector<ModeParams> modes = selector.as<SelectorObject>()->modesParams();
        QCOMPARE(int(modes.size()), 2);
        QCOMPARE(modes[0].index, qlonglong(2));
        // A missing index reads as 4294967295, the largest unsigned 32-bit number. It is kept in a
        // qlonglong so that it stays positive; narrowed to an int it would usually turn into -1
        // and no longer match.
        QCOMPARE(modes[1].index, qlonglong(4294967295LL));
        QCOMPARE(modes[1].color, QColor(Qt::blue));

        Object editor(E::Editor, twoForms);
        const std::vector<FormsParams> forms = editor.as<EditorObject>()->formsParams();
        QCOMPARE(int(forms.size()), 2);
        QCOMPARE(forms[0].index, qlonglong(4294967295LL));
        // Flags that the project leaves out are false. Here that is two-valued, unlike the surface
        // flags, which can also be null.
        QVERIFY(forms[0].loggable && !forms[0].confirmable);
        QVERIFY(!forms[1].loggable && forms[1].confirmable);

        Object bare(E::Regulator);
        const RegulatorParams none = bare.as<RegulatorObject>()->params();
        // A missing number reads as NaN so that 0 remains usable as a real limit. NaN is unequal
        // to itself, so test it with isnan and not by comparison.
        QVERIFY(std::isnan(none.min) && std::isnan(none.max) && std::isnan(none.step) && std::isnan(none.base));
        // Precision is a whole number and has no NaN, so -1 stands for "not given" here.
        QCOMPARE(none.precision, short(-1));
        // Some fields are given and max is left out, which shows that one present field does not
        // switch the rest from NaN to zero. The whole number -10 reads as the double -10.0.
        Object given(E::Regulator, QJsonObject{{"precision", 3}, {"step", 0.5}, {"min", -10}});
        const RegulatorParams params = given.shell->property("params").value<RegulatorParams>();
        QCOMPARE(params.precision, short(3));
        QCOMPARE(params.step, 0.5);
        QCOMPARE(params.min, -10.0);
        QVERIFY(std::isnan(params.max));
    }

    // Button, selector and regulator turn valid with their unit's first valid
    // value and follow it; the editor is valid from the start.
    void validityFollowsTheCommandUnit()
    {
        Object button(E::Button);
        // Attached once the button exists, so it counts changes caused by the two deliveries and
        // nothing from construction.
        QSignalSpy changed(button.shell.data(), &IEquipment::validChanged);
        QVERIFY(!button.shell->isValid());
        // The first valid value turns the whole object valid. Title and surfaces have received
        // nothing at this point and do not hold it back.
        deliver(button.manager, valueItem<bool>(Zenkot::Action::state, genericId, C::Button_On, true));
        QVERIFY(button.shell->isValid());
        QCOMPARE(button.channel("on")->value(), QVariant(true));
        // A state item without a payload means that the controller has no value, so the unit and
        // with it the button become invalid again.
        deliver(button.manager, item(Zenkot::Action::state, genericId, C::Button_On));
        QVERIFY(!button.shell->isValid());
        // Two changes: invalid to valid with the value, and back with the empty item. A further
        // signal would mean one sent without a change.
        QCOMPARE(changed.count(), 2);

        Object regulator(E::Regulator);
        deliver(regulator.manager, valueItem<double>(Zenkot::Action::state, genericId, C::Regulator_Level, 42.5));
        QVERIFY(regulator.shell->isValid());
        QCOMPARE(regulator.channel("level")->value().toDouble(), 42.5);
    }

    // The demo couples: what they keep, what they answer and what their
    // snapshot carries.
    void buttonCouple()
    {
        Couple button(E::Button, coffeeMachine);
        auto *couple = button.as<ButtonCouple>();
        // The couple reports false before anyone has set it, and this first report is what makes
        // the client's button valid.
        QCOMPARE(snapshot(couple), QStringList{"state 1120303 false"});
        // The state line stands before the ack because traffic() lists sent items ahead of
        // acknowledgements; it says nothing about which of them came first in time.
        QCOMPARE(button.answer(valueItem<bool>(Zenkot::Action::set, genericId, C::Button_On, true)),
                 (QStringList{"state 1120303 true", "ack 1120303"}));
        QVERIFY(couple->on());
        QCOMPARE(snapshot(couple), QStringList{"state 1120303 true"});
        // on() is the button's value and isOn() the switching state of the couple as equipment.
        // Setting the first leaves the second alone.
        QVERIFY(!couple->isOn());
        // The value is kept in the couple. A second one made from the same attributes starts at
        // false again, even while the first is on.
        Couple fresh(E::Button, coffeeMachine);
        QCOMPARE(snapshot(fresh.shell.data()), QStringList{"state 1120303 false"});
    }
    void selectorCouple()
    {
        Couple selector(E::Selector, twoModes);
        auto *couple = selector.as<SelectorCouple>();
        // The first mode in the project's list is the starting one, by position: "eco" has index 2
        // and is still chosen.
        QCOMPARE(couple->mode(), QStringLiteral("eco"));
        QCOMPARE(snapshot(couple), QStringList{"state 1120403 \"eco\""});
        // The controller side accepts a name outside the list as well, so "turbo" passes both ends
        // unchecked.
        QCOMPARE(selector.answer(valueItem<QString>(Zenkot::Action::set, genericId, C::Selector_Mode,
                                                    QStringLiteral("turbo"))),
                 (QStringList{"state 1120403 \"turbo\"", "ack 1120403"}));
        QCOMPARE(couple->mode(), QStringLiteral("turbo"));
        // Without modes there is no first one to choose. The mode stays empty and the snapshot
        // leaves it out, so a client's selector without modes gets no initial value.
        Couple bare(E::Selector);
        QCOMPARE(bare.as<SelectorCouple>()->mode(), QString());
        QVERIFY(snapshot(bare.shell.data()).isEmpty());
    }
    // With the demo history: the loggable form written back at start, each
    // value set journalled under its form with its sender.
    void editorCoupleJournals()
    {
        RecordingManager manager;
        // Built after the session it reports to. The couple below gets the shared pointer, so both
        // write to and read from one journal.
        QSharedPointer<HistoryCouple> history(new HistoryCouple(77, QStringLiteral("History"), &manager));
        const auto record = genericRecord(genericId, E::Editor, twoForms);
        ProviderList none;
        // Constructed directly, as the helper would pass an empty history. The loggable form's
        // record is written during this construction, before any item arrives.
        EditorCouple couple(record.data(), none, &manager, history);
        Zenkot::SynItem *set = valueItem<QJsonValue>(Zenkot::Action::set, genericId, C::Editor_Forms,
                                                     QJsonValue("Lift B closed"), QStringLiteral("notice"));
        // Set before delivery, because the journal row takes the name from the item's sender.
        set->setSender(new Auth::Sender(*HistoryLbkResource::historyOperator()));
        deliver(manager, set);
        QStringList rows;
        for (const auto &r : history->resource()->records()) {
            // The cast is unchecked. It holds because this history receives records from an
            // equipment couple alone; another source would need a look at the record's kind first.
            const auto *data = static_cast<const Bam::JournalEquipmentRecordData *>(r->data());
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(data->type)
                        .arg(data->unit, compact(data->data.value("value")),
                             data->sender ? data->sender->save().value("data").toObject().value("displayName").toString() : "-");
        }
        // "notice" is loggable and gives the first row at start; "limit" is not and gives none.
        // The second row comes from the delivered set. Each unit names the form after the slash,
        // so rows of different forms can be told apart.
        QCOMPARE(rows, (QStringList{"-1 Forms/notice \"Notice checked\" operator",
                                    "-1 Forms/notice \"Lift B closed\" operator"}));
    }
    void editorCouple()
    {
        Couple editor(E::Editor, twoForms);
        auto *couple = editor.as<EditorCouple>();
        // Null and not an empty object: no form has been set so far.
        QVERIFY(couple->forms().isNull());
        editor.answer(valueItem<QJsonValue>(Zenkot::Action::set, genericId, C::Editor_Forms, QJsonValue(1),
                                            QStringLiteral("notice")));
        editor.answer(valueItem<QJsonValue>(Zenkot::Action::set, genericId, C::Editor_Forms, QJsonValue(2),
                                            QStringLiteral("limit")));
        // The couple keeps one value for the unit and not one per key. After 1 for "notice" and 2
        // for "limit" it holds 2.
        QCOMPARE(couple->forms(), QJsonValue(2));
        // Even after two sets there is nothing in the initial state, so a client that connects
        // later starts with an empty forms list.
        QVERIFY(snapshot(couple).isEmpty());
    }
    void regulatorCouple()
    {
        Couple regulator(E::Regulator, QJsonObject{{"max", 10}});
        auto *couple = regulator.as<RegulatorCouple>();
        // The level starts at 0 although the project gives no min; the initial report makes the
        // client's regulator valid.
        QCOMPARE(snapshot(couple), QStringList{"state 1120603 0"});
        // 42.5 is above the project's max of 10 and is accepted and reported as it is. Neither the
        // object nor the couple clamps.
        QCOMPARE(regulator.answer(valueItem<double>(Zenkot::Action::set, genericId, C::Regulator_Level, 42.5)),
                 (QStringList{"state 1120603 42.5", "ack 1120603"}));
        QCOMPARE(couple->level(), 42.5);
        QCOMPARE(snapshot(couple), QStringList{"state 1120603 42.5"});
    }
    // Title and surface: read-only, the surface mute.
    void templateUnitsOfTheCouple()
    {
        Couple button(E::Button, coffeeMachine);
        // Captures the refusal, which is reported as a critical message and not as an answer to
        // the sender.
        MessageCapture messages;
        // A refused set gets neither a state nor an ack, so a sender cannot tell it from a lost
        // item.
        QCOMPARE(button.answer(valueItem<QString>(Zenkot::Action::set, genericId, C::Button_Title,
                                                  QStringLiteral("Tea"))),
                 QStringList());
        QVERIFY(messages.countContaining(QtCriticalMsg, QStringLiteral("invalid Action: ")) == 1);
        // Empty and not "Coffee machine": the couple does not take the project's title over. The
        // client already has that text from the project, and an empty report would hide it, so the
        // title is also left out of the snapshot.
        QCOMPARE(button.as<ButtonCouple>()->title(), QString());
        QCOMPARE(button.answer(item(Zenkot::Action::get, genericId, C::Button_Surfaces)), QStringList());
        // Asked directly, the title does answer, with an empty text. The surfaces stay silent to
        // the same request.
        QCOMPARE(button.answer(item(Zenkot::Action::get, genericId, C::Button_Title)),
                 (QStringList{"state 1120301 \"\"", "ack 1120301"}));
    }

    // Portal and dashboard: the project's link and location on the object,
    // the demo link on the couple.
    void links_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QUrl>("objectUrl");
        QTest::addColumn<int>("objectLocation");
        QTest::addColumn<QUrl>("coupleUrl");
        QTest::addColumn<int>("coupleLocation");
        // Parsed with the tolerant mode named, so the expectation does not depend on a parser
        // default.
        const QUrl portalDemo(GenericDemo::portalLink, QUrl::TolerantMode);
        const QUrl dashboardDemo(GenericDemo::dashboardAddress, QUrl::TolerantMode);
        const QUrl page(QStringLiteral("https://coffee.example/recipes"));
        // Without a link the object has an empty url and location -1 for "not given", while the
        // couple offers the demo link. The demo thus has something to open without the project
        // saying so.
        QTest::newRow("portal bare") << int(E::Portal) << QJsonObject() << QUrl() << -1 << portalDemo << -1;
        // Location 0 is a real location and must not be confused with the missing one, which is
        // -1. Both sides report 0.
        QTest::newRow("portal location 0") << int(E::Portal) << QJsonObject{{"locationID", 0}} << QUrl() << 0
                                           << portalDemo << 0;
        // An empty url in the project counts as none: the couple still gives the demo link, as in
        // the bare row.
        QTest::newRow("portal empty url") << int(E::Portal) << QJsonObject{{"url", ""}} << QUrl() << -1
                                          << portalDemo << -1;
        QTest::newRow("portal url and location")
            << int(E::Portal) << QJsonObject{{"url", page.toString()}, {"locationID", 12}} << page << 12 << QUrl()
            << 0;
        // Dashboards have no location; -2 merely fills the two columns, which the test reads for
        // portals alone.
        QTest::newRow("dashboard bare") << int(E::Dashboard) << QJsonObject() << QUrl() << -2 << dashboardDemo
                                        << -2;
        // A url in the project silences the demo link. The couple's url is then empty and the
        // object's own value stands, just as in the portal row above, where the couple's location
        // also reads 0 and not 12.
        QTest::newRow("dashboard url") << int(E::Dashboard) << QJsonObject{{"url", page.toString()}} << page << -2
                                       << QUrl() << -2;
    }
    void links()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(QUrl, objectUrl);
        QFETCH(int, objectLocation);
        QFETCH(QUrl, coupleUrl);
        QFETCH(int, coupleLocation);
        const bool portal = type == E::Portal;
        Object object(E::Enum(type), attributes);
        // Both kinds implement the same locator interface, so one cast serves either and the test
        // need not know the class.
        auto *url = dynamic_cast<Zenkot::JIFRLNetworkLocator *>(object.shell.data())->url();
        QCOMPARE(url->stored().value, objectUrl);
        QCOMPARE(url->state(), StoreType::IsEmpty);
        // As with titles, the project's link is a fallback under an empty state, and the session's
        // notice must leave it in place.
        emit url->permanent(true, QDateTime());
        QCOMPARE(url->stored().value, objectUrl);
        if (portal) {
            auto *location = object.as<PortalObject>()->locationID();
            QCOMPARE(location->value().toInt(), objectLocation);
            QCOMPARE(location->state(), StoreType::IsEmpty);
            emit location->permanent(true, QDateTime());
            QCOMPARE(location->value().toInt(), objectLocation);
        } else {
            QCOMPARE(object.channel("url"), static_cast<IStoredChannelProp *>(url));
        }
        // The project's link can be shown, but it is not a report, so the object does not count as
        // valid.
        QVERIFY(!object.shell->isValid());

        Couple couple(E::Enum(type), attributes);
        QCOMPARE(dynamic_cast<Zenkot::JILbkNetworkLocator *>(couple.shell.data())->url(), coupleUrl);
        if (portal)
            QCOMPARE(couple.as<PortalCouple>()->locationID(), coupleLocation);
        // The links are left out of the initial state. A couple that announced its demo link would
        // replace the fallback value on the client.
        QVERIFY(snapshot(couple.shell.data()).isEmpty());
    }

    // A reported url, even empty, holds until the unit is reset; then the
    // project's returns. The couple's links are read-only.
    void reportedLinks()
    {
        const QUrl page(QStringLiteral("https://coffee.example/recipes"));
        Object portal(E::Portal, QJsonObject{{"url", page.toString()}, {"locationID", 12}});
        auto *object = portal.as<PortalObject>();
        // An empty url is a report like any other. It takes the place of the project's page and
        // turns the unit valid.
        deliver(portal.manager, valueItem<QUrl>(Zenkot::Action::state, genericId, C::Portal_Url, QUrl()));
        QCOMPARE(object->url()->state(), StoreType::IsValid);
        QCOMPARE(object->url()->stored().value, QUrl());
        emit object->url()->permanent(true, QDateTime());
        QCOMPARE(object->url()->stored().value, QUrl());
        deliver(portal.manager, valueItem<qint32>(Zenkot::Action::state, genericId, C::Portal_LocationID, 5));
        QCOMPARE(object->locationID()->value().toInt(), 5);
        // Resetting forgets the report and its state together, which is what lets the project's
        // values show again: page for the url and 12 for the location.
        object->url()->reset();
        object->locationID()->reset();
        QCOMPARE(object->url()->stored().value, page);
        QCOMPARE(object->url()->state(), StoreType::IsEmpty);
        QCOMPARE(object->locationID()->value().toInt(), 12);
        // The portal sends nothing of its own.
        object->url()->setValue(QUrl(QStringLiteral("https://elsewhere.example")));
        // A write to the url channel stays without effect on the session, in contrast to the
        // command units of the other kinds.
        QVERIFY(portal.manager.sent.isEmpty());

        Couple couple(E::Portal);
        MessageCapture messages;
        // Refused without an ack; the get that follows shows that the value is still -1 and was
        // not set to 3.
        QCOMPARE(couple.answer(valueItem<qint32>(Zenkot::Action::set, genericId, C::Portal_LocationID, 3)),
                 QStringList());
        QCOMPARE(couple.answer(item(Zenkot::Action::get, genericId, C::Portal_LocationID)),
                 (QStringList{"state 1120204 -1", "ack 1120204"}));
        // Compared as text, so this also fixes how a url is written in JSON: a plain string in
        // quotes.
        QCOMPARE(couple.answer(item(Zenkot::Action::get, genericId, C::Portal_Url)),
                 (QStringList{"state 1120203 \"" + GenericDemo::portalLink + "\"", "ack 1120203"}));
        Couple dashboard(E::Dashboard);
        QCOMPARE(dashboard.answer(valueItem<QUrl>(Zenkot::Action::set, genericId, C::Dashboard_Url, page)),
                 QStringList());
    }

    // The group subscribes its topics only over MQTT with the Tolvex
    // protocol, once, and gives exactly them back with its last user.
    void genericsGroup_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("topics");
        // The Tolvex flag is on here, yet no topics are taken. Both conditions have to hold, and
        // each of the first two rows lacks one of them.
        QTest::newRow("demo") << int(EntityOptions::Demo) << true << false;
        QTest::newRow("mqtt") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("mqtt tolvex") << int(EntityOptions::MQTT) << true << true;
    }
    void genericsGroup()
    {
        QFETCH(int, source);
        QFETCH(bool, tolvex);
        QFETCH(bool, topics);
        // Replaces the options set by init() for this row. The packets are not JSON here, as that
        // setting concerns the demo.
        OptionsScope scope(source, false, tolvex);
        RecordingManager manager;
        auto recorded = QSharedPointer<RecordingTopics>::create();
        // The session hands topic requests to this recorder. It is set before the group is built
        // so that no request can escape it.
        manager.topics = recorded;
        auto group = record<Bam::Subginery>(entityJson(413, "Generics", "Generics"));
        EngineryList members;
        GenericsObject object(group.data(), members, &manager);
        QCOMPARE(object.classId(), 1120000);
        // The group starts without users and subscribes with the first one, unlike a generic
        // object, which starts with one.
        QCOMPARE(object.useCount(), 0);
        QCOMPARE(object.subscribe(), 1);
        QCOMPARE(object.subscribe(), 2);
        // Looks at the topics after the second subscribe(), when the first has already taken them.
        QCOMPARE(recorded->subscribed.isEmpty(), !topics);
        // A copy of what was taken, kept as the expectation for the end.
        const QStringList asked = recorded->subscribed;
        // The settings flip before the last user leaves: what was taken is
        // given back all the same, and nothing else.
        OptionsScope flipped(topics ? int(EntityOptions::Demo) : int(EntityOptions::MQTT), false, true);
        // One user is left, so the topics must stay, whatever the options now say.
        QCOMPARE(object.unsubscribe(), 1);
        QVERIFY(recorded->unsubscribed.isEmpty());
        QCOMPARE(object.unsubscribe(), 0);
        // The same list in the same order. In the row without Tolvex the flipped options would ask
        // for topics, yet nothing was taken and so nothing is given back. Deciding by the current
        // options at this point would leave topics behind or return foreign ones.
        QCOMPARE(recorded->unsubscribed, asked);

        GenericsCouple couple(group.data(), members, &manager);
        QCOMPARE(couple.classId(), 1120000);
        // The couple is in use from its construction, in contrast to the group object above.
        QCOMPARE(couple.useCount(), 1);
        QVERIFY(couple.stateItems().isEmpty() && couple.stateVariables().isEmpty());
    }

    // The project's metrics and alarms as gadgets, and one chart manager per
    // charted metric, in list order.
    void indicatorParameters()
    {
        Object object(E::Indicator, powerMonitor);
        auto *indicator = object.as<IndicatorObject>();
        QVERIFY(indicator);
        // The gadgets keep the project's order, in which "state" is second. The list of received
        // metrics is sorted by name, so positions in the two must not be mixed.
        const std::vector<MetricParams> metrics = indicator->metricsParams();
        QCOMPARE(metrics.size(), size_t(3));
        QCOMPARE(metrics[0].name, QStringLiteral("power"));
        QCOMPARE(metrics[0].index, qlonglong(0));
        QCOMPARE(metrics[0].title, QStringLiteral("Power"));
        QCOMPARE(metrics[0].units, QStringLiteral("W"));
        QCOMPARE(metrics[0].color, QColor(Qt::red));
        QVERIFY(metrics[0].trendable && metrics[0].loggable && !metrics[0].labelable);
        // The same marker for a missing index as in modes and forms: 4294967295, held in a 64-bit
        // number.
        QCOMPARE(metrics[1].index, qlonglong(4294967295LL));
        QCOMPARE(metrics[1].valueTemplate, QStringLiteral("Normal"));
        QVERIFY(!metrics[1].color.isValid());
        QVERIFY(!metrics[1].trendable && metrics[1].labelable);

        const std::vector<AlarmParams> alarms = indicator->alarmsParams();
        QCOMPARE(alarms.size(), size_t(2));
        QCOMPARE(alarms[0].level, 2u);
        QCOMPARE(alarms[0].index, qlonglong(3));
        QVERIFY(alarms[0].confirmable);
        QCOMPARE(alarms[1].index, qlonglong(4294967295LL));
        // A missing level reads as 0, so an alarm without a level cannot be told from one that
        // gives 0.
        QCOMPARE(alarms[1].level, 0u);
        QVERIFY(!alarms[1].confirmable && !alarms[1].labelable);

        // Two managers for three metrics, since "state" is not trendable. A manager's position is
        // therefore not the metric's: managers[1] belongs to "energy", the third metric. Go by the
        // tag.
        const std::vector<MetricsAssistantMgr *> managers = indicator->assistantMgrs();
        QCOMPARE(managers.size(), size_t(2));
        QCOMPARE(managers[0]->getTag(), QStringLiteral("power"));
        QCOMPARE(managers[1]->getTag(), QStringLiteral("energy"));
        QCOMPARE(managers[0]->parent(), indicator);
        // Asks by the interface's name, as qobject_cast does. The answer is null if the class
        // inherits the interface without declaring it to the meta-object system.
        QVERIFY(indicator->qt_metacast("Zenkot::JIFRLGenericIndicator"));
        // The chart unit exists on the client side alone. It is looked up here because the
        // template test leaves it out of the common list.
        QCOMPARE(object.reader(C::Indicator_Charts), static_cast<Zenkot::JIItemReader *>(indicator->chartStorage()));

        // Managers go with their indicator; a bare indicator has nothing.
        QPointer<MetricsAssistantMgr> first = managers[0];
        // The managers are children of the indicator and die with it. The plain pointers in the
        // vector above dangle from here on; the QPointer is the one to ask.
        object.shell.reset();
        QVERIFY(!first);
        // Absent lists give empty vectors, so a page can walk them without a check.
        Object bare(E::Indicator);
        auto *none = bare.as<IndicatorObject>();
        QVERIFY(none->metricsParams().empty() && none->alarmsParams().empty() && none->assistantMgrs().empty());
    }

    // Valid until an entry is invalid; entries keyed by name, in name order,
    // the later value of a name replacing the earlier.
    void indicatorValidity_data()
    {
        QTest::addColumn<QStringList>("steps"); // m|a name value [!]
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("metrics");
        QTest::addColumn<QString>("alarms");
        QTest::newRow("nothing yet") << QStringList() << true << QString() << QString();
        // The value 5 is kept and marked; being invalid does not remove an entry.
        QTest::newRow("invalid metric") << QStringList{"m power 5 !"} << false << "power=5!" << QString();
        QTest::newRow("valid again") << QStringList{"m power 5 !", "m power 6"} << true << "power=6" << QString();
        // A valid "energy" does not outweigh the invalid "power". The indicator is valid only
        // while no entry is invalid, so the marked one has to be replaced under its own name.
        QTest::newRow("other name stays invalid")
            << QStringList{"m power 5 !", "m energy 6"} << false << "energy=6,power=5!" << QString();
        QTest::newRow("later wins") << QStringList{"m power 1", "m power 2"} << true << "power=2" << QString();
        // Sent as zeta, alpha, mid and listed as alpha, mid, zeta. The quotes around "on" are part
        // of the step so that it parses as a JSON text.
        QTest::newRow("ordered by name") << QStringList{"m zeta 1", "m alpha \"on\"", "m mid 3"} << true
                                         << "alpha=\"on\",mid=3,zeta=1" << QString();
        QTest::newRow("invalid alarm") << QStringList{"m power 1", "a overload Alarmed !"} << false << "power=1"
                                       << "overload=Alarmed!";
        QTest::newRow("alarm valid again")
            << QStringList{"a overload Alarmed !", "a phaseLoss Normal", "a overload Accepted"} << true
            << QString() << "overload=Accepted,phaseLoss=Normal";
        // The alarm recovers and the metric does not. The two lists count together towards
        // validity but are repaired separately.
        QTest::newRow("metric and alarm apart")
            << QStringList{"a overload Alarmed !", "m power 5 !", "a overload Normal"} << false << "power=5!"
            << "overload=Normal";
    }
    void indicatorValidity()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, valid);
        QFETCH(QString, metrics);
        QFETCH(QString, alarms);
        Object object(E::Indicator, powerMonitor);
        auto *indicator = object.as<IndicatorObject>();
        for (const QString &step : qAsConst(steps)) {
            // Steps are split at blanks, so names and values in the table must not contain one. A
            // fourth part, the "!", marks the item invalid.
            const QStringList part = step.split(' ');
            const bool invalid = part.size() > 3;
            if (part[0] == "m") {
                // QJsonDocument reads an array or an object at the top level, so the bare value is
                // put in brackets and taken out again: 5 becomes [5], and its first element is the
                // number 5.
                const QJsonValue value = QJsonDocument::fromJson(("[" + part[2] + "]").toUtf8()).array().at(0);
                deliver(object.manager, metricItem(part[1], value, invalid));
            } else {
                // The status is written by name in the table. A misspelt name would give -1 and
                // not stop the test here, but it would fail in the comparison of the alarm list.
                const auto status = Zenkot::AlertStatus::Enum(
                    QMetaEnum::fromType<Zenkot::AlertStatus::Enum>().keyToValue(qPrintable(part[2])));
                deliver(object.manager, alarmItem(part[1], status, invalid));
            }
        }
        QCOMPARE(indicator->isValid(), valid);
        const auto metricList = indicator->metrics()->stored().value;
        // The callback writes values as JSON, so the number 5 and the text "5" differ in the
        // result.
        QCOMPARE(entries(metricList, [](const Zenkot::NamedValue &e) { return "=" + compact(e.value); }), metrics);
        const auto alarmList = indicator->alarms()->stored().value;
        QCOMPARE(entries(alarmList,
                         [](const Zenkot::NamedAlert &e) { return "=" + e.object.value("status").toString(); }),
                 alarms);
        // What QML reads is the variant, so it must hold the same typed list. With another type
        // inside, the conversion would give an empty list.
        QCOMPARE(indicator->metrics()->value().value<QList<Zenkot::NamedValue>>().size(), metricList.size());
    }

    // A numeric metric reaches the chart of its name once one is open;
    // history goes out tagged and the answers of that tag come back to it.
    void indicatorCharts()
    {
        // Declared first, because the indicator registers with it and must be destroyed before it.
        ChartPeer peer;
        auto record = genericRecord(genericId, E::Indicator, powerMonitor);
        // Built directly, as the Object helper brings its own plain session and this test needs
        // the one that answers requests.
        IndicatorObject indicator(record.data(), {}, &peer);
        MetricsAssistantMgr *power = indicator.assistantMgrs()[0];

        // Delivered while no chart is open: the metric is listed, and there is nothing yet for it
        // to be drawn on.
        deliver(peer, metricItem("power", 10));
        QObject requester;
        QPointer<ChartAssistant> chart = power->assistant(&requester);
        QVERIFY(chart);
        // The same requester gets its existing chart back, so a page may ask repeatedly without
        // collecting charts.
        QCOMPARE(power->assistant(&requester), chart.data());
        // The requester owns the chart, not the manager. When the page goes, its chart goes with
        // it.
        QCOMPARE(chart->parent(), &requester);
        QCOMPARE(chart->tag(), QStringLiteral("power"));
        QCOMPARE(chart->unitClass(), int(C::Indicator_Charts));
        ChartDSrcReader *source = chart->chartDS();
        QVERIFY(qobject_cast<DoubleDS *>(source));
        QCOMPARE(source->dataType(), ChartDSrcReader::DOUBLE);
        QCOMPARE(source->dataPrec(), 2);
        // Empty, although the project gives "W" for this metric. The units must be read from the
        // metric's parameters.
        QCOMPARE(source->dataUnits(), QString());
        QVERIFY(chart->rawDBDS());

        // Attached after the chart is open, so the counts below start with the next value.
        QSignalSpy current(source->proxy(), &System::JsonChartProxy::updateCurrent);
        deliver(peer, metricItem("power", 11.5));
        QCOMPARE(source->current().value, 11.5);
        QVERIFY(source->current().isValid());
        deliver(peer, metricItem("power", "high"));
        deliver(peer, metricItem("energy", 3));
        deliver(peer, metricItem("state", 4));
        // Three more items and still one update: "high" is no number, and the other two belong to
        // metrics with other names.
        QCOMPARE(current.size(), 1);
        deliver(peer, metricItem("power", 12, true));
        // An invalid number does reach the chart, as a point with value 12 that is not valid. That
        // lets a chart show a gap, whereas a text is skipped without an update.
        QCOMPARE(current.size(), 2);
        QCOMPARE(source->current().value, 12.0);
        QVERIFY(!source->current().isValid());
        // A string is listed, never charted.
        QCOMPARE(entries(indicator.metrics()->stored().value,
                         [](const Zenkot::NamedValue &e) { return "=" + compact(e.value); }),
                 QStringLiteral("energy=3,power=12!,state=4"));

        // History: a run item on the chart unit under the metric's name, the
        // peer's answer back to this chart only.
        QSignalSpy history(source->proxy(), &System::JsonChartProxy::updateHistory);
        // Empties the sent list so that the request is the one item found in it afterwards.
        peer.clear();
        Bam::ChartRequest request;
        request.startTime = QDateTime(QDate(2024, 5, 14), QTime(8, 0));
        request.endTime = QDateTime(QDate(2024, 5, 14), QTime(12, 0));
        // The peer answers within this call, so the checks below run straight away and without
        // waiting.
        chart->requestChart(request);
        QCOMPARE(peer.sent.size(), 1);
        QCOMPARE(peer.sent[0]->action, Zenkot::Action::run);
        QCOMPARE(peer.sent[0]->address()->id, genericId);
        QCOMPARE(peer.sent[0]->address()->classId, int(C::Indicator_Charts));
        QCOMPARE(peer.answered, QStringList{"power"});
        // One answer, one update. The spy sits on the data source of the "power" chart, so this is
        // the candle block that came back under its tag.
        QCOMPARE(history.size(), 1);
        // No chart is open for "energy", and "unknown" is not a metric at all. Neither answer may
        // end up with "power"; the count must stay at 1.
        deliver(peer, ChartPeer::answer("energy"));
        deliver(peer, ChartPeer::answer("unknown"));
        QCOMPARE(history.size(), 1);

        // The requester owns the chart; the metric is charted no more.
        delete chart.data();
        // A deleted chart takes itself out of the storage. If it did not, the next value for
        // "power" would be handed to a dead object.
        QVERIFY(!indicator.chartStorage()->find("power"));
        QObject other;
        // The storage still works for other metrics after a removal. This owner is declared after
        // the indicator, so its chart is gone before the storage is.
        QVERIFY(indicator.assistantMgrs()[1]->assistant(&other));
        QCOMPARE(indicator.chartStorage()->find("energy")->tag(), QStringLiteral("energy"));
    }

    // The demo couple: each metric once in the initial state, its template
    // as text or a number (never a type name).
    void indicatorCouple_data()
    {
        // The draw column is the number that decides the value of a metric without a template: 0
        // gives 42, and the odd numbers 1 and 32765 give 3.14.
        QTest::addColumn<QJsonArray>("metrics");
        QTest::addColumn<int>("draw");
        QTest::addColumn<QStringList>("items");
        const QJsonObject power{{"name", "power"}};
        QTest::newRow("no metrics") << QJsonArray() << 0 << QStringList();
        QTest::newRow("42") << QJsonArray{power} << 0 << QStringList{"state 1120503/power 42"};
        QTest::newRow("3.14") << QJsonArray{power} << 1 << QStringList{"state 1120503/power 3.14"};
        QTest::newRow("an odd draw") << QJsonArray{power} << 32765 << QStringList{"state 1120503/power 3.14"};
        // A template is passed on as text even when it looks like a number, hence "17" in quotes.
        // A client's chart would therefore skip it.
        QTest::newRow("numeric template")
            << QJsonArray{QJsonObject{{"name", "count"}, {"template", "17"}}} << 0
            << QStringList{"state 1120503/count \"17\""};
        // An empty template is still given and is reported as an empty text. Only a missing one
        // leads to a draw.
        QTest::newRow("empty template") << QJsonArray{QJsonObject{{"name", "note"}, {"template", ""}}} << 0
                                        << QStringList{"state 1120503/note \"\""};
        // In the project's order, power, state, energy, and with the template winning over the
        // draw for "state". The client sorts them by name when they arrive.
        QTest::newRow("three in list order")
            << powerMonitor.value("metrics").toArray() << 1
            << QStringList{"state 1120503/power 3.14", "state 1120503/state \"Normal\"",
                           "state 1120503/energy 3.14"};
    }
    void indicatorCouple()
    {
        QFETCH(QJsonArray, metrics);
        QFETCH(int, draw);
        QFETCH(QStringList, items);
        // Fixed before the couple is built, so the outcome does not depend on when during its life
        // the couple draws.
        DrawScope scope([draw] { return draw; });
        Couple couple(E::Indicator, metricsOnly(metrics));
        QCOMPARE(snapshot(couple.shell.data()), items);
    }

    // Without a template only numbers occur (the meters' labels read a
    // value, never a type name); set and reset of the metrics go unanswered
    // and change nothing; the title answers empty.
    void indicatorCoupleAnswers()
    {
        // No DrawScope here, so the couple's own draw is at work. With two equally likely values,
        // 40 couples would miss one of them about once in 550 billion runs.
        QSet<QString> seen;
        for (int i = 0; i < 40; ++i) {
            Couple couple(E::Indicator, powerMonitor);
            // The slash and the blank keep the filter to this one metric and its value.
            const QStringList power = snapshot(couple.shell.data()).filter("/power ");
            seen.unite(QSet<QString>(power.begin(), power.end()));
        }
        QCOMPARE(seen, (QSet<QString>{"state 1120503/power 42", "state 1120503/power 3.14"}));

        Couple couple(E::Indicator, powerMonitor);
        auto *indicator = couple.as<IndicatorCouple>();
        MessageCapture messages;
        // Taken from the same couple that gets the requests, since another one could have drawn
        // other values.
        const QJsonValue before = indicator->metrics();
        // Metrics are measured and not commanded, so a set is left without state and ack. The same
        // holds for the two resets below.
        QCOMPARE(couple.answer(valueItem<QJsonValue>(Zenkot::Action::set, genericId, C::Indicator_Metrics,
                                                     QJsonValue(1), QStringLiteral("power"))),
                 QStringList());
        QCOMPARE(couple.answer(item(Zenkot::Action::reset, genericId, C::Indicator_Metrics)), QStringList());
        QCOMPARE(couple.answer(item(Zenkot::Action::reset, genericId, C::Indicator_Alarms)), QStringList());
        QCOMPARE(indicator->metrics(), before);
        QCOMPARE(couple.answer(item(Zenkot::Action::get, genericId, C::Indicator_Title)),
                 (QStringList{"state 1120501 \"\"", "ack 1120501"}));
        // Even a get is unanswered; a client receives the metrics with the initial state and with
        // later changes.
        QCOMPARE(couple.answer(item(Zenkot::Action::get, genericId, C::Indicator_Metrics)), QStringList());
        // Three metrics, then the two alarms.
        QCOMPARE(snapshot(indicator).size(), 5);
    }

    // The demo indicator plays its controller: the confirmable alarm is
    // raised from the start and the operator accepts it; the other one comes
    // and goes with the minutes; the loggable metric, every alarm state and
    // every command enter the demo journal, hours of them at start.
    void indicatorCoupleAlarmsAndJournal()
    {
        using S = Zenkot::AlertStatus;
        // Fixes the starting value at 42, from which the journalled numbers below follow.
        DrawScope scope([] { return 0; });
        RecordingManager manager;
        QSharedPointer<HistoryCouple> history(new HistoryCouple(77, QStringLiteral("History"), &manager));
        const auto record = genericRecord(genericId, E::Indicator, powerMonitor);
        ProviderList none;
        // Built with the history in hand. The constructor writes the past hours into the journal,
        // so the rows can be read right after it.
        IndicatorCouple couple(record.data(), none, &manager, history);
        // Turns the journal into rows of type, unit and value. In the rows below, type 1 is a
        // metric, 2 an alarm state and -1 a command.
        const auto kinds = [&history] {
            QStringList rows;
            for (const auto &r : history->resource()->records()) {
                const auto *data = static_cast<const Bam::JournalEquipmentRecordData *>(r->data());
                // An alarm state is an object, of which the status is enough here; its other
                // fields may change from run to run. Metrics and commands are single values and
                // are printed as JSON.
                QString value = data->data.value("value").isObject()
                                    ? data->data.value("value")["status"].toString()
                                    : compact(data->data.value("value"));
                // The name is added only when there is a sender, so a row without "by" was caused
                // by the controller itself.
                if (data->sender)
                    value += " by " + data->sender->save().value("data").toObject().value("displayName").toString();
                rows << QStringLiteral("%1 %2 %3").arg(data->type).arg(data->unit, value);
            }
            return rows;
        };
        // Kept as the base: its size is used later to cut off the past and leave the rows that the
        // test has caused.
        QStringList start = kinds();
        // Four hours of the loggable metric, a quarter apart, stepping 2 % down.
        QCOMPARE(start.filter("Metrics/power").size(), 16);
        // Two percent below 42 is 42 * 0.98 = 41.16, which is the last of the sixteen rows.
        QCOMPARE(start.filter("Metrics/power").last(), QStringLiteral("1 Metrics/power 41.16"));
        // "energy" is charted but not loggable. Journalling goes by the loggable flag alone.
        QVERIFY(start.filter("Metrics/energy").isEmpty());
        // The past tells a full story for "phaseLoss": raised, accepted by the operator, back to
        // normal. "overload" is raised last and stays so, which is the state the couple starts in.
        QCOMPARE(start.filter("Alarms/"),
                 (QStringList{"2 Alarms/phaseLoss Alarmed", "-1 Alarms/phaseLoss \"Accept\" by operator",
                              "2 Alarms/phaseLoss Accepted by operator", "2 Alarms/phaseLoss Normal",
                              "2 Alarms/overload Alarmed"}));
        QCOMPARE(couple.alarmStatus("overload"), S::Alarmed);
        QCOMPARE(couple.alarmStatus("phaseLoss"), S::Normal);
        QCOMPARE(couple.alarms()["overload"]["status"].toString(), QStringLiteral("Alarmed"));
        // The metrics take positions 0 to 2, and the alarms follow at 3 and 4 in the project's
        // order.
        const QStringList initial = snapshot(&couple);
        QCOMPARE(initial.size(), 5);
        // A raised alarm carries details besides its status, so the start and the end of the text
        // are checked and the changing part between is left out. The normal one in the next check
        // has nothing but a status.
        QVERIFY(initial.at(3).startsWith("state 1120504/overload {\"alarm\":{\"count\":1,"));
        QVERIFY(initial.at(3).endsWith("\"status\":\"Alarmed\"}"));
        QCOMPARE(initial.at(4), QStringLiteral("state 1120504/phaseLoss {\"status\":\"Normal\"}"));
        // Writing the past into the journal must not send live records; a client asks for history
        // when it wants it.
        QVERIFY(manager.sent.isEmpty());

        // The operator accepts: acknowledged, answered with the new state
        // under the operator's name, both journalled.
        Zenkot::SynItem *accept = item(Zenkot::Action::set, genericId, C::Indicator_Alarms,
                                       new Zenkot::EnumData<Zenkot::AlertCommand::Enum>(
                                           Zenkot::AlertCommand::Accept, QString()),
                                       QStringLiteral("overload"));
        // Without a sender neither the journal rows nor the state item below could name the
        // operator.
        accept->setSender(new Auth::Sender(*HistoryLbkResource::historyOperator()));
        manager.clear();
        deliver(manager, accept);
        QCOMPARE(couple.alarmStatus("overload"), S::Accepted);
        const QStringList answer = traffic(manager);
        QCOMPARE(answer.size(), 4); // the journal's two live records, the state, the acknowledgement
        // A pattern, since other fields of the state lie between the address and the status.
        QVERIFY(answer.filter(QRegularExpression("^state 1120504/overload .*\"status\":\"Accepted\"")).size() == 1);
        QVERIFY(answer.contains("ack 1120504"));
        // The journal's records are in the same list, so the alarm's item is searched by its class
        // id and not by position.
        const auto stateItem = std::find_if(manager.sent.cbegin(), manager.sent.cend(), [](const auto &sent) {
            return sent->address()->classId == C::Indicator_Alarms;
        });
        QVERIFY(stateItem != manager.sent.cend() && (*stateItem)->sender());
        // Skipping the starting rows leaves the two new ones. The command comes before the state
        // it caused, which keeps the journal readable from cause to effect.
        QCOMPARE(kinds().mid(start.size()), (QStringList{"-1 Alarms/overload \"Accept\" by operator",
                                                         "2 Alarms/overload Accepted by operator"}));

        // The minutes: the metric moves and is journalled, the other alarm
        // comes and goes, back to Normal.
        const int before = kinds().size();
        // Ticks are called by hand, so the test does not wait for real minutes. The limits come
        // from the couple's constants and follow if these are changed.
        for (int tick = 1; tick <= IndicatorCouple::passingComes; ++tick)
            couple.tick();
        QCOMPARE(couple.alarmStatus("phaseLoss"), S::Alarmed);
        // Goes on where the first loop stopped, so the total number of ticks is passingGoes and
        // not the sum of both.
        for (int tick = IndicatorCouple::passingComes + 1; tick <= IndicatorCouple::passingGoes; ++tick)
            couple.tick();
        QCOMPARE(couple.alarmStatus("phaseLoss"), S::Normal);
        const QStringList live = kinds().mid(before);
        // One metric row per tick. The first loop made passingComes of them and the second the
        // rest.
        QCOMPARE(live.filter("Metrics/power").size(), IndicatorCouple::passingGoes);
        // The passing alarm returns to normal without an operator, so there is no "by" and no
        // command row. "overload" has no new row, as time alone does not change it.
        QCOMPARE(live.filter("Alarms/"), (QStringList{"2 Alarms/phaseLoss Alarmed", "2 Alarms/phaseLoss Normal"}));
        QCOMPARE(couple.alarms()["phaseLoss"]["status"].toString(), QStringLiteral("Normal"));
    }

    // The demo's generic engineries through the session and the gateway
    // service: the couples' snapshot makes the commanded kinds valid, and
    // the coffee machine switched on comes back on.
    void demoAnswersTheGenerics()
    {
        // Comes first so that whatever the session reads or writes falls into the temporary
        // environment, which also outlives the session.
        TestSupport::TempEnvironment environment;
        // Installs the loopback entities before the session starts; they are the ones that will
        // answer as the controller.
        LbkEntities::install();
        Synchronizer::SessionOptions::setProvider([] { return Synchronizer::SessionOptions(); });
        Synchronizer::LKiroSession session;
        // Connects to the session, which must happen before kpzStart() further down.
        DemoModel model(session);
        // The power monitor's metrics without a template draw 42; its power
        // chart is open before they arrive.
        DrawScope draws([] { return 0; });
        // Owns the chart opened in the callback, so it has to live until the last check of the
        // chart.
        QObject chartPage;
        QPointer<ChartAssistant> powerChart;
        // Runs while the model is being built. A chart opened after the snapshot had come in would
        // have no current value to compare below.
        model.built = [&] {
            if (auto *monitor = dynamic_cast<IndicatorObject *>(model.object(powerMonitorId)))
                powerChart = monitor->assistantMgrs().at(0)->assistant(&chartPage);
        };
        QByteArray path;
        {
            // The path is passed as a serialized QString and not as raw text. The inner block ends
            // the stream before the bytes are used.
            QDataStream stream(&path, QIODevice::WriteOnly);
            stream << QStringLiteral(":/Project1");
        }
        session.kpzStart(Synchronizer::ProjectType::embedded, path, QString());
        // Lets the event loop run until the project is loaded on both sides, for at most 20
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, 20000);

        // These become valid with the values of the couples' snapshot, which arrives some time
        // after the model is built, hence the wait for each.
        for (int id : {239, 240, 241})
            QTRY_VERIFY2_WITH_TIMEOUT(model.object(id) && model.object(id)->isValid(), qPrintable(QString::number(id)),
                                      20000);
        QVERIFY(model.object(242)->isValid());

        auto *monitor = dynamic_cast<IndicatorObject *>(model.object(powerMonitorId));
        QVERIFY(monitor && powerChart);
        // The metrics come as separate items, so the full count is waited for before the content
        // is compared.
        QTRY_COMPARE_WITH_TIMEOUT(monitor->metrics()->stored().value.size(), 3, 20000);
        // Both metrics without a template show the fixed draw of 42, and the order is that of the
        // names.
        QCOMPARE(entries(monitor->metrics()->stored().value,
                         [](const Zenkot::NamedValue &e) { return "=" + compact(e.value); }),
                 QStringLiteral("energy=42,power=42,state=\"Normal\""));
        QVERIFY(monitor->isValid());
        // The controller's alarms: one raised, the others normal.
        QTRY_COMPARE_WITH_TIMEOUT(monitor->alarms()->stored().value.size(), 3, 20000);
        QCOMPARE(entries(monitor->alarms()->stored().value,
                         [](const Zenkot::NamedAlert &e) { return "=" + e.object.value("status").toString(); }),
                 QStringLiteral("lowVoltage=Normal,overload=Alarmed,phaseLoss=Normal"));
        // The value went to the list and to the chart opened in the callback alike.
        QCOMPARE(powerChart->chartDS()->current().value, 42.0);
        // The alarms map covers the whole project, so its rows are narrowed to the power monitor.
        // They keep the project's order, with "lowVoltage" last, where the received list above has
        // it first.
        QStringList rows;
        for (const AlarmsMapRow *row : model.entities->alarmsMap()->rows()) {
            if (row->engineryId() == powerMonitorId)
                rows << row->messageId() + ":" + row->unit();
        }
        QCOMPARE(rows, (QStringList{"Indicator_Alarms/overload:Overload", "Indicator_Alarms/phaseLoss:Phase loss",
                                    "Indicator_Alarms/lowVoltage:Low voltage"}));
        // Comes from the snapshot of the selector's couple; the links in the next two checks are
        // the project's own.
        QCOMPARE(model.channel(240, "mode")->value().toString(), QStringLiteral("work"));
        QCOMPARE(dynamic_cast<PortalObject *>(model.object(220))->locationID()->value().toInt(), 511);
        QCOMPARE(model.channel(244, "url")->value().toUrl(), QUrl(QStringLiteral("mnemo:coffee.html")));
        QVERIFY(model.entities->subginery(413));

        IStoredChannelProp *on = model.channel(239, "on");
        // The demo button starts off, so the true awaited below can only come from the command.
        QCOMPARE(on->value(), QVariant(false));
        // Sends a set and changes nothing locally. The channel turns true when the couple's answer
        // has made its way back through the session.
        on->setValue(true);
        QTRY_COMPARE_WITH_TIMEOUT(on->value(), QVariant(true), 20000);
        QCOMPARE(on->state(), StoreType::IsValid);
        QVERIFY(model.object(239)->isValid());

        // These hooks are static and would reach into the tests that follow, so they are cleared
        // along with the session options.
        Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        Synchronizer::KpzDataLoader::setAfterLoadHook(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
    }

    // A QML page walks the modes, a surfaces value and the editor's forms,
    // and the generic elements cannot be made in QML.
    void qmlReadsTheGenerics()
    {
        // Has to come before the page is compiled, since the types are looked up at that point.
        registerEntityQmlTypes();
        Object button(E::Button, coffeeMachine);
        Object selector(E::Selector, twoModes);
        Object editor(E::Editor, twoForms);
        Object regulator(E::Regulator, QJsonObject{{"precision", 1}});
        // The optional fields are set through pointers, so a given false differs from a field left
        // out. The page reads the light flag to tell the two apart.
        QGenericSurface surface;
        surface.setFillColor(new QColor(Qt::yellow));
        surface.setUseLight(new bool(false));
        // The tag "a" becomes the surface's signature. The surface itself is sent without one.
        deliver(button.manager, valueItem<QGenericSurface>(Zenkot::Action::state, genericId, C::Button_Surfaces,
                                                           surface, QStringLiteral("a")));
        deliver(editor.manager, valueItem<QJsonValue>(Zenkot::Action::state, genericId, C::Editor_Forms,
                                                      QJsonValue(QStringLiteral("<b>plain</b>")),
                                                      QStringLiteral("notice")));
        // Two metrics and one alarm are reported out of three and two, so the page must show the
        // received lists and not the project's.
        Object indicator(E::Indicator, powerMonitor);
        deliver(indicator.manager, metricItem("power", 5));
        deliver(indicator.manager, metricItem("state", "<b>plain</b>"));
        deliver(indicator.manager, alarmItem("overload", Zenkot::AlertStatus::Alarmed));
        // Declared after the objects it shows, so the engine and its bindings go first and do not
        // outlive them.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("indicator", indicator.shell.data());
        engine.rootContext()->setContextProperty("button", button.shell.data());
        engine.rootContext()->setContextProperty("selector", selector.shell.data());
        engine.rootContext()->setContextProperty("editor", editor.shell.data());
        engine.rootContext()->setContextProperty("regulator", regulator.shell.data());
        QQmlComponent component(&engine);
        // The page turns lists into text with loops by index, as a real page would, so the lists
        // need a length and element access in QML. Its completion handler then writes to a button
        // and to the editor.
        component.setData(R"(
            import QtQml 2.15
            QtObject {
                property string title: button.title.value
                property string brewing: button.onParams.title
                property string modes: {
                    var names = []
                    for (var i = 0; i < selector.modesParams.length; ++i)
                        names.push(selector.modesParams[i].name + ":" + selector.modesParams[i].index)
                    return names.join(",")
                }
                property int surfaces: button.surfaces.value.length
                property string signature: button.surfaces.value[0].signature
                property string fill: button.surfaces.value[0].fillColor
                property var useLight: button.surfaces.value[0].useLight
                property string form: editor.forms.value[0].name + "=" + editor.forms.value[0].value
                property int precision: regulator.params.precision

                property bool maxGiven: !isNaN(regulator.params.max)
                function walk(list, text) {
                    var parts = []
                    for (var i = 0; i < list.length; ++i)
                        parts.push(text(list[i]))
                    return parts.join(",")
                }
                property string metricsParams: walk(indicator.metricsParams, function(m) {
                    return m.name + ":" + m.index + ":" + m.valueTemplate })
                property string alarmsParams: walk(indicator.alarmsParams, function(a) {
                    return a.name + ":" + a.level })
                property string tags: walk(indicator.assistantMgrs, function(m) { return m.getTag() })
                property string metrics: walk(indicator.metrics.value, function(v) { return v.name + "=" + v.value })
                property string alarms: walk(indicator.alarms.value, function(a) {
                    return a.name + "=" + a.object.status })
                Component.onCompleted: {
                    button.on.value = true
                    editor.write("notice", { "cups": 2 })
                }
            })",
                          QUrl());
        // Creating the page evaluates the bindings and runs the completion handler, so both writes
        // are already in the sent lists when this returns.
        QScopedPointer<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("title").toString(), QStringLiteral("Coffee machine"));
        QCOMPARE(page->property("brewing").toString(), QStringLiteral("Brewing"));
        // The marker for a missing index arrives in JavaScript as the same positive number and not
        // as -1, so a page has to compare with that.
        QCOMPARE(page->property("modes").toString(), QStringLiteral("eco:2,boost:4294967295"));
        // One, the surface reported for "a". The project describes two, but these are in
        // surfacesParams and not in the channel's value.
        QCOMPARE(page->property("surfaces").toInt(), 1);
        QCOMPARE(page->property("signature").toString(), QStringLiteral("a"));
        QCOMPARE(page->property("fill").toString(), QStringLiteral("#ffff00"));
        // Compared as a variant, because an absent flag would also turn into false under toBool().
        QCOMPARE(page->property("useLight"), QVariant(false));
        // Markup comes through unchanged, so it is up to the page to show such text as plain.
        QCOMPARE(page->property("form").toString(), QStringLiteral("notice=<b>plain</b>"));
        QCOMPARE(page->property("precision").toInt(), 1);
        // The missing maximum reaches the page as NaN, which JavaScript tests with isNaN just as
        // the C++ side does.
        QCOMPARE(page->property("maxGiven").toBool(), false);
        // An absent template prints as nothing after the last colon, while the middle metric shows
        // both an absent index and a given template.
        QCOMPARE(page->property("metricsParams").toString(),
                 QStringLiteral("power:0:,state:4294967295:Normal,energy:1:"));
        QCOMPARE(page->property("alarmsParams").toString(), QStringLiteral("overload:2,phaseLoss:0"));
        QCOMPARE(page->property("tags").toString(), QStringLiteral("power,energy"));
        QCOMPARE(page->property("metrics").toString(), QStringLiteral("power=5,state=<b>plain</b>"));
        QCOMPARE(page->property("alarms").toString(), QStringLiteral("overload=Alarmed"));
        // One write, one item. A second would mean that a binding wrote back to the controller.
        QCOMPARE(traffic(button.manager), QStringList{"set 1120303 true"});
        // The JavaScript object literal arrives as a JSON object under the form's key, so a page
        // can send structured values without converting them.
        QCOMPARE(traffic(editor.manager), QStringList{"set 1120703/notice {\"cups\":2}"});
        QVERIFY(button.shell->qt_metacast("Zenkot::JIFRLOn"));
        QVERIFY(editor.shell->qt_metacast("Zenkot::JIFRLGenericEditor"));

        for (const char *element : {"ButtonObject", "SelectorObject", "EditorObject", "RegulatorObject",
                                    "DashboardObject", "ButtonParams", "ModeParams", "FormsParams",
                                    "RegulatorParams", "IndicatorObject", "MetricParams", "AlarmParams",
                                    "MetricsAssistantMgr"}) {
            // A component per element, so the error of one cannot make the next appear to fail.
            QQmlComponent made(&engine);
            made.setData(QStringLiteral("import Ferlo 1.0\n%1 {}").arg(QLatin1String(element)).toUtf8(), QUrl());
            QScopedPointer<QObject> created(made.create());
            // Creation must fail: these elements belong to their engineries and a page gets them
            // through properties. The element's name is the failure message, as the loop alone
            // would not tell which one was made.
            QVERIFY2(!created, element);
        }
    }
};

#include "support/testmain.h"
// Supplies main() for the test class. As the class with Q_OBJECT is defined in a source file and
// not in a header, its generated meta-object code has to be included below.
PAVIK_TEST_MAIN(TestGenerics)
#include "tst_generics.moc"
