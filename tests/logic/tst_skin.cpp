// The skin: every shipped skin file, created by the QML engine, against the
// table it is written from (each skin's values resolved here through its
// bases, members the table leaves out at their starting values); the
// colour lookup by subginery, the path lookup, change signals, the colour
// blend and the starting values of a bare skin.
#include "engine/qmltypes.h"
#include "engine/shellresources.h"
#include "logic/skin.h"

#include "support/contrast.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QFile>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

using namespace Quor::Ferlo;
using Logic::Skin;

namespace {

const QStringList skinNames = {"Default", "Light", "White", "Orvak", "Graphite",
                               "Silver",  "Winter", "Qelt", "Pavik", "Ydr"};

// One skin as the table gives it: path -> value text, its base's entries
// included (the derived value wins).
using SkinTable = std::map<QString, QString>;

std::map<QString, SkinTable> readTable()
{
    QFile file(qEnvironmentVariable("PAVIK_SOURCE_DIR") + "/resources/Classic/Skins/skins.table");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("skins.table not found");
    std::map<QString, SkinTable> skins;
    QString current;
    const QRegularExpression section(R"(^\[(\w+)(?::\s*(\w+))?\]$)");
    const QRegularExpression declared(R"(^property \w+ (\w+) (.+)$)");
    for (const QString &raw : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (const auto m = section.match(line); m.hasMatch()) {
            current = m.captured(1);
            skins[current] = m.captured(2).isEmpty() ? SkinTable() : skins.at(m.captured(2));
            continue;
        }
        if (const auto m = declared.match(line); m.hasMatch()) {
            skins[current][m.captured(1)] = m.captured(2);
            continue;
        }
        const int space = line.indexOf(' ');
        skins[current][line.left(space)] = line.mid(space + 1);
    }
    return skins;
}

// Every readable path of a skin: its colours and declared values, then
// "block.member" for every member of every block.
QStringList allPaths(const QObject *skin)
{
    QStringList paths;
    // The class's own properties; a skin file's declared ones are not listed.
    const QMetaObject *meta = &Skin::staticMetaObject;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(skin);
        if (const Logic::ColorsBlock *block = Logic::colorsBlockIn(value)) {
            const QMetaObject *blockMeta = block->blockMetaObject();
            for (int m = 0; m < blockMeta->propertyCount(); ++m)
                paths << QString("%1.%2").arg(property.name(), blockMeta->property(m).name());
        } else if (value.userType() == QMetaType::QColor) {
            paths << property.name();
        }
    }
    return paths;
}

