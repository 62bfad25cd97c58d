// The client-side lamps and sensors against a recording session: what each
// command sends in both protocols, how received states reach the channels,
// and what QML sees.
#include "lightingtesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/entityqmltypes.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/dynamiclightobject.h"
#include "logic/entities/lighting/emergencyunitobject.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "logic/entities/lighting/sensorobjects.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"

#include "support/messagecapture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using namespace LightingTesting;
using TestSupport::MessageCapture;

namespace {

// The one id behind every lamp here: commands are checked against it, and variable keys and item
// addresses are built from it, so a received state finds its object only while both sides use this
// constant.
const int lampId = 7;

// The lower limit of 10 decides several expected values: a level of 5 is sent as 0, a level of 10
// is sent as it is, and a reported level of 10 has the effective level 0. The power of 40 is what
// nominalPower returns.
const QJsonObject dimmerAttributes{{"power", 40}, {"lowerLimit", 10}, {"upperLimit", 95}, {"positionCount", 18}};
// The coolest colour of 6500 matters for the command row that asks for 9000 and still expects 9000
// to be sent.
const QJsonObject whiteAttributes{{"power", 35},       {"lowerLimit", 10},       {"upperLimit", 95},
                                  {"positionCount", 18}, {"warmestColor", 2700}, {"coolestColor", 6500}};
// The indexes have a gap at 1 and hold 2 twice on purpose: a search for 1 must find nothing,
// although a scenario with the number 1 exists, and a search for 2 must return the first match,
// Ocean.
const QJsonObject scenarioAttributes{
    {"scenarios", QJsonArray{QJsonObject{{"index", 0}, {"number", 1}, {"name", "Sunrise"}, {"color", "#ffa040"}},
                             QJsonObject{{"index", 2}, {"number", 2}, {"name", "Ocean"}, {"color", "#2060ff"}},
                             QJsonObject{{"index", 2}, {"number", 3}, {"name", "Forest"}, {"color", "#30c050"}}}}};

// A lamp of the kind, built by the process-wide creator table.
struct Lamp
{
    // The type is the name without its suffix: "DimmingLight" is looked up as
    // "DimmingLightObject". A name the table doesn't know leaves the object null, and the helpers
    // below use the object without checking it.
    Lamp(const QString &type, const QJsonObject &attributes = {}, const QString &recipe = QString())
        : record(lampRecord(lampId, type, attributes, recipe))
    {
        const EntityCreators creators = EntityCreators::global();
        const auto create = creators.engineries.value(type + QStringLiteral("Object"));
        if (create) {
            ProviderList providers;
            object.reset(create(record.data(), providers, &manager));
        }
    }

    // Goes through dynamic_cast, so it reaches interfaces as well as concrete classes. The result
    // is null when the object is of another kind, and the callers use it unchecked.
    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(object.data());
    }
    // Takes the same path as QML, by property name. A misspelt name gives an invalid QVariant and
    // so a null pointer, not a compile error.
    IStoredChannelProp *channel(const char *name) const
    {
        return object->property(name).value<IStoredChannelProp *>();
    }
    // Plays the part of the session: the value arrives under the variable index as a reported
    // state. With valid set to false the value is still delivered, but marked invalid.
    void receive(int index, const Synchronizer::Value &value, bool valid = true)
    {
        deliver(manager, lampId, index, value, valid);
    }

    // The order of the members matters. The manager is built first and destroyed last, so it and
    // the record outlive the object that was created with them.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<EngineryObject> object;
};

// Runs one command, written as "<name> [argument]".
void run(Lamp &lamp, const QString &command)
{
    // The text is split at spaces, so an argument can't contain one; colours are therefore written
    // with commas. A command without an argument gets an empty string from value(1).
    const QStringList words = command.split(' ');
    const QString name = words.first();
    const QString argument = words.value(1);
    QObject *object = lamp.object.data();
    // The comparison is case sensitive: "groupOn" and "sensorOff" match by their endings, while
    // the plain "on" and "off" have to be named.
    if (name.endsWith("On") || name.endsWith("Off") || name == "on" || name == "off") {
        // Only three names mean on; whatever else reaches this branch is an off command.
        const bool on = name == "on" || name == "groupOn" || name == "sensorOn";
        if (name.startsWith("sensor")) {
            auto *sensor = lamp.as<ISensorObject>();
            on ? sensor->turnOn() : sensor->turnOff();
            return;
        }
        auto *light = lamp.as<ILightingObject>();
        // The flag is true for the lamp alone and false for its group, so "on" becomes
        // turnOn(true) and "groupOn" becomes turnOn(false).
        const bool single = !name.startsWith("group");
        on ? light->turnOn(single) : light->turnOff(single);
    } else if (name == "level" || name == "groupLevel") {
        // Calling by name lets one branch serve each kind that has a level. The argument types
        // must match the declared method exactly, or invokeMethod returns false and the check
        // fails. The number goes in as a full uint, so 300 is not cut down on this side.
        QVERIFY(QMetaObject::invokeMethod(object, "setLevel", Q_ARG(uint, argument.toUInt()),
                                          Q_ARG(bool, name == "level")));
    } else if (name == "colour") {
        const QStringList c = argument.split(',');
        // Three components from 0 to 255. The QColor argument selects this setColor; the
        // temperature command below calls a method of the same name with a uint.
        QVERIFY(QMetaObject::invokeMethod(object, "setColor",
                                          Q_ARG(QColor, QColor(c[0].toInt(), c[1].toInt(), c[2].toInt()))));
    } else if (name == "colourWhite") {
        const QStringList c = argument.split(',');
        // The fourth number is the white part, on the same scale of 0 to 255 but passed beside the
        // colour, as QColor has no place for it.
        QVERIFY(QMetaObject::invokeMethod(object, "setColorAndWhite",
                                          Q_ARG(QColor, QColor(c[0].toInt(), c[1].toInt(), c[2].toInt())),
                                          Q_ARG(uint, c[3].toUInt())));
    } else if (name == "temperature") {
        // Here setColor takes a colour temperature. Q_ARG(uint) is what tells it apart from the
        // version for a QColor.
        QVERIFY(QMetaObject::invokeMethod(object, "setColor", Q_ARG(uint, argument.toUInt())));
    } else if (name == "index") {
        QVERIFY(QMetaObject::invokeMethod(object, "setIndex", Q_ARG(uint, argument.toUInt())));
    } else if (name == "functionTest" || name == "durationTest") {
        // The tests of the emergency unit are started by writing to the channel that also holds
        // the last result. Anything other than "true" counts as false, which stops the test.
        lamp.channel(name == "functionTest" ? "lastFunctionTestInfo" : "lastDurationTestInfo")
            ->setValue(argument == "true");
    } else {
        QFAIL(qPrintable("unknown command " + command));
    }
}

} // namespace

