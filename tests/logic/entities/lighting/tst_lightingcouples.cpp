// The demo lamps and sensors (couples) against a recording session: their
// start values, how they answer commands in both protocols, the journal and
// the state they report.
#include "lightingtesting.h"

#include "bam/history/journal.h"
#include "bam/root.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/lbkcreators.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/dimminglightcouple.h"
#include "logic/entities/lighting/dynamiclightcouple.h"
#include "logic/entities/lighting/emergencyunitcouple.h"
#include "logic/entities/lighting/rgblightcouple.h"
#include "logic/entities/lighting/rgbwlightcouple.h"
#include "logic/entities/lighting/sensorcouples.h"
#include "logic/entities/lighting/tunablewhitelightcouple.h"
#include "logic/entities/loopback/historylbkresource.h"

#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace LightingTesting;
using TestSupport::MessageCapture;

// Lets the enum travel in a QVariant, which QTest::addColumn<Protocol> and QFETCH in
// emergencyTests need. The macro has to stand outside any namespace and ahead of the first use of
// the type.
Q_DECLARE_METATYPE(LightingTesting::Protocol)

namespace {

// The one id shared by the record, the set items and the variable keys. Couple::sent() and
// lampItems() recognise the lamp's items by it.
const int coupleLampId = 7;
// Must differ from coupleLampId, since items are told apart by the address id alone.
const int projectId = 99;

// Attributes of a dimmable lamp. Only the level limits vary; the colour range stays 2700 to 6500,
// which is what the temperature checks below rely on.
QJsonObject limits(int lower, int upper)
{
    return {{"power", 40}, {"lowerLimit", lower}, {"upperLimit", upper}, {"positionCount", 18},
            {"warmestColor", 2700}, {"coolestColor", 6500}};
}

// Indexes run from 0 and numbers from 1, so scenarios(5) ends at index 4, the highest level a
// DynamicLight can take. With count 0 the object still holds an empty list and is therefore not
// empty itself, so lampRecord() still writes the attributes.
QJsonObject scenarios(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"index", i}, {"number", i + 1}, {"name", QString::number(i)}, {"color", "#ffffff"}});
    return {{"scenarios", list}};
}

// A couple of the kind, built by the process-wide couple table with a
// history couple of its own.
struct Couple
{
    // Install the ProtocolScope before constructing one of these: which handlers the couple
    // registers depends on the options in force at that moment, as coupleProtocol shows.
    Couple(const QString &type, const QJsonObject &attributes = {}, const QString &recipe = QString())
        : record(lampRecord(coupleLampId, type, attributes, recipe))
        , history(new HistoryCouple(projectId, "History", &manager))
    {
        // The table is keyed by the kind with "Couple" appended, so "DimmingLight" is looked up as
        // "DimmingLightCouple". An unknown key gives an empty function; couple then stays null,
        // and so does the result of as().
        const auto create = CoupleCreators::global().journalingEngineries.value(type + QStringLiteral("Couple"));
        if (create) {
            ProviderList providers;
            couple.reset(create(record.data(), providers, &manager, history));
        }
        // Drops whatever was sent during construction, so that a test sees only the answers to its
        // own commands.
        manager.clear();
    }

    // Null when the couple is of another class or was not built. The tests dereference the result
    // directly, so T has to match the kind passed to the constructor.
    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(couple.data());
    }
    // What the lamp sent (not the journal's live copies).
    QStringList sent() const
    {
        // A second manager serves as a filtered copy, so that traffic() can format it like any
        // other. Items without an address are left out.
        RecordingManager lamp;
        for (const auto &item : manager.sent) {
            if (item->address() && item->address()->id == coupleLampId)
                lamp.sent.append(item);
        }
        // Variables are taken over unfiltered; traffic() prints just the low byte of their key, so
        // the entity id does not show in the lines.
        lamp.posted = manager.posted;
        return traffic(lamp);
    }
    // The index has a meaning per kind of lamp: 4 switches a SwitchingLight off but is the
    // reported level of a DimmingLight, and 7 is a level for the dimmer but a switch for the
    // tunable white lamp.
    void command(int index, const Synchronizer::Value &value, bool valid = true)
    {
        deliver(manager, coupleLampId, index, value, valid);
    }
    // A set item of classId as a client would send it.
    template<typename T>
    QUuid set(int classId, const T &value)
    {
        // T fixes the payload type and has to suit the class id, for instance quint8 for the level
        // 1010202 and bool for the presence state 1010601.
        QExplicitlySharedDataPointer<Zenkot::SynItem> item(
            Zenkot::makeSetItem<T>(value, new Zenkot::Address(coupleLampId, classId)));
        // The two times bracket the handling, which lets ahead() check a stamp without a guessed
        // tolerance. Each set overwrites them, so stamps must be checked before the next one.
        before = QDateTime::currentDateTime();
        manager.variableManager()->receiveSynItem(*item);
        after = QDateTime::currentDateTime();
        return item->requestId();
    }
    // Whether a reply to the last set was stamped ms ahead of its handling.
    bool ahead(const QDateTime &stamp, qint64 ms) const
    {
        // If the set was handled between 0 and 3 ms, a stamp 40 ms ahead has to lie between 40 and
        // 43 ms.
        return stamp >= before.addMSecs(ms) && stamp <= after.addMSecs(ms);
    }
    int journalSize() const { return history->resource()->records().size(); }
    QJsonValue lastJournalValue() const
    {
        // The cast is unchecked and last() needs an entry, so call this only after a command that
        // is journalled as an equipment record; a light reading, for one, is not.
        const auto *data =
            static_cast<const Bam::JournalEquipmentRecordData *>(history->resource()->records().last()->data());
        return data->data.value("value");
    }

    // The declaration order matters. The manager is built first because history takes its address,
    // and the couple, declared last, is destroyed first, while the record, history and manager it
    // was given still exist.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QSharedPointer<HistoryCouple> history;
    QDateTime before;
    QDateTime after;
    QScopedPointer<EngineryCouple> couple;
};

