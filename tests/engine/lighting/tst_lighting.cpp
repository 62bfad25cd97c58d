// The lighting family complete in every creator table; the lamp and sensor
// marker arithmetic without GL: fill alphas, the invalid edge fade, the
// RGBW lighten factor, the tunable-white colour ramp, the emergency charge
// bands, the sensor flash and the DALI level conversions; the lighting and
// sensor label texts; the level slider QML; then every shipped skin against
// the lighting entries the markers paint with.
#include "lightingscenetesting.h"

#include "engine/controls/lighting/lightingcolors.h"
#include "engine/controls/lighting/lightinglabeltexts.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/qmltypes.h"
#include "engine/shellresources.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lbkcreators.h"
#include "logic/skin.h"

#include "support/tempenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QPoint>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Quor::Ferlo;
namespace LC = Engine::Controls::LightingColors;
namespace LT = Engine::LightingLabelTexts;

// Checks the lighting code without opening a window. Most slots call the pure colour and text
// functions with fixed inputs, usually as a _data slot that fills a table and a partner of the
// same name that Qt Test runs once per row. The registry slots ask whether the class names given
// by the kind rules are known to the creator tables. The slider and skin slots load QML through
// one shared engine, which initTestCase builds after the resources are registered. The palette
// scan reads the QML sources from those resources, so its result feeds the skin check and depends
// on the same setup.
class TestLighting : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    // Declared after m_environment, so it is destroyed first and the engine never outlives the
    // temporary environment. Reordering the two members would reverse that.
    std::unique_ptr<QQmlEngine> m_engine;

