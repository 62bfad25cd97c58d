// Blinds, curtains, shutters and the shading group of the newer generation
// against a recording session: the items their commands and writes send,
// what they make of reported states (validity, motion), their readers and
// the group's state topics, the demo couples' answers to each action and
// their snapshot, and objects built on another thread.
#include "shadingtesting.h"

#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ShadingTesting;
using TestSupport::MessageCapture;

namespace {

// The ids all differ, so an item routed to the wrong entity fails a comparison. The group is
// addressed by locationId; groupId appears only in its record.
constexpr int blindId = 21;
constexpr int curtainId = 22;
constexpr int shutterId = 23;
constexpr int groupId = 40;
constexpr int locationId = 505;

// A topic manager that also records, as the topics come and go, whether
// the probed reader is registered.
class ProbingTopics : public RecordingTopics
{
public:
    void subscribeRemote(const QStringList &topics) override
    {
        RecordingTopics::subscribeRemote(topics);
        // The base class has recorded the topics by now, and the probe tells how the readers stand
        // at this very moment. The probe has to be set before the first topic call, since calling
        // an empty std::function throws.
        registered << probe();
    }
    void unsubscribeRemote(const QStringList &topics) override
    {
        RecordingTopics::unsubscribeRemote(topics);
        registered << probe();
    }
    std::function<bool()> probe;
    // One entry per call, subscribing and unsubscribing alike, in the order of the calls.
    QVector<bool> registered;
};

// A blind, a curtain, a shutter and their group on one recording session.
struct Shades
{
    // The order of the members matters. The session and the records are built before the objects
    // that use them, and the group comes last because it takes the other three; destruction runs
    // the other way, so the session outlives every object. The objects are chosen by the options
    // in force when the struct is built.
    RecordingManager session;
    QExplicitlySharedDataPointer<Bam::Enginery> blindRecord = engineryRecord(blindId, E::Blind);
    QExplicitlySharedDataPointer<Bam::Enginery> curtainRecord = engineryRecord(curtainId, E::Curtain);
    QExplicitlySharedDataPointer<Bam::Enginery> shutterRecord = engineryRecord(shutterId, E::Shutter);
    // The qualified name is needed because the member has the same name as the function and would
    // hide it here.
    QExplicitlySharedDataPointer<Bam::Subginery> groupRecord = ShadingTesting::groupRecord(groupId, locationId);
    QSharedPointer<EngineryShell> blind{makeObject(*blindRecord, &session)};
    QSharedPointer<EngineryShell> curtain{makeObject(*curtainRecord, &session)};
    QSharedPointer<EngineryShell> shutter{makeObject(*shutterRecord, &session)};
    QSharedPointer<ShadingObject> group{makeGroup(*groupRecord, {blind, curtain, shutter}, &session)};

    // Any text other than the three kinds gives the group, so a misspelt kind in a data row would
    // quietly test the group.
    QObject *byKind(const QString &kind) const
    {
        if (kind == "blind")
            return blind.data();
        if (kind == "curtain")
            return curtain.data();
        if (kind == "shutter")
            return shutter.data();
        return group.data();
    }
};

} // namespace

// Each test builds its own session, either with the objects of a client on it or with a demo
// couple that answers like a device. It then calls commands or delivers items and compares what
// the session recorded. The options are global, so they are set anew around every test, and the
// objects are local to the test function, which destroys them before the options are cleared.
class TestShading : public QObject
{
    Q_OBJECT

    std::unique_ptr<OptionsScope> m_options;

private slots:
    // Qt Test calls this before every test function and every data row, so a row that changes the
    // options doesn't affect the next one. The setting is a demo project with JSON packets and
    // without Tolvex.
    void init() { m_options = std::make_unique<OptionsScope>(EntityOptions::Demo, true, false); }
    void cleanup() { m_options.reset(); }

    // Every kind of the family has its object and its couple when items travel.
    void kindsAreComplete_data()
    {
        QTest::addColumn<int>("type");
        for (E::Enum type : {E::Shutter, E::Curtain, E::Blind})
            QTest::newRow(qPrintable(keyOf(type))) << int(type);
    }
    void kindsAreComplete()
    {
        QFETCH(int, type);
        const EntityOptions options = EntityOptions::current();
        const KindRule object = engineryRule(E::Enum(type), options);
        const KindRule couple = engineryCoupleRule(E::Enum(type), options);
        // Both names must end in an underscore, as BlindObject_ and BlindCouple_ do. Otherwise the
        // options have picked other classes and the creator checks below would say nothing about
        // these.
        QVERIFY(object.className.endsWith('_') && couple.className.endsWith('_'));
        QVERIFY2(EntityCreators::global().has(object.className), qPrintable(object.className));
        QVERIFY2(CoupleCreators::global().engineries.contains(couple.className), qPrintable(couple.className));
        QVERIFY(EntityCreators::global().has(subgineryRule(Bam::SubgineryType::Shading).className));
    }