// The lamp's items with their request ids and stamps.
struct Sent
{
    int classId;
    QUuid request;
    QDateTime stamp;
};

// Applies the same filter as Couple::sent(), and traffic() lists items before variables, so in the
// item protocol entry n here belongs to line n there.
QVector<Sent> lampItems(const RecordingManager &manager)
{
    QVector<Sent> items;
    for (const auto &item : manager.sent) {
        if (item->address() && item->address()->id == coupleLampId)
            items.append({item->address()->classId, item->requestId(), item->timestamp});
    }
    return items;
}

} // namespace

// Each test builds fresh couples under a protocol scope, sends commands through the manager and
// compares the recorded lines. The recurring clear() calls separate the steps: without them a
// comparison would also see the answers to earlier commands.
class TestLightingCouples : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot after each test function and each data row, so an options provider
    // cannot leak into the next one.
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // Start values drawn from the demo source, kept within the limits.
    void demoValues()
    {
        ProtocolScope scope(Protocol::Variables);
        // The start values vary from draw to draw, so one round could meet the ranges by luck;
        // forty give an outlier a chance to show.
        for (int i = 0; i < 40; ++i) {
            Couple dimmer("DimmingLight", limits(10, 95));
            const uint level = dimmer.as<DimmingLightCouple>()->currentLevel();
            // The upper limit of 95 narrows the range: the RgbwLight below, built without limits,
            // may start anywhere from 90 to 100.
            QVERIFY2(level >= 90 && level <= 95, qPrintable(QString::number(level)));
            QVERIFY(dimmer.couple->isOn());

            Couple dynamic("DynamicLight", scenarios(5));
            const uint index = dynamic.as<DynamicLightCouple>()->currentLevel();
            // Index 0 means off, so a lamp with scenarios 0 to 4 has to start between 1 and 4.
            QVERIFY(index >= 1 && index <= 4);

            Couple rgbw("RgbwLight", {}, "Rgbw");
            const QRGBWData value = rgbw.as<RgbwLightCouple>()->current();
            QVERIFY(value.level() >= 90 && value.level() <= 100);
            QVERIFY(value.white() >= 128 && value.white() <= 255);
            for (int channel : {value.color().red(), value.color().green(), value.color().blue()})
                QVERIFY(channel >= 128 && channel <= 255);
            QVERIFY(rgbw.couple->isOn());

            Couple white("TunableWhiteLight", limits(10, 95));
            const int temperature = white.as<TunableWhiteLightCouple>()->currentTemperature();
            QVERIFY(temperature >= 2700 && temperature <= 6500);

            // The temporary couple lives until the end of this statement, so the number is copied
            // out and no pointer to the couple is kept.
            const int charge = Couple("EmergencyUnit").as<EmergencyUnitCouple>()->chargeLevelValue();
            QVERIFY(charge >= 0 && charge <= 10000);
        }
        // With both limits at 100 the level can only be 100, which is also the lower limit, and a
        // level at the lower limit counts as off.
        QVERIFY(!Couple("DimmingLight", limits(100, 100)).couple->isOn());
        QVERIFY(Couple("SwitchingLight").couple->isOn());
        QVERIFY(!Couple("LightSensor").couple->isOn());
        // Fewer than two scenarios: off at index 0, and it stays there.
        for (int count : {0, 1}) {
            Couple few("DynamicLight", scenarios(count));
            QVERIFY(!few.couple->isOn());
            // Index 3 lies beyond the list for both counts, so the request is ignored.
            few.as<DynamicLightCouple>()->setIndex(3, QUuid());
            QCOMPARE(few.as<DynamicLightCouple>()->currentLevel(), 0u);
        }
    }

    // The dimmer's commands in the variable protocol.
    void dimmerVariables()
    {
        ProtocolScope scope(Protocol::Variables);
        Couple lamp("DimmingLight", limits(10, 95));
        auto *dimmer = lamp.as<DimmingLightCouple>();
        // Counts from here on, so the total further down includes the commands whose messages are
        // cleared.
        QSignalSpy changed(dimmer, &IEquipment::stateChanged);
        // Moves the level away from the upper limit. Switching on later gives 95 and not 60, which
        // shows that the lamp goes to its upper limit and not back to its last level.
        lamp.command(3, intValue(60));
        lamp.manager.clear();
        lamp.command(1, boolValue(true));
        QCOMPARE(lamp.sent(), (QStringList{"#2 false", "#4 0"}));
        lamp.manager.clear();
        lamp.command(0, boolValue(true));
        QCOMPARE(lamp.sent(), (QStringList{"#2 true", "#4 95"}));
        lamp.manager.clear();
        lamp.command(5, boolValue(true)); // already on: the level only
        QCOMPARE(lamp.sent(), QStringList{"#4 95"});
        lamp.manager.clear();
        // Sends nothing, as the comparison after the next command shows: it holds the two lines of
        // switching off and no "#4 95" before them.
        lamp.command(7, intValue(95)); // the current level
        lamp.command(3, intValue(10)); // at the lower limit: off
        QCOMPARE(lamp.sent(), (QStringList{"#2 false", "#4 0"}));
        // One signal for each of the six commands so far, including the two that left the state as
        // it was (on while on, and 95 while at 95).
        QCOMPARE(changed.count(), 6);

        // Invalid, unknown and state indexes: no change, no signal.
        lamp.manager.clear();
        lamp.command(0, boolValue(true), false);
        lamp.command(8, boolValue(true));
        lamp.command(4, intValue(50));
        QVERIFY(lamp.sent().isEmpty());
        QCOMPARE(changed.count(), 6);
        {
            // The block ends the capture right after the one command whose warning is expected.
            MessageCapture capture;
            lamp.command(7, boolValue(true));
            QCOMPARE(capture.count(QtWarningMsg, "Wrong value type: 2"), 1);
        }
        QVERIFY(lamp.sent().isEmpty());
        // A value of the wrong type sends nothing but still raises stateChanged, unlike the
        // invalid and unknown ones above, hence 7 and not 6.
        QCOMPARE(changed.count(), 7);

        // setValue stores unclamped and publishes the whole level.
        lamp.manager.clear();
        dimmer->setValue(300u);
        QCOMPARE(lamp.sent(), (QStringList{"#2 true", "#4 300"}));
        // The protocol decides which of the two state lists is filled; the other one is empty.
        QCOMPARE(dimmer->stateVariables().size(), 2);
        QVERIFY(dimmer->stateItems().isEmpty());
    }

    // Items: the group level of a dark dimmer switches it on with the set's
    // request id, 40 ms ahead; on a lit one only the level goes out.
    void dimmerItems()
    {
        ProtocolScope scope(Protocol::Items);
        Couple lamp("DimmingLight", limits(10, 95));
        // Darkens the lamp first, because only a dark dimmer answers the group level with its on
        // state as well as its level.
        lamp.as<DimmingLightCouple>()->switchState(false, true, QUuid());
        lamp.manager.clear();
        // 100 is above the upper limit, so the lamp goes to 95, while the journal keeps the 100
        // that was asked for.
        const QUuid request = lamp.set<quint8>(1010212, 100);
        QCOMPARE(lamp.sent(), (QStringList{"1010201 true", "1010202 95"}));
        for (const Sent &item : lampItems(lamp.manager)) {
            QCOMPARE(item.request, request);
            QVERIFY(lamp.ahead(item.stamp, 40));
        }
        QVERIFY(lamp.manager.acked.isEmpty()); // the group unit answers nothing itself
        QCOMPARE(lamp.lastJournalValue(), QJsonValue(100));

        // The own level acknowledges 10 ms ahead.
        lamp.manager.clear();
        lamp.set<quint8>(1010202, 50);
        QCOMPARE(lamp.manager.acked.size(), 1);
        QVERIFY(lamp.ahead(lamp.manager.acked.first()->timestamp, 10));
        QCOMPARE(lamp.sent(), QStringList{"1010202 50"});
        lamp.manager.clear();
        // The lamp is lit at 50 now, so the same group command as before yields the level line
        // alone.
        lamp.set<quint8>(1010212, 100);
        QCOMPARE(lamp.sent(), QStringList{"1010202 95"});

        // setValue's 300 travels as its low byte.
        lamp.manager.clear();
        lamp.as<DimmingLightCouple>()->setValue(300u);
        // 300 - 256 = 44. In the variable protocol the same call publishes the full 300, because
        // that value is an int.
        QCOMPARE(lamp.sent(), QStringList{"1010202 44"});
        // The list holds plain pointers that the caller has to delete, here and in the other tests
        // that call stateItems().
        const QVector<Zenkot::SynItem *> items = lamp.as<DimmingLightCouple>()->stateItems();
        QCOMPARE(items.size(), 2);
        qDeleteAll(items);
    }

    void switchingCouple()
    {
        ProtocolScope scope(Protocol::Items);
        Couple lamp("SwitchingLight");
        QVector<Zenkot::SynItem *> items = lamp.couple->stateItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->data()->save().value("value"), QJsonValue(true));
        qDeleteAll(items);
        // The group class carries a number where the lamp's own state is a bool: 0 switches off, 1
        // switches on.
        const QUuid request = lamp.set<quint8>(1010114, 0);
        QCOMPARE(lamp.sent(), QStringList{"1010101 false"});
        QCOMPARE(lampItems(lamp.manager).first().request, request);
        lamp.manager.clear();
        lamp.set<quint8>(1010114, 1);
        QCOMPARE(lamp.sent(), QStringList{"1010101 true"});

        // Replaces the provider under the living scope, whose destructor still resets it. A new
        // couple is built afterwards because the registered handlers belong to the protocol chosen
        // at construction.
        ProtocolScope::use(Protocol::Variables);
        Couple relay("SwitchingLight");
        QCOMPARE(relay.couple->stateVariables().size(), 1);
        QSignalSpy changed(relay.couple.data(), &IEquipment::stateChanged);
        relay.command(3, boolValue(true)); // already on
        QVERIFY(relay.sent().isEmpty());
        // As with the dimmer, a command without effect sends nothing but is still signalled.
        QCOMPARE(changed.count(), 1);
        relay.command(4, boolValue(true));
        QCOMPARE(relay.sent(), QStringList{"#2 false"});
    }

    void dynamicCouple()
    {
        ProtocolScope scope(Protocol::Variables);
        Couple lamp("DynamicLight", scenarios(5));
        auto *dynamic = lamp.as<DynamicLightCouple>();
        QCOMPARE(dynamic->maxValue(), 4u);
        // Off first, so that the following command really switches on; the lamp then takes its
        // highest index, 4.
        lamp.command(1, boolValue(true));
        lamp.manager.clear();
        lamp.command(0, boolValue(true));
        QCOMPARE(lamp.sent(), (QStringList{"#2 true", "#4 4"}));
        lamp.manager.clear();
        // Above maxValue(): the request is dropped and not cut down to 4.
        dynamic->setIndex(9, QUuid());
        QVERIFY(lamp.sent().isEmpty());
        // From 4 to 2 the lamp stays on and sends only the index. Index 0 means off, so that step
        // sends the switch state too.
        dynamic->setIndex(2, QUuid());
        dynamic->setIndex(0, QUuid());
        QCOMPARE(lamp.sent(), (QStringList{"#4 2", "#2 false", "#4 0"}));

        ProtocolScope::use(Protocol::Items);
        Couple facade("DynamicLight", scenarios(3));
        facade.as<DynamicLightCouple>()->switchState(false, true, QUuid());
        facade.manager.clear();
        // Three scenarios end at index 2, so that is where switching on leads.
        facade.set<bool>(1010411, true);
        QCOMPARE(facade.sent(), (QStringList{"1010401 true", "1010402 2"}));
    }

    void tunableWhiteCouple()
    {
        ProtocolScope scope(Protocol::Variables);
        Couple lamp("TunableWhiteLight", limits(10, 95));
        auto *white = lamp.as<TunableWhiteLightCouple>();
        // The start temperature is random. Pinning it to 3000 makes sure that the 2700 below is a
        // change and gets sent.
        white->setTemperature(3000, QUuid());
        lamp.command(3, intValue(60));
        lamp.manager.clear();
        // 2000 is raised to 2700 and 9000 is cut to 6500. 7000 is cut to 6500 as well, which is
        // already the current value, so three commands leave two lines.
        lamp.command(5, intValue(2000));
        lamp.command(5, intValue(9000));
        lamp.command(5, intValue(7000)); // 6500 again
        QCOMPARE(lamp.sent(), (QStringList{"#6 2700", "#6 6500"}));

        lamp.manager.clear();
        lamp.command(1, boolValue(true));
        QCOMPARE(lamp.sent(), (QStringList{"#2 false", "#4 0", "#6 6500"}));
        lamp.manager.clear();
        // The lamp is dark here: it takes and reports the new temperature without switching on,
        // and keeps it when the next command does.
        lamp.command(5, intValue(5000));
        lamp.command(7, boolValue(true));
        QCOMPARE(lamp.sent(), (QStringList{"#6 5000", "#2 true", "#4 95", "#6 5000"}));
        // A state index, or one above 9, is no command.
        lamp.manager.clear();
        // Created only now, so the count of 0 covers just the two commands that follow.
        QSignalSpy changed(white, &IEquipment::stateChanged);
        lamp.command(6, intValue(3000));
        lamp.command(10, intValue(3000));
        QVERIFY(lamp.sent().isEmpty());
        QCOMPARE(changed.count(), 0);

        ProtocolScope::use(Protocol::Items);
        Couple dark("TunableWhiteLight", limits(10, 95));
        dark.couple->switchState(false, true, QUuid());
        dark.manager.clear();
        // setValue applies neither limit: level 300 goes out as its low byte 44, and temperature
        // 100 as it is, although the range starts at 2700.
        dark.as<TunableWhiteLightCouple>()->setValue(QVariant::fromValue(QTWPair(300, 100)));
        QCOMPARE(dark.sent(), (QStringList{"1010801 true", "1010802 44", "1010805 100"}));

        // The comparison uses the stored 300, not the 44 that was sent, and both halves of the
        // pair have to match.
        QVERIFY(dark.as<TunableWhiteLightCouple>()->isValue(QVariant::fromValue(QTWPair(300, 100))));
        QVERIFY(!dark.as<TunableWhiteLightCouple>()->isValue(QVariant::fromValue(QTWPair(300, 101))));

        // Without colour limits every temperature is 0.
        Couple bare("TunableWhiteLight", {{"power", 1}, {"lowerLimit", 0}, {"upperLimit", 0}, {"positionCount", 0},
                                           {"warmestColor", 0}, {"coolestColor", 0}});
        QCOMPARE(bare.as<TunableWhiteLightCouple>()->currentTemperature(), 0);
        // Both level limits are 0, so the level is 0 and the lamp counts as off.
        QVERIFY(!bare.couple->isOn());
    }

    // The colour lamps' forms: a simple lamp switches by its level and keeps
    // its colour; a combined one switches by its colour and ignores levels.
    void colourCouples()
    {
        ProtocolScope scope(Protocol::Variables);
        Couple simple("RgbLight", {}, "Simple");
        auto *strip = simple.as<RgbLightCouple>();
        // Fixes colour and level, which otherwise start at random, so that the lines below are
        // predictable.
        strip->setColor(QColor(255, 0, 0), QUuid());
        simple.command(7, intValue(60));
        simple.manager.clear();
        simple.command(0, boolValue(true));
        // Already on, so the lamp just raises its level from 60 to 100 and sends no switch state.
        QCOMPARE(simple.sent(), QStringList{"#8 100"});
        simple.manager.clear();
        simple.command(1, boolValue(true));
        // Red survives switching off. Colour channels are sent on a scale of 0 to 100, so 255
        // becomes 100.
        QCOMPARE(simple.sent(), (QStringList{"#2 false", "#8 0", "#4 [100,0,0]"}));

        Couple combined("RgbLight", {}, "Rgb");
        auto *spots = combined.as<RgbLightCouple>();
        QVERIFY(spots->isOn());
        // Black is how a combined lamp is switched off, so one colour command changes the switch
        // state too.
        combined.command(3, intList({0, 0, 0}));
        QCOMPARE(combined.sent(), (QStringList{"#2 false", "#4 [0,0,0]"}));
        // QColor's comparison also looks at the colour model. This form holds its colour as HSV,
        // so the expected black has to be converted or the check would fail.
        QCOMPARE(spots->current().color(), QColor(0, 0, 0).toHsv());
        combined.manager.clear();
        // Four commands without effect: black while already black, a level, a state index and an
        // invalid value.
        combined.command(3, intList({0, 0, 0}));
        combined.command(7, intValue(50));
        combined.command(2, intValue(50));
        combined.command(3, intValue(50), false);
        QVERIFY(combined.sent().isEmpty());
        combined.command(0, boolValue(true));
        QCOMPARE(combined.sent(), (QStringList{"#2 true", "#4 [100,100,100]"}));

        Couple washer("RgbwLight", {}, "Rgbw");
        auto *rgbw = washer.as<RgbwLightCouple>();
        // Either part keeps the lamp on: red without white, then white without colour. Only when
        // both are 0 does it go off.
        rgbw->setColorAndWhite(QColor(255, 0, 0), 0, QUuid());
        QVERIFY(rgbw->isOn());
        rgbw->setColorAndWhite(QColor(0, 0, 0), 100, QUuid());
        QVERIFY(rgbw->isOn());
        washer.manager.clear();
        rgbw->setColorAndWhite(QColor(0, 0, 0), 0, QUuid());
        QVERIFY(!rgbw->isOn());
        washer.command(0, boolValue(true));
        washer.command(7, boolValue(true));
        // Switching on sets everything to full. The colour channels go out as 0 to 100 but white
        // as 0 to 255, hence 100 three times and then 255. The second command finds the lamp on
        // and repeats the colour alone.
        QCOMPARE(washer.sent(), (QStringList{"#2 false", "#6 [0,0,0,0]", "#2 true", "#6 [100,100,100,255]",
                                             "#6 [100,100,100,255]"}));
        QCOMPARE(rgbw->stateVariables().last().value().toList().size(), 4);
        QVERIFY(rgbw->isValue(QVariant::fromValue(rgbw->current())));
        QVERIFY(!rgbw->isValue(QVariant::fromValue(QRGBWData(rgbw->current().level(), Qt::red, 0))));
    }

    // Colour items: a 0..10000 colour is journalled as such and applied in the
    // lamp's colour model.
    void colourItems()
    {
        ProtocolScope scope(Protocol::Items);
        Couple lamp("RgbwLight", {}, "Simple");
        // White 5020 of 10000 becomes 5020 * 255 / 10000 = 128 in the lamp. On the way back 128 *
        // 10000 / 255 is 5019.6, which rounds to 5020, so the item sent equals the one received.
        // QJsonObject sorts its keys, which is why blue comes first in the text.
        const QUuid request = lamp.set<QRGBWhite>(1010905, QRGBWhite(10000, 0, 0, 5020));
        QCOMPARE(lamp.sent(), QStringList{R"(1010905 {"blue":0,"green":0,"red":10000,"white":5020})"});
        QCOMPARE(lampItems(lamp.manager).first().request, request);
        QCOMPARE(lamp.lastJournalValue(),
                 QJsonValue(QJsonObject{{"red", 10000}, {"green", 0}, {"blue", 0}, {"white", 5020}}));
        QCOMPARE(lamp.as<RgbwLightCouple>()->current().white(), 128);

        // Channels beyond the scale are taken at its end.
        Couple rgb("RgbLight", {}, "Simple");
        // 20000 counts as 10000 and gives 255, -5 counts as 0, and 10000 gives 255.
        rgb.set<QRGBBase>(1010305, QRGBBase(20000, -5, 10000));
        QCOMPARE(rgb.as<RgbLightCouple>()->current().color(), QColor(255, 0, 255));
        // A QColor built from channels outside 0 to 255 is invalid, so this would fail if the
        // channels were passed on uncut.
        QVERIFY(rgb.as<RgbLightCouple>()->current().color().isValid());
    }

    // Tests run ten seconds, then report passed and Normal. The protocol is
    // read when the test ends, so the two protocols run one after the other;
    // a function and a duration test at once in each.
    void emergencyTests_data()
    {
        // The finished lines follow the order of the starts: each test gives its record first and
        // the mode after it, although both tests run at the same time.
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("finished");
        QTest::newRow("items") << Protocol::Items
                               << QStringList{R"(1011021 "FunctionTest")", R"(1011021 "DurationTest")"}
                               << QStringList{"1011033 Passed -1", R"(1011021 "Normal")", "1011036 Passed 10",
                                              R"(1011021 "Normal")"};
        QTest::newRow("variables") << Protocol::Variables << QStringList{"#6 6", "#6 7"}
                                   << QStringList{"#9 [time,-1,-1,8]", "#6 1", "#12 [time,10,10,8]", "#6 1"};
    }

    void emergencyTests()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QStringList, started);
        QFETCH(QStringList, finished);
        ProtocolScope scope(protocol);
        Couple unit("EmergencyUnit");
        QUuid request;
        if (protocol == Protocol::Items) {
            // Only the function test's request id is kept; the answers to it are checked at the
            // end.
            request = unit.set<bool>(1011030, true);
            unit.set<bool>(1011034, true);
            unit.set<bool>(1011034, false); // stopping is not simulated
            // The stop has no effect on the running test but is still journalled, so the last
            // entry is its false.
            QCOMPARE(unit.lastJournalValue(), QJsonValue(false));
        } else {
            unit.command(7, boolValue(true));
            unit.command(10, boolValue(true));
            unit.command(10, boolValue(false));
        }
        // Checked before the event loop runs again, so no test can have ended yet. The stop
        // command added no line.
        QCOMPARE(unit.sent(), started);
        // Both tests are running, and the mode shows the one started last.
        QCOMPARE(unit.as<EmergencyUnitCouple>()->modeValue(), Zenkot::EmergencyMode::DurationTest);

        // A test record shows its result and duration.
        const auto described = [&unit] {
            // Works on a copy of the lines and shortens the test records, whose full JSON is not
            // compared. Other lines stay as they are.
            QStringList lines = unit.sent();
            for (const auto &item : unit.manager.sent) {
                const int classId = item->address()->classId;
                if (classId != 1011033 && classId != 1011036)
                    continue;
                const QJsonObject info = item->data()->save().value("value").toObject();
                // Finds the first line of this class still in JSON form. A shortened line no
                // longer has a brace after the class id, so a further record of the same class
                // would match its own line.
                const int at = lines.indexOf(QRegularExpression(QStringLiteral("^%1 \\{.*").arg(classId)));
                // toInt(-1) yields -1 where the record holds no usable duration, as in the
                // function test's line.
                lines[at] = QStringLiteral("%1 %2 %3").arg(classId).arg(info.value("result").toString())
                                .arg(info.value("duration").toInt(-1));
            }
            return lines;
        };
        // Keeps the event loop running, which the timers need, and waits for the number of lines
        // (2 + 4 = 6) before the content is compared. The 20 seconds leave room beyond the ten
        // that a test takes.
        QTRY_COMPARE_WITH_TIMEOUT(described().size(), started.size() + finished.size(), 20000);
        QCOMPARE(described(), started + finished);
        QCOMPARE(unit.as<EmergencyUnitCouple>()->modeValue(), Zenkot::EmergencyMode::Normal);
        if (protocol == Protocol::Items) {
            // Everything answers the function test's request, the record now, the rest 40 ms ahead.
            const QVector<Sent> items = lampItems(unit.manager);
            QCOMPARE(items.first().request, request);
            // Entries 0 and 1 are the two starts, so entry 2 is the function test's record.
            QCOMPARE(items.at(2).request, request);
            QVERIFY(items.at(2).stamp <= QDateTime::currentDateTime());
        }
    }

    void emergencyMode()
    {
        ProtocolScope scope(Protocol::Items);
        Couple unit("EmergencyUnit");
        MessageCapture capture;
        // No test is running, so there is nothing to stop and nothing to report.
        unit.set<bool>(1011030, false);
        QVERIFY(unit.sent().isEmpty());
        // The mode can be read but not commanded: neither action on its class id moves it away
        // from Normal.
        for (Zenkot::Action::Enum action : {Zenkot::Action::set, Zenkot::Action::reset}) {
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(
                Zenkot::makeSetItem<bool>(true, new Zenkot::Address(coupleLampId, 1011021)));
            // makeSetItem builds a set, so the action is overwritten before the item is delivered.
            item->action = action;
            unit.manager.variableManager()->receiveSynItem(*item);
        }
        QCOMPARE(unit.as<EmergencyUnitCouple>()->mode(), Zenkot::EmergencyMode::Normal);
        const QVector<Zenkot::SynItem *> items = unit.couple->stateItems();
        QCOMPARE(items.size(), 3);
        qDeleteAll(items);
    }

    void sensorCouples()
    {
        ProtocolScope scope(Protocol::Variables);
        Couple light("LightSensor");
        light.command(0, boolValue(true));
        // The sensor starts off, so the first command is a change and is sent; the repeat is not.
        light.command(0, boolValue(true));
        QCOMPARE(light.sent(), QStringList{"#2 true"});
        Couple presence("PresenceSensor");
        QCOMPARE(presence.couple->stateVariables().size(), 3);

        ProtocolScope::use(Protocol::Items);
        Couple sensor("PresenceSensor");
        // The same class id serves as command and as state. The acknowledgement is stamped 10 ms
        // ahead and the state 40 ms, so the state is the later of the two.
        const QUuid request = sensor.set<bool>(1010601, true);
        QCOMPARE(sensor.manager.acked.size(), 1);
        QVERIFY(sensor.ahead(sensor.manager.acked.first()->timestamp, 10));
        QCOMPARE(sensor.sent(), QStringList{"1010601 true"});
        QVERIFY(sensor.ahead(lampItems(sensor.manager).first().stamp, 40));
        QCOMPARE(lampItems(sensor.manager).first().request, request);
        QCOMPARE(sensor.lastJournalValue(), QJsonValue(true));
        sensor.manager.clear();
        const int records = sensor.journalSize();
        // The repeated value is acknowledged and journalled again, but without a change no state
        // goes out.
        sensor.set<bool>(1010601, true);
        QCOMPARE(sensor.manager.acked.size(), 1);
        QVERIFY(sensor.sent().isEmpty());
        QCOMPARE(sensor.journalSize(), records + 1);

        // A reading answers alone: acknowledged 300 ms, state 1200 ms ahead, not journalled.
        Couple reading("LightSensor");
        reading.set<quint16>(1010502, 500);
        QCOMPARE(reading.sent(), QStringList{"1010502 500"});
        QVERIFY(reading.ahead(reading.manager.acked.first()->timestamp, 300));
        QVERIFY(reading.ahead(lampItems(reading.manager).first().stamp, 1200));
        QCOMPARE(reading.journalSize(), 0);
        const QVector<Zenkot::SynItem *> items = reading.couple->stateItems();
        QCOMPARE(items.size(), 2);
        // The reading is the last of the sensor's two state items and holds the value just set.
        QCOMPARE(items.last()->data()->save().value("value"), QJsonValue(500));
        qDeleteAll(items);
    }

    // Couples look at useJSONPacketsInDemo alone, whatever the source.
    void coupleProtocol_data()
    {
        // The source column is an int because ProtocolScope takes the project source as one, hence
        // the casts in the rows.
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("useJson");
        QTest::addColumn<bool>("useTolvex");
        QTest::newRow("mqtt, tolvex, no json") << int(EntityOptions::MQTT) << false << true;
        QTest::newRow("nesk, json") << int(EntityOptions::Nesk) << true << false;
        QTest::newRow("demo, json") << int(EntityOptions::Demo) << true << false;
    }

    void coupleProtocol()
    {
        QFETCH(int, source);
        QFETCH(bool, useJson);
        QFETCH(bool, useTolvex);
        ProtocolScope scope(source, useJson, useTolvex);
        Couple lamp("SwitchingLight");
        auto *routing = lamp.manager.variableManager();
        // Exactly one of the two routes exists: a reader for the lamp's item address with JSON, or
        // a processor for its variable key without.
        QCOMPARE(routing->reader({coupleLampId, 1010101}) != nullptr, useJson);
        QCOMPARE(routing->processor(Synchronizer::VariableManager::makeKey(coupleLampId, 1)) != nullptr, !useJson);
        // Having checked how commands come in, this checks that the answer leaves by the same
        // protocol.
        lamp.couple->switchState(false, true, QUuid());
        QCOMPARE(lamp.sent(), QStringList{useJson ? "1010101 false" : "#2 false"});
    }

    // The gateway-side factory builds every lamp and sensor with its history.
    void factoryBuildsTheLamps()
    {
        ProtocolScope scope(Protocol::Items);
        // Declared before the model, so it is still there when the model that was given its
        // address is destroyed.
        RecordingManager manager;
        Bam::Root root;
        const QStringList kinds{"SwitchingLight", "DimmingLight",   "TunableWhiteLight", "RgbLight",     "RgbwLight",
                                "DynamicLight",   "LightSensor",    "PresenceSensor",    "EmergencyUnit"};
        int id = 1;
        // Ids count up from 1 in the order of the list, which makes the DimmingLight number 2, the
        // one fetched below. The reference count sits in the record itself, so the record outlives
        // the temporary pointer that lampRecord returns.
        for (const QString &kind : kinds)
            root.engineries.append(QSharedDataPointer<Bam::Enginery>(lampRecord(id++, kind).data()));
        // Has to exist before build(), since a message about an unknown kind would be logged
        // during it.
        MessageCapture capture;
        const QSharedPointer<LbkEntities> model = LbkEntities::build(&manager, root);
        QCOMPARE(model->engineries().objects.size(), kinds.size());
        QCOMPARE(capture.countContaining(QtDebugMsg, "Unknown"), 0);
        auto *dimmer = dynamic_cast<DimmingLightCouple *>(model->enginery(2).data());
        QVERIFY(dimmer);
        // The couples share the model's one history and do not get one each, as they do in the
        // Couple helper.
        QCOMPARE(dimmer->history(), model->history());
        QVERIFY(dimmer->chartResource());
    }
};

#include "support/testmain.h"
// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below it.
PAVIK_TEST_MAIN(TestLightingCouples)
#include "tst_lightingcouples.moc"
