// Generic engineries on both sides: the template every kind shares (units,
// registration, title, surfaces, validity), the kinds' commands and
// parameter gadgets, the demo couples' answers, the portal's and the
// dashboard's links, the generics group, and a QML page reading them.
#include "genericstesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "logic/entities/entityqmltypes.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/generics/genericcouples.h"
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/genericsgroup.h"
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
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <cmath>

using namespace GenericsTesting;
using C = Zenkot::ClassId;
using TestSupport::MessageCapture;

namespace {

constexpr int genericId = 239;

// One object or couple of a kind with its own recording session.
template<typename Shell>
struct Built
{
    mutable RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<Shell> shell;

    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(shell.data());
    }
    Zenkot::JIItemReader *reader(int classId) const
    {
        return manager.variableManager()->reader({genericId, classId});
    }
};

struct Object : Built<EngineryObject>
{
    Object(E::Enum type, const QJsonObject &attributes = {})
    {
        record = genericRecord(genericId, type, attributes);
        shell.reset(makeObject(engineryRule(type, EntityOptions::current()).className, *record, manager));
    }
    IStoredChannelProp *channel(const char *name) const
    {
        return qvariant_cast<IStoredChannelProp *>(shell->property(name));
    }
};

struct Couple : Built<EngineryCouple>
{
    Couple(E::Enum type, const QJsonObject &attributes = {})
    {
        record = genericRecord(genericId, type, attributes);
        shell.reset(makeCouple(engineryCoupleRule(type, EntityOptions::current()).className, *record, manager));
    }
    // What the couple answers to item (traffic lines).
    QStringList answer(Zenkot::SynItem *request)
    {
        manager.clear();
        deliver(manager, request);
        return traffic(manager);
    }
};

QStringList snapshot(EngineryCouple *couple)
{
    RecordingManager sink;
    QVector<Zenkot::SynItem *> items = couple->stateItems();
    sink.send(items);
    return traffic(sink);
}

const QJsonObject coffeeMachine{
    {"title", "Coffee machine"},
    {"on", QJsonObject{{"title", "Brewing"}, {"color", "#00ff00"}}},
    {"off", QJsonObject{{"title", "Idle"}}},
    {"surfaces", QJsonArray{QJsonObject{{"signature", "a"}},
                            QJsonObject{{"signature", "b"}, {"fillColor", "#ff0000"}, {"useLight", true}}}}};
const QJsonObject twoModes{
    {"modes", QJsonArray{QJsonObject{{"name", "eco"}, {"title", "Eco"}, {"index", 2}},
                         QJsonObject{{"name", "boost"}, {"title", "Boost"}, {"color", "#0000ff"}}}}};
const QJsonObject twoForms{
    {"forms", QJsonArray{QJsonObject{{"name", "notice"}, {"title", "Notice"}, {"loggable", true}},
                         QJsonObject{{"name", "limit"}, {"index", 1}, {"confirmable", true}}}}};

// The embedded demo project as a session loads it: the client-side model
// built from the archive the session received.
struct DemoModel
{
    explicit DemoModel(Synchronizer::LKiroSession &session)
    {
        QObject::connect(&session, &Synchronizer::LKiroSession::kpzLoaded, &session,
                         [this, &session](const QByteArray &bytes, bool ok) {
                             if (!ok)
                                 return;
                             QEventLoop loop;
                             Synchronizer::KpzDataLoader loader(
                                 &loop, &bytes,
                                 Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                     | Synchronizer::FirmwareParts::Hardware | Synchronizer::FirmwareParts::Other,
                                 false);
                             if (!loader.readArchive())
                                 return;
                             root = loader.root();
                             entities = QSharedPointer<FRLEntities>::create(&session, nullptr, nullptr,
                                                                            root->projectId());
                             entities->build(*root, Bam::ProjectIndex(root, QString()));
                         });
    }
    EngineryObject *object(int id) const { return entities ? entities->findEnginery(id) : nullptr; }
    IStoredChannelProp *channel(int id, const char *name) const
    {
        return qvariant_cast<IStoredChannelProp *>(object(id)->property(name));
    }

