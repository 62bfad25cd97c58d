// Blinds, curtains and shutters of the older generation, the mechanics
// group and the shading group's demo couple against a recording session:
// the variables the objects' commands post, what they make of reported
// states, their registrations, and the demo couples' answers, snapshots and
// group commands over members of both generations.
#include "../hurrieddrives.h"
#include "shadingtesting.h"

#include "logic/entities/shading/mechanicsobject.h"
#include "logic/entities/shading/oldercouples.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/entities/shading/shadinggroupcouple.h"

#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ShadingTesting;
using Synchronizer::VariableManager;
using TestSupport::MessageCapture;

namespace {

// The ids differ from one another because postedOf and registered pick an entity out of one shared
// session by its id alone. Two entities with the same id would mix their variables in one list.
constexpr int olderBlindId = 31;
constexpr int olderCurtainId = 32;
constexpr int olderShutterId = 33;
constexpr int mechanicsId = 41;
constexpr int olderGroupId = 42;
// subgineryRecord writes this location into every mechanics record, and mechanicsTopics expects to
// find the 506 again in the topic the group asks for.
constexpr int olderLocationId = 506;
// A full travel or turn takes 100 or 180 steps: 21.6 s.
constexpr int fullTravelMs = 30000;

using Indexes = QVector<int>;

Synchronizer::Value boolValue(bool flag)
{
    Synchronizer::Value value;
    value.setBool(flag);
    return value;
}

Synchronizer::Value intValue(int number)
{
    Synchronizer::Value value;
    value.setInt(number);
    return value;
}

// With valid false the variable is built from its key alone and the given value is dropped, so
// variable(31, 15, boolValue(true), false) carries no true. Callers still have to pass some value
// to reach the last argument.
Synchronizer::Variable variable(int id, int index, const Synchronizer::Value &value, bool valid = true)
{
    if (!valid)
        return Synchronizer::Variable(VariableManager::makeKey(id, index));
    return Synchronizer::Variable(VariableManager::makeKey(id, index), value);
}

// Through the session's routing, as a received variable.
void receive(Synchronizer::IKiroManager &session, const Synchronizer::Variable &received)
{
    // The lock covers the whole routing and is released on return, so a following call to
    // registered, which takes the same mutex, finds it free.
    QMutexLocker lock(session.variableManager()->mutex());
    session.variableManager()->receiveVariable(received);
}

// Only the two types the older generation exchanges here have a text. Anything else becomes a
// question mark, which matches no expected line and so makes the comparison fail.
QString textOf(const Synchronizer::Value &value)
{
    if (value.type() == Synchronizer::Value::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.type() == Synchronizer::Value::Int)
        return QString::number(value.toInt());
    return QStringLiteral("?");
}

// The line names the index but not the entity: a position of 40 under index 9 reads "9 40" for a
// blind and a curtain alike. Lists that may mix entities therefore have to be filtered by id
// first.
QString lineOf(const Synchronizer::Variable &posted)
{
    return QStringLiteral("%1 %2").arg(VariableManager::keyIndex(posted.key())).arg(textOf(posted.value()));
}

// "<index> <value>" of every variable posted for id, in order; each
// delivery must carry one variable.
QStringList postedOf(const RecordingManager &session, int id)
{
    // Variables of other entities are left out, so the list shows the order within one entity but
    // not how its postings interleave with those of another.
    QStringList lines;
    for (const auto &delivery : session.posted) {
        for (const auto &posted : delivery.variables) {
            if (VariableManager::keyEntityId(posted.key()) == id)
                lines << lineOf(posted);
        }
    }
    return lines;
}

// Used for snapshots, whose variables all come from one object. The order is kept, so a comparison
// also fixes the order in which stateVariables lists the indices.
QStringList linesOf(const QVector<Synchronizer::Variable> &variables)
{
    QStringList lines;
    for (const auto &one : variables)
        lines << lineOf(one);
    return lines;
}

// The lines of a travel from one end to the other: a position per step.
QStringList positions(int index, int from, int to)
{
    // Both ends are included and the direction follows from comparing them. positions(9, 1, 100)
    // gives 100 lines from "9 1" to "9 100", positions(19, -89, 90) gives 180, and equal ends give
    // a single line.
    QStringList lines;
    for (int value = from; from <= to ? value <= to : value >= to; value += from <= to ? 1 : -1)
        lines << QStringLiteral("%1 %2").arg(index).arg(value);
    return lines;
}

// The returned pointer holds the record. Objects and couples are built from its raw data pointer,
// so the fixtures keep it in a member or a local declared before the object.
QExplicitlySharedDataPointer<Bam::Subginery> subgineryRecord(int id, const QString &kind)
{
    QJsonObject json = entityJson(id, kind, QStringLiteral("Group %1").arg(id));
    json.insert("locationID", olderLocationId);
    return record<Bam::Subginery>(json);
}

// The indices registered for id on the session, among 0..19.
Indexes registered(Synchronizer::IKiroManager &session, int id)
{
    // The scan stops at 19 because that is the highest index in use, the slats' angle. Indices are
    // collected in ascending order, so expected lists must be written sorted.
    Indexes indexes;
    QMutexLocker lock(session.variableManager()->mutex());
    for (int index = 0; index < 20; ++index) {
        if (session.variableManager()->processor(VariableManager::makeKey(id, index)))
            indexes << index;
    }
    return indexes;
}

// The older client objects of one project on a recording session.
struct OlderShades
{
    // The scope takes source, JSON and Tolvex in that order. Demo without JSON is the setting
    // under which the rules name the older classes, so it has to be in place before makeObject
    // runs.
    OlderShades() : options(EntityOptions::Demo, false, false) {}