// Qt Test runs each private slot as a test, except cleanup and the slots ending in _data, which
// fill the table for the slot of the same name. Each test builds its own lamps, so none depends on
// another having run before.
class TestLightingObjects : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and after each data row, also when one has failed, so that no options
    // provider is left behind for the next.
    void cleanup() { EntityOptions::setProvider(nullptr); }

    // Every kind, command and form in both protocols: the class id and payload
    // of the one set item, or the index and value of the one variable.
    void commands_data()
    {
        // The names and types of the columns must agree with the QFETCH lines in commands(), and
        // their order with the order in which the row helper streams the values.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("variable");
        // The typed parameters allow a row to pass {} for a lamp without attributes, which could
        // not be streamed directly.
        const auto row = [](const char *name, const QString &type, const QJsonObject &attributes,
                            const QString &recipe, const QString &command, const QString &item,
                            const QString &variable) {
            QTest::newRow(name) << type << attributes << recipe << command << item << variable;
        };
        const QString dim = "DimmingLight";
        // An item is written as class id and payload, a variable as # with its index and value. On
        // and off share one class id with true or false, but have an index each, and both of these
        // are sent with true.
        row("dimming on", dim, dimmerAttributes, "", "on", "1010201 true", "#0 true");
        row("dimming off", dim, dimmerAttributes, "", "off", "1010201 false", "#1 true");
        // For the group the item carries a level, 100 or 0, where the single lamp carries true or
        // false. The variables keep the pattern of two indexes.
        row("dimming group on", dim, dimmerAttributes, "", "groupOn", "1010212 100", "#5 true");
        row("dimming group off", dim, dimmerAttributes, "", "groupOff", "1010212 0", "#6 true");
        row("dimming level", dim, dimmerAttributes, "", "level 40", "1010202 40", "#3 40");
        row("dimming group level", dim, dimmerAttributes, "", "groupLevel 40", "1010212 40", "#7 40");
        // Below the lower limit of 10 the command becomes 0 in both protocols; the next row shows
        // that exactly 10 still goes out as 10.
        row("dimming level below the limit", dim, dimmerAttributes, "", "level 5", "1010202 0", "#3 0");
        row("dimming level at the limit", dim, dimmerAttributes, "", "level 10", "1010202 10", "#3 10");
        // The level is cut to 8 bits before it is sent: 300 - 256 = 44. It is not limited to 100
        // or to the upper limit of 95.
        row("dimming level 300", dim, dimmerAttributes, "", "level 300", "1010202 44", "#3 44");

        const QString sw = "SwitchingLight";
        row("switching on", sw, {}, "", "on", "1010101 true", "#0 true");
        row("switching off", sw, {}, "", "off", "1010101 false", "#1 true");
        // The group commands sit at 3 and 4 here, not at 5 and 6 as for the dimmer. The index
        // layout belongs to the kind of lamp and can't be carried over from one to another.
        row("switching group on", sw, {}, "", "groupOn", "1010114 100", "#3 true");
        row("switching group off", sw, {}, "", "groupOff", "1010114 0", "#4 true");

        const QString dyn = "DynamicLight";
        row("dynamic on", dyn, scenarioAttributes, "", "on", "1010401 true", "#0 true");
        // Unlike the other lamps, this one sends true or false for its group and not a level of
        // 100 or 0.
        row("dynamic group on", dyn, scenarioAttributes, "", "groupOn", "1010411 true", "#5 true");
        row("dynamic group off", dyn, scenarioAttributes, "", "groupOff", "1010411 false", "#6 true");
        row("dynamic index", dyn, scenarioAttributes, "", "index 2", "1010402 2", "#3 2");
        // The scenario index is cut to 8 bits as well, so 300 goes out as 44, although no scenario
        // has that index.
        row("dynamic index 300", dyn, scenarioAttributes, "", "index 300", "1010402 44", "#3 44");

        const QString rgb = "RgbLight";
        row("rgb group on", rgb, {}, "Simple", "groupOn", "1010312 100", "#5 true");
        row("rgb group off", rgb, {}, "Simple", "groupOff", "1010312 0", "#6 true");
        row("rgb level", rgb, {}, "Simple", "level 40", "1010302 40", "#7 40");
        row("rgb group level", rgb, {}, "Simple", "groupLevel 40", "1010312 40", "#9 40");
        row("rgb level 300 without limit", rgb, {}, "Simple", "level 300", "1010302 44", "#7 44");
        // Items carry each component in ten-thousandths and variables in whole percent. For 128 of
        // 255 that is 5020 and 50, for 64 it is 2510 and 25.
        row("rgb colour", rgb, {}, "Rgb", "colour 128,64,0", R"(1010305 {"blue":0,"green":2510,"red":5020})",
            "#3 [50,25,0]");
        row("rgb red", rgb, {}, "", "colour 255,0,0", R"(1010305 {"blue":0,"green":0,"red":10000})",
            "#3 [100,0,0]");

        const QString rgbw = "RgbwLight";
        row("rgbw group on", rgbw, {}, "Simple", "groupOn", "1010912 100", "#7 true");
        row("rgbw group off", rgbw, {}, "Simple", "groupOff", "1010912 0", "#8 true");
        row("rgbw level", rgbw, {}, "Simple", "level 40", "1010902 40", "#3 40");
        row("rgbw group level", rgbw, {}, "Simple", "groupLevel 40", "1010912 40", "#9 40");
        // In the variable form the colour is in percent but the white part stays on its scale of 0
        // to 255, so the list mixes two units. The item scales all four alike: a white of 128
        // becomes 5020.
        row("rgbw colour and white", rgbw, {}, "Rgbw", "colourWhite 255,0,0,128",
            R"(1010905 {"blue":0,"green":0,"red":10000,"white":5020})", "#5 [100,0,0,128]");
        row("rgbw full white", rgbw, {}, "Rgbw", "colourWhite 255,0,0,255",
            R"(1010905 {"blue":0,"green":0,"red":10000,"white":10000})", "#5 [100,0,0,255]");

        const QString tw = "TunableWhiteLight";
        row("tw on", tw, whiteAttributes, "", "on", "1010801 true", "#0 true");
        row("tw group on", tw, whiteAttributes, "", "groupOn", "1010812 100", "#7 true");
        row("tw group off", tw, whiteAttributes, "", "groupOff", "1010812 0", "#8 true");
        row("tw level", tw, whiteAttributes, "", "level 40", "1010802 40", "#3 40");
        row("tw group level", tw, whiteAttributes, "", "groupLevel 40", "1010812 40", "#9 40");
        // 9000 lies above the coolest colour of 6500 and is sent all the same: the limits of the
        // lamp do not restrict the command.
        row("tw temperature, unclamped", tw, whiteAttributes, "", "temperature 9000", "1010805 9000", "#5 9000");

        const QString eu = "EmergencyUnit";
        row("emergency on", eu, {}, "", "on", "1011001 true", "#0 true");
        row("emergency group on", eu, {}, "", "groupOn", "1011012 100", "#3 true");
        row("emergency group off", eu, {}, "", "groupOff", "1011012 0", "#4 true");
        row("emergency function test", eu, {}, "", "functionTest true", "1011030 true", "#7 true");
        // Stopping sends false on the same index as starting. This differs from on and off, which
        // use an index each.
        row("emergency function test stop", eu, {}, "", "functionTest false", "1011030 false", "#7 false");
        row("emergency duration test", eu, {}, "", "durationTest true", "1011034 true", "#10 true");

        row("light sensor on", "LightSensor", {}, "", "sensorOn", "1010501 true", "#0 true");
        row("light sensor off", "LightSensor", {}, "", "sensorOff", "1010501 false", "#1 true");
        row("presence sensor on", "PresenceSensor", {}, "", "sensorOn", "1010601 true", "#0 true");
        row("presence sensor off", "PresenceSensor", {}, "", "sensorOff", "1010601 false", "#1 true");
    }

    void commands()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(QString, recipe);
        QFETCH(QString, command);
        QFETCH(QString, item);
        QFETCH(QString, variable);
        // Each row runs twice, with a new lamp for each protocol. The scope has to come before the
        // lamp, because the object registers its variables while it is being built, and only under
        // the variable protocol.
        for (const Protocol protocol : {Protocol::Items, Protocol::Variables}) {
            ProtocolScope scope(protocol);
            Lamp lamp(type, attributes, recipe);
            QVERIFY(lamp.object);
            run(lamp, command);
            const QString expected = protocol == Protocol::Items ? item : variable;
            // Comparing with a list of one entry also proves that the command sent nothing else,
            // in either protocol.
            QCOMPARE(traffic(lamp.manager), QStringList{expected});
            // The traffic text of a row names only the class id and the value, so the action, the
            // id of the lamp and the path flag are checked here. Reading the first item is fine
            // because the comparison above has already found exactly one.
            if (protocol == Protocol::Items) {
                const auto &sent = lamp.manager.sent.first();
                QCOMPARE(sent->action, Zenkot::Action::set);
                QCOMPARE(sent->address()->id, lampId);
                QVERIFY(sent->address()->withPath);
            }
        }
    }

    // The protocol follows the settings of the moment, at every command.
    void protocolChoice_data()
    {
        // The demo source follows the JSON flag and MQTT follows the Tolvex flag; each of their
        // rows sets the other flag the opposite way, to show that it has no influence.
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("useJson");
        QTest::addColumn<bool>("useTolvex");
        QTest::addColumn<bool>("items");
        QTest::newRow("demo, json") << int(EntityOptions::Demo) << true << false << true;
        QTest::newRow("demo, no json") << int(EntityOptions::Demo) << false << true << false;
        QTest::newRow("mqtt, tolvex") << int(EntityOptions::MQTT) << false << true << true;
        QTest::newRow("mqtt, json only") << int(EntityOptions::MQTT) << true << false << false;
        // With this source both flags are on and the variables are still used.
        QTest::newRow("nesk, everything on") << int(EntityOptions::Nesk) << true << true << false;
    }

    void protocolChoice()
    {
        QFETCH(int, source);
        QFETCH(bool, useJson);
        QFETCH(bool, useTolvex);
        QFETCH(bool, items);
        ProtocolScope scope(source, useJson, useTolvex);
        QCOMPARE(usesItemProtocol(), items);
        Lamp lamp("DimmingLight", dimmerAttributes);
        lamp.as<ILightingObject>()->turnOn(true);
        // Items are recorded in sent and variables in posted, so checking both counts shows that
        // the command did not go out twice.
        QCOMPARE(lamp.manager.sent.size(), items ? 1 : 0);
        QCOMPARE(lamp.manager.posted.size(), items ? 0 : 1);

        // Read again at the next command.
        ProtocolScope::use(items ? Protocol::Variables : Protocol::Items);
        // The same lamp is kept while the protocol changes beneath it, so the count after this
        // line belongs to the second command alone.
        lamp.manager.clear();
        lamp.as<ILightingObject>()->turnOn(true);
        QCOMPARE(lamp.manager.sent.size(), items ? 0 : 1);
    }

    // States reach the channels and the validity; a value of the wrong type
    // changes nothing but is still announced; other indexes are ignored.
    void receiving()
    {
        ProtocolScope scope(Protocol::Variables);
        Lamp lamp("DimmingLight", dimmerAttributes);
        auto *dimmer = lamp.as<DimmingLightObject>();
        QSignalSpy changed(dimmer, &IEquipment::stateChanged);
        QSignalSpy validChanged(dimmer, &IEquipment::validChanged);
        QVERIFY(!dimmer->isValid());

        // Index 2 is the on state, 4 the level and 8 the power. The unit becomes valid only when
        // all three have arrived, which is why validChanged fires once and not three times.
        lamp.receive(2, boolValue(true));
        lamp.receive(4, intValue(11));
        lamp.receive(8, intValue(37));
        QVERIFY(dimmer->isOn());
        QCOMPARE(dimmer->currentLevel(), quint8(11));
        QCOMPARE(dimmer->effectiveLevel(), quint8(11));
        QCOMPARE(lamp.channel("power")->value().toInt(), 37);
        QCOMPARE(lamp.channel("level")->state(), StoreType::IsValid);
        QVERIFY(dimmer->isValid());
        QCOMPARE(validChanged.count(), 1);
        changed.clear();

        {
            MessageCapture capture;
            // A bool sent to the level is refused. The 2 in the message is the type tag of the
            // refused value.
            lamp.receive(4, boolValue(false));
            QCOMPARE(capture.count(QtCriticalMsg, "Wrong value type: 2"), 1);
        }
        QCOMPARE(dimmer->currentLevel(), quint8(11));
        QCOMPARE(changed.count(), 1);

        // Commands and unknown indexes are not states.
        for (int index : {0, 1, 3, 5, 6, 7, 9})
            lamp.receive(index, boolValue(true));
        QCOMPARE(changed.count(), 1);

        // At the lower limit the lamp counts as dark; an invalid state invalidates.
        lamp.receive(4, intValue(10));
        QCOMPARE(dimmer->effectiveLevel(), quint8(0));
        // One invalid state is enough to make the whole unit invalid, even though the level and
        // the power stay valid.
        lamp.receive(2, boolValue(true), false);
        QVERIFY(!dimmer->isValid());
    }

    // Commands that would change nothing are not sent; writes to a reported
    // channel do nothing; switchOn toggles on the reported state only.
    void unchangedCommands()
    {
        ProtocolScope scope(Protocol::Variables);
        Lamp lamp("DimmingLight", dimmerAttributes);
        auto *dimmer = lamp.as<DimmingLightObject>();
        // The reported level of 40 is what the next commands are compared with: setting 40 again
        // sends nothing.
        lamp.receive(4, intValue(40));
        dimmer->setLevel(40, true);
        lamp.channel("power")->setValue(5);
        QVERIFY(traffic(lamp.manager).isEmpty());
        // The comparison uses the full number and the cut to 8 bits comes later: 296 differs from
        // 40, so it is sent, but as 296 - 256 = 40.
        dimmer->setLevel(296, true);
        QCOMPARE(traffic(lamp.manager), QStringList{"#3 40"});

        lamp.manager.clear();
        // The reported state decides between on and off, the argument between lamp and group.
        // Sending does not change the reported state, so the second call switches on again. Once
        // the lamp is reported on, switchOn(false) sends the group's off command, #6.
        dimmer->switchOn(true);
        dimmer->switchOn(true);
        QCOMPARE(traffic(lamp.manager), (QStringList{"#0 true", "#0 true"}));
        lamp.receive(2, boolValue(true));
        lamp.manager.clear();
        dimmer->switchOn(false);
        QCOMPARE(traffic(lamp.manager), QStringList{"#6 true"});

        // QML writes the on channel's value with the same list.
        lamp.manager.clear();
        // The list holds the new state and then the flag for the single lamp. A list with one
        // entry and a bare bool are ignored, so three writes leave only one command.
        lamp.channel("on")->setValue(QVariantList{true, true});
        lamp.channel("on")->setValue(QVariantList{true});
        lamp.channel("on")->setValue(true);
        QCOMPARE(traffic(lamp.manager), QStringList{"#0 true"});

        // The dynamic light compares the whole argument: 300 is not 44.
        Lamp dynamic("DynamicLight", scenarioAttributes);
        dynamic.receive(4, intValue(44));
        dynamic.as<DynamicLightObject>()->setIndex(44);
        dynamic.as<DynamicLightObject>()->setIndex(300);
        QCOMPARE(traffic(dynamic.manager), QStringList{"#3 44"});

        Lamp white("TunableWhiteLight", whiteAttributes);
        // Temperatures are kept in 16 bits: 70000 - 65536 = 4464. As with the level, the command
        // is compared before it is cut, so 4464 is held back while 70000 is sent and arrives as
        // 4464.
        white.receive(6, intValue(70000));
        QCOMPARE(white.as<TunableWhiteLightObject>()->currentTemperature(), quint16(4464));
        white.as<TunableWhiteLightObject>()->setColor(4464);
        white.as<TunableWhiteLightObject>()->setColor(70000);
        QCOMPARE(traffic(white.manager), QStringList{"#5 4464"});
    }

    // Colour states: lists in hundredths, clamped; a list of the wrong length
    // is refused with the tag 0 (a warning for RGB, critical for RGBW).
    void colourStates_data()
    {
        // In the refused column the letter gives the level of the message, W for warning and C for
        // critical, and the digit the tag it names. An empty string means the value is accepted.
        QTest::addColumn<QString>("type");
        QTest::addColumn<Synchronizer::Value>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refused");
        // Builds the text that colourStates() compares. The -1 stands in the white place for lamps
        // that have no white part.
        const auto rgbw = [](int r, int g, int b, int w) { return QStringLiteral("%1,%2,%3,%4").arg(r).arg(g).arg(b).arg(w); };
        // The stored values are those of an 8-bit colour and not plain percent: 50 % is kept as
        // 128 of 255, which is 5020 and not 5000, and 25 % as 64 of 255, which is 2510.
        QTest::newRow("rgb half") << "RgbLight" << intList({50, 25, 0}) << rgbw(5020, 2510, 0, -1) << "";
        QTest::newRow("rgb red") << "RgbLight" << intList({100, 0, 0}) << rgbw(10000, 0, 0, -1) << "";
        // Each component is limited to 0 to 100 by itself: 150 becomes 100 and -5 becomes 0, and
        // the list is still accepted.
        QTest::newRow("rgb clamped") << "RgbLight" << intList({150, -5, 100}) << rgbw(10000, 0, 10000, -1) << "";
        QTest::newRow("rgb too short") << "RgbLight" << intList({100, 50}) << rgbw(0, 0, 0, -1) << "W0";
        QTest::newRow("rgb bool") << "RgbLight" << boolValue(true) << rgbw(0, 0, 0, -1) << "W2";
        QTest::newRow("rgbw") << "RgbwLight" << intList({100, 0, 0, 128}) << rgbw(10000, 0, 0, 5020) << "";
        // The two scales have their own ends: blue is limited from 200 to 100 percent, white from
        // 300 to 255, and both are stored as 10000.
        QTest::newRow("rgbw clamped") << "RgbwLight" << intList({100, 0, 200, 300}) << rgbw(10000, 0, 10000, 10000)
                                      << "";
        QTest::newRow("rgbw too short") << "RgbwLight" << intList({100, 0, 0}) << rgbw(0, 0, 0, 0) << "C0";
        // The length is right here, but a single element of the wrong type refuses the whole list;
        // the three good elements are not stored either.
        QTest::newRow("rgbw bool element") << "RgbwLight"
                                           << listValue({intValue(1), boolValue(true), intValue(1), intValue(1)})
                                           << rgbw(0, 0, 0, 0) << "C2";
    }

    void colourStates()
    {
        QFETCH(QString, type);
        QFETCH(Synchronizer::Value, value);
        QFETCH(QString, stored);
        QFETCH(QString, refused);
        ProtocolScope scope(Protocol::Variables);
        Lamp lamp(type, {}, "Rgb");
        QSignalSpy changed(lamp.object.data(), &IEquipment::stateChanged);
        MessageCapture capture;
        const bool rgbw = type == "RgbwLight";
        // The colour state has index 6 for the lamp with white and 4 for the one without.
        lamp.receive(rgbw ? 6 : 4, value);
        // The commit announces itself, then the variable; a refused one only the variable.
        QCOMPARE(changed.count(), refused.isEmpty() ? 2 : 1);
        const QVariant colour = lamp.channel("color")->value();
        QString text;
        // The channel holds a different value type for each kind, so the variant has to be read
        // with the matching one; the wrong type would yield a default colour.
        if (rgbw) {
            const auto c = colour.value<QRGBWhite>();
            text = QStringLiteral("%1,%2,%3,%4").arg(c.r()).arg(c.g()).arg(c.b()).arg(c.w());
        } else {
            const auto c = colour.value<QRGBBase>();
            text = QStringLiteral("%1,%2,%3,-1").arg(c.r()).arg(c.g()).arg(c.b());
        }
        QCOMPARE(text, stored);
        if (refused.isEmpty()) {
            QCOMPARE(capture.countContaining(QtWarningMsg, "Wrong value type:")
                         + capture.countContaining(QtCriticalMsg, "Wrong value type:"),
                     0);
            QCOMPARE(lamp.channel("color")->state(), StoreType::IsValid);
        } else {
            // Splits the expected text again: "W0" asks for exactly one warning with the tag 0,
            // "C2" for one critical message with the tag 2.
            const QtMsgType level = refused.startsWith('W') ? QtWarningMsg : QtCriticalMsg;
            QCOMPARE(capture.count(level, "Wrong value type: " + refused.mid(1)), 1);
            QCOMPARE(lamp.channel("color")->state(), StoreType::IsEmpty);
        }
    }

    // The colour the controls read back, and no command for the current one.
    void currentColour()
    {
        ProtocolScope scope(Protocol::Items);
        Lamp rgb("RgbLight", {}, "Rgb");
        auto *object = rgb.as<RgbLightObject>();
        // Writes the colour straight into the channel, in place of a received state, so that the
        // test can choose the exact ten-thousandths.
        object->color()->store<QRGBBase>(QUuid(), QDateTime::currentDateTime(), QRGBBase(5020, 2510, 0), false,
                                         false, false);
        QCOMPARE(object->currentColor(), QColor(128, 64, 0));
        object->setColor(QColor(128, 64, 0));
        QVERIFY(rgb.manager.sent.isEmpty());
        // Back to 8 bits halves go away from zero: 3000 is 76.5, 1000 is 25.5.
        object->color()->store<QRGBBase>(QUuid(), QDateTime::currentDateTime(), QRGBBase(3000, 1000, 0), false,
                                         false, false);
        QCOMPARE(object->currentColor(), QColor(77, 26, 0));
        object->setColor(QColor(77, 26, 0));
        QVERIFY(rgb.manager.sent.isEmpty());
        // Puts the first colour back, so that the next command differs from the current one in its
        // colour model alone.
        object->color()->store<QRGBBase>(QUuid(), QDateTime::currentDateTime(), QRGBBase(5020, 2510, 0), false,
                                         false, false);
        // The same colour in another model is another QColor.
        object->setColor(QColor(128, 64, 0).toHsv());
        QCOMPARE(rgb.manager.sent.size(), 1);

        Lamp rgbw("RgbwLight", {}, "Rgbw");
        auto *washer = rgbw.as<RgbwLightObject>();
        washer->color()->store<QRGBWhite>(QUuid(), QDateTime::currentDateTime(), QRGBWhite(10000, 0, 0, 5020), false,
                                          false, false);
        QCOMPARE(washer->currentWhite(), 128);
        washer->setColorAndWhite(Qt::red, 128);
        QVERIFY(rgbw.manager.sent.isEmpty());
        // One step of white is enough for a new command: 129 of 255 is 5059. The colour is sent
        // along although it has not changed.
        washer->setColorAndWhite(Qt::red, 129);
        QCOMPARE(traffic(rgbw.manager), QStringList{R"(1010905 {"blue":0,"green":0,"red":10000,"white":5059})"});
    }

    // Validity keys of the forms: a combined colour lamp never waits for a level.
    void validity()
    {
        ProtocolScope scope(Protocol::Variables);
        Lamp simple("RgbLight", {}, "Simple");
        Lamp combined("RgbLight", {}, "Rgb");
        // The keys are the state indexes a lamp waits for. In the combined form the level at 8
        // starts as true and has no processor, so only the on state and the colour have to arrive.
        QCOMPARE(simple.as<RgbLightObject>()->validity(), (QMap<int, bool>{{2, false}, {4, false}, {8, false}}));
        QCOMPARE(combined.as<RgbLightObject>()->validity(), (QMap<int, bool>{{2, false}, {4, false}, {8, true}}));
        QVERIFY(simple.manager.variableManager()->processor(Synchronizer::VariableManager::makeKey(lampId, 8)));
        QVERIFY(!combined.manager.variableManager()->processor(Synchronizer::VariableManager::makeKey(lampId, 8)));
        combined.receive(2, boolValue(true));
        // Black is a colour like any other: validity asks whether a state has arrived, not what it
        // holds.
        combined.receive(4, intList({0, 0, 0}));
        QVERIFY(combined.object->isValid());

        Lamp washer("RgbwLight", {}, "Rgbw");
        // With white the colour moves to 6, and it is the level at 4 that starts as true.
        QCOMPARE(washer.as<RgbwLightObject>()->validity(), (QMap<int, bool>{{2, false}, {4, true}, {6, false}}));

        // The emergency unit is valid with its mode, whatever else it holds.
        Lamp unit("EmergencyUnit");
        QCOMPARE(unit.object->validity(), (QMap<int, bool>{{6, false}}));
        unit.receive(6, intValue(1));
        QVERIFY(unit.object->isValid());

        Lamp sensor("LightSensor");
        QCOMPARE(sensor.object->validity(), (QMap<int, bool>{{2, false}}));
        sensor.receive(2, boolValue(false));
        QVERIFY(sensor.object->isValid());
    }

    // Test records arrive as checked lists: a short or mistyped one is refused
    // without reading past its end; the function test takes the result from
    // the last element in both the device's and the demo's form.
    void emergencyRecords_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Synchronizer::Value>("value");
        QTest::addColumn<QString>("stored");
        const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
        const Synchronizer::Value time = timeValue(stamp);
        // Index 9 is the record of the function test and 12 that of the duration test.
        QTest::newRow("function, empty") << 9 << listValue({}) << "refused";
        QTest::newRow("function, stamp only") << 9 << listValue({time}) << "refused";
        QTest::newRow("function, not a list") << 9 << intValue(8) << "refused";
        // The short form has no durations, so both are stored as -1, the same values the longer
        // form spells out.
        QTest::newRow("function, device form") << 9 << listValue({time, intValue(8)}) << "-1,-1,8";
        QTest::newRow("function, demo form") << 9 << listValue({time, intValue(-1), intValue(-1), intValue(8)})
                                             << "-1,-1,8";
        QTest::newRow("function, bool result") << 9 << listValue({time, boolValue(true)}) << "refused";
        QTest::newRow("duration, empty") << 12 << listValue({}) << "refused";
        QTest::newRow("duration, stamp only") << 12 << listValue({time}) << "refused";
        QTest::newRow("duration, two elements") << 12 << listValue({time, intValue(8)}) << "refused";
        // This record needs all four elements: the time stamp, the duration, the rated duration
        // and the result.
        QTest::newRow("duration") << 12 << listValue({time, intValue(10), intValue(10), intValue(8)}) << "10,10,8";
        QTest::newRow("duration, stamp of the wrong type")
            << 12 << listValue({intValue(1), intValue(10), intValue(10), intValue(8)}) << "refused";
    }

    void emergencyRecords()
    {
        QFETCH(int, index);
        QFETCH(Synchronizer::Value, value);
        QFETCH(QString, stored);
        ProtocolScope scope(Protocol::Variables);
        Lamp unit("EmergencyUnit");
        QSignalSpy changed(unit.object.data(), &IEquipment::stateChanged);
        MessageCapture capture;
        unit.receive(index, value);
        // Accepted or refused, the record is announced once. The commit adds no signal of its own
        // here, unlike the commit of a colour.
        QCOMPARE(changed.count(), 1);
        IStoredChannelProp *channel = unit.channel(index == 9 ? "lastFunctionTestInfo" : "lastDurationTestInfo");
        const QTestInfo info = channel->value().value<QTestInfo>();
        if (stored == "refused") {
            QCOMPARE(capture.countContaining(QtCriticalMsg, "Wrong value type:"), 1);
            // A refused record leaves the channel as if nothing had arrived: empty, with a default
            // record inside.
            QCOMPARE(channel->state(), StoreType::IsEmpty);
            QCOMPARE(info, QTestInfo());
        } else {
            QCOMPARE(capture.countContaining(QtCriticalMsg, "Wrong value type:"), 0);
            QCOMPARE(QStringLiteral("%1,%2,%3").arg(info.duration()).arg(info.ratedDuration()).arg(int(info.result())),
                     stored);
            QCOMPARE(info.timestamp(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        }
    }

    void emergencyStates()
    {
        ProtocolScope scope(Protocol::Variables);
        Lamp unit("EmergencyUnit");
        QSignalSpy changed(unit.object.data(), &IEquipment::stateChanged);
        // The charge level is held in 16 bits, so 70000 is read back as 70000 - 65536 = 4464.
        unit.receive(5, intValue(70000));
        unit.receive(6, intValue(42));
        unit.receive(8, boolValue(true));
        unit.receive(11, boolValue(true));
        QCOMPARE(unit.channel("chargeLevel")->value().toInt(), 4464);
        QCOMPARE(unit.channel("mode")->value().toInt(), 42);
        QVERIFY(unit.channel("functionAutoTestOn")->value().toBool());
        QVERIFY(unit.channel("durationAutoTestOn")->value().toBool());
        // Each handled index once, the charge level's and the mode's commits once more.
        QCOMPARE(changed.count(), 6);
        // Commands are not states: writing a test starts nothing locally.
        unit.channel("lastDurationTestInfo")->setValue(true);
        QCOMPARE(unit.channel("lastDurationTestInfo")->state(), StoreType::IsEmpty);

        // Unsubscribing has to clear both ways in, the processor of the variable and the reader
        // for the item address; otherwise states could still be routed to the object.
        unit.object->unsubscribe();
        QCOMPARE(unit.manager.variableManager()->processor(Synchronizer::VariableManager::makeKey(lampId, 9)),
                 nullptr);
        QCOMPARE(unit.manager.variableManager()->reader({lampId, 1011036}), nullptr);
    }

    void sensors()
    {
        ProtocolScope scope(Protocol::Variables);
        Lamp light("LightSensor");
        QSignalSpy lightChanged(light.object.data(), &IEquipment::stateChanged);
        light.receive(3, intValue(70000));
        // The light sensor has no state at index 4, so this value raises no signal and the count
        // stays at one.
        light.receive(4, intValue(9));
        QCOMPARE(light.as<LightSensorObject>()->currentLuminosity()->stored().value, quint16(4464));
        QCOMPARE(lightChanged.count(), 1);

        Lamp presence("PresenceSensor");
        presence.receive(3, boolValue(true));
        // At the presence sensor the same index is the hold time. It has 16 bits, so 300 is kept
        // whole and not cut to 44.
        presence.receive(4, intValue(300));
        auto *sensor = presence.as<PresenceSensorObject>();
        QVERIFY(sensor->currentPresence()->stored().value);
        QCOMPARE(sensor->holdTime()->stored().value, quint16(300));
        // A sensor that has not yet reported its state counts as off, even while it already
        // reports presence.
        QVERIFY(sensor->isOff());
        presence.receive(2, boolValue(true));
        QVERIFY(sensor->isOn());
    }

    void scenarios()
    {
        Lamp lamp("DynamicLight", scenarioAttributes);
        auto *dynamic = lamp.as<DynamicLightObject>();
        // The two scenarios that share index 2 both stay in the list; only the search settles on
        // the first.
        QCOMPARE(int(dynamic->scenes().size()), 3);
        const DynamicLightScenario *found = dynamic->findScenario(2);
        QVERIFY(found);
        QCOMPARE(found->name(), QStringLiteral("Ocean"));
        QCOMPARE(dynamic->findScenario(1), nullptr);
        // The attributes of this lamp name no power, which reads as 0.
        QCOMPARE(dynamic->nominalPower(), 0u);
        QCOMPARE(Lamp("DimmingLight", dimmerAttributes).as<ILightingObject>()->nominalPower(), 40u);
    }

    // Item states reach the units directly; the object registers no variable.
    void itemStates()
    {
        ProtocolScope scope(Protocol::Items);
        Lamp lamp("TunableWhiteLight", whiteAttributes);
        QCOMPARE(lamp.manager.variableManager()->processor(Synchronizer::VariableManager::makeKey(lampId, 2)),
                 nullptr);
        auto *item = Zenkot::makeStateItem<quint16>(5000, new Zenkot::Address(lampId, 1010805));
        // Holds a reference to the item for the rest of the test, so that it stays alive while it
        // is being received and is released at the end.
        QExplicitlySharedDataPointer<Zenkot::SynItem> keep(item);
        lamp.manager.variableManager()->receiveSynItem(*item);
        QCOMPARE(lamp.as<TunableWhiteLightObject>()->currentTemperature(), quint16(5000));
        // Validity is kept under the index of the variable, here 6 for the temperature, even when
        // the state came as an item.
        QCOMPARE(lamp.object->validity().value(6), true);
    }

    // QML reads the channels, the limits and the scenarios, and calls the commands.
    void qmlReadsTheLamps()
    {
        // The types have to be registered before the component is created, or QML could not read
        // the properties of the channels.
        registerEntityQmlTypes();
        ProtocolScope scope(Protocol::Variables);
        Lamp dimmer("DimmingLight", dimmerAttributes);
        Lamp dynamic("DynamicLight", scenarioAttributes);
        dimmer.receive(4, intValue(50));
        QQmlEngine engine;
        // The context takes plain pointers and does not own the lamps. They are declared before
        // the engine and so are destroyed after it.
        engine.rootContext()->setContextProperty("dimmer", dimmer.object.data());
        engine.rootContext()->setContextProperty("dynamic", dynamic.object.data());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml 2.15
            QtObject {
                property int level: dimmer.level.value
                property bool valid: dimmer.level.state === 2
                property int lower: dimmer.lowerLimit
                property int scenes: dynamic.scenes.length
                property string second: dynamic.scenes[1].name
                Component.onCompleted: { dimmer.setLevel(60, true); dimmer.on.value = [true, false] }
            })",
                          QUrl());
        // The commands in Component.onCompleted run inside create(), so the traffic is complete
        // when it returns.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The level is still 50 although the component has asked for 60: a command does not touch
        // the reported value.
        QCOMPARE(object->property("level").toInt(), 50);
        QVERIFY(object->property("valid").toBool());
        QCOMPARE(object->property("lower").toInt(), 10);
        QCOMPARE(object->property("scenes").toInt(), 3);
        QCOMPARE(object->property("second").toString(), QStringLiteral("Ocean"));
        // The list [true, false] means on, and not for the lamp alone, so the group's on command
        // at index 5 goes out.
        QCOMPARE(traffic(dimmer.manager), (QStringList{"#3 60", "#5 true"}));
        // Looks the interfaces up by their identifier strings, which works only if the class
        // declares them to the meta-object system; inheriting from them would not be enough.
        QVERIFY(dimmer.object->qt_metacast("Zenkot::JIFRLOn"));
        QVERIFY(dimmer.object->qt_metacast("Zenkot::JIFRLRawDimmer"));
        QVERIFY(qobject_cast<ILightingObject *>(dynamic.object.data()));
    }
};

#include "support/testmain.h"
// The test class is declared in a source file, so the generated moc code has to be included after
// it, at the very end.
PAVIK_TEST_MAIN(TestLightingObjects)
#include "tst_lightingobjects.moc"