    QSharedDataPointer<Bam::Root> root;
    QSharedPointer<FRLEntities> entities;
};

} // namespace

class TestGenerics : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::addColumn<int>("type");
        for (E::Enum t : {E::Dashboard, E::Portal, E::Button, E::Selector, E::Regulator, E::Editor})
            QTest::newRow(qPrintable(keyOf(t))) << int(t);
    }
    void kindsAreComplete()
    {
        QFETCH(int, type);
        const KindRule object = engineryRule(E::Enum(type), EntityOptions::current());
        const KindRule couple = engineryCoupleRule(E::Enum(type), EntityOptions::current());
        QVERIFY(object.action == KindRule::Build && EntityCreators::global().has(object.className));
        QVERIFY(couple.action == KindRule::Build && CoupleCreators::global().has(couple.className));
        QVERIFY(EntityCreators::global().has(subgineryRule(Bam::SubgineryType::Generics).className));
        QVERIFY(CoupleCreators::global().has(subgineryCoupleRule(Bam::SubgineryType::Generics).className));
    }

    // The template over every kind: unit class ids, registration once and in
    // full on both sides, a record without attributes, and the validity the
    // kind starts with.
    void templateOverTheKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVector<int>>("ownUnits");
        QTest::addColumn<bool>("validAtStart");
        QTest::newRow("Dashboard") << int(E::Dashboard) << 1 << QVector<int>{3} << false;
        QTest::newRow("Portal") << int(E::Portal) << 2 << QVector<int>{3, 4} << false;
        QTest::newRow("Button") << int(E::Button) << 3 << QVector<int>{3} << false;
        QTest::newRow("Selector") << int(E::Selector) << 4 << QVector<int>{3} << false;
        QTest::newRow("Regulator") << int(E::Regulator) << 6 << QVector<int>{3} << false;
        QTest::newRow("Editor") << int(E::Editor) << 7 << QVector<int>{3} << true;
    }
    void templateOverTheKinds()
    {
        QFETCH(int, type);
        QFETCH(int, kind);
        QFETCH(QVector<int>, ownUnits);
        QFETCH(bool, validAtStart);
        QVector<int> classIds{1120000 + 100 * kind + 1, 1120000 + 100 * kind + 2};
        for (int unit : ownUnits)
            classIds << 1120000 + 100 * kind + unit;

        Object object{E::Enum(type)};
        QVERIFY(object.shell);
        auto *generic = dynamic_cast<IGenericObject *>(object.shell.data());
        QVERIFY(generic);
        QCOMPARE(generic->title()->classId(), classIds[0]);
        QCOMPARE(generic->surfaces()->classId(), classIds[1]);
        QCOMPARE(object.shell->useCount(), 1);
        for (int classId : classIds)
            QVERIFY2(object.reader(classId), qPrintable(QString::number(classId)));
        QCOMPARE(object.reader(classIds[0]), static_cast<Zenkot::JIItemReader *>(generic->title()));
        // Twice then once keeps them; the last user takes them away.
        object.shell->subscribe();
        object.shell->unsubscribe();
        for (int classId : classIds)
            QVERIFY(object.reader(classId));
        object.shell->unsubscribe();
        for (int classId : classIds)
            QVERIFY(!object.reader(classId));

        // Without attributes: a working object with nothing of the project.
        QCOMPARE(generic->title()->value().toString(), QString());
        QCOMPARE(generic->title()->state(), StoreType::IsEmpty);
        QCOMPARE(generic->hideLabel(), false);
        QVERIFY(generic->surfacesParams().empty());
        QCOMPARE(object.shell->property("hideLabel").toBool(), false);
        QCOMPARE(object.shell->isValid(), validAtStart);

        Couple couple{E::Enum(type)};
        QVERIFY(couple.shell);
        for (int classId : classIds)
            QVERIFY(couple.reader(classId));
        auto *jenericCouple = dynamic_cast<IJenericCouple *>(couple.shell.data());
        QVERIFY(jenericCouple);
        QCOMPARE(jenericCouple->title(), QString());
        QVERIFY(!jenericCouple->surfaces().hasFillColor());
        QCOMPARE(jenericCouple->hideLabel(), false);
        QVERIFY(couple.shell->stateVariables().isEmpty());
        // The group's switching passes the generic couples by.
        couple.shell->switchState(true, false, QUuid::createUuid());
        QVERIFY(!couple.shell->isOn());
    }

    // The project's title shows from the start with nothing received; a
    // reported one, even empty, stays whatever permanent signals follow.
    void titleFallsBackToTheProject()
    {
        Object button(E::Button, coffeeMachine);
        auto *title = dynamic_cast<IGenericObject *>(button.shell.data())->title();
        QCOMPARE(title->value().toString(), QStringLiteral("Coffee machine"));
        QCOMPARE(title->state(), StoreType::IsEmpty);
        QCOMPARE(button.channel("title"), static_cast<IStoredChannelProp *>(title));
        emit title->permanent(true, QDateTime());
        QCOMPARE(title->value().toString(), QStringLiteral("Coffee machine"));

        deliver(button.manager, valueItem<QString>(Zenkot::Action::state, genericId, C::Button_Title, QString()));
        QCOMPARE(title->state(), StoreType::IsValid);
        QCOMPARE(title->value().toString(), QString());
        emit title->permanent(true, QDateTime());
        emit title->permanent(false, QDateTime());
        QCOMPARE(title->value().toString(), QString());
    }

    // The descriptor's surfaces in order: what a surface lacks stays invalid
    // (a colour) or null (a flag); the label flag as given.
    void surfacesFromTheDescriptor()
    {
        QJsonObject attributes = coffeeMachine;
        attributes.insert("hideLabel", true);
        Object button(E::Button, attributes);
        auto *generic = dynamic_cast<IGenericObject *>(button.shell.data());
        const std::vector<Zenkot::GenericSurface> surfaces = generic->surfacesParams();
        QCOMPARE(int(surfaces.size()), 2);
        QCOMPARE(surfaces[0].signature, 'a');
        QVERIFY(!surfaces[0].fillColor.isValid());
        QVERIFY(surfaces[0].useLight.isNull());
        QCOMPARE(surfaces[1].fillColor, QColor(Qt::red));
        QVERIFY(!surfaces[1].edgeColor.isValid());
        QVERIFY(surfaces[1].useLight && *surfaces[1].useLight);
        QVERIFY(surfaces[1].writeToDepth.isNull());
        QVERIFY(generic->hideLabel());
    }

    // A QML write of a command unit's value: what is sent, what is refused
    // (silently for a type that cannot convert, with one warning for a
    // conversion that fails), and the channel left as it was.
    void commands_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QByteArray>("channel");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("warnings");
        const QVariant object = QVariantMap{{"a", 1}};
        QTest::newRow("button text") << int(E::Button) << QJsonObject() << QByteArray("on") << QVariant("true")
                                     << QStringList{"set 1120303 true"} << 0;
        QTest::newRow("button bool") << int(E::Button) << QJsonObject() << QByteArray("on") << QVariant(false)
                                     << QStringList{"set 1120303 false"} << 0;
        QTest::newRow("button object") << int(E::Button) << QJsonObject() << QByteArray("on") << object
                                       << QStringList() << 0;
        QTest::newRow("selector number") << int(E::Selector) << twoModes << QByteArray("mode") << QVariant(12)
                                         << QStringList{"set 1120403 \"12\""} << 0;
        QTest::newRow("selector unknown mode") << int(E::Selector) << twoModes << QByteArray("mode")
                                               << QVariant("turbo") << QStringList{"set 1120403 \"turbo\""} << 0;
        QTest::newRow("selector object") << int(E::Selector) << twoModes << QByteArray("mode") << object
                                         << QStringList() << 0;
        QTest::newRow("regulator") << int(E::Regulator) << QJsonObject() << QByteArray("level") << QVariant(42.5)
                                   << QStringList{"set 1120603 42.5"} << 0;
        QTest::newRow("regulator above max") << int(E::Regulator) << QJsonObject{{"min", 0}, {"max", 100}}
                                             << QByteArray("level") << QVariant(1000)
                                             << QStringList{"set 1120603 1000"} << 0;
        QTest::newRow("regulator text") << int(E::Regulator) << QJsonObject() << QByteArray("level")
                                        << QVariant("17.25") << QStringList{"set 1120603 17.25"} << 0;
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
        const QVariant before = unit->value();
        MessageCapture messages;
        unit->setValue(written);
        QCOMPARE(traffic(object.manager), sent);
        QCOMPARE(messages.count(QtWarningMsg), warnings);
        for (const auto &item : object.manager.sent)
            QVERIFY(item->address() && item->address()->id == genericId && item->address()->tag.isEmpty());
        // The channel shows only what the controller answers.
        QCOMPARE(unit->value(), before);
        QCOMPARE(unit->state(), StoreType::IsEmpty);
    }

    // The editor writes to the key it is given: nothing without one, one set
    // per key whose addresses differ only in their tags.
    void editorWritesByKey()
    {
        Object editor(E::Editor, twoForms);
        auto *object = editor.as<EditorObject>();
        object->write(QString(), QJsonValue(5));
        QVERIFY(editor.manager.sent.isEmpty());
        QCOMPARE(object->target(), QString());
        object->write(QStringLiteral("notice"), QJsonValue(QStringLiteral("Descaling due")));
        object->write(QStringLiteral("limit"), QJsonValue(QJsonObject{{"cups", 3}}));
        QCOMPARE(traffic(editor.manager),
                 (QStringList{"set 1120703/notice \"Descaling due\"", "set 1120703/limit {\"cups\":3}"}));
        QCOMPARE(object->target(), QStringLiteral("limit"));
        // A target set alone takes the next write of the channel's value.
        editor.manager.clear();
        object->setProperty("target", QStringLiteral("notice"));
        object->forms()->setValue(QVariant::fromValue(QJsonValue(true)));
        QCOMPARE(traffic(editor.manager), QStringList{"set 1120703/notice true"});

        // Reported values collect per key.
        deliver(editor.manager, valueItem<QJsonValue>(Zenkot::Action::state, genericId, C::Editor_Forms,
                                                      QJsonValue(7), QStringLiteral("limit")));
        const auto values = object->forms()->stored().value;
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().name, QStringLiteral("limit"));
        QVERIFY(object->isValid());
    }

    // The parameter gadgets: absent records and values read as "not given".
    void parameters()
    {
        Object button(E::Button, coffeeMachine);
        const ButtonParams on = button.shell->property("onParams").value<ButtonParams>();
        QCOMPARE(on.title, QStringLiteral("Brewing"));
        QCOMPARE(on.color, QColor(Qt::green));
        const ButtonParams off = button.as<ButtonObject>()->offParams();
        QCOMPARE(off.title, QStringLiteral("Idle"));
        QVERIFY(!off.color.isValid());
        Object plain(E::Button, QJsonObject{{"off", QJsonObject{{"title", "Idle"}}}});
        const ButtonParams absent = plain.as<ButtonObject>()->onParams();
        QCOMPARE(absent.title, QString());
        QVERIFY(!absent.color.isValid());

        Object selector(E::Selector, twoModes);
        const std::vector<ModeParams> modes = selector.as<SelectorObject>()->modesParams();
        QCOMPARE(int(modes.size()), 2);
        QCOMPARE(modes[0].index, qlonglong(2));
        QCOMPARE(modes[1].index, qlonglong(4294967295LL));
        QCOMPARE(modes[1].color, QColor(Qt::blue));

        Object editor(E::Editor, twoForms);
        const std::vector<FormsParams> forms = editor.as<EditorObject>()->formsParams();
        QCOMPARE(int(forms.size()), 2);
        QCOMPARE(forms[0].index, qlonglong(4294967295LL));
        QVERIFY(forms[0].loggable && !forms[0].confirmable);
        QVERIFY(!forms[1].loggable && forms[1].confirmable);

        Object bare(E::Regulator);
        const RegulatorParams none = bare.as<RegulatorObject>()->params();
        QVERIFY(std::isnan(none.min) && std::isnan(none.max) && std::isnan(none.step) && std::isnan(none.base));
        QCOMPARE(none.precision, short(-1));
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
        QSignalSpy changed(button.shell.data(), &IEquipment::validChanged);
        QVERIFY(!button.shell->isValid());
        deliver(button.manager, valueItem<bool>(Zenkot::Action::state, genericId, C::Button_On, true));
        QVERIFY(button.shell->isValid());
        QCOMPARE(button.channel("on")->value(), QVariant(true));
        deliver(button.manager, item(Zenkot::Action::state, genericId, C::Button_On));
        QVERIFY(!button.shell->isValid());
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
        QCOMPARE(snapshot(couple), QStringList{"state 1120303 false"});
        QCOMPARE(button.answer(valueItem<bool>(Zenkot::Action::set, genericId, C::Button_On, true)),
                 (QStringList{"state 1120303 true", "ack 1120303"}));
        QVERIFY(couple->on());
        QCOMPARE(snapshot(couple), QStringList{"state 1120303 true"});
        QVERIFY(!couple->isOn());
        Couple fresh(E::Button, coffeeMachine);
        QCOMPARE(snapshot(fresh.shell.data()), QStringList{"state 1120303 false"});
    }
    void selectorCouple()
    {
        Couple selector(E::Selector, twoModes);
        auto *couple = selector.as<SelectorCouple>();
        QCOMPARE(couple->mode(), QStringLiteral("eco"));
        QCOMPARE(snapshot(couple), QStringList{"state 1120403 \"eco\""});
        QCOMPARE(selector.answer(valueItem<QString>(Zenkot::Action::set, genericId, C::Selector_Mode,
                                                    QStringLiteral("turbo"))),
                 (QStringList{"state 1120403 \"turbo\"", "ack 1120403"}));
        QCOMPARE(couple->mode(), QStringLiteral("turbo"));
        Couple bare(E::Selector);
        QCOMPARE(bare.as<SelectorCouple>()->mode(), QString());
        QVERIFY(snapshot(bare.shell.data()).isEmpty());
    }
    void editorCouple()
    {
        Couple editor(E::Editor, twoForms);
        auto *couple = editor.as<EditorCouple>();
        QVERIFY(couple->forms().isNull());
        editor.answer(valueItem<QJsonValue>(Zenkot::Action::set, genericId, C::Editor_Forms, QJsonValue(1),
                                            QStringLiteral("notice")));
        editor.answer(valueItem<QJsonValue>(Zenkot::Action::set, genericId, C::Editor_Forms, QJsonValue(2),
                                            QStringLiteral("limit")));
        QCOMPARE(couple->forms(), QJsonValue(2));
        QVERIFY(snapshot(couple).isEmpty());
    }
    void regulatorCouple()
    {
        Couple regulator(E::Regulator, QJsonObject{{"max", 10}});
        auto *couple = regulator.as<RegulatorCouple>();
        QCOMPARE(snapshot(couple), QStringList{"state 1120603 0"});
        QCOMPARE(regulator.answer(valueItem<double>(Zenkot::Action::set, genericId, C::Regulator_Level, 42.5)),
                 (QStringList{"state 1120603 42.5", "ack 1120603"}));
        QCOMPARE(couple->level(), 42.5);
        QCOMPARE(snapshot(couple), QStringList{"state 1120603 42.5"});
    }
    // Title and surface: read-only, the surface mute.
    void templateUnitsOfTheCouple()
    {
        Couple button(E::Button, coffeeMachine);
        MessageCapture messages;
        QCOMPARE(button.answer(valueItem<QString>(Zenkot::Action::set, genericId, C::Button_Title,
                                                  QStringLiteral("Tea"))),
                 QStringList());
        QVERIFY(messages.countContaining(QtCriticalMsg, QStringLiteral("invalid Action: ")) == 1);
        QCOMPARE(button.as<ButtonCouple>()->title(), QString());
        QCOMPARE(button.answer(item(Zenkot::Action::get, genericId, C::Button_Surfaces)), QStringList());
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
        const QUrl portalDemo(GenericDemo::portalLink, QUrl::TolerantMode);
        const QUrl dashboardDemo(GenericDemo::dashboardAddress, QUrl::TolerantMode);
        const QUrl page(QStringLiteral("https://coffee.example/recipes"));
        QTest::newRow("portal bare") << int(E::Portal) << QJsonObject() << QUrl() << -1 << portalDemo << -1;
        QTest::newRow("portal location 0") << int(E::Portal) << QJsonObject{{"locationID", 0}} << QUrl() << 0
                                           << portalDemo << 0;
        QTest::newRow("portal empty url") << int(E::Portal) << QJsonObject{{"url", ""}} << QUrl() << -1
                                          << portalDemo << -1;
        QTest::newRow("portal url and location")
            << int(E::Portal) << QJsonObject{{"url", page.toString()}, {"locationID", 12}} << page << 12 << QUrl()
            << 0;
        QTest::newRow("dashboard bare") << int(E::Dashboard) << QJsonObject() << QUrl() << -2 << dashboardDemo
                                        << -2;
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
        auto *url = dynamic_cast<Zenkot::JIFRLNetworkLocator *>(object.shell.data())->url();
        QCOMPARE(url->stored().value, objectUrl);
        QCOMPARE(url->state(), StoreType::IsEmpty);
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
        QVERIFY(!object.shell->isValid());

        Couple couple(E::Enum(type), attributes);
        QCOMPARE(dynamic_cast<Zenkot::JILbkNetworkLocator *>(couple.shell.data())->url(), coupleUrl);
        if (portal)
            QCOMPARE(couple.as<PortalCouple>()->locationID(), coupleLocation);
        QVERIFY(snapshot(couple.shell.data()).isEmpty());
    }

    // A reported url, even empty, holds until the unit is reset; then the
    // project's returns. The couple's links are read-only.
    void reportedLinks()
    {
        const QUrl page(QStringLiteral("https://coffee.example/recipes"));
        Object portal(E::Portal, QJsonObject{{"url", page.toString()}, {"locationID", 12}});
        auto *object = portal.as<PortalObject>();
        deliver(portal.manager, valueItem<QUrl>(Zenkot::Action::state, genericId, C::Portal_Url, QUrl()));
        QCOMPARE(object->url()->state(), StoreType::IsValid);
        QCOMPARE(object->url()->stored().value, QUrl());
        emit object->url()->permanent(true, QDateTime());
        QCOMPARE(object->url()->stored().value, QUrl());
        deliver(portal.manager, valueItem<qint32>(Zenkot::Action::state, genericId, C::Portal_LocationID, 5));
        QCOMPARE(object->locationID()->value().toInt(), 5);
        object->url()->reset();
        object->locationID()->reset();
        QCOMPARE(object->url()->stored().value, page);
        QCOMPARE(object->url()->state(), StoreType::IsEmpty);
        QCOMPARE(object->locationID()->value().toInt(), 12);
        // The portal sends nothing of its own.
        object->url()->setValue(QUrl(QStringLiteral("https://elsewhere.example")));
        QVERIFY(portal.manager.sent.isEmpty());

        Couple couple(E::Portal);
        MessageCapture messages;
        QCOMPARE(couple.answer(valueItem<qint32>(Zenkot::Action::set, genericId, C::Portal_LocationID, 3)),
                 QStringList());
        QCOMPARE(couple.answer(item(Zenkot::Action::get, genericId, C::Portal_LocationID)),
                 (QStringList{"state 1120204 -1", "ack 1120204"}));
        QCOMPARE(couple.answer(item(Zenkot::Action::get, genericId, C::Portal_Url)),
                 (QStringList{"state 1120203 \"" + GenericDemo::portalLink + "\"", "ack 1120203"}));
        Couple dashboard(E::Dashboard);
        QCOMPARE(dashboard.answer(valueItem<QUrl>(Zenkot::Action::set, genericId, C::Dashboard_Url, page)),
                 QStringList());
    }

    // The group subscribes its topics only over MQTT with the Tolvex
    // protocol, once, and gives them back with its last user.
    void genericsGroup_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("topics");
        QTest::newRow("demo") << int(EntityOptions::Demo) << true << false;
        QTest::newRow("mqtt") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("mqtt tolvex") << int(EntityOptions::MQTT) << true << true;
    }
    void genericsGroup()
    {
        QFETCH(int, source);
        QFETCH(bool, tolvex);
        QFETCH(bool, topics);
        OptionsScope scope(source, false, tolvex);
        RecordingManager manager;
        auto recorded = QSharedPointer<RecordingTopics>::create();
        manager.topics = recorded;
        auto group = record<Bam::Subginery>(entityJson(413, "Generics", "Generics"));
        EngineryList members;
        GenericsObject object(group.data(), members, &manager);
        QCOMPARE(object.classId(), 1120000);
        QCOMPARE(object.useCount(), 0);
        QCOMPARE(object.subscribe(), 1);
        QCOMPARE(object.subscribe(), 2);
        QCOMPARE(recorded->subscribed.isEmpty(), !topics);
        const QStringList asked = recorded->subscribed;
        QCOMPARE(object.unsubscribe(), 1);
        QVERIFY(recorded->unsubscribed.isEmpty());
        QCOMPARE(object.unsubscribe(), 0);
        QCOMPARE(recorded->unsubscribed, asked);

        GenericsCouple couple(group.data(), members, &manager);
        QCOMPARE(couple.classId(), 1120000);
        QCOMPARE(couple.useCount(), 1);
        QVERIFY(couple.stateItems().isEmpty() && couple.stateVariables().isEmpty());
    }

    // The demo's generic engineries through the session and the gateway
    // service: the couples' snapshot makes the commanded kinds valid, and
    // the coffee machine switched on comes back on.
    void demoAnswersTheGenerics()
    {
        TestSupport::TempEnvironment environment;
        LbkEntities::install();
        Synchronizer::SessionOptions::setProvider([] { return Synchronizer::SessionOptions(); });
        Synchronizer::LKiroSession session;
        DemoModel model(session);
        QByteArray path;
        {
            QDataStream stream(&path, QIODevice::WriteOnly);
            stream << QStringLiteral(":/Project1");
        }
        session.kpzStart(Synchronizer::ProjectType::embedded, path, QString());
        QTRY_VERIFY_WITH_TIMEOUT(session.isReady() && model.entities, 20000);

        for (int id : {239, 240, 241})
            QTRY_VERIFY2_WITH_TIMEOUT(model.object(id) && model.object(id)->isValid(), qPrintable(QString::number(id)),
                                      20000);
        QVERIFY(model.object(242)->isValid());
        QCOMPARE(model.channel(240, "mode")->value().toString(), QStringLiteral("work"));
        QCOMPARE(dynamic_cast<PortalObject *>(model.object(220))->locationID()->value().toInt(), 511);
        QCOMPARE(model.channel(244, "url")->value().toUrl(), QUrl(QStringLiteral("mnemo:coffee.html")));
        QVERIFY(model.entities->subginery(413));

        IStoredChannelProp *on = model.channel(239, "on");
        QCOMPARE(on->value(), QVariant(false));
        on->setValue(true);
        QTRY_COMPARE_WITH_TIMEOUT(on->value(), QVariant(true), 20000);
        QCOMPARE(on->state(), StoreType::IsValid);
        QVERIFY(model.object(239)->isValid());

        Synchronizer::QZlxService::setGatewayModelFactory(nullptr);
        Synchronizer::KpzDataLoader::setAfterLoadHook(nullptr);
        Synchronizer::SessionOptions::setProvider(nullptr);
    }

    // A QML page walks the modes, a surfaces value and the editor's forms,
    // and the generic elements cannot be made in QML.
    void qmlReadsTheGenerics()
    {
        registerEntityQmlTypes();
        Object button(E::Button, coffeeMachine);
        Object selector(E::Selector, twoModes);
        Object editor(E::Editor, twoForms);
        Object regulator(E::Regulator, QJsonObject{{"precision", 1}});
        QGenericSurface surface;
        surface.setFillColor(new QColor(Qt::yellow));
        surface.setUseLight(new bool(false));
        deliver(button.manager, valueItem<QGenericSurface>(Zenkot::Action::state, genericId, C::Button_Surfaces,
                                                           surface, QStringLiteral("a")));
        deliver(editor.manager, valueItem<QJsonValue>(Zenkot::Action::state, genericId, C::Editor_Forms,
                                                      QJsonValue(QStringLiteral("<b>plain</b>")),
                                                      QStringLiteral("notice")));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("button", button.shell.data());
        engine.rootContext()->setContextProperty("selector", selector.shell.data());
        engine.rootContext()->setContextProperty("editor", editor.shell.data());
        engine.rootContext()->setContextProperty("regulator", regulator.shell.data());
        QQmlComponent component(&engine);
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
                Component.onCompleted: {
                    button.on.value = true
                    editor.write("notice", { "cups": 2 })
                }
            })",
                          QUrl());
        QScopedPointer<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("title").toString(), QStringLiteral("Coffee machine"));
        QCOMPARE(page->property("brewing").toString(), QStringLiteral("Brewing"));
        QCOMPARE(page->property("modes").toString(), QStringLiteral("eco:2,boost:4294967295"));
        QCOMPARE(page->property("surfaces").toInt(), 1);
        QCOMPARE(page->property("signature").toString(), QStringLiteral("a"));
        QCOMPARE(page->property("fill").toString(), QStringLiteral("#ffff00"));
        QCOMPARE(page->property("useLight"), QVariant(false));
        QCOMPARE(page->property("form").toString(), QStringLiteral("notice=<b>plain</b>"));
        QCOMPARE(page->property("precision").toInt(), 1);
        QCOMPARE(page->property("maxGiven").toBool(), false);
        QCOMPARE(traffic(button.manager), QStringList{"set 1120303 true"});
        QCOMPARE(traffic(editor.manager), QStringList{"set 1120703/notice {\"cups\":2}"});
        QVERIFY(button.shell->qt_metacast("Zenkot::JIFRLOn"));
        QVERIFY(editor.shell->qt_metacast("Zenkot::JIFRLGenericEditor"));

        for (const char *element : {"ButtonObject", "SelectorObject", "EditorObject", "RegulatorObject",
                                    "DashboardObject", "ButtonParams", "ModeParams", "FormsParams",
                                    "RegulatorParams"}) {
            QQmlComponent made(&engine);
            made.setData(QStringLiteral("import Ferlo 1.0\n%1 {}").arg(QLatin1String(element)).toUtf8(), QUrl());
            QScopedPointer<QObject> created(made.create());
            QVERIFY2(!created, element);
        }
    }
};

QTEST_MAIN(TestGenerics)
#include "tst_generics.moc"