    // Members are built from top to bottom and destroyed in reverse. The options come first and
    // the session second, so the objects are made under these options and are gone before the
    // session they are registered on.
    OptionsScope options;
    RecordingManager session;
    // The records are declared ahead of the objects built from them and so outlive them. The
    // registrations test uses this to build a second blind from the same record.
    QExplicitlySharedDataPointer<Bam::Enginery> blindRecord = engineryRecord(olderBlindId, E::Blind);
    QExplicitlySharedDataPointer<Bam::Enginery> curtainRecord = engineryRecord(olderCurtainId, E::Curtain);
    QExplicitlySharedDataPointer<Bam::Enginery> shutterRecord = engineryRecord(olderShutterId, E::Shutter);
    QExplicitlySharedDataPointer<Bam::Subginery> mechanicsRecord = subgineryRecord(mechanicsId, "Mechanics");
    // makeObject picks the class by the current options and the record's type, so these pointers
    // are known only as EngineryShell. Tests that need the blind's or curtain's own methods cast
    // them first.
    QSharedPointer<EngineryShell> blind{makeObject(*blindRecord, &session)};
    QSharedPointer<EngineryShell> curtain{makeObject(*curtainRecord, &session)};
    QSharedPointer<EngineryShell> shutter{makeObject(*shutterRecord, &session)};
    // The group has the shutter as its only member. It is built directly rather than by
    // makeObject, and it registers nothing until a test activates it.
    QSharedPointer<MechanicsObject> mechanics{new MechanicsObject(mechanicsRecord.data(), {shutter}, &session)};

    // Any name other than the three kinds yields the mechanics group, so a misspelt kind in a data
    // row would test the group and not fail on a null pointer.
    EquipmentShell *byKind(const QString &kind) const
    {
        if (kind == "blind")
            return blind.data();
        if (kind == "curtain")
            return curtain.data();
        if (kind == "shutter")
            return shutter.data();
        return mechanics.data();
    }
};

// The older demo couples on a recording gateway session.
struct OlderCouples
{
    // The same Demo options as for the objects, here so that makeCouple picks the older couples.
    // Member order matters in the same way: options, gateway, records, then the couples using
    // them.
    OlderCouples() : options(EntityOptions::Demo, false, false) {}

    OptionsScope options;
    RecordingManager gateway;
    QExplicitlySharedDataPointer<Bam::Enginery> blindRecord = engineryRecord(olderBlindId, E::Blind);
    QExplicitlySharedDataPointer<Bam::Enginery> curtainRecord = engineryRecord(olderCurtainId, E::Curtain);
    QExplicitlySharedDataPointer<Bam::Subginery> mechanicsRecord = subgineryRecord(mechanicsId, "Mechanics");
    QSharedPointer<EngineryShell> blindShell{makeCouple(*blindRecord, &gateway)};
    QSharedPointer<EngineryShell> curtainShell{makeCouple(*curtainRecord, &gateway)};
    // These pointers own nothing; the shells above keep the couples alive. The cast gives null if
    // the rules chose another class, which coupleRegistrations checks for both.
    BlindCouple *blind = dynamic_cast<BlindCouple *>(blindShell.data());
    CurtainCouple *curtain = dynamic_cast<CurtainCouple *>(curtainShell.data());