QColor colour(const QString &text)
{
    return QColor(text);
}

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    QQmlEngine m_engine;
    std::map<QString, SkinTable> m_table;

    std::unique_ptr<Skin> load(const QString &name)
    {
        QQmlComponent component(&m_engine, QUrl("qrc:/Classic/Skins/" + name + ".qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        return std::unique_ptr<Skin>(qobject_cast<Skin *>(object.release()));
    }

    // The value a path of a skin should read, as the table says.
    QVariant expected(const SkinTable &table, const QString &path)
    {
        const auto found = table.find(path);
        if (found == table.end()) {
            // Set by no skin file: the starting values.
            if (path.endsWith(".invalid") || path.endsWith(".invisible"))
                return QColor(Qt::transparent);
            if (path.contains("Thickness"))
                return 0.0;
            return QColor();
        }
        const QString text = found->second;
        if (text.startsWith('='))
            return expected(table, text.mid(1).trimmed());
        if (text.startsWith('#'))
            return colour(text);
        return text.toDouble();
    }

private slots:
    void initTestCase()
    {
        Engine::linkQmlModule();
        Engine::initShellResources();
        m_table = readTable();
        QCOMPARE(int(m_table.size()), skinNames.size());
    }

    // Every member of every shipped skin equals the table.
    void golden_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : skinNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void golden()
    {
        QFETCH(QString, name);
        const auto skin = load(name);
        QVERIFY(skin);
        const SkinTable &table = m_table.at(name);
        QStringList paths = allPaths(skin.get());
        // The block shapes as the palette has them, and the declared extras.
        QCOMPARE(paths.size(), 20 + 7 + 6 + 18 + 15 + 16 * 5 + 74 + 8 + 9 + 6 + 5 + 5 + 10 + 9 + 10 + 28 + 11);
        paths << "cm" << "cb" << "cv" << "ch";
        for (const QString &path : paths) {
            const QVariant want = expected(table, path);
            const QVariant got = Skin::valueByPath(skin.get(), path);
            if (want.userType() == QMetaType::Double) {
                QCOMPARE(got.toDouble(), want.toDouble());
            } else {
                // QColor compares the colour model as well: read both as ARGB.
                const QColor a = got.value<QColor>();
                const QColor b = want.value<QColor>();
                QVERIFY2(a.isValid() == b.isValid() && (!a.isValid() || a.rgba() == b.rgba()),
                         qPrintable(QString("%1 %2: %3, table %4").arg(name, path, a.name(QColor::HexArgb),
                                                                       b.name(QColor::HexArgb))));
            }
        }
        // Every value the table sets is a member the skin has.
        for (const auto &[path, value] : table) {
            if (!value.startsWith("gradient"))
                QVERIFY2(Skin::valueByPath(skin.get(), path).isValid(), qPrintable(name + " " + path));
        }
        // The thumb gradients, stop by stop.
        for (const char *gradientName : {"sliderCtrlThumbGradient", "shutterCtrlThumbBackgroundGradient"}) {
            const QStringList stops = table.at(gradientName).split(' ').mid(1);
            QObject *gradient = skin->property(gradientName).value<QObject *>();
            QVERIFY(gradient);
            QQmlListReference list(gradient, "stops");
            QCOMPARE(list.count(), 2);
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(list.at(i)->property("position").toDouble(), double(i));
                QCOMPARE(list.at(i)->property("color").value<QColor>(), colour(stops.at(i)));
            }
        }
    }

    // Every text role a bar draws reads at 4.5:1 or more on its ground:
    // titles, captions, field labels, buttons, selected tabs and errors on
    // the workspace; the inspector tree's rows on the workspace, its
    // current row on the tree's mark. Named places: the journal's export
    // note on the workspace (the journal's own window has the same ground),
    // an unlit alarm guard button's caption on the face of the alarm tab
    // shown alone.
    void barTextsAreReadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("ground");
        const QString workspace = QStringLiteral("commonBar.centerModalBarWorkspace");
        const QVector<QPair<const char *, QString>> pairs{{"window.main", workspace},
                                                          {"window.controls", workspace},
                                                          {"window.accent", workspace},
                                                          {"commonBar.centerModalBarText", workspace},
                                                          {"commonBar.preferencesBarSelectedTabName", workspace},
                                                          {"badState", workspace},
                                                          {"application.system1", "inspectorBarSelected"}};
        struct Place
        {
            const char *place;
            const char *role;
            const char *ground;
        };
        const QVector<Place> places{{"journal export note", "window.accent", "commonBar.centerModalBarWorkspace"},
                                    {"unlit alarm guard caption", "sideTabAloneText", "sideTabAlone"}};
        for (const QString &name : skinNames) {
            for (const auto &[role, ground] : pairs)
                QTest::addRow("%s %s on %s", qPrintable(name), role, qPrintable(ground)) << name << QString(role) << ground;
            for (const Place &p : places)
                QTest::addRow("%s %s: %s on %s", qPrintable(name), p.place, p.role, p.ground)
                    << name << QString(p.role) << QString(p.ground);
        }
    }
    void barTextsAreReadable()
    {
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QString, ground);
        const SkinTable &table = m_table.at(name);
        const QColor text = expected(table, role).value<QColor>();
        const QColor under = expected(table, ground).value<QColor>();
        QVERIFY2(text.isValid() && under.isValid(), qPrintable(QString("%1 or %2 not in the skin").arg(role, ground)));
        // What shows through a translucent ground is not known here.
        QCOMPARE(under.alpha(), 255);
        const double ratio = TestSupport::contrastRatio(text, under);
        QVERIFY2(ratio >= 4.5, qPrintable(QString("%1 on %2: %3:1").arg(text.name(), under.name()).arg(ratio, 0, 'f', 2)));
    }

    // Values the palette states outright.
    void paletteSpotChecks()
    {
        const auto byDefault = load("Default");
        QCOMPARE(byDefault->getColorBySubginery(4), colour("#9AAEFF"));
        QCOMPARE(byDefault->getColorBySubginery(16), QColor(Qt::white));
        QCOMPARE(byDefault->getColorBySubginery(-1), QColor(Qt::white));
        QCOMPARE(byDefault->getColorBySubginery(15), colour("#4553DB"));
        QCOMPARE(Skin::valueByPath(byDefault.get(), "application.system1").value<QColor>(), colour("#111213"));
        QCOMPARE(byDefault->commonBar.centerModalBarWorkspace, colour("#232323"));
        QCOMPARE(byDefault->lighting.switchingLightBorderThicknessPressed, 2.0);
        // Alpha first: transparent green, opaque blue.
        QCOMPARE(byDefault->access.doorGreen.alpha(), 0);
        QCOMPARE(byDefault->access.doorRed, QColor(0, 0, 0xFF));
        QCOMPARE(byDefault->air.ventilationUnitSurfaceFill, colour("#6642C3"));
        QCOMPARE(byDefault->property("cb").value<QColor>(), colour("#FF212121"));

        QCOMPARE(load("Graphite")->getColorBySubginery(8), colour("#30D5C8"));
        QCOMPARE(load("Orvak")->getColorBySubginery(0), colour("#A821B6"));
        const auto pavik = load("Pavik");
        QCOMPARE(pavik->commonBar.centerModalBarWorkspace, colour("#A0A0A0"));
        QCOMPARE(pavik->property("cm").value<QColor>(), colour("#FF000000"));
        QCOMPARE(load("Winter")->lighting.lightingAreaGraphIsOff, colour("#8F8F8F"));
    }

    // The editions' skins are Orvak's palette, compared object to object.
    void editionsEqualOrvak()
    {
        const auto orvak = load("Orvak");
        const QStringList paths = allPaths(orvak.get()) << "cm" << "cb" << "cv" << "ch";
        for (const char *edition : {"Qelt", "Pavik", "Ydr"}) {
            const auto skin = load(edition);
            for (const QString &path : paths)
                QVERIFY2(Skin::valueByPath(skin.get(), path) == Skin::valueByPath(orvak.get(), path),
                         qPrintable(QString(edition) + " " + path));
        }
    }

    // The bound fill of the ventilation unit follows the air colour when a
    // page changes it later: a block write always notifies.
    void bindingsFollowBlockWrites()
    {
        const auto skin = load("Default");
        Logic::SubgineryColors subginery = skin->subginery;
        subginery.air = colour("#123456");
        QSignalSpy airChanged(skin.get(), &Skin::airChanged);
        QVERIFY(skin->setProperty("subginery", QVariant::fromValue(subginery)));
        QCOMPARE(skin->air.ventilationUnitSurfaceFill, colour("#123456"));
        QVERIFY(airChanged.count() >= 1);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("block member") << "window.controls" << QVariant(colour("#A0A0A0"));
        QTest::newRow("own colour") << "goodState" << QVariant(colour("#00AE06"));
        QTest::newRow("thickness") << "lighting.twLightBorderThickness" << QVariant(1.0);
        QTest::newRow("not a property") << "badColour" << QVariant();
        QTest::newRow("not a member") << "application.nothing" << QVariant();
        QTest::newRow("colour is no block") << "goodState.red" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("empty second part") << "application." << QVariant();
        QTest::newRow("empty first part") << ".background" << QVariant();
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, value);
        const auto skin = load("Default");
        TestSupport::MessageCapture capture;
        const QVariant got = Skin::valueByPath(skin.get(), path);
        QCOMPARE(got.isValid(), value.isValid());
        if (value.isValid())
            QCOMPARE(got, value);
        QCOMPARE(capture.count(QtWarningMsg), 0);
    }

    void threePartsAreReported()
    {
        const auto skin = load("Default");
        TestSupport::MessageCapture capture;
        QVERIFY(!Skin::valueByPath(skin.get(), "application.background.red").isValid());
        QCOMPARE(capture.count(QtWarningMsg, "Parts count in path (application.background.red) is more then 2!"), 1);
        QVERIFY(!Skin::valueByPath(skin.get(), "a..b").isValid());
        QCOMPARE(capture.count(QtWarningMsg), 2);
    }

    // A colour write that changes nothing is silent; a block write never is.
    void changeSignals()
    {
        Skin skin;
        QSignalSpy good(&skin, &Skin::goodStateChanged);
        QSignalSpy lighting(&skin, &Skin::lightingChanged);
        QVERIFY(skin.setProperty("goodState", colour("#00AE06")));
        QVERIFY(skin.setProperty("goodState", colour("#00AE06")));
        QCOMPARE(good.count(), 1);
        QVERIFY(skin.setProperty("lighting", QVariant::fromValue(skin.lighting)));
        QVERIFY(skin.setProperty("lighting", QVariant::fromValue(skin.lighting)));
        QCOMPARE(lighting.count(), 2);
        // Each property notifies through the signal of its own name.
        const QMetaObject *meta = skin.metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            QCOMPARE(property.notifySignal().name(), QByteArray(property.name()) + "Changed");
        }
    }

    void bareSkin()
    {
        TestSupport::MessageCapture capture;
        const Skin skin;
        QCOMPARE(capture.count(QtDebugMsg, "Skin is init"), 1);
        for (const QString &path : allPaths(&skin)) {
            const QVariant value = Skin::valueByPath(&skin, path);
            if (path.endsWith(".invalid") || path.endsWith(".invisible"))
                QCOMPARE(value.value<QColor>(), QColor(Qt::transparent));
            else if (value.userType() == QMetaType::Double)
                QCOMPARE(value.toDouble(), 0.0);
            else
                QVERIFY2(!value.value<QColor>().isValid(), qPrintable(path));
        }
        QCOMPARE(skin.getColorBySubginery(3), QColor());
    }

    void mix_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("t");
        QTest::addColumn<QVector<double>>("rgba");
        QTest::newRow("black to white") << QColor(Qt::black) << QColor(Qt::white) << 0.5
                                        << QVector<double>{0.5, 0.5, 0.5, 1.0};
        QTest::newRow("transparent to white") << QColor(0, 0, 0, 0) << QColor(Qt::white) << 0.25
                                              << QVector<double>{0.25, 0.25, 0.25, 0.25};
        QTest::newRow("t 0 is a") << QColor(10, 20, 30, 40) << QColor(Qt::white) << 0.0
                                  << QVector<double>{10 / 255.0, 20 / 255.0, 30 / 255.0, 40 / 255.0};
        QTest::newRow("t 1 is b") << QColor(Qt::black) << QColor(255, 0, 0, 128) << 1.0
                                  << QVector<double>{1.0, 0.0, 0.0, 128 / 255.0};
    }
    void mix()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, t);
        QFETCH(QVector<double>, rgba);
        const QColor mixed = Logic::mixColors(a, b, t);
        // QColor keeps 16 bits per channel.
        QVERIFY(qAbs(mixed.redF() - rgba[0]) < 1e-4);
        QVERIFY(qAbs(mixed.greenF() - rgba[1]) < 1e-4);
        QVERIFY(qAbs(mixed.blueF() - rgba[2]) < 1e-4);
        QVERIFY(qAbs(mixed.alphaF() - rgba[3]) < 1e-4);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
