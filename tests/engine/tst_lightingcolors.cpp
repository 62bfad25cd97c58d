// The lamp and sensor marker arithmetic without GL: fill alphas, the invalid
// edge fade, the RGBW lighten factor, the tunable-white colour ramp, the
// emergency charge bands, the sensor flash and the DALI level conversions;
// then every shipped skin against the lighting entries the markers paint with.
#include "engine/controls/lightingcolors.h"
#include "engine/qmltypes.h"
#include "engine/shellresources.h"
#include "logic/skin.h"

#include "support/tempenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
namespace LC = Engine::Controls::LightingColors;

// Calls the marker colour functions with fixed inputs and compares them with worked values, so
// those slots need no window or scene. Paired slots follow Qt Test's scheme: the one ending in
// _data fills a table and its namesake runs once per row. The last pair differs: it loads skins
// through the shared QML engine, so it depends on the set-up in initTestCase.
class TestLightingColors : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    // Made once in initTestCase and shared by the rows of skinPalettes. Declared after
    // m_environment, so it is destroyed while that environment still exists.
    std::unique_ptr<QQmlEngine> m_engine;

private slots:
    void initTestCase()
    {
        // The module and the resources come before the engine: the skins are loaded from qrc paths
        // and may import the module.
        Engine::linkQmlModule();
        Engine::initShellResources();
        m_engine = std::make_unique<QQmlEngine>();
    }

    void dimmingAlpha_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("alpha");
        // On a lit lamp levels 1 to 100 map linearly to 0.15 to 1.0. Level 50 is 49 of 99 steps
        // up: 0.495 × 0.85 + 0.15 = 0.571.
        QTest::newRow("level 1") << true << 1 << 0.15;
        QTest::newRow("level 100") << true << 100 << 1.0;
        QTest::newRow("level 50") << true << 50 << 49.0 / 99.0 * 0.85 + 0.15;
        // Being off wins over the stored level of 80.
        QTest::newRow("off") << false << 80 << 0.0;
        // The level is held to the range first: the bare formula would give 0.141 for level 0.
        QTest::newRow("below lower limit") << true << 0 << 0.15;
    }
    void dimmingAlpha()
    {
        QFETCH(bool, on);
        QFETCH(int, level);
        QFETCH(double, alpha);
        // qFuzzyCompare is relative and cannot match against 0, which the "off" row expects, so
        // both sides are moved up by 1.
        QVERIFY(qFuzzyCompare(1.0 + LC::dimmingAlpha(on, level), 1.0 + alpha));
    }

    // The edge alpha is a sawtooth with period 1500: it climbs from 0 towards 1 and drops back to
    // 0 at the wrap. 1499 / 1500 gives 0.9993, and 3750 leaves 750 after two periods, hence 0.5
    // again.
    void invalidEdgeFades()
    {
        QCOMPARE(LC::invalidEdgeAlpha(0), 0.0);
        QCOMPARE(LC::invalidEdgeAlpha(750), 0.5);
        QVERIFY(qAbs(LC::invalidEdgeAlpha(1499) - 0.9993) < 1e-4);
        QCOMPARE(LC::invalidEdgeAlpha(1500), 0.0);
        QCOMPARE(LC::invalidEdgeAlpha(3000 + 750), 0.5);
    }

    void rgbAlphaIsLargestChannel()
    {
        // Channels run from 0 to 10000 and the largest sets the alpha: 10000 beside 5000 gives
        // 1.0, not an average.
        QCOMPARE(LC::rgbAlpha(true, 10000, 5000, 0), 1.0);
        QCOMPARE(LC::rgbAlpha(true, 2000, 0, 0), 0.2);
        QCOMPARE(LC::rgbAlpha(false, 10000, 10000, 10000), 0.0);
        // The white channel alone gives full alpha on an RGBW lamp.
        QCOMPARE(LC::rgbAlpha(true, 0, 0, 0, 10000), 1.0);
        // The fraction is not rounded to whole percents.
        QCOMPARE(LC::rgbAlpha(true, 4999, 0, 0, 0), 0.4999);
    }

    void rgbwLighten()
    {
        // White 0 to 255 spreads over factors 50 to 150. QColor::lighter leaves a colour alone at
        // 100 and darkens it below that, so a lamp without white is drawn darker; 128 gives 100.2,
        // cut to the neutral 100.
        QCOMPARE(LC::rgbwLightenFactor(0), 50);
        QCOMPARE(LC::rgbwLightenFactor(128), 100);
        QCOMPARE(LC::rgbwLightenFactor(255), 150);
        // Lightening never touches alpha.
        QColor c(255, 0, 0);
        c.setAlphaF(0.3);
        // Compared with c's own alpha rather than 0.3, because QColor stores alpha as an integer
        // and does not hold 0.3 exactly.
        QCOMPARE(c.lighter(LC::rgbwLightenFactor(0)).alphaF(), c.alphaF());
    }

    void tunableWhiteColor_data()
    {
        QTest::addColumn<uint>("kelvin");
        QTest::addColumn<uint>("coolest");
        QTest::addColumn<uint>("warmest");
        QTest::addColumn<QColor>("colour");
        // The ramp has two halves that meet in white at the middle of the range, (6500 + 2700) / 2
        // = 4600. At 5550, half way from there to the cold end, the mix is (127.5, 208, 254.5).
        QTest::newRow("cold end") << 6500u << 6500u << 2700u << QColor(0, 161, 254);
        QTest::newRow("middle") << 4600u << 6500u << 2700u << QColor(255, 255, 255);
        QTest::newRow("warm end") << 2700u << 6500u << 2700u << QColor(253, 190, 0);
        QTest::newRow("quarter") << 5550u << 6500u << 2700u << QColor(128, 208, 255);
        QTest::newRow("above range clamps cold") << 70000u << 6500u << 2700u << QColor(0, 161, 254);
        QTest::newRow("below range clamps warm") << 0u << 6500u << 2700u << QColor(253, 190, 0);
        // Without a usable range, both limits 0 or the coolest below the warmest, the result is
        // plain white.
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
        // One step of tolerance per channel, since mixes such as 127.5 may round either way. Alpha
        // must be exactly opaque.
        QVERIFY2(qAbs(got.red() - colour.red()) <= 1 && qAbs(got.green() - colour.green()) <= 1
                     && qAbs(got.blue() - colour.blue()) <= 1 && got.alpha() == 255,
                 qPrintable(got.name()));
    }

    void tunableWhiteAlpha()
    {
        // The last flag picks the scale. With true, level 50 is simply 0.5; with false, low levels
        // are lifted, so even level 0 keeps 0.336 while the lamp is on. Both are 0 when it is off.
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
        QTest::newRow("999") << 999 << int(LC::ChargeBand::Low);
        // Each band includes its lower bound: 1000 is already Normal and 2000 already High.
        QTest::newRow("1000") << 1000 << int(LC::ChargeBand::Normal);
        QTest::newRow("1999") << 1999 << int(LC::ChargeBand::Normal);
        QTest::newRow("2000") << 2000 << int(LC::ChargeBand::High);
        // The largest 16-bit value is a marker, not a charge. It must be told apart before the
        // High test, which it would also pass.
        QTest::newRow("65535") << 65535 << int(LC::ChargeBand::Undefined);
    }
    void emergencyCharge()
    {
        QFETCH(int, charge);
        QFETCH(int, band);
        QCOMPARE(int(LC::emergencyChargeBand(quint16(charge))), band);
    }

    void sensorFlash()
    {
        // At t = 1550 a presence sensor is 50 ms into its fade; a light
        // sensor, 750 ms later in phase, is dark.
        QCOMPARE(LC::sensorFlashFactor(1550, LC::PresenceSensorPhase), 0.5);
        QCOMPARE(LC::sensorFlashFactor(1550, LC::LightSensorPhase), 0.0);
        // The samples fit a flash that rises for 100 ms, holds for 100 and falls for 100: 150 lies
        // in the hold and 250 half way down. With the phase taken off, 900 − 750 is the same 150.
        QCOMPARE(LC::sensorFlashFactor(150, 0), 1.0);
        QCOMPARE(LC::sensorFlashFactor(250, 0), 0.5);
        QCOMPARE(LC::sensorFlashFactor(750 + 150, LC::LightSensorPhase), 1.0);
        const QColor mid = LC::mix(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5);
        // Half of 255 is 127.5, so the mix rounds up instead of cutting off.
        QCOMPARE(mid.alpha(), 128);
    }

    void daliConversions_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<int>("arc");
        QTest::addColumn<int>("back");
        // The logarithmic rows fit arc = 1 + 253 / 3 × (log10(percent) + 1): 50 percent gives
        // 228.6, so 229, and 229 reads back as 50.5, so 51. The linear rows are percent × 254 /
        // 100.
        QTest::newRow("log 1") << 1 << false << 85 << 1;
        QTest::newRow("log 10") << 10 << false << 170 << 10;
        QTest::newRow("log 50") << 50 << false << 229 << 51;
        QTest::newRow("log 100") << 100 << false << 254 << 100;
        QTest::newRow("linear 50") << 50 << true << 127 << 50;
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

    void daliEdges()
    {
        QCOMPARE(LC::percentToArc(0, 254, 0, false), 0);
        // The first two arguments bound the result: a negative percentage lands on the lower bound
        // of 10, and 150 percent below on the upper one.
        QCOMPARE(LC::percentToArc(10, 254, -5, false), 10);
        QCOMPARE(LC::percentToArc(0, 254, 150, true), 254);
        QCOMPARE(LC::arcToPercent(0, false), 0);
        // The curve puts arc 1 at 0.1 percent, yet it reads 1, so a lamp that is barely lit does
        // not show as 0.
        QCOMPARE(LC::arcToPercent(1, false), 1);
        QCOMPARE(LC::arcToPercent(254, true), 100);
        QCOMPARE(LC::arcToPercent(255, true), 100);
        // The mask byte keeps its uncapped reading.
        QCOMPARE(LC::arcToPercent(255, false), 103);
    }

    // Every skin resolves every lighting entry the markers paint with.
    void skinPalettes_data()
    {
        QTest::addColumn<QString>("skin");
        // The names are also file names under the Skins resource folder. A new skin is checked
        // only once it is added here.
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
        for (const QString &name : colours) {
            // An entry that is no colour converts to an invalid QColor and fails. A fully
            // transparent colour is valid and passes.
            const QVariant value = Logic::Skin::valueByPath(object.get(), "lighting." + name);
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
            // Strictly above 0, so an entry that does not convert to a number, which reads as 0,
            // fails as well.
            QVERIFY2(value.toDouble() > 0.0, qPrintable(skin + ": lighting." + name));
        }
    }
};

QTEST_MAIN(TestLightingColors)
#include "tst_lightingcolors.moc"