    // Builds the group couple by the path the rules prescribe: class name, registered creator,
    // instance. The caller owns the result, must let it go before this fixture, and gets null if
    // no creator is known or it makes another class.
    std::unique_ptr<MechanicsCouple> mechanics(const SubgineryShell::Children &members)
    {
        // value() returns an empty creator for an unknown class name instead of failing, which is
        // why create is tested before it is called.
        const auto create = CoupleCreators::global().subgineries.value(
            subgineryCoupleRule(Bam::SubgineryType::Mechanics).className);
        SubgineryShell::Children list = members;
        SubgineryCouple *made = create ? create(mechanicsRecord.data(), list, &gateway) : nullptr;
        return std::unique_ptr<MechanicsCouple>(dynamic_cast<MechanicsCouple *>(made));
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. Each test builds its own session and objects, so the tests do not depend on
// their order.
class TestShadingOlder : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every data row, also after a failed check has left the function
    // early, so no options provider reaches the next one.
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // Without items every kind has its older object and couple, and both
    // groups theirs.
    void kindsAreComplete_data()
    {
        // Two rows have JSON on and still expect the older classes. Only the demo row also looks
        // at the enginery couples, since these are asked for under the Demo source alone.
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("tolvex");
        QTest::newRow("demo without JSON") << int(EntityOptions::Demo) << false << true;
        QTest::newRow("Nesk") << int(EntityOptions::Nesk) << true << true;
        QTest::newRow("MQTT with Zenkot") << int(EntityOptions::MQTT) << true << false;
    }
    void kindsAreComplete()
    {
        QFETCH(int, source);
        QFETCH(bool, json);
        QFETCH(bool, tolvex);
        OptionsScope scope(source, json, tolvex);
        // Read after the scope is set up, because current() has to reflect the row's source and
        // flags.
        const EntityOptions options = EntityOptions::current();
        // This list and the types below belong together by position: the class name at index i is
        // expected for the type at index i.
        const QStringList objects{"ShutterObject", "CurtainObject", "BlindObject"};
        const QVector<E::Enum> types{E::Shutter, E::Curtain, E::Blind};
        for (int i = 0; i < types.size(); ++i) {
            QCOMPARE(engineryRule(types[i], options).className, objects[i]);
            QVERIFY(EntityCreators::global().has(objects[i]));
            if (source == EntityOptions::Demo) {
                const QString couple = engineryCoupleRule(types[i], options).className;
                // The couple's name is derived from the object's, so "BlindObject" calls for
                // "BlindCouple". The registry check after it shows that the name leads to a
                // creator and is not just text.
                QCOMPARE(couple, QString(objects[i]).replace("Object", "Couple"));
                QVERIFY2(CoupleCreators::global().engineries.contains(couple), qPrintable(couple));
            }
        }
        // The groups' rules take no options, so object and couple are checked in every row,
        // whatever its source.
        for (auto type : {Bam::SubgineryType::Mechanics, Bam::SubgineryType::Shading}) {
            QVERIFY(EntityCreators::global().has(subgineryRule(type).className));
            QVERIFY(CoupleCreators::global().subgineries.contains(subgineryCoupleRule(type).className));
        }
    }

    // Every command is one or two bool variables true, one per delivery,
    // keyed by the entity's id; no channel changes.
    void commandsPostVariables_data()
    {
        // A blind's slats use the travel's indices plus ten. Its stop therefore posts 6 for the
        // travel and 16 for the slats, while a shutter, which has no slats, posts 6 alone.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Indexes>("indexes");
        QTest::newRow("blind open") << "blind" << "open" << Indexes{0};
        QTest::newRow("blind close") << "blind" << "close" << Indexes{3};
        QTest::newRow("blind stop") << "blind" << "stop" << Indexes{6, 16};
        QTest::newRow("blind rotateMinus") << "blind" << "rotateMinus" << Indexes{10};
        QTest::newRow("blind rotatePlus") << "blind" << "rotatePlus" << Indexes{13};
        QTest::newRow("curtain open") << "curtain" << "open" << Indexes{0};
        QTest::newRow("curtain close") << "curtain" << "close" << Indexes{3};
        QTest::newRow("shutter stop") << "shutter" << "stop" << Indexes{6};
        // The group has no position or end flags between its commands, so they lie two apart: 0, 2
        // and 4, against 0, 3 and 6 for a single drive.
        QTest::newRow("mechanics open") << "mechanics" << "open" << Indexes{0};
        QTest::newRow("mechanics close") << "mechanics" << "close" << Indexes{2};
        QTest::newRow("mechanics stop") << "mechanics" << "stop" << Indexes{4};
    }
    void commandsPostVariables()
    {
        QFETCH(QString, kind);
        QFETCH(QString, command);
        QFETCH(Indexes, indexes);
        OlderShades shades;
        EquipmentShell *object = shades.byKind(kind);
        QVERIFY(object);
        // The command is called by name, which also proves that it is reachable through the
        // meta-object. invokeMethod returns false for an unknown name, and here it runs the
        // command before it returns.
        QVERIFY(QMetaObject::invokeMethod(object, command.toLatin1().constData()));
        // Equal sizes rule out extra deliveries. Without this check the loop would look at the
        // expected ones only and miss a surplus variable at the end.
        QCOMPARE(shades.session.posted.size(), indexes.size());
        for (int i = 0; i < indexes.size(); ++i) {
            const auto &delivery = shades.session.posted.at(i);
            QCOMPARE(delivery.variables.size(), 1);
            QVERIFY(!delivery.request && !delivery.rawData);
            const Synchronizer::Variable &sent = delivery.variables.first();
            QCOMPARE(sent.key(), VariableManager::makeKey(object->id(), indexes.at(i)));
            QCOMPARE(sent.value().type(), quint8(Synchronizer::Value::Bool));
            QVERIFY(sent.value().toBool());
            // A command posted without this flag would have no effect, as the couples ignore
            // invalid variables; coupleCommands shows that with an invalid close.
            QVERIFY(sent.flags() & Synchronizer::VariableFlag::isValid);
        }
        // A command does not anticipate its outcome: the channel stays empty until a state has
        // been received.
        QCOMPARE(channel(object, "isStopped")->state(), StoreType::IsEmpty);
        // The older generation speaks through variables only, so no item may go out beside them.
        QVERIFY(shades.session.sent.isEmpty());
    }

    // Validity: the blind waits for its ten flags, a veil for opening,
    // closing and stopped only, the mechanics group for its three; the
    // positions never count. valid: after the valid indexes; then the
    // invalid index given (if any) leaves validAfter.
    void validity_data()
    {
        // The first row gives the blind's ten flags out of order, to show that only their
        // completeness counts. The row one flag short leaves out 17 and adds both numbers, which
        // must not make up for it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Indexes>("validIndexes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("invalidIndex");
        QTest::addColumn<bool>("validAfter");
        QTest::newRow("blind, ten flags in any order, then 15 invalid")
            << "blind" << Indexes{17, 12, 1, 15, 2, 4, 14, 5, 11, 7} << true << 15 << false;
        QTest::newRow("blind, positions only") << "blind" << Indexes{9, 19} << false << -1 << false;
        QTest::newRow("blind, one flag short") << "blind" << Indexes{1, 2, 4, 5, 7, 11, 12, 14, 15, 9, 19} << false
                                               << -1 << false;
        // A veil's indices 2 and 5, fully open and fully closed, are not among the awaited ones,
        // so an invalid 2 leaves the curtain valid. The shutter row with 4 shows the opposite for
        // an awaited index.
        QTest::newRow("curtain, 1 4 7, then 2 invalid") << "curtain" << Indexes{7, 4, 1} << true << 2 << true;
        QTest::newRow("shutter, 1 4 7, then 5 invalid") << "shutter" << Indexes{1, 4, 7} << true << 5 << true;
        QTest::newRow("shutter, then 4 invalid") << "shutter" << Indexes{1, 4, 7, 9} << true << 4 << false;
        QTest::newRow("mechanics, 1 3 5, then 3 invalid") << "mechanics" << Indexes{1, 3, 5} << true << 3 << false;
    }
    void validity()
    {
        QFETCH(QString, kind);
        QFETCH(Indexes, validIndexes);
        QFETCH(bool, valid);
        QFETCH(int, invalidIndex);
        QFETCH(bool, validAfter);
        OlderShades shades;
        // The group registers its indices only when activated. Without this call the variables
        // received below would not reach it and its rows would stay invalid.
        shades.mechanics->activate();
        EquipmentShell *object = shades.byKind(kind);
        QSignalSpy validChanges(object, &IEquipment::validChanged);
        QVERIFY(!object->isValid());
        for (int index : validIndexes) {
            // Indices 9 and 19 carry the position and the angle as numbers, all others are flags.
            // A bool under one of them would be reported as a wrong type.
            const bool number = index == 9 || index == 19;
            // The flags are sent as false on purpose: what makes the object valid is that a valid
            // value has arrived, not that it is true.
            receive(shades.session, variable(object->id(), index, number ? intValue(50) : boolValue(false)));
        }
        QCOMPARE(object->isValid(), valid);
        // One signal for the whole series: it comes with the last missing flag, not with each
        // variable that arrives.
        QCOMPARE(validChanges.count(), valid ? 1 : 0);
        if (invalidIndex >= 0) {
            receive(shades.session, variable(object->id(), invalidIndex, boolValue(true), false));
            QCOMPARE(object->isValid(), validAfter);
            // The second term adds a signal only if the validity turned over. The blind losing 15
            // ends at 1 + 1 = 2, the curtain with an invalid 2 stays at 1 + 0 = 1.
            QCOMPARE(validChanges.count(), (valid ? 1 : 0) + (valid != validAfter ? 1 : 0));
        }
        shades.mechanics->deactivate();
    }

    // What a reported state makes of the tests: a valid true only.
    void channelTests()
    {
        OlderShades shades;
        auto *blind = dynamic_cast<BlindObject *>(shades.blind.data());
        auto *curtain = dynamic_cast<CurtainObject *>(shades.curtain.data());
        QVERIFY(blind && curtain);
        // Channels that have received nothing are empty, and the tests answer false for them.
        QVERIFY(!blind->isMoving() && !blind->isOpeningNow() && !blind->isRotationStoppedNow());
        receive(shades.session, variable(olderBlindId, 14, boolValue(true)));
        // The slats turning alone are enough for isMoving. No travel flag has been received yet,
        // so this isolates the rotation's share.
        QVERIFY(blind->isRotatingPlusNow());
        QVERIFY(blind->isMoving());
        QVERIFY(!blind->isClosingNow());
        // The flag was true before. An invalid variable must end the motion in the object's eyes,
        // or it would go on showing a movement nobody reports any longer.
        receive(shades.session, variable(olderBlindId, 14, boolValue(true), false));
        QVERIFY(!blind->isMoving());
        receive(shades.session, variable(olderBlindId, 9, intValue(40)));
        QCOMPARE(blind->closenessLevel()->value(), QVariant(40));
        QCOMPARE(blind->closenessLevel()->state(), StoreType::IsValid);

        receive(shades.session, variable(olderCurtainId, 4, boolValue(true)));
        QVERIFY(curtain->isClosingNow() && curtain->isMoving());
        // Closing has to be taken back before closed is reported, otherwise isMoving below would
        // still be true because of index 4. Having reached an end does not count as moving.
        receive(shades.session, variable(olderCurtainId, 4, boolValue(false)));
        receive(shades.session, variable(olderCurtainId, 5, boolValue(true)));
        QVERIFY(curtain->isClosedNow());
        QVERIFY(!curtain->isMoving());
    }

    // A value of the wrong type is reported at warning level with its tag;
    // the channel keeps its value and the object still announces a state.
    // Indices without a channel are ignored silently.
    void wrongTypesAndOtherIndexes_data()
    {
        // The unit names the channel that must stay empty, and states is the number of
        // stateChanged signals: 1 for an index with a channel even if the type is wrong, 0 for an
        // index without one.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("asInt");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("states");
        QTest::addColumn<QStringList>("warnings");
        const QStringList wrong{"Wrong value type: 1"};
        QTest::newRow("blind int under 1") << "blind" << 1 << true << "isOpening" << 1 << wrong;
        QTest::newRow("blind bool under 19") << "blind" << 19 << false << "rotationAngle" << 1
                                             << QStringList{"Wrong value type: 2"};
        QTest::newRow("mechanics int under 3") << "mechanics" << 3 << true << "isClosed" << 1 << wrong;
        // In the ignored rows the unit is the channel most easily hit by mistake. Closing is
        // commanded under 3 and reported under 4, and a curtain's 14 would be closing if the
        // slats' ten were wrongly taken off.
        QTest::newRow("blind command index 3") << "blind" << 3 << false << "isClosing" << 0 << QStringList();
        QTest::newRow("blind reserved 8") << "blind" << 8 << false << "isStopped" << 0 << QStringList();
        QTest::newRow("curtain slats index 14") << "curtain" << 14 << false << "isClosing" << 0 << QStringList();
        QTest::newRow("mechanics command index 2") << "mechanics" << 2 << false << "isClosed" << 0 << QStringList();
    }
    void wrongTypesAndOtherIndexes()
    {
        QFETCH(QString, kind);
        QFETCH(int, index);
        QFETCH(bool, asInt);
        QFETCH(QString, unit);
        QFETCH(int, states);
        QFETCH(QStringList, warnings);
        OlderShades shades;
        EquipmentShell *object = shades.byKind(kind);
        QSignalSpy changed(object, &IEquipment::stateChanged);
        // Created after the fixture, so messages from building the objects are not captured and
        // the lists compare what process alone reports.
        MessageCapture messages;
        // Handed over directly: the object does not register these indices.
        object->process(variable(object->id(), index, asInt ? intValue(1) : boolValue(true)), false);
        // The whole list is compared, so rows with an empty list also prove that nothing is warned
        // about.
        QCOMPARE(messages.texts(QtWarningMsg), warnings);
        QCOMPARE(messages.count(QtCriticalMsg), 0);
        QCOMPARE(changed.count(), states);
        QCOMPARE(channel(object, unit.toLatin1())->state(), StoreType::IsEmpty);
    }

    // Curtains and shutters show the veil's meta-object; the interfaces
    // answer by their identifiers.
    void metaObjects()
    {
        OlderShades shades;
        for (EquipmentShell *veil : {shades.curtain.data(), shades.shutter.data()}) {
            // Curtain and shutter have no meta-object of their own, so the meta-object cannot tell
            // them apart. The checks below use dynamic_cast and the type instead.
            QCOMPARE(veil->metaObject(), &VeilObject::staticMetaObject);
            QVERIFY(veil->qt_metacast("Zenkot::JIFRLMotionEngineOld"));
            QVERIFY(!veil->qt_metacast("Zenkot::JIFRLRotationEngineOld"));
        }
        QVERIFY(dynamic_cast<CurtainObject *>(shades.curtain.data()));
        QVERIFY(!dynamic_cast<CurtainObject *>(shades.shutter.data()));
        QCOMPARE(qobject_cast<EngineryShell *>(shades.shutter.data())->type(), E::Shutter);
        // qt_metacast returns an untyped pointer, so the cast is right only if identifier and
        // interface belong together. Calling rotationAngle through it shows that the pointer
        // really leads to the interface's part of the object.
        auto *rotation = static_cast<Zenkot::JIFRLRotationEngineOld *>(
            shades.blind->qt_metacast("Zenkot::JIFRLRotationEngineOld"));
        QVERIFY(rotation);
        QCOMPARE(static_cast<QObject *>(rotation->rotationAngle()), channel(shades.blind.data(), "rotationAngle"));
        auto *mechanics = static_cast<Zenkot::JIFRLMotionMechanics *>(
            shades.mechanics->qt_metacast("Zenkot::JIFRLMotionMechanics"));
        QVERIFY(mechanics);
        QCOMPARE(static_cast<QObject *>(mechanics->isStopped()), channel(shades.mechanics.data(), "isStopped"));
        QCOMPARE(shades.mechanics->classId(), int(C::Mechanics));
    }

    // Objects register their state indices while used and no command
    // index; the mechanics group only once activated. Destroying an object
    // removes its registrations, so a variable for it reaches nothing.
    void registrations()
    {
        OlderShades shades;
        // Twelve indices: the ten flags that decide validity and the two numbers, 9 and 19. The
        // command indices 0, 3, 6, 10, 13 and 16 are left to the couple, which registers them
        // under the same id.
        QCOMPARE(registered(shades.session, olderBlindId), (Indexes{1, 2, 4, 5, 7, 9, 11, 12, 14, 15, 17, 19}));
        QCOMPARE(registered(shades.session, olderCurtainId), (Indexes{1, 2, 4, 5, 7, 9}));
        QCOMPARE(registered(shades.session, mechanicsId), Indexes());
        shades.mechanics->activate();
        QCOMPARE(registered(shades.session, mechanicsId), (Indexes{1, 3, 5}));
        shades.mechanics->deactivate();
        QCOMPARE(registered(shades.session, mechanicsId), Indexes());

        // The first call already returns 2 because the fixture's blind counts one use from being
        // made. The registrations depend on this count, not on a single call.
        QCOMPARE(shades.blind->subscribe(), 2);
        QCOMPARE(shades.blind->subscribe(), 3);
        QCOMPARE(shades.blind->unsubscribe(), 2);
        QCOMPARE(shades.blind->unsubscribe(), 1);
        // One use is left, so all twelve registrations must still be there. Only the step to 0
        // below removes them.
        QCOMPARE(registered(shades.session, olderBlindId).size(), 12);
        QCOMPARE(shades.blind->unsubscribe(), 0);
        QCOMPARE(registered(shades.session, olderBlindId), Indexes());
        // Takes the blind back into use, so that destroying it has registrations to remove. At a
        // count of 0 the check after the reset would hold whatever the destructor did.
        shades.blind->subscribe();

        // A reload: the old blind goes, a new one takes its id.
        shades.blind.reset();
        QCOMPARE(registered(shades.session, olderBlindId), Indexes());
        // No object is registered for the id at this moment. The variable has to pass without
        // touching the destroyed blind.
        receive(shades.session, variable(olderBlindId, 4, boolValue(true)));
        QSharedPointer<EngineryShell> again{makeObject(*shades.blindRecord, &shades.session)};
        QCOMPARE(registered(shades.session, olderBlindId).size(), 12);
        // Reaching the new object under the old id proves that the removal above did not block the
        // key for a later registration.
        receive(shades.session, variable(olderBlindId, 1, boolValue(true)));
        QVERIFY(dynamic_cast<BlindObject *>(again.data())->isOpeningNow());
    }

    // On a Tolvex broker the activated mechanics group asks for its state
    // topics; elsewhere it only registers its variables.
    void mechanicsTopics_data()
    {
        // Both conditions are needed: MQTT without Tolvex asks for no topics, and neither does the
        // demo source even with the Tolvex flag set.
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("topics");
        QTest::newRow("MQTT with Tolvex") << int(EntityOptions::MQTT) << true << true;
        QTest::newRow("MQTT with Zenkot") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("demo") << int(EntityOptions::Demo) << true << false;
    }
    void mechanicsTopics()
    {
        QFETCH(int, source);
        QFETCH(bool, tolvex);
        QFETCH(bool, topics);
        OptionsScope scope(source, false, tolvex);
        RecordingManager session;
        // The test keeps its own pointer beside the session's, so it can still read the recorded
        // topics after the group has let them go.
        auto recording = QSharedPointer<RecordingTopics>::create();
        session.topics = recording;
        const auto groupRecord = subgineryRecord(mechanicsId, "Mechanics");
        MechanicsObject group(groupRecord.data(), {}, &session);
        group.activate();
        QCOMPARE(registered(session, mechanicsId), (Indexes{1, 3, 5}));
        // Deactivated before the comparison, since the checks below need both halves: what was
        // asked for and what was given back.
        group.deactivate();
        QCOMPARE(recording->subscribed.isEmpty(), !topics);
        // What was subscribed must be unsubscribed again, topic by topic and in the same order. In
        // the rows without topics both lists are empty.
        QCOMPARE(recording->unsubscribed, recording->subscribed);
        if (topics)
            QCOMPARE(recording->subscribed, QStringList{"Tolvex/State/-1/Location/506/Mechanics/#"});
    }

    // The couples register their command indices, reserved ones included.
    void coupleRegistrations()
    {
        OlderCouples couples;
        QVERIFY(couples.blind && couples.curtain);
        QCOMPARE(registered(couples.gateway, olderBlindId), (Indexes{0, 3, 6, 8, 10, 13, 16, 18}));
        QCOMPARE(registered(couples.gateway, olderCurtainId), (Indexes{0, 3, 6, 8}));
        // Unlike the mechanics object, the couple needs no activation: its indices are registered
        // as soon as it has been made.
        auto mechanics = couples.mechanics({});
        QVERIFY(mechanics);
        QCOMPARE(registered(couples.gateway, mechanicsId), (Indexes{0, 2, 4}));
        QVERIFY(couples.blind->qt_metacast("EngineFacility2"));
        QVERIFY(couples.curtain->qt_metacast("EngineFacility"));
    }

    // Commands act on the index of a valid variable, whatever its value;
    // reserved and state indices, and invalid variables, do nothing.
    void coupleCommands_data()
    {
        // Motion and rotation are the engine states expected right after the command, 0 standing
        // for an engine at rest. A fresh blind rests at its open end with the slats at the minus
        // end.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("motion");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QStringList>("posted");
        // The fully open flag is not among these lines. It is withdrawn with the first step of the
        // travel, not with the command, and these checks run before any step.
        QTest::newRow("close") << 3 << true << true << int(LoopbackEngine::Up) << 0 << QStringList{"7 false", "4 true"};
        QTest::newRow("close with false") << 3 << true << false << int(LoopbackEngine::Up) << 0
                                          << QStringList{"7 false", "4 true"};
        QTest::newRow("invalid close") << 3 << false << true << 0 << 0 << QStringList();
        // There is nowhere to go, so nothing moves and nothing is posted. The command still counts
        // as handled, and the test expects its stateChanged signal.
        QTest::newRow("open at the open end") << 0 << true << true << 0 << 0 << QStringList();
        QTest::newRow("rotateMinus at the minus end") << 10 << true << true << 0 << 0 << QStringList();
        // The slats' lines mirror the travel's with ten added: 17 and 14 in place of 7 and 4.
        QTest::newRow("rotatePlus") << 13 << true << true << 0 << int(LoopbackEngine::Up)
                                    << QStringList{"17 false", "14 true"};
        QTest::newRow("reserved 8") << 8 << true << true << 0 << 0 << QStringList();
        QTest::newRow("reserved 18") << 18 << true << true << 0 << 0 << QStringList();
    }
    void coupleCommands()
    {
        QFETCH(int, index);
        QFETCH(bool, valid);
        QFETCH(bool, value);
        QFETCH(int, motion);
        QFETCH(int, rotation);
        QFETCH(QStringList, posted);
        OlderCouples couples;
        QSignalSpy changed(couples.blind, &IEquipment::stateChanged);
        receive(couples.gateway, variable(olderBlindId, index, boolValue(value), valid));
        QCOMPARE(int(couples.blind->motionEngine()->state()), motion);
        QCOMPARE(int(couples.blind->rotationEngine()->state()), rotation);
        QCOMPARE(postedOf(couples.gateway, olderBlindId), posted);
        // Handled means that the couple acted on the index, not that an engine moved. Of the rows,
        // only the invalid close and the reserved 8 and 18 are not handled.
        const bool handled = valid && index != 8 && index != 18;
        QCOMPARE(changed.count(), handled ? 1 : 0);
        // The signal's second argument carries the id of the request that caused the change. A
        // variable has none, so it must be empty here, unlike in groupCouple, where an item's id
        // is passed on.
        if (handled)
            QCOMPARE(changed.at(0).at(1).toByteArray(), QByteArray());
    }

    // A stop halts at once, also 100 ms into a motion, and its states are
    // posted with it; an open with the value false reverses a close.
    void coupleStopAndReverse()
    {
        OlderCouples couples;
        LoopbackEngine *engine = couples.curtain->motionEngine();
        receive(couples.gateway, variable(olderCurtainId, 3, boolValue(true)));
        // Short enough to stop before the first step: the lines below contain no position and the
        // value is still 0 at the end.
        QTest::qWait(100);
        receive(couples.gateway, variable(olderCurtainId, 6, boolValue(true)));
        QCOMPARE(engine->state(), LoopbackEngine::Stop);
        // The curtain has not left the open end, so the stop reports 2 as true again along with 7,
        // although no "2 false" came before it.
        QCOMPARE(postedOf(couples.gateway, olderCurtainId),
                 (QStringList{"7 false", "4 true", "4 false", "2 true", "7 true"}));
        // Gives a step that was already under way time to arrive. The value must stay 0, so the
        // stop has to cancel the step and not just change the state.
        QTest::qWait(300);
        QCOMPARE(engine->value(), 0);

        couples.gateway.clear();
        receive(couples.gateway, variable(olderCurtainId, 3, boolValue(true)));
        // Waits for the first step so that the open has a way back. At 0 it would find the curtain
        // at its end and move nothing.
        QTRY_COMPARE_WITH_TIMEOUT(engine->value(), 1, 2000);
        receive(couples.gateway, variable(olderCurtainId, 0, boolValue(false)));
        QCOMPARE(engine->state(), LoopbackEngine::Down);
        // The first four lines belong to the close: "7 false", "4 true", "2 false" and "9 1". The
        // reversal then goes straight from closing to opening without reporting a stop in between.
        QCOMPARE(postedOf(couples.gateway, olderCurtainId).mid(4),
                 (QStringList{"4 false", "1 true"}));
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), LoopbackEngine::Stop, 2000);
        // Six lines are past, four of the close and two of the reversal. At the end the position
        // comes first, then opening is withdrawn, and only then are open and stopped reported.
        QCOMPARE(postedOf(couples.gateway, olderCurtainId).mid(6), (QStringList{"9 0", "1 false", "2 true", "7 true"}));
        // The snapshot of a curtain back at the open end.
        QCOMPARE(linesOf(couples.curtain->stateVariables()),
                 (QStringList{"1 false", "2 true", "4 false", "5 false", "7 true", "9 0"}));
    }