    // What each command and write sends: class id and data, in order.
    void commandsSendItems_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command"); // an invokable, or the channel written
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("sent");
        // An invalid value marks a row whose command is an invokable; a valid one is written to
        // the channel of that name.
        const QVariant none;
        QTest::newRow("blind open") << "blind" << "open" << none << QStringList{R"(1110301 "Open")"};
        QTest::newRow("blind close") << "blind" << "close" << none << QStringList{R"(1110301 "Close")"};
        // A blind both travels and turns, so stop sends two items, the motion first and then the
        // rotation. The curtain's stop further down sends only one.
        QTest::newRow("blind stop") << "blind" << "stop" << none
                                    << QStringList{R"(1110301 "Stop")", R"(1110303 "Stop")"};
        QTest::newRow("blind rotateMinus") << "blind" << "rotateMinus" << none << QStringList{R"(1110303 "CW")"};
        QTest::newRow("blind rotatePlus") << "blind" << "rotatePlus" << none << QStringList{R"(1110303 "CCW")"};
        // Angles are in hundredths of a degree, so -90 degrees are written and sent as -9000.
        QTest::newRow("blind -90 degrees") << "blind" << "positionAngle" << QVariant(-9000)
                                           << QStringList{"1110304 -9000"};
        // The text is converted before sending: the item carries the number 2500, not a quoted
        // string.
        QTest::newRow("blind level as text") << "blind" << "positionLevel" << QVariant("2500")
                                             << QStringList{"1110302 2500"};
        // Text written to a motion channel is read as an enumerator name and sends the same item
        // as calling close().
        QTest::newRow("blind motion by key") << "blind" << "motion" << QVariant("Close")
                                             << QStringList{R"(1110301 "Close")"};
        QTest::newRow("shutter open") << "shutter" << "open" << none << QStringList{R"(1110101 "Open")"};
        QTest::newRow("shutter 5000") << "shutter" << "positionLevel" << QVariant(5000)
                                      << QStringList{"1110102 5000"};
        QTest::newRow("curtain stop") << "curtain" << "stop" << none << QStringList{R"(1110201 "Stop")"};
        QTest::newRow("curtain close") << "curtain" << "close" << none << QStringList{R"(1110201 "Close")"};
        // The group sends items of its own class ids and doesn't send one for each member, so a
        // stop is two items however many shades it has.
        QTest::newRow("group stop") << "group" << "stop" << none
                                    << QStringList{R"(1110001 "Stop")", R"(1110003 "Stop")"};
        QTest::newRow("group rotatePlus") << "group" << "rotatePlus" << none << QStringList{R"(1110003 "CCW")"};
        QTest::newRow("group -45 degrees") << "group" << "positionAngle" << QVariant(-4500)
                                           << QStringList{"1110004 -4500"};
        QTest::newRow("group level") << "group" << "positionLevel" << QVariant(7000) << QStringList{"1110002 7000"};
    }
    void commandsSendItems()
    {
        QFETCH(QString, kind);
        QFETCH(QString, command);
        QFETCH(QVariant, value);
        QFETCH(QStringList, sent);
        Shades shades;
        QObject *object = shades.byKind(kind);
        QVERIFY(object);
        const QByteArray name = command.toLatin1();
        if (value.isValid())
            channel(object, name)->setValue(value);
        else
            QVERIFY(QMetaObject::invokeMethod(object, name.constData()));
        QCOMPARE(traffic(shades.session), sent);
        // Items of a group must carry its location id, those of a single shade the id of the
        // shade.
        const int id = kind == "group" ? locationId : qobject_cast<IEntity *>(object)->id();
        // qAsConst keeps the loop from detaching the shared list. Each item has to be a set
        // request with a path in its address and an id of its own, by which an answer can be
        // matched to it.
        for (const auto &item : qAsConst(shades.session.sent)) {
            QCOMPARE(item->action, Zenkot::Action::set);
            QCOMPARE(item->address()->id, id);
            QVERIFY(item->address()->withPath);
            QVERIFY(!item->requestId().isNull());
        }
        // Sending changes none of the object's own channels.
        for (const char *unit : {"motion", "positionLevel"})
            QCOMPARE(channel(object, unit)->state(), StoreType::IsEmpty);
    }

    // Writes that make no value of the unit send nothing: a value of a type
    // that does not convert silently, one that fails to convert (or leaves
    // the unit's range) with one warning naming the unit.
    void writesThatSendNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("warning");
        QTest::newRow("text to a position") << "blind" << "positionLevel" << QVariant("abc")
                                            << R"(Blind_PositionLevel of 21: "abc" is no value of the unit, nothing sent)";
        // Positions are unsigned 16-bit values, so -1 converts to an integer but is outside the
        // range.
        QTest::newRow("negative position") << "shutter" << "positionLevel" << QVariant(-1)
                                           << R"(Shutter_PositionLevel of 23: "-1" is no value of the unit, nothing sent)";
        // Angles are signed 16-bit values with 32767 as the largest, so 40000 is refused here
        // although it would fit the unsigned type of a position.
        QTest::newRow("angle beyond 16 bits") << "blind" << "positionAngle" << QVariant(40000)
                                              << R"(Blind_PositionAngle of 21: "40000" is no value of the unit, nothing sent)";
        QTest::newRow("text to a motion") << "curtain" << "motion" << QVariant("abc")
                                          << R"(Curtain_Motion of 22: "abc" is no value of the unit, nothing sent)";
        // The number 7 is a proper integer, but the rotation commands have no enumerator with that
        // value, so it is refused like unreadable text.
        QTest::newRow("command outside the enumeration") << "blind" << "rotation" << QVariant(7)
                                                         << R"(Blind_Rotation of 21: "7" is no value of the unit, nothing sent)";
        // A variant holding an object pointer can't be converted to a number at all. The empty
        // last column means that no warning is expected.
        QTest::newRow("object to a position") << "blind" << "positionLevel"
                                              << QVariant::fromValue(static_cast<QObject *>(nullptr)) << "";
        QTest::newRow("list to a group motion") << "group" << "motion" << QVariant(QVariantList{1}) << "";
    }
    void writesThatSendNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, unit);
        QFETCH(QVariant, value);
        QFETCH(QString, warning);
        Shades shades;
        // Created after the shades, so only messages caused by the write are captured, not those
        // of building the objects.
        MessageCapture messages;
        channel(shades.byKind(kind), unit.toLatin1())->setValue(value);
        QCOMPARE(shades.session.sent.size(), 0);
        // An empty column stands for no warning at all, not for a warning with empty text. The
        // whole list is compared, so a second warning would fail the row too.
        QCOMPARE(messages.texts(QtWarningMsg), warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    // Validity comes from the position units only; isMoving from valid
    // reports of travel or turning.
    void validityAndMotion()
    {
        Shades shades;
        // The casts to the concrete classes also check that the options in force led to these
        // kinds.
        auto *blind = qobject_cast<BlindObject_ *>(shades.blind.data());
        auto *curtain = qobject_cast<CurtainObject_ *>(shades.curtain.data());
        QVERIFY(blind && curtain);
        QSignalSpy states(blind, &IEquipment::stateChanged);

        deliver(shades.session, item(Zenkot::Action::state, blindId, C::Blind_Motion,
                                     motionState(MotionState::Opening)));
        QCOMPARE(channel(blind, "motion")->value().toInt(), int(MotionState::Opening));
        QVERIFY(blind->isMoving());
        // A reported motion alone doesn't make the blind valid. It needs both a level and an
        // angle, so it is still not valid after the level below and becomes valid only with the
        // angle.
        QVERIFY(!blind->isValid());
        deliver(shades.session, item(Zenkot::Action::state, blindId, C::Blind_PositionLevel, level(4000)));
        QVERIFY(!blind->isValid());
        deliver(shades.session, item(Zenkot::Action::state, blindId, C::Blind_PositionAngle, angle(-9000)));
        QVERIFY(blind->isValid());
        // One signal for each of the three delivered items, whether or not the validity changed.
        QCOMPARE(states.count(), 3);
        // The second argument stays empty for a reported state, although the item itself has a
        // random key. In the couple's test further down the same argument holds the id of the
        // request.
        QCOMPARE(states.at(0).at(1).toByteArray(), QByteArray());

        // A curtain travelling without a level yet: moving, not valid.
        deliver(shades.session, item(Zenkot::Action::state, curtainId, C::Curtain_Motion,
                                     motionState(MotionState::Opening)));
        QVERIFY(curtain->isMoving());
        QVERIFY(!curtain->isValid());
        // Reported Opening but not valid: not moving.
        deliver(shades.session, item(Zenkot::Action::state, curtainId, C::Curtain_Motion,
                                     motionState(MotionState::Opening), Zenkot::ActionMode::invalid));
        // An invalid report still stores its value: the channel reads Opening but is marked
        // invalid. isMoving() therefore has to look at the mark as well as at the value.
        QCOMPARE(channel(curtain, "motion")->state(), StoreType::IsInvalid);
        QCOMPARE(channel(curtain, "motion")->value().toInt(), int(MotionState::Opening));
        QVERIFY(!curtain->isMoving());
        // Level 0 is a proper report and not an absent one. A curtain has no angle to wait for, so
        // this one unit makes it valid.
        deliver(shades.session, item(Zenkot::Action::state, curtainId, C::Curtain_PositionLevel, level(0)));
        QVERIFY(curtain->isValid());

        // Turning counts as moving for a blind at rest.
        deliver(shades.session, item(Zenkot::Action::state, blindId, C::Blind_Motion,
                                     motionState(MotionState::Stopped)));
        // At this point the blind has reported Stopped and no rotation yet, so a unit that was
        // never reported doesn't count as moving.
        QVERIFY(!blind->isMoving());
        deliver(shades.session, item(Zenkot::Action::state, blindId, C::Blind_Rotation,
                                     new Zenkot::EnumData<RotationState::Enum>(RotationState::CCW, QString())));
        QVERIFY(blind->isMoving());
    }

    // The group's validity waits for an angle only when it has blinds.
    void groupValidity_data()
    {
        QTest::addColumn<bool>("withBlind");
        QTest::newRow("curtains and shutters") << false;
        QTest::newRow("with a blind") << true;
    }
    void groupValidity()
    {
        QFETCH(bool, withBlind);
        Shades shades;
        SubgineryShell::Children members{shades.curtain, shades.shutter};
        if (withBlind)
            members << shades.blind;
        // A second group on the same session and location, with members chosen by the row. The one
        // inside the shades is never activated, so it has no part in the checks. Declared after
        // the shades, this group is destroyed before them.
        QScopedPointer<ShadingObject> group(makeGroup(*shades.groupRecord, members, &shades.session));
        QVERIFY(group);
        QCOMPARE(group->hasBlinds(), withBlind);
        QCOMPARE(group->blinds().size(), withBlind ? 1 : 0);
        // Without blinds the angle counts as valid from the start, so only the level is waited
        // for. With a blind the entry is false until an angle is reported.
        QCOMPARE(group->validity().value(C::Shading_PositionAngle), !withBlind);
        QVERIFY(!group->isValid());
        // The group's readers exist only between activate() and deactivate(), so states delivered
        // before this call would not reach it.
        group->activate();
        // Without a blind the level completes the group; with one it remains invalid until the
        // angle in the next step. An angle of 0 is enough for that, since what counts is the
        // report and not its value.
        deliver(shades.session, item(Zenkot::Action::state, locationId, C::Shading_PositionLevel, level(100)));
        QCOMPARE(group->isValid(), !withBlind);
        deliver(shades.session, item(Zenkot::Action::state, locationId, C::Shading_PositionAngle, angle(0)));
        QVERIFY(group->isValid());
        group->deactivate();
    }

    // The motion and rotation interfaces by their Qt identifiers.
    void metaCasts()
    {
        Shades shades;
        auto *rotation = qobject_cast<Zenkot::JIFRLRotationEngine *>(shades.blind.data());
        QVERIFY(rotation);
        // Both ways of asking must lead to the same address: qobject_cast by the interface's type
        // and qt_metacast by its text identifier.
        QCOMPARE(static_cast<void *>(rotation),
                 shades.blind->qt_metacast("Zenkot::JIFRLRotationEngine"));
        QCOMPARE(static_cast<QObject *>(rotation->positionAngle()), channel(shades.blind.data(), "positionAngle"));
        const QVector<QObject *> objects{shades.blind.data(), shades.shutter.data(), shades.curtain.data(),
                                         shades.group.data()};
        for (QObject *object : objects) {
            // qt_metacast() returns an untyped pointer to the interface part of the object. The
            // static_cast is right only because it names the same interface as the string; any
            // other type would misread the memory.
            auto *motion = static_cast<Zenkot::JIFRLMotionEngine *>(object->qt_metacast("Zenkot::JIFRLMotionEngine"));
            QVERIFY2(motion, object->metaObject()->className());
            QCOMPARE(static_cast<QObject *>(motion->motion()), channel(object, "motion"));
            QCOMPARE(static_cast<QObject *>(motion->positionLevel()), channel(object, "positionLevel"));
        }
        // A curtain doesn't turn, so it has to answer null and not some pointer a caller might
        // use.
        QVERIFY(!shades.curtain->qt_metacast("Zenkot::JIFRLRotationEngine"));
        // The name includes the namespaces and is the one of the concrete class, so the shutter
        // has a meta object of its own and doesn't show that of a base class.
        QCOMPARE(shades.shutter->metaObject()->className(), "Quor::Ferlo::Logic::Entities::ShutterObject_");
    }

    // Readers stay while any user is left; the last one removes them.
    void readersFollowUsers()
    {
        Shades shades;
        Synchronizer::VariableManager *routing = shades.session.variableManager();
        const auto blindReader = [&] { return routing->reader({blindId, C::Blind_PositionAngle}); };
        // The constructor has already counted one user, so the reader exists without a call to
        // subscribe(), and the first explicit subscribe() returns 2.
        QVERIFY(blindReader());
        QCOMPARE(shades.blind->subscribe(), 2);
        QCOMPARE(shades.blind->unsubscribe(), 1);
        QVERIFY(blindReader());
        // Gives back the user counted by the constructor. With the count at 0 the reader must be
        // gone, though the object itself still exists.
        QCOMPARE(shades.blind->unsubscribe(), 0);
        QVERIFY(!blindReader());

        // The couple gets a session of its own. On the first one the curtain object has already
        // registered a reader for the same id and unit, and the check couldn't tell the two apart.
        RecordingManager gateway;
        std::unique_ptr<EngineryCouple> couple(makeCouple(*shades.curtainRecord, &gateway));
        QVERIFY(couple);
        const auto coupleReader = [&] {
            return gateway.variableManager()->reader({curtainId, C::Curtain_PositionLevel});
        };
        QVERIFY(coupleReader());
        QCOMPARE(couple->subscribe(), 2);
        QCOMPARE(couple->unsubscribe(), 1);
        QVERIFY(coupleReader());
        QCOMPARE(couple->unsubscribe(), 0);
        QVERIFY(!coupleReader());
    }

    // On a Tolvex broker the group asks for its state topics after its
    // readers exist and gives them back before removing them; elsewhere it
    // touches no topic.
    void groupStateTopics_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("topics");
        // The only row that expects topics: it takes an MQTT project and the Tolvex protocol
        // together. The other rows drop one of the two, and the demo and Nesk rows show that the
        // Tolvex switch alone isn't enough.
        QTest::newRow("MQTT with Tolvex") << int(EntityOptions::MQTT) << false << true << true;
        QTest::newRow("MQTT with Zenkot") << int(EntityOptions::MQTT) << false << false << false;
        QTest::newRow("demo with JSON") << int(EntityOptions::Demo) << true << true << false;
        QTest::newRow("Nesk") << int(EntityOptions::Nesk) << false << true << false;
    }
    void groupStateTopics()
    {
        QFETCH(int, source);
        QFETCH(bool, json);
        QFETCH(bool, tolvex);
        QFETCH(bool, topics);
        // Replaces the options from init() before the shades are built, so that the objects are
        // made under the options of the row.
        OptionsScope::set(source, json, tolvex);
        Shades shades;
        auto probing = QSharedPointer<ProbingTopics>::create();
        Synchronizer::VariableManager *routing = shades.session.variableManager();
        // Watches the angle reader of the group. The lambda keeps a plain pointer to the routing,
        // which belongs to the session inside the shades, so it must not be called after they are
        // gone.
        probing->probe = [routing] { return routing->reader({locationId, C::Shading_PositionAngle}) != nullptr; };
        // Installed before activate(), so the topic calls of both activate() and deactivate() are
        // recorded.
        shades.session.topics = probing;

        QVERIFY(!routing->reader({locationId, C::Shading_Motion}));
        shades.group->activate();
        for (int unit : {C::Shading_Motion, C::Shading_PositionLevel, C::Shading_Rotation, C::Shading_PositionAngle})
            QVERIFY(routing->reader({locationId, unit}));
        // The settings change while the location is shown: the group gives
        // back what it took.
        OptionsScope::set(EntityOptions::Demo, true, false, false);
        // The options now in force would ask for no topics. A group that consulted them again here
        // would leave its topic subscribed, and the comparison of both lists below would fail.
        shades.group->deactivate();
        for (int unit : {C::Shading_Motion, C::Shading_PositionLevel, C::Shading_Rotation, C::Shading_PositionAngle})
            QVERIFY(!routing->reader({locationId, unit}));
        if (!topics) {
            QVERIFY(probing->subscribed.isEmpty() && probing->unsubscribed.isEmpty());
            return;
        }
        // One topic ending in the # wildcard covers all four units of location 505, so a single
        // subscription is expected and not one per unit.
        QCOMPARE(probing->subscribed, QStringList{"Tolvex/State/-1/Location/505/Shading/#"});
        QCOMPARE(probing->unsubscribed, probing->subscribed);
        // The first entry comes from subscribing and the second from unsubscribing. Both are true,
        // so the reader was there before the topic was asked for and was removed only after the
        // topic had been given back.
        QCOMPARE(probing->registered, (QVector<bool>{true, true}));
    }

    // The couples act on set items only: get, reset and run are
    // acknowledged 10 ms ahead and move nothing; a command outside the
    // enumeration moves nothing either.
    void couplesActOnSetsOnly_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("moves");
        QTest::newRow("set") << int(Zenkot::Action::set) << int(Zenkot::MotionShadingCommand::Close) << true;
        QTest::newRow("get") << int(Zenkot::Action::get) << int(Zenkot::MotionShadingCommand::Close) << false;
        QTest::newRow("reset") << int(Zenkot::Action::reset) << int(Zenkot::MotionShadingCommand::Close) << false;
        QTest::newRow("run") << int(Zenkot::Action::run) << int(Zenkot::MotionShadingCommand::Close) << false;
        // A set item whose command is no enumerator: it is acknowledged like the others and must
        // not start the engine.
        QTest::newRow("set outside the enumeration") << int(Zenkot::Action::set) << 7 << false;
    }
    void couplesActOnSetsOnly()
    {
        QFETCH(int, action);
        QFETCH(int, command);
        QFETCH(bool, moves);
        RecordingManager gateway;
        const auto record = engineryRecord(blindId, E::Blind);
        std::unique_ptr<EngineryCouple> couple(makeCouple(*record, &gateway));
        auto *blind = dynamic_cast<BlindCouple_ *>(couple.get());
        QVERIFY(blind);
        // A close stored and its motion halted, so that a get could only
        // move the blind by applying the stored command again.
        deliver(gateway, item(Zenkot::Action::set, blindId, C::Blind_Motion,
                              new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                                  Zenkot::MotionShadingCommand::Close, QString())));
        // Halts the engine directly, not by a Stop command, so the couple still has Close stored.
        // The next line makes sure of that.
        blind->motionEngine()->setState(QUuid(), LoopbackEngine::Stop);
        QCOMPARE(blind->motion(), Zenkot::MotionShadingCommand::Close);
        // Drops the items and acknowledgements of the preparation. The spy is also created after
        // it, so the counts below belong to the one request that follows.
        gateway.clear();
        QSignalSpy changed(blind, &IEquipment::stateChanged);
        auto *request = item(Zenkot::Action::Enum(action), blindId, C::Blind_Motion,
                             new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                                 Zenkot::MotionShadingCommand::Enum(command), QString()));
        // Read now because deliver() gives up the item; the pointer must not be used afterwards.
        const QUuid key = request->requestId();
        const QDateTime before = QDateTime::currentDateTime();
        deliver(gateway, request);
        QCOMPARE(gateway.acked.size(), 1);
        QCOMPARE(gateway.acked.at(0)->requestId(), key);
        QCOMPARE(gateway.acked.at(0)->address()->classId, int(C::Blind_Motion));
        // Measured from before the delivery, so handling time adds to the 10 ms: if the request is
        // handled after 3 ms, the result is 13. The upper bound of 200 leaves room for a slow
        // machine.
        const qint64 ahead = before.msecsTo(gateway.acked.at(0)->timestamp);
        QVERIFY2(ahead >= 10 && ahead < 200, qPrintable(QString::number(ahead)));
        // Up is the closing direction, since the engine's value grows toward the closed end at
        // 10000.
        QCOMPARE(blind->motionEngine()->state(), moves ? LoopbackEngine::Up : LoopbackEngine::Stop);
        QCOMPARE(states(gateway), moves ? QStringList{R"(1110301 "Closing")"} : QStringList());
        if (moves) {
            QCOMPARE(gateway.sent.at(0)->requestId(), key);
            // The state must be stamped at least 15 ms ahead, against 10 ms for the
            // acknowledgement. Sorted by time, the acknowledgement comes first and the new state
            // after it.
            const qint64 stamped = before.msecsTo(gateway.sent.at(0)->timestamp);
            QVERIFY2(stamped >= 15 && stamped < 200, qPrintable(QString::number(stamped)));
        }
        // A set item is announced even if its command lies outside the enumeration and moves
        // nothing. Get, reset and run are not announced. The signal carries the id of the request.
        const bool isSet = action == Zenkot::Action::set;
        QCOMPARE(changed.count(), isSet ? 1 : 0);
        if (isSet)
            QCOMPARE(changed.at(0).at(1).toByteArray(), key.toByteArray());
        // A motion command must leave the rotation alone; the blind has a separate engine for it.
        QCOMPARE(blind->rotationEngine()->state(), LoopbackEngine::Stop);
    }

    // Stop halts at once, also before the first step, with the stop's id;
    // the snapshot then reports the engine as it is, not the stored target.
    void stopAndSnapshot()
    {
        RecordingManager gateway;
        const auto record = engineryRecord(shutterId, E::Shutter);
        std::unique_ptr<EngineryCouple> couple(makeCouple(*record, &gateway));
        auto *shutter = dynamic_cast<ShutterCouple_ *>(couple.get());
        QVERIFY(shutter);
        // Building a couple sends nothing by itself. Its initial state is available through the
        // snapshot only.
        QCOMPARE(states(gateway), QStringList());
        QCOMPARE(traffic(gateway), QStringList());
        // Sends the state items into a temporary session, so they can be read with states()
        // without adding to the gateway's own record.
        const auto snapshot = [&] {
            RecordingManager taken;
            QVector<Zenkot::SynItem *> items = shutter->stateItems();
            taken.send(items);
            return states(taken);
        };
        QCOMPARE(snapshot(), (QStringList{R"(1110101 "Stopped")", "1110102 0"}));

        deliver(gateway, item(Zenkot::Action::set, shutterId, C::Shutter_PositionLevel, level(300)));
        // The motion changes with the command, but the level remains 0 until the engine makes its
        // first step. The stored target of 300 must not show up here.
        QCOMPARE(snapshot(), (QStringList{R"(1110101 "Closing")", "1110102 0"}));
        // Runs the event loop until the first step, for at most two seconds. At 100 of the 300
        // asked for, the stop below catches the shutter midway.
        QTRY_COMPARE_WITH_TIMEOUT(shutter->motionEngine()->value(), 100, 2000);
        auto *stop = item(Zenkot::Action::set, shutterId, C::Shutter_Motion,
                          new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(Zenkot::MotionShadingCommand::Stop,
                                                                                  QString()));
        const QUuid key = stop->requestId();
        deliver(gateway, stop);
        // The stopped state answers the stop request and carries its id, not the one of the
        // position that started the motion.
        QCOMPARE(gateway.sent.last()->requestId(), key);
        QCOMPARE(states(gateway), (QStringList{R"(1110101 "Closing")", "1110102 100", R"(1110101 "Stopped")"}));
        QCOMPARE(snapshot(), (QStringList{R"(1110101 "Stopped")", "1110102 100"}));
        // The stored position keeps the target of 300 although the shutter stands at 100. This is
        // why the snapshot has to ask the engine.
        QCOMPARE(shutter->positionLevel(), quint16(300));

        // Before the first step.
        gateway.clear();
        // Open and Stop are delivered without returning to the event loop in between, so the
        // engine has no chance to make a step.
        deliver(gateway, item(Zenkot::Action::set, shutterId, C::Shutter_Motion,
                              new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                                  Zenkot::MotionShadingCommand::Open, QString())));
        deliver(gateway, item(Zenkot::Action::set, shutterId, C::Shutter_Motion,
                              new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                                  Zenkot::MotionShadingCommand::Stop, QString())));
        QCOMPARE(states(gateway), (QStringList{R"(1110101 "Opening")", R"(1110101 "Stopped")"}));
        // Gives a timer left running by mistake the time to fire. The value has to stay at 100,
        // and no third state may be sent.
        QTest::qWait(300);
        QCOMPARE(shutter->motionEngine()->value(), 100);
        QCOMPARE(states(gateway).size(), 2);
        // Stop at rest: nothing to report.
        deliver(gateway, item(Zenkot::Action::set, shutterId, C::Shutter_Motion,
                              new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                                  Zenkot::MotionShadingCommand::Stop, QString())));
        QCOMPARE(states(gateway).size(), 2);
    }

    // Close while the shutter already closes toward a set position takes it
    // on to the closed end, without a second "Closing".
    void closeAlongATargetGoesOnToTheEnd()
    {
        RecordingManager gateway;
        const auto record = engineryRecord(shutterId, E::Shutter);
        std::unique_ptr<EngineryCouple> couple(makeCouple(*record, &gateway));
        auto *shutter = dynamic_cast<ShutterCouple_ *>(couple.get());
        QVERIFY(shutter);
        deliver(gateway, item(Zenkot::Action::set, shutterId, C::Shutter_PositionLevel, level(5000)));
        // The target is the set position for now, halfway to the closed end, so the Close below
        // finds an engine that already runs in its direction.
        QCOMPARE(shutter->motionEngine()->targetValue(), 5000);
        deliver(gateway, item(Zenkot::Action::set, shutterId, C::Shutter_Motion,
                              new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                                  Zenkot::MotionShadingCommand::Close, QString())));
        QCOMPARE(shutter->motionEngine()->state(), LoopbackEngine::Up);
        // The target moves on from 5000 to the closed end at 10000. The direction didn't change,
        // so the only "Closing" recorded is the one from the first request.
        QCOMPARE(shutter->motionEngine()->targetValue(), 10000);
        QCOMPARE(states(gateway), QStringList{R"(1110101 "Closing")"});
    }

    // Objects made on the loader's thread and moved to the main thread
    // still take reported states, held ones included.
    void objectsMovedFromAWorkerThread()
    {
        RecordingManager session;
        const auto blindRecord = engineryRecord(blindId, E::Blind);
        const auto groupRecord = ShadingTesting::groupRecord(groupId, locationId);
        // Declared outside the loader's function, so the objects outlive the thread. They are
        // written there and read here only after wait() has returned, so no lock is needed.
        QSharedPointer<EngineryShell> blind;
        QSharedPointer<ShadingObject> group;
        QThread *main = QThread::currentThread();
        std::unique_ptr<QThread> loader(QThread::create([&] {
            blind.reset(makeObject(*blindRecord, &session));
            group.reset(makeGroup(*groupRecord, {blind}, &session));
            // moveToThread() has to be called on the thread the object currently belongs to, so
            // the move is made inside the loader and not after it has finished.
            blind->moveToThread(main);
            group->moveToThread(main);
        }));
        loader->start();
        // The timeout turns a loader that hangs into a failed test instead of a blocked run.
        QVERIFY(loader->wait(10000));
        QVERIFY(blind && group);
        // The channels have to follow their object to the main thread. One left behind would
        // belong to a finished thread, where timers and queued calls no longer run.
        QCOMPARE(channel(blind.data(), "positionLevel")->thread(), main);
        group->activate();

        // Starts counting while the blind is still invalid, so the one change expected below is
        // the step to valid.
        QSignalSpy valid(blind.data(), &IEquipment::validChanged);
        deliver(session, item(Zenkot::Action::state, blindId, C::Blind_PositionAngle, angle(300),
                              Zenkot::ActionMode::preliminary));
        // The level isn't preliminary and shows at once, before the angle that was delivered
        // earlier.
        deliver(session, item(Zenkot::Action::state, blindId, C::Blind_PositionLevel, level(2500)));
        QCOMPARE(channel(blind.data(), "positionLevel")->value().toInt(), 2500);
        // The preliminary angle shows once its hold has run on the new thread.
        QTRY_COMPARE_WITH_TIMEOUT(channel(blind.data(), "positionAngle")->value().toInt(), 300, 2000);
        QVERIFY(blind->isValid());
        // The level alone doesn't make the blind valid, so validity changes once, when the held
        // angle is taken over.
        QCOMPARE(valid.count(), 1);
        // The group was moved as well and, being active, takes the state addressed to its
        // location.
        deliver(session, item(Zenkot::Action::state, locationId, C::Shading_PositionLevel, level(2500)));
        QCOMPARE(group->positionLevel()->value().toInt(), 2500);
        group->deactivate();
    }
};

#include "support/testmain.h"
// The test class is declared with Q_OBJECT in a source file, so its generated moc code has to be
// included after it; without that the class would not link.
PAVIK_TEST_GUILESS_MAIN(TestShading)
#include "tst_shading.moc"