private slots:
    // Runs once before the other slots. The module and the resources come before the engine
    // because the later slots load components and read files by resource path.
    void initTestCase()
    {
        Engine::linkQmlModule();
        Engine::initShellResources();
        m_engine = std::make_unique<QQmlEngine>();
    }

    // Each kind has its live object, its demo couple, its scene control and,
    // where its type names one, its label: a missing creator would otherwise
    // show only as equipment silently absent from the scene.
    void kindsAreComplete_data()
    {
        using E = Bam::EngineryType;
        QTest::addColumn<E::Enum>("type");
        // The row is named after the enum key, so a failure names the equipment kind and a single
        // kind can be run by that name.
        for (E::Enum type : LightingSceneTesting::kinds())
            QTest::newRow(QMetaEnum::fromType<E::Enum>().valueToKey(type)) << type;
    }
    // Each rule yields a class name as a string, and the matching registry is asked whether it
    // knows that name. Nothing is constructed, so a creator that is registered but fails when
    // called would still pass. The name doubles as the failure message.
    void kindsAreComplete()
    {
        using namespace Logic::Entities;
        QFETCH(Bam::EngineryType::Enum, type);
        const EntityOptions options;
        const QString object = engineryRule(type, options).className;
        QVERIFY2(EntityCreators::global().has(object), qPrintable(object));
        const QString couple = engineryCoupleRule(type, options).className;
        QVERIFY2(CoupleCreators::global().has(couple), qPrintable(couple));
        const QString control = Engine::mnemoControlClass(type, false);
        QVERIFY2(Engine::MnemoControlCreators::global().has(control), qPrintable(control));
        const QString label = Engine::mnemoLabelControlClass(type);
        QVERIFY2(label.isEmpty() || Engine::MnemoLabelControlCreators::global().has(label), qPrintable(label));
    }
    // The lighting subginery: its live object and its demo couple.
    void subgineryIsComplete()
    {
        using namespace Logic::Entities;
        // A subginery goes through its own pair of rules but lands in the same two registries as
        // the equipment kinds.
        const QString object = subgineryRule(Bam::SubgineryType::Lighting).className;
        QVERIFY2(EntityCreators::global().has(object), qPrintable(object));
        const QString couple = subgineryCoupleRule(Bam::SubgineryType::Lighting).className;
        QVERIFY2(CoupleCreators::global().has(couple), qPrintable(couple));
    }

    void dimmingAlpha_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("alpha");
        QTest::newRow("level 1") << true << 1 << 0.15;
        QTest::newRow("level 100") << true << 100 << 1.0;
        // The ramp runs from 0.15 at level 1 to 1.0 at level 100, so level 50 is 49 steps of 99:
        // 49 / 99 * 0.85 + 0.15, about 0.571.
        QTest::newRow("level 50") << true << 50 << 49.0 / 99.0 * 0.85 + 0.15;
        QTest::newRow("off") << false << 80 << 0.0;
        // Level 0 on a lamp that is on is held at the level 1 alpha. Carrying the ramp on would
        // give about 0.141.
        QTest::newRow("below lower limit") << true << 0 << 0.15;
    }
    void dimmingAlpha()
    {
        QFETCH(bool, on);
        QFETCH(int, level);
        QFETCH(double, alpha);
        // qFuzzyCompare is relative and hardly tolerates anything next to zero, which the "off"
        // row expects. Adding 1.0 to both sides makes the tolerance usable there.
        QVERIFY(qFuzzyCompare(1.0 + LC::dimmingAlpha(on, level), 1.0 + alpha));
    }

    // The alpha climbs linearly over a 1500 ms period and drops back to 0 at the wrap: 750 / 1500
    // is 0.5, 1499 / 1500 is about 0.9993, and 3750 is 750 ms into the third period.
    void invalidEdgeFades()
    {
        QCOMPARE(LC::invalidEdgeAlpha(0), 0.0);
        QCOMPARE(LC::invalidEdgeAlpha(750), 0.5);
        QVERIFY(qAbs(LC::invalidEdgeAlpha(1499) - 0.9993) < 1e-4);
        QCOMPARE(LC::invalidEdgeAlpha(1500), 0.0);
        QCOMPARE(LC::invalidEdgeAlpha(3000 + 750), 0.5);
    }

    // Channels count in ten-thousandths, so 2000 gives 0.2. The largest channel decides, not the
    // sum: 10000 with 5000 still gives 1.0. A lamp that is off gives 0 whatever its channels hold.
    void rgbAlphaIsLargestChannel()
    {
        QCOMPARE(LC::rgbAlpha(true, 10000, 5000, 0), 1.0);
        QCOMPARE(LC::rgbAlpha(true, 2000, 0, 0), 0.2);
        QCOMPARE(LC::rgbAlpha(false, 10000, 10000, 10000), 0.0);
        // The white channel alone gives full alpha on an RGBW lamp.
        QCOMPARE(LC::rgbAlpha(true, 0, 0, 0, 10000), 1.0);
        QCOMPARE(LC::rgbAlpha(true, 4999, 0, 0, 0), 0.4999);
    }

    void rgbwLighten()
    {
        // The factor is 50 plus the white byte scaled to 0..100, so 128 lands on 100.
        // QColor::lighter leaves a colour unchanged at 100 and darkens it below that, so little
        // white dims the colour and much white brightens it.
        QCOMPARE(LC::rgbwLightenFactor(0), 50);
        QCOMPARE(LC::rgbwLightenFactor(128), 100);
        QCOMPARE(LC::rgbwLightenFactor(255), 150);
        // Lightening never touches alpha.
        QColor c(255, 0, 0);
        c.setAlphaF(0.3);
        // Compared with c's own alphaF rather than 0.3, because QColor stores alpha as an integer
        // and 0.3 does not come back exactly.
        QCOMPARE(c.lighter(LC::rgbwLightenFactor(0)).alphaF(), c.alphaF());
    }

    void tunableWhiteColor_data()
    {
        // The columns are uint, so the values below carry the u suffix: Qt Test checks the type of
        // each value against its column when the row is filled.
        QTest::addColumn<uint>("kelvin");
        QTest::addColumn<uint>("coolest");
        QTest::addColumn<uint>("warmest");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("cold end") << 6500u << 6500u << 2700u << QColor(0, 161, 254);
        QTest::newRow("middle") << 4600u << 6500u << 2700u << QColor(255, 255, 255);
        QTest::newRow("warm end") << 2700u << 6500u << 2700u << QColor(253, 190, 0);
        // The ramp has two halves that meet in white at the mean of the limits, 4600. 5550 is
        // halfway between 6500 and 4600, so each channel is halfway between the cold colour and
        // white: 127.5, 208 and 254.5.
        QTest::newRow("quarter") << 5550u << 6500u << 2700u << QColor(128, 208, 255);
        // 70000 does not fit in 16 bits. Cut down to them it would read 4464, close to the middle,
        // instead of clamping to the cold end.
        QTest::newRow("above range clamps cold") << 70000u << 6500u << 2700u << QColor(0, 161, 254);
        QTest::newRow("below range clamps warm") << 0u << 6500u << 2700u << QColor(253, 190, 0);
        // Without a usable range there is nothing to interpolate over, so zero limits and reversed
        // limits both give plain white.
        QTest::newRow("no limits") << 4000u << 0u << 0u << QColor(255, 255, 255);
        QTest::newRow("limits reversed") << 4000u << 2700u << 6500u << QColor(255, 255, 255);
    }
    void tunableWhiteColor()
    {
        QFETCH(uint, kelvin);
        QFETCH(uint, coolest);
        QFETCH(uint, warmest);
        QFETCH(QColor, colour);
        const QColor got = LC::tunableWhiteColor(kelvin, coolest, warmest);
        QVERIFY(got.isValid());
        // One unit of slack per channel, because rows such as "quarter" fall on half values that
        // may round either way. Alpha has no slack and must be fully opaque.
        QVERIFY2(qAbs(got.red() - colour.red()) <= 1 && qAbs(got.green() - colour.green()) <= 1
                     && qAbs(got.blue() - colour.blue()) <= 1 && got.alpha() == 255,
                 qPrintable(got.name()));
    }

    // With the last argument true, the alpha is the plain percentage. With false it follows the
    // logarithmic curve: level 50 gives (253 / 3 * (log10(50) + 1) + 1) / 254, about 0.900. Level
    // 0 is treated as level 1, which gives 0.336 rather than the logarithm of zero.
    void tunableWhiteAlpha()
    {
        QCOMPARE(LC::tunableWhiteAlpha(true, 50, true), 0.5);
        QVERIFY(qAbs(LC::tunableWhiteAlpha(true, 50, false) - 0.900) < 1e-3);
        QVERIFY(qAbs(LC::tunableWhiteAlpha(true, 0, false) - 0.336) < 1e-3);
        QCOMPARE(LC::tunableWhiteAlpha(true, 100, false), 1.0);
        QCOMPARE(LC::tunableWhiteAlpha(false, 50, false), 0.0);
    }

    void emergencyCharge_data()
    {
        QTest::addColumn<int>("charge");
        QTest::addColumn<int>("band");
        // The rows sit on both sides of each band edge: 1000 and 2000 already belong to the higher
        // band. 65535 is a marker for no value and must not count as High.
        QTest::newRow("999") << 999 << int(LC::ChargeBand::Low);
        QTest::newRow("1000") << 1000 << int(LC::ChargeBand::Normal);
        QTest::newRow("1999") << 1999 << int(LC::ChargeBand::Normal);
        QTest::newRow("2000") << 2000 << int(LC::ChargeBand::High);
        QTest::newRow("65535") << 65535 << int(LC::ChargeBand::Undefined);
    }
    void emergencyCharge()
    {
        QFETCH(int, charge);
        QFETCH(int, band);
        QCOMPARE(int(LC::emergencyChargeBand(quint16(charge))), band);
    }

    // The flash repeats every 1500 ms: up over 100 ms, held for 100 ms, down over 100 ms, then
    // dark. With phase 0, 150 is in the hold and 250 is halfway down. The light sensor's phase is
    // subtracted from the time, so 900 becomes 150.
    void sensorFlash()
    {
        // At t = 1550 a presence sensor is 50 ms into its fade; a light
        // sensor, 750 ms later in phase, is dark.
        QCOMPARE(LC::sensorFlashFactor(1550, LC::PresenceSensorPhase), 0.5);
        QCOMPARE(LC::sensorFlashFactor(1550, LC::LightSensorPhase), 0.0);
        QCOMPARE(LC::sensorFlashFactor(150, 0), 1.0);
        QCOMPARE(LC::sensorFlashFactor(250, 0), 0.5);
        QCOMPARE(LC::sensorFlashFactor(750 + 150, LC::LightSensorPhase), 1.0);
        const QColor mid = LC::mix(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5);
        // Halfway between 0 and 255 is 127.5, and the mix rounds it up rather than cutting it off.
        QCOMPARE(mid.alpha(), 128);
    }

    void daliConversions_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<int>("arc");
        QTest::addColumn<int>("back");
        QTest::newRow("log 1") << 1 << false << 85 << 1;
        QTest::newRow("log 10") << 10 << false << 170 << 10;
        // The only row that does not return to its start. 50 % gives 228.6, rounded to 229, and
        // 229 reads back as about 50.5 %, which rounds to 51. That is why the expected return
        // value has its own column.
        QTest::newRow("log 50") << 50 << false << 229 << 51;
        QTest::newRow("log 100") << 100 << false << 254 << 100;
        QTest::newRow("linear 50") << 50 << true << 127 << 50;
        // 99 % of 254 is 251.46, stored as 251. Reading it back gives 98.8 %, which rounds to 99
        // again.
        QTest::newRow("linear 99") << 99 << true << 251 << 99;
    }
    void daliConversions()
    {
        QFETCH(int, percent);
        QFETCH(bool, linear);
        QFETCH(int, arc);
        QFETCH(int, back);
        QCOMPARE(LC::percentToArc(0, 254, percent, linear), arc);
        // The way back rounds on the curve, so it may land a step off.
        QCOMPARE(LC::arcToPercent(quint8(arc), linear), back);
    }

    // Percentages outside 0..100 are held at the given arc limits: -5 gives the lower limit 10,
    // and 150 gives the upper limit 254. Arc 1 on the logarithmic curve is only 0.1 %, yet it
    // reads as 1, so a lit lamp does not show as 0.
    void daliEdges()
    {
        QCOMPARE(LC::percentToArc(0, 254, 0, false), 0);
        QCOMPARE(LC::percentToArc(10, 254, -5, false), 10);
        QCOMPARE(LC::percentToArc(0, 254, 150, true), 254);
        QCOMPARE(LC::arcToPercent(0, false), 0);
        QCOMPARE(LC::arcToPercent(1, false), 1);
        QCOMPARE(LC::arcToPercent(254, true), 100);
        QCOMPARE(LC::arcToPercent(255, true), 100);
        // The mask byte keeps its uncapped reading.
        QCOMPARE(LC::arcToPercent(255, false), 103);
    }

    void labelLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<QString>("text");
        QTest::newRow("log top") << 254 << false << "100";
        QTest::newRow("linear middle") << 127 << true << "50.0";
        // Zero needs a case of its own: the logarithmic curve taken at 0 would still give about
        // 0.097 and print as "0.1".
        QTest::newRow("zero") << 0 << false << "0.0";
        // Labels keep one decimal below 100, so the first step shows its real 0.1 here, where
        // arcToPercent reports a whole 1.
        QTest::newRow("log first step") << 1 << false << "0.1";
        QTest::newRow("linear top") << 254 << true << "100";
        // The mask byte is turned into a word before any conversion, so the label does not show a
        // level above 100.
        QTest::newRow("mask") << 255 << false << "MASK";
    }
    void labelLevels()
    {
        QFETCH(int, level);
        QFETCH(bool, linear);
        QFETCH(QString, text);
        QCOMPARE(LT::daliLevelOrMask(quint8(level), linear), text);
    }

    // A key function returns an empty string for an index outside its table. The tables differ in
    // length: index 15 has a fade time but no fade rate.
    void labelTexts()
    {
        QCOMPARE(LT::daliMinMax(1, 254, false), QString("0.1/100"));
        QCOMPARE(LT::fadeTimeKey(5), QString("enumProviderDaliLightingFadeTime28"));
        QCOMPARE(LT::fadeTimeKey(15), QString("enumProviderDaliLightingFadeTime905"));
        QVERIFY(LT::fadeTimeKey(16).isEmpty());
        QCOMPARE(LT::fadeRateKey(13), QString("enumProviderDaliLightingFadeRate2530"));
        QVERIFY(LT::fadeRateKey(15).isEmpty());
        QVERIFY(LT::fadeRateKey(-1).isEmpty());
        // Non-simple colour lamps: the largest channel, whole percent.
        QCOMPARE(LT::colourBrightness(std::max({10000, 2000, 0, 5000})), QString("100%"));
        // Cut off, not rounded: 49.99 % shows as 49 %. Colour temperatures are likewise cut down
        // to whole hundreds, so 3099 shows as 3000K.
        QCOMPARE(LT::colourBrightness(4999), QString("49%"));
        QCOMPARE(LT::colourTemperature(3099), QString("3000K"));
        QCOMPARE(LT::colourTemperature(2750), QString("2700K"));
        QCOMPARE(LT::emergency(true, 12000, true, "Normal"), QString("Unknown:Normal"));
        QCOMPARE(LT::emergency(true, 100, true, "Normal"), QString("100:Normal"));
        QCOMPARE(LT::emergency(false, 0, false, QString()), QString("invalid:invalid"));
        QCOMPARE(LT::daliAddress(Bam::BusBinding::Group, 3), QString("G3"));
        QCOMPARE(LT::daliAddress(Bam::BusBinding::Broadcast, 255), QString("B255"));
        QCOMPARE(LT::daliAddress(Bam::BusBinding::Device, 12), QString("A12"));
        // A binding value outside the enum gets the letter U and keeps its number, instead of
        // passing for a device or a group.
        QCOMPARE(LT::daliAddress(Bam::BusBinding::Enum(7), 1), QString("U1"));
        QCOMPARE(LT::holdTime(6), QString("60"));
    }

    // The sensor text joins with commas and stops after three groups, adding dots only when more
    // follow. The lamp text joins with semicolons and lists them all. Group 0 is an ordinary
    // number, and only an empty list reads "none".
    void labelGroups()
    {
        const QVector<int> four = {1, 4, 7, 9};
        QCOMPARE(LT::sensorGroups(four), QString("1,4,7..."));
        QCOMPARE(LT::lightGroups(four), QString("1;4;7;9"));
        QCOMPARE(LT::sensorGroups({1, 4, 7}), QString("1,4,7"));
        QCOMPARE(LT::sensorGroups({2}), QString("2"));
        QCOMPARE(LT::lightGroups({0, 3, 15}), QString("0;3;15"));
        QCOMPARE(LT::lightGroups({}), QString("none"));
        QCOMPARE(LT::sensorGroups({}), QString("none"));
    }

    // The level slider: where it starts, the listed values, and a drag.
    void dimmingSlider_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QVariantList>("head");
        QTest::newRow("on at 40") << true << 40 << 0 << 101 << 40 << QVariantList{0, 1, 2};
        QTest::newRow("off keeps 0") << false << 40 << 0 << 101 << 0 << QVariantList{0, 1, 2};
        // Level 250 lies above the upper limit, so the slider starts at 100. With 11 positions the
        // values run in tens, and the first stays 0 although the lower limit is 10.
        QTest::newRow("lower limit") << true << 250 << 10 << 11 << 100 << QVariantList{0, 10, 20};
    }
    void dimmingSlider()
    {
        QFETCH(bool, on);
        QFETCH(int, level);
        QFETCH(int, lower);
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QVariantList, head);
        // The lamp as the slider reads it: limits and the on and level channels.
        const QVariantMap lamp{{"lowerLimit", lower},
                               {"upperLimit", 100},
                               {"positionCount", count},
                               {"on", QVariantMap{{"value", on}}},
                               {"level", QVariantMap{{"value", level}}}};

        QQmlComponent component(m_engine.get(), QUrl("qrc:/Classic/Subginery/Lighting/Controls/DimmingSlider.qml"));
        // The caller owns the created object, hence the unique_ptr. The cursor is set at creation,
        // and the checks below require that this first position neither moves the value nor marks
        // it as changed.
        std::unique_ptr<QObject> slider(component.createWithInitialProperties(
            {{"dimmer", lamp}, {"cursor", QPoint(200, 500)}}));
        QVERIFY2(slider, qPrintable(component.errorString()));
        QCOMPARE(slider->property("curVal").toInt(), start);
        QCOMPARE(slider->property("changed").toBool(), false);
        const QVariantList values = slider->property("values").toList();
        QCOMPARE(values.size(), count);
        for (int i = 0; i < head.size(); ++i)
            QCOMPARE(values.at(i).toInt(), head.at(i).toInt());
        QCOMPARE(values.last().toInt(), 100);

        // The finger at the top of the travel picks the highest value.
        // The finger in the slider's own coordinates.
        const double top = slider->property("thumbRadius").toDouble();
        // Five pixels past the end of the travel, so the check also covers clamping to the last
        // value.
        slider->setProperty("cursor", QPoint(30, int(top) - 5));
        QCOMPARE(slider->property("curVal").toInt(), 100);
        // In the "lower limit" row the slider already stands at 100, so reaching the top is no
        // change. The other rows start lower and must report one.
        QCOMPARE(slider->property("changed").toBool(), start != 100);
        // And at the bottom, the lowest.
        slider->setProperty("cursor", QPoint(30, int(top + slider->property("height").toDouble()) + 5));
        QCOMPARE(slider->property("curVal").toInt(), 0);
        // The flag stays set once raised. In the "off keeps 0" row the value is back at its start
        // here, yet the slider still counts as moved.
        QCOMPARE(slider->property("changed").toBool(), true);
    }

    // The lighting entries the lamp bars and sliders name.
    static QStringList barPaletteNames()
    {
        QStringList names;
        // The capture is the bare entry name: Shell.colour("lighting.twLightBorder") gives
        // twLightBorder. The raw string needs its own delimiter because the pattern contains a
        // parenthesis followed by a quote, which would end a plain one.
        const QRegularExpression use(R"re((?:paletteColour\(|Shell\.colour\()"(?:lighting\.)?(\w+)")re");
        QDirIterator files(":/Classic/Subginery/Lighting", {"*.qml"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = use.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // Shell.colour takes whole paths: only the lighting ones are ours.
                if (match.captured(0).startsWith("Shell.colour") && !match.captured(0).contains("lighting."))
                    continue;
                // Several bars may use the same entry, so each name is kept once, in the order
                // found.
                if (!names.contains(match.captured(1)))
                    names << match.captured(1);
            }
        }
        return names;
    }

    // The bars name palette entries (so a missing one is caught below).
    void barPaletteNamesFound()
    {
        const QStringList names = barPaletteNames();
        // A guard for the scan itself. If the pattern or the folder stopped matching, the list
        // would shrink and skinPalettes would pass while checking less.
        for (const char *name : {"dimmingLightFill", "switchingLightFill", "twLightBorder", "emergencyUnitBorder"})
            QVERIFY2(names.contains(name), name);
    }

    // Every skin resolves every lighting entry the markers and bars paint with.
    void skinPalettes_data()
    {
        QTest::addColumn<QString>("skin");
        // Each name is also the skin's file name under Skins. A new skin is tested only once it is
        // added here.
        for (const char *name : {"Default", "Light", "White", "Orvak", "Graphite", "Silver",
                                 "Winter", "Qelt", "Pavik", "Ydr"})
            QTest::newRow(name) << QString(name);
    }
    void skinPalettes()
    {
        QFETCH(QString, skin);
        QQmlComponent component(m_engine.get(), QUrl("qrc:/Classic/Skins/" + skin + ".qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // These names are listed by hand, because the scan behind barPaletteNames reads only the
        // QML files. An entry in both lists is simply checked twice.
        const QStringList colours = {
            "lightInvalid", "dimmingLightFill", "dimmingLightInvisible", "dimmingLightBorder",
            "dimmingLightBorderPressed", "dynamicLightInvisible", "dynamicLightBorder",
            "dynamicLightBorderPressed", "emergencyUnitBorder", "emergencyUnitChargeLevelLow",
            "emergencyUnitChargeLevelNormal", "emergencyUnitChargeLevelHi",
            "emergencyUnitChargeLevelUndefined", "rgbLightFill", "rgbLightInvisible",
            "rgbLightBorder", "rgbLightBorderPressed", "twLightInvisible", "twLightBorder",
            "twLightBorderPressed", "switchingLightFill", "switchingLightInvisible",
            "switchingLightBorder", "switchingLightBorderPressed", "lightSensorFill0",
            "lightSensorFill1", "presenceSensorFill0", "presenceSensorFill1"};
        for (const QString &name : colours + barPaletteNames()) {
            const QVariant value = Logic::Skin::valueByPath(object.get(), "lighting." + name);
            // A missing entry converts to an invalid QColor and fails here. A fully transparent
            // colour is still valid, so an entry may be invisible on purpose.
            QVERIFY2(value.value<QColor>().isValid(), qPrintable(skin + ": lighting." + name));
        }
        const QStringList widths = {
            "dimmingLightBorderThickness", "dimmingLightBorderThicknessPressed",
            "dynamicLightBorderThickness", "dynamicLightBorderThicknessPressed",
            "rgbLightBorderThickness", "rgbLightBorderThicknessPressed", "twLightBorderThickness",
            "twLightBorderThicknessPressed", "switchingLightBorderThickness",
            "switchingLightBorderThicknessPressed", "lightSensorBorderThickness",
            "lightSensorBorderThicknessPressed", "presenceSensorBorderThickness",
            "presenceSensorBorderThicknessPressed"};
        for (const QString &name : widths) {
            const QVariant value = Logic::Skin::valueByPath(object.get(), "lighting." + name);
            // A missing entry converts to 0, so this one comparison catches both an absent width
            // and a zero one.
            QVERIFY2(value.toDouble() > 0.0, qPrintable(skin + ": lighting." + name));
        }
    }
};

#include "support/testmain.h"
// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included at
// the end, after the full definition.
PAVIK_TEST_MAIN(TestLighting)
#include "tst_lighting.moc"