    // The one full travel: the blind closes on its command, the mechanics
    // group closes the curtain with it, the slats turn plus at once. Every
    // state and every step is posted in order, and the snapshots then
    // describe the ends reached.
    void fullTravel()
    {
        OlderCouples couples;
        auto mechanics = couples.mechanics({couples.blindShell, couples.curtainShell});
        QVERIFY(mechanics);
        QCOMPARE(mechanics->members().size(), 2);
        QCOMPARE(linesOf(couples.blind->stateVariables()),
                 (QStringList{"1 false", "2 true", "4 false", "5 false", "7 true", "9 0", "11 false", "12 true",
                              "14 false", "15 false", "17 true", "19 -90"}));
        // The group counts as open because both members are; it has no position of its own to
        // report.
        QCOMPARE(linesOf(mechanics->stateVariables()), (QStringList{"1 true", "3 false", "5 true"}));

        QSignalSpy groupChanged(mechanics.get(), &IEquipment::stateChanged);
        receive(couples.gateway, variable(olderBlindId, 3, boolValue(true)));
        receive(couples.gateway, variable(mechanicsId, 2, boolValue(true)));
        receive(couples.gateway, variable(olderBlindId, 13, boolValue(true)));
        // Of the three commands only the one to the group itself announces a state on it. Those
        // sent to the blind change what the group reports but raise no signal.
        QCOMPARE(groupChanged.count(), 1);
        QCOMPARE(couples.curtain->motionEngine()->state(), LoopbackEngine::Up);
        // Neither open nor stopped any more, although no member has taken a step yet: a member
        // under way is enough to withdraw both.
        QCOMPARE(linesOf(mechanics->stateVariables()), (QStringList{"1 false", "3 false", "5 false"}));
        // What is posted and in which order is checked here, not the pace.
        TestSupport::HurriedDrives hurried({couples.blind->motionEngine(), couples.blind->rotationEngine(),
                                            couples.curtain->motionEngine()});
        // All three engines are awaited because they finish apart: the travels take 100 steps
        // each, the slats 180.
        QTRY_VERIFY_WITH_TIMEOUT(couples.blind->motionEngine()->state() == LoopbackEngine::Stop
                                     && couples.blind->rotationEngine()->state() == LoopbackEngine::Stop
                                     && couples.curtain->motionEngine()->state() == LoopbackEngine::Stop,
                                 fullTravelMs);

        QStringList travel;
        QStringList slats;
        // Travel and slats run at the same time, so how their lines interleave depends on timing.
        // Splitting them at index 10 leaves two series whose order is fixed: "9 1" goes to travel,
        // "19 -89" to slats.
        for (const QString &line : postedOf(couples.gateway, olderBlindId))
            (line.section(' ', 0, 0).toInt() < 10 ? travel : slats) << line;
        QStringList expected{"7 false", "4 true", "2 false"};
        // Three lines lead in, 100 positions follow and three lines close, 106 in all. The 0 is
        // missing because only steps are posted, not the starting position.
        expected << positions(9, 1, 100) << "4 false" << "5 true" << "7 true";
        QCOMPARE(travel, expected);
        expected = QStringList{"17 false", "14 true", "12 false"};
        // From -90 the first step reaches -89, so the 180 steps run from there to 90.
        expected << positions(19, -89, 90) << "14 false" << "15 true" << "17 true";
        QCOMPARE(slats, expected);
        // The group posts only what changes in its summary, not the members' steps. It becomes
        // closed and stopped once, when the last member has arrived.
        QCOMPARE(postedOf(couples.gateway, mechanicsId), (QStringList{"1 false", "5 false", "3 true", "5 true"}));

        QCOMPARE(linesOf(couples.blind->stateVariables()),
                 (QStringList{"1 false", "2 false", "4 false", "5 true", "7 true", "9 100", "11 false", "12 false",
                              "14 false", "15 true", "17 true", "19 90"}));
        QCOMPARE(linesOf(mechanics->stateVariables()), (QStringList{"1 false", "3 true", "5 true"}));
    }

    // The group's commands are not gated by its states: open while all are
    // open moves nothing, a stop stops the members that move.
    void mechanicsCommands()
    {
        OlderCouples couples;
        auto mechanics = couples.mechanics({couples.blindShell, couples.curtainShell});
        QSignalSpy changed(mechanics.get(), &IEquipment::stateChanged);
        receive(couples.gateway, variable(mechanicsId, 0, boolValue(true)));
        // The command is announced although both members are already open; the next line shows
        // that nothing at all was posted, neither for the group nor for a member.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(couples.gateway.posted.size(), 0);

        // Moves the members off the open end through their engines, not by a group command. The
        // count of the group's signals stays at 1 and the next open has two steps to go.
        for (LoopbackEngine *engine : {couples.blind->motionEngine(), couples.curtain->motionEngine()})
            engine->setTarget(QUuid(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(couples.blind->motionEngine()->state() == LoopbackEngine::Stop
                                     && couples.curtain->motionEngine()->state() == LoopbackEngine::Stop,
                                 3000);
        receive(couples.gateway, variable(mechanicsId, 0, boolValue(true)));
        QCOMPARE(couples.blind->motionEngine()->state(), LoopbackEngine::Down);
        QCOMPARE(couples.curtain->motionEngine()->state(), LoopbackEngine::Down);
        // The group's commands concern the travel only, so the blind's slats must not turn with
        // it.
        QCOMPARE(couples.blind->rotationEngine()->state(), LoopbackEngine::Stop);
        // Drops the lines of the trip to 2 and of the start back, so that the lists below show
        // what the stop alone posts.
        couples.gateway.clear();
        receive(couples.gateway, variable(mechanicsId, 4, boolValue(true)));
        QCOMPARE(couples.blind->motionEngine()->state(), LoopbackEngine::Stop);
        QCOMPARE(couples.curtain->motionEngine()->state(), LoopbackEngine::Stop);
        // The curtain halts short of its end, at 2, so there is no "2 true" here as there was for
        // the stop at 0 in coupleStopAndReverse.
        QCOMPARE(postedOf(couples.gateway, olderCurtainId), (QStringList{"1 false", "7 true"}));
        // Half way the group is neither open nor closed, before the stop and after it, so only the
        // stopped flag changes.
        QCOMPARE(postedOf(couples.gateway, mechanicsId), QStringList{"5 true"});
        // One signal for each valid command sent to the group: open, open again and stop. Setting
        // the engines' targets directly added none.
        QCOMPARE(changed.count(), 3);

        // An invalid command and an index that is no command do nothing.
        receive(couples.gateway, variable(mechanicsId, 2, boolValue(true), false));
        // Handed over directly because the couple does not register index 1, a state index; the
        // session's routing would not bring it here.
        mechanics->process(variable(mechanicsId, 1, boolValue(true)), false);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(couples.curtain->motionEngine()->state(), LoopbackEngine::Stop);

        // Without members: not opened, not closed, stopped.
        auto empty = couples.mechanics({});
        // With no member left to be open or closed both flags are false, so an empty group does
        // not pass as open and closed at once.
        QCOMPARE(linesOf(empty->stateVariables()), (QStringList{"1 false", "3 false", "5 true"}));
        QSignalSpy emptyChanged(empty.get(), &IEquipment::stateChanged);
        // The first group is still alive under the same id on the same gateway, so the command
        // goes to the empty one directly and not through the shared keys.
        empty->process(variable(mechanicsId, 2, boolValue(true)), false);
        QCOMPARE(emptyChanged.count(), 1);
    }

    // The group couple over both generations: two curtains and a blind of
    // the newer one, a shutter of the older one, and a lamp that is no
    // member. Motion reaches every member, rotation the blind only; each
    // member reports for itself with the null id; only set items act.
    void groupCouple()
    {
        // JSON is on here, unlike in the other couple tests, because the newer couples are spoken
        // to with items.
        OptionsScope scope(EntityOptions::Demo, true, false);
        RecordingManager gateway;
        EngineryShell::Providers none;
        const auto first = engineryRecord(51, E::Curtain);
        const auto second = engineryRecord(52, E::Curtain);
        const auto blindRecord = engineryRecord(53, E::Blind);
        const auto shutterRecord = engineryRecord(54, E::Shutter);
        const auto lampRecord = record<Bam::Enginery>(entityJson(55, "SwitchingLight"));
        // The couples are created by class and not through the rules, which choose a class by the
        // options in force. Only so can one group hold both generations.
        auto curtain1 = QSharedPointer<CurtainCouple_>::create(first.data(), none, &gateway);
        auto curtain2 = QSharedPointer<CurtainCouple_>::create(second.data(), none, &gateway);
        auto blind = QSharedPointer<BlindCouple_>::create(blindRecord.data(), none, &gateway);
        auto shutter = QSharedPointer<ShutterCouple>::create(shutterRecord.data(), none, &gateway);
        auto lamp = QSharedPointer<TestCouple>::create(lampRecord.data(), none, &gateway);
        const auto groupRecord = ShadingTesting::groupRecord(olderGroupId, olderLocationId);
        // The lamp stands between real members on purpose: the group must leave it out without
        // losing those after it or changing their order.
        const SubgineryShell::Children members{curtain1, lamp, blind, curtain2, shutter};
        ShadingCouple group(groupRecord.data(), members, &gateway);
        QCOMPARE(group.members().size(), 4);
        QVERIFY(group.qt_metacast("Zenkot::JILbkShadingEngine"));
        const QVector<LoopbackEngine *> travel{curtain1->motionEngine(), curtain2->motionEngine(),
                                               blind->motionEngine(), shutter->motionEngine()};
        // Builds an item for the group and delivers it like one from a client. Any class id other
        // than Shading_Motion makes a rotation payload, so the code must belong to the class
        // given.
        const auto command = [&](Zenkot::Action::Enum action, int classId, int code) {
            Zenkot::SynDataBase *payload =
                classId == C::Shading_Motion
                    ? static_cast<Zenkot::SynDataBase *>(new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                        Zenkot::MotionShadingCommand::Enum(code), QString()))
                    : new Zenkot::EnumData<Zenkot::RotationShadingCommand::Enum>(
                        Zenkot::RotationShadingCommand::Enum(code), QString());
            auto *sent = item(action, group.devId(), classId, payload);
            // Taken before delivery, so that the returned key does not depend on what becomes of
            // the item afterwards.
            const QUuid key = sent->requestId();
            deliver(gateway, sent);
            return key;
        };
        QSignalSpy changed(&group, &IEquipment::stateChanged);

        // A get moves nothing, and is acknowledged.
        command(Zenkot::Action::get, C::Shading_Motion, int(Zenkot::MotionShadingCommand::Close));
        QCOMPARE(gateway.acked.size(), 1);
        for (LoopbackEngine *engine : travel)
            QCOMPARE(engine->state(), LoopbackEngine::Stop);
        // An acknowledgement alone does not mean that anything happened: the get carried a Close,
        // yet no state is announced.
        QCOMPARE(changed.count(), 0);

        const QUuid close = command(Zenkot::Action::set, C::Shading_Motion, int(Zenkot::MotionShadingCommand::Close));
        QCOMPARE(gateway.acked.size(), 2);
        // The acknowledgement must name this very request, as a client matches its answer by the
        // id.
        QCOMPARE(gateway.acked.last()->requestId(), close);
        QCOMPARE(gateway.acked.last()->address()->classId, int(C::Shading_Motion));
        for (LoopbackEngine *engine : travel)
            QCOMPARE(engine->state(), LoopbackEngine::Up);
        QCOMPARE(blind->rotationEngine()->state(), LoopbackEngine::Stop);
        QCOMPARE(changed.count(), 1);
        // The group's signal carries the id of the request that set it off, while the members' own
        // reports further down go out with a null id.
        QCOMPARE(changed.at(0).at(1).toByteArray(), close.toByteArray());
        // In the members' order.
        QCOMPARE(states(gateway),
                 (QStringList{R"(1110201 "Closing")", R"(1110301 "Closing")", R"(1110201 "Closing")"}));
        for (const auto &sent : qAsConst(gateway.sent))
            QVERIFY(sent->requestId().isNull());
        // The older shutter takes part in the same group command but answers in its own way, with
        // the lines a single older drive posts on a close.
        QCOMPARE(postedOf(gateway, 54), (QStringList{"7 false", "4 true"}));
        QVERIFY(!lamp->isOn());

        // Stop halts them all at once; CW then turns only the blind's slats.
        command(Zenkot::Action::set, C::Shading_Motion, int(Zenkot::MotionShadingCommand::Stop));
        for (LoopbackEngine *engine : travel)
            QCOMPARE(engine->state(), LoopbackEngine::Stop);
        // Brings the slats to -8800 first so that CW finds them with room to turn down. The target
        // is set on the engine itself and so adds no signal to the group's count.
        blind->rotationEngine()->setTarget(QUuid(), -8800);
        // The slats have to be at rest before the command. Otherwise the state checked next could
        // stem from this preparing move.
        QTRY_COMPARE_WITH_TIMEOUT(blind->rotationEngine()->state(), LoopbackEngine::Stop, 3000);
        command(Zenkot::Action::set, C::Shading_Rotation, int(Zenkot::RotationShadingCommand::CW));
        QCOMPARE(blind->rotationEngine()->state(), LoopbackEngine::Down);
        for (LoopbackEngine *engine : travel)
            QCOMPARE(engine->state(), LoopbackEngine::Stop);
        // The group keeps the last rotation command it was given, which it can report even though
        // only one member has slats.
        QCOMPARE(group.rotation(), Zenkot::RotationShadingCommand::CW);
        // Close, stop and CW make three. The get before them and the direct move of the slats are
        // not counted.
        QCOMPARE(changed.count(), 3);

        // A group without shading members answers and announces only.
        RecordingManager bare;
        const auto bareRecord = ShadingTesting::groupRecord(olderGroupId + 1, olderLocationId + 1);
        // The lamp is the only child, so after filtering the group has no members. A session of
        // its own keeps the recordings of the first group out of the checks.
        ShadingCouple empty(bareRecord.data(), {lamp}, &bare);
        QSignalSpy emptyChanged(&empty, &IEquipment::stateChanged);
        auto *sent = item(Zenkot::Action::set, empty.devId(), C::Shading_Motion,
                          new Zenkot::EnumData<Zenkot::MotionShadingCommand::Enum>(
                              Zenkot::MotionShadingCommand::Open, QString()));
        deliver(bare, sent);
        QCOMPARE(bare.acked.size(), 1);
        QCOMPARE(emptyChanged.count(), 1);
        // The command is acknowledged and announced, but without members there is no state to
        // send, neither as an item nor as a variable.
        QVERIFY(bare.sent.isEmpty() && bare.posted.isEmpty());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestShadingOlder)
#include "tst_shadingolder.moc"
