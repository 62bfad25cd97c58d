// The room climate, water meter and pool controls over real live objects
// and the recording session: the factory makes them, their marker colours
// read back without GL, the exclusive layer fade, taps through the live
// object with the configuration guard, the on/off lever under the finger,
// and the temperature and meter labels in the real label items on the
// Xvfb display.
#include "logic/entities/climate/climatetesting.h"
#include "engine/scenefixture.h"

#include "engine/controls/climate/climatecontrols.h"
#include "engine/controls/climate/climatelabelcontrol.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/water/watercontrols.h"
#include "engine/controls/water/waterlabelcontrol.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/scenelinks.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/entities/utility/utilitygroups.h"
#include "logic/skin.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "zenkot/units/jifrlsetter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QQmlParserStatus>
#include <QScopeGuard>
#include <QtTest>

#include <map>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace ClimateTesting;
using Controls::OnOffLever;

namespace {

// Several fixtures can share this id because each one records into its own manager, so a tap on
// one never shows up in another's traffic.
constexpr int equipmentId = 42;

// An enginery of a kind the process-wide tables build, over its own
// recording session, with its real control.
struct Equipment
{
    // The type is passed as the enum key's text, for example "Fan". The constructor turns it back
    // into the enum value, asks the kind rules for a class name, and looks up a creator under that
    // name. The object or the control stays null if its step finds nothing, which is why tests
    // verify control before they use it.
    explicit Equipment(const QString &type) : record(engineryRecord(equipmentId, type, {}))
    {
        ProviderList providers;
        bool known = false;
        const auto kind = Bam::EngineryType::Enum(
            QMetaEnum::fromType<Bam::EngineryType::Enum>().keyToValue(type.toLatin1().constData(), &known));
        // The rule depends on the current entity options, so they must be set before a fixture is
        // built; init() does that for each data row. A class name without a creator yields an
        // empty function here, which the next check catches.
        const auto create = EntityCreators::global().engineries.value(engineryRule(kind, EntityOptions::current()).className);
        if (create)
            object.reset(create(record.data(), providers, &manager));
        if (object)
            control.reset(createMnemoControl(object.data()));
    }

    // Declaration order matters. The object is created from raw pointers to the record and the
    // manager, and the control from a raw pointer to the object. Members are destroyed in reverse,
    // so each goes before what it was built on.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
};

// Surfaces with the given signatures and no geometry: the colours are read
// back without GL.
struct Parts
{
    // One surface is made per character, in order: "SC" gives a surface with signature S and then
    // one with signature C. Nothing else is filled in.
    explicit Parts(const QByteArray &keys)
    {
        for (const char key : keys) {
            surfaces.push_back(std::make_unique<Bam::EnginerySurface>());
            surfaces.back()->Signature = key;
        }
    }
    // The pointers are borrowed, so the Parts object has to outlive any use of the returned list.
    std::vector<const Bam::EnginerySurface *> records() const
    {
        std::vector<const Bam::EnginerySurface *> list;
        for (const auto &surface : surfaces)
            list.push_back(surface.get());
        return list;
    }
    // Held through unique_ptr so that a surface keeps its address when the vector grows or the
    // list is copied.
    std::vector<std::unique_ptr<Bam::EnginerySurface>> surfaces;
};

// The scene as a control sees it: a layer per kind.
class TestLayers : public QObject, public ISubgineryLayers
{
public:
    // Returns false and leaves the output untouched for a kind that was not entered in the map. A
    // test must therefore add the layer for the control's group before it updates the opacity.
    bool subgineryLayer(int kind, Layer *layer) const override
    {
        const auto found = layers.find(kind);
        if (found == layers.end())
            return false;
        *layer = found->second;
        return true;
    }
    std::map<int, Layer> layers;
};

// Compares channel by channel with a tolerance, because blended colours and alpha values are
// rounded when stored: 0.5 kept in eight bits comes back as 128/255, about 0.502. Alpha counts
// too, so transparent black does not equal opaque black.
bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.redF() - b.redF()) < 0.01 && qAbs(a.greenF() - b.greenF()) < 0.01
           && qAbs(a.blueF() - b.blueF()) < 0.01 && qAbs(a.alphaF() - b.alphaF()) < 0.01;
}

QColor alphaOf(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Translates mesh indices into their one-letter keys and keeps their order. Comparisons against
// the result therefore check the order of the parts as well as which ones are present.
QStringList keysOf(const MnemoControl &control, const std::vector<quint32> &indices)
{
    QStringList keys;
    for (const quint32 index : indices)
        keys << QString(QChar(char(control.meshes().at(index).key)));
    return keys;
}

// A label that counts its fills.
template<typename Label>
class Counting : public Label
{
public:
    using Label::Label;
    // Counts first and then runs the real fill, so the label behaves as usual. The fill made when
    // the item first appears is included in the count.
    void updateContent() override
    {
        ++fills;
        Label::updateContent();
    }
    int fills = 0;
};

// The on channel's state variable (index 2 for every switched climate kind).
constexpr int onIndex = 2;
constexpr int temperatureIndex = 0;

} // namespace

// One view, root control, scene item and label area serve the whole run, while each data row
// builds its own equipment. State that outlives a row, such as the subginery states, has to be put
// back in cleanup().
class TestClimateScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Mnemo> m_mnemo;
    // Not owned here: it is constructed with the scene item as its parent, so it must not be used
    // after m_mnemo is reset.
    MnemoLabelsArea *m_area = nullptr;

    // Dereferences without a check, which relies on initTestCase() having verified that a skin is
    // loaded.
    static const Logic::Skin &skin() { return *currentSkin(); }
    SubgineryState *state(Bam::SubgineryType::Enum kind) const { return m_root->subgStates()[kind]; }

    template<typename Label>
    std::unique_ptr<Label> showLabel(Equipment &equipment)
    {
        auto label = std::make_unique<Label>(m_area, equipment.control.get());
        label->setPresented(true);
        label->updateLabel();
        return label;
    }

private slots:
    void initTestCase()
    {
        // Pins the default locale so that number text formed through it has a decimal point and no
        // grouping, whatever the machine is set to.
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_options->setLabelsOnAllLevels(true);
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        // A failed check in initTestCase() makes Qt Test skip the test functions. That protects
        // the later code, including the data functions, that dereferences the current skin
        // directly.
        QVERIFY(currentSkin());
        QVERIFY(skin().climate.main.isValid());

        m_mnemo = SceneFixture::makeSceneItem(QSizeF(800, 600), m_root.get());
        m_area = new MnemoLabelsArea(m_mnemo.get());
        m_area->setSize(m_mnemo->size());
        // An item created in C++ has no QML context of its own. It borrows the view's root
        // context, which ties it to that view's engine.
        QQmlEngine::setContextForObject(m_area, m_view->rootContext());
        // The QML engine makes these two calls for items it instantiates; here they are made by
        // hand, in the same order. The cast is needed because QQuickItem overrides them as
        // protected, while they are public in QQmlParserStatus.
        static_cast<QQmlParserStatus *>(m_area)->classBegin();
        static_cast<QQmlParserStatus *>(m_area)->componentComplete();
    }
    void init() { OptionsScope::set(EntityOptions::Demo, false, false); }
    void cleanup()
    {
        // cleanup() also runs after a row that stopped at a failed check. A row that left a
        // subginery shown alone therefore cannot make labels or markers visible in the next one.
        for (SubgineryState *each : m_root->subgStates())
            each->reset();
        EntityOptions::setProvider(nullptr);
    }
    void cleanupTestCase()
    {
        // The scene item goes first because it was made with a pointer to the root control, and
        // its label area uses the context of the view, which goes last.
        m_mnemo.reset();
        m_root.reset();
        m_view.reset();
    }

    // Every kind gets its own control from the built-in table, the meters
    // and the temperature sensor their labels; only the pool has no live
    // object from the program's factory.
    void kindsAreComplete_data()
    {
        using E = Bam::EngineryType;
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::newRow("Pool") << E::Pool << "PoolControl" << "";
        QTest::newRow("ColdWaterMeter") << E::ColdWaterMeter << "WaterMeterControl" << "WaterLabelControl";
        QTest::newRow("HotWaterMeter") << E::HotWaterMeter << "WaterMeterControl" << "WaterLabelControl";
        QTest::newRow("WasteWaterMeter") << E::WasteWaterMeter << "WaterMeterControl" << "WaterLabelControl";
        QTest::newRow("TemperatureSensor") << E::TemperatureSensor << "TemperatureSensorControl"
                                           << "ClimateLabelControl";
        QTest::newRow("Thermoregulator") << E::Thermoregulator << "ThermoregulatorControl" << "";
        QTest::newRow("Fan") << E::Fan << "FanControl" << "";
        QTest::newRow("HeatedFloor") << E::HeatedFloor << "HeatedFloorControl" << "";
    }
    void kindsAreComplete()
    {
        QFETCH(Bam::EngineryType::Enum, type);
        QFETCH(QString, control);
        QFETCH(QString, label);
        QCOMPARE(mnemoControlClass(type, false), control);
        // The expected name alone proves little: without a creator registered under it, the lookup
        // would be right and still no control could be made.
        QVERIFY(MnemoControlCreators::global().has(control));
        QCOMPARE(mnemoLabelControlClass(type), label);
        QVERIFY(label.isEmpty() || MnemoLabelControlCreators::global().has(label));
        if (type == Bam::EngineryType::Pool)
            return;
        // The enum value is turned into its key because the fixture takes the type as text, so the
        // round trip through the meta enum is exercised for each kind.
        Equipment equipment(QLatin1String(QMetaEnum::fromType<Bam::EngineryType::Enum>().valueToKey(type)));
        QVERIFY(equipment.control);
        // className() reports the nearest class that has Q_OBJECT. A control class that lacked the
        // macro would show its base's name and fail here.
        QCOMPARE(QString(equipment.control->metaObject()->className()), "Quor::Ferlo::Engine::Controls::" + control);
    }

    // The shared pulse: up in 250 ms, down in 750 ms, half a period late;
    // the low tail reads 0.
    void attentionPulse_data()
    {
        QTest::addColumn<qint64>("clock");
        QTest::addColumn<double>("pulse");
        // The phase is the clock plus 500 ms, modulo 1000. At clock 0 the phase is 500, which is
        // 250 ms into the 750 ms fall: 1 - 250/750 = 2/3. At clock 550 the phase is 50, on the
        // rise: 50/250 = 0.2.
        QTest::newRow("0") << qint64(0) << 2.0 / 3.0;
        QTest::newRow("250") << qint64(250) << 1.0 / 3.0;
        QTest::newRow("500") << qint64(500) << 0.0;
        QTest::newRow("550 rising") << qint64(550) << 0.2;
        QTest::newRow("750 top") << qint64(750) << 1.0;
        // Phase 499 lies 249 ms into the fall, so the value is 1 - 249/750 = 0.668. It joins up
        // with the 2/3 of the next millisecond, so the wrap of the clock causes no jump.
        QTest::newRow("999") << qint64(999) << 0.668;
        // The plain slope would give 1 - 700/750, about 0.067, at this phase of 950. The expected
        // 0 shows that low values are cut off rather than drawn faintly.
        QTest::newRow("450 tail") << qint64(450) << 0.0;
        QTest::newRow("next second") << qint64(1750) << 1.0;
    }
    void attentionPulse()
    {
        QFETCH(qint64, clock);
        QFETCH(double, pulse);
        // One millisecond on the falling side changes the value by 1/750, about 0.0013. A
        // tolerance of 0.001 is thus fine enough to notice a phase that is off by a single
        // millisecond.
        QVERIFY2(qAbs(Controls::attentionPulse(clock) - pulse) < 0.001,
                 qPrintable(QString::number(Controls::attentionPulse(clock))));
    }

    // Part 'S' of the switched kinds: filled when on, an outline when off,
    // both in the climate colour with the switching lamp's edge factor; an
    // invalid one fades its edge in (half way at 750 ms) and stays changed.
    void switchMarkers_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"Fan", "HeatedFloor", "Thermoregulator"})
            QTest::newRow(type) << QString(type);
    }
    void switchMarkers()
    {
        QFETCH(QString, type);
        Equipment equipment(type);
        QVERIFY(equipment.control);
        Parts parts("SC");
        MnemoControl &control = *equipment.control;
        control.loadParts(parts.records());
        // The mesh has both parts, but only S is drawn. C takes part in touch alone, which lets a
        // finger hit an area that is not painted.
        QCOMPARE(keysOf(control, control.drawnParts()), QStringList{"S"});
        QCOMPARE(keysOf(control, control.touchParts()), (QStringList{"S", "C"}));
        control.bindEquipment();
        const MnemoSurface &marker = *control.part('S');
        const auto &lighting = skin().lighting;
        const QColor climate = skin().climate.main;

        // Colours are computed from this scene clock, so setting it by hand makes the fade
        // repeatable. The shared pulse would read 1.0 at this moment, yet the edge is expected at
        // half alpha, so the invalid edge does not simply take the pulse's value.
        sceneClockMs = 3000 + 750;
        control.updateColors();
        QVERIFY(!control.valid());
        QVERIFY(sameColour(marker.edge, alphaOf(lighting.lightInvalid, 0.5)));
        QCOMPARE(marker.fill, lighting.switchingLightInvisible);
        // The edge of an invalid marker depends on the clock, so one update never settles it.
        // After a valid value has been drawn, the flag clears.
        QVERIFY(control.isChanged());

        deliver(equipment.manager, equipmentId, onIndex, boolValue(true));
        QVERIFY(control.valid());
        control.updateColors();
        QVERIFY(!control.isChanged());
        QCOMPARE(marker.fill, climate);
        QCOMPARE(marker.edge, climate);
        QCOMPARE(marker.lineWidthFactor, float(lighting.switchingLightBorderThickness));
        QCOMPARE(control.pulseFactor(), 1.0f);

        // The delivery itself must raise the flag again; without it the marker would keep its
        // filled look after switching off.
        deliver(equipment.manager, equipmentId, onIndex, boolValue(false));
        QVERIFY(control.isChanged());
        control.updateColors();
        // Only the alpha is checked, as the other channels of an invisible fill do not matter.
        QCOMPARE(marker.fill.alpha(), 0);
        QCOMPARE(marker.edge, climate);
        QCOMPARE(marker.lineWidthFactor, float(lighting.switchingLightBorderThickness));
        control.unbindEquipment();
    }

    // The sensor's body by temperature; invalid is transparent black; the
    // edge stays as the scene made it.
    void temperatureColours_data()
    {
        // Temperatures are in hundredths of a kelvin: 29315 is 293.15 K, and 293.15 - 273.15 = 20
        // C.
        QTest::addColumn<int>("temperature");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("20 C green") << 29315 << QColor::fromRgbF(0, 1, 0);
        QTest::newRow("0 C blue") << 27315 << QColor::fromRgbF(0, 0, 1);
        QTest::newRow("26.85 C yellow") << 30000 << QColor::fromRgbF(1, 1, 0);
        QTest::newRow("15 C cyan") << 28815 << QColor::fromRgbF(0, 1, 1);
        // 25315 is -20 C. It gives the same blue as 0 C, so the scale is clamped at its cold end.
        QTest::newRow("frost blue") << 25315 << QColor::fromRgbF(0, 0, 1);
        // -1 is a marker for the test and not a temperature: nothing is delivered, so the object
        // stays invalid.
        QTest::newRow("invalid") << -1 << QColor(0, 0, 0, 0);
    }
    void temperatureColours()
    {
        QFETCH(int, temperature);
        QFETCH(QColor, fill);
        Equipment equipment("TemperatureSensor");
        QVERIFY(equipment.control);
        Parts parts("SC");
        MnemoControl &control = *equipment.control;
        control.loadParts(parts.records());
        QCOMPARE(keysOf(control, control.drawnParts()), QStringList{"S"});
        // Unlike the switched kinds, the sensor leaves C out of its touch parts even though the
        // mesh contains it.
        QCOMPARE(keysOf(control, control.touchParts()), QStringList{"S"});
        control.bindEquipment();
        // Taken before the colour update, so that the comparison at the end shows whether
        // updateColors() touched the edge.
        const QColor edge = control.part('S')->edge;
        if (temperature >= 0)
            deliver(equipment.manager, equipmentId, temperatureIndex, intValue(temperature));
        control.updateColors();
        QVERIFY(!control.isChanged());
        QVERIFY2(sameColour(control.part('S')->fill, fill), qPrintable(control.part('S')->fill.name(QColor::HexArgb)));
        QCOMPARE(control.part('S')->edge, edge);
        control.unbindEquipment();
    }

    // Climate markers show only while their subginery is shown alone, at
    // full strength whatever the layer's opacity; the meters keep the
    // common steps and the factor.
    void exclusiveOpacity_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<float>("stateValue");
        QTest::addColumn<float>("layerOpacity");
        QTest::addColumn<float>("opacity");
        // A state of 0 is collapsed, 1 expanded and 2 shown alone. The climate rows follow the
        // state minus 1, not below 0: 1.5 gives 0.5 and 2.0 gives 1.0. The layer's own opacity
        // plays no part, as "fan alone" gets 1.0 from a layer at 0.5.
        QTest::newRow("fan collapsed") << "Fan" << 0.0f << 1.0f << 0.0f;
        QTest::newRow("fan expanded") << "Fan" << 1.0f << 1.0f << 0.0f;
        QTest::newRow("fan alone") << "Fan" << 2.0f << 0.5f << 1.0f;
        QTest::newRow("fan on the way") << "Fan" << 1.5f << 1.0f << 0.5f;
        QTest::newRow("sensor expanded") << "TemperatureSensor" << 1.0f << 1.0f << 0.0f;
        QTest::newRow("sensor alone") << "TemperatureSensor" << 2.0f << 0.3f << 1.0f;
        // Being expanded is enough for a meter, and the layer's factor then applies: full strength
        // times 0.5 gives 0.5.
        QTest::newRow("meter expanded") << "HotWaterMeter" << 1.0f << 0.5f << 0.5f;
    }
    void exclusiveOpacity()
    {
        QFETCH(QString, type);
        QFETCH(float, stateValue);
        QFETCH(float, layerOpacity);
        QFETCH(float, opacity);
        Equipment equipment(type);
        QVERIFY(equipment.control);
        TestLayers scene;
        // The model is a child of the scene, so the control can reach the layers by way of its
        // parent.
        QObject model(&scene);
        MnemoControl &control = *equipment.control;
        // Parenting makes the model delete the control as its child, although the fixture's
        // unique_ptr also owns it. The guard below is declared after the model, so it detaches the
        // control first, even when a failed comparison returns early.
        control.setParent(&model);
        // The equipment owns the control, not the model.
        const auto unparent = qScopeGuard([&control] { control.setParent(nullptr); });
        scene.layers[int(control.group())] = {stateValue, layerOpacity};
        control.updateOpacity();
        QCOMPARE(control.opacity(), opacity);
        QCOMPARE(control.alphaFactor() > 0.0f, opacity > 0.0f);
        // Stored only on a change: the same state again notifies nothing.
        if (type != "HotWaterMeter") {
            // The spy is created after the first update, so it sees only notifications from the
            // repeated one.
            QSignalSpy changed(&control, &MnemoControl::stateChanged);
            control.updateOpacity();
            QCOMPARE(changed.count(), 0);
        }
    }

    // A tap switches a valid marker through its live object, exactly as a
    // write of the opposite on value would; configuring, or an invalid
    // object, sends nothing.
    void tapToggles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("reported"); // -1: nothing reported yet
        QTest::addColumn<int>("configuring"); // manager id of the configurator; -1 off
        QTest::addColumn<bool>("sends");
        QTest::newRow("heated floor off") << "HeatedFloor" << 0 << -1 << true;
        QTest::newRow("heated floor on") << "HeatedFloor" << 1 << -1 << true;
        QTest::newRow("fan off") << "Fan" << 0 << -1 << true;
        QTest::newRow("thermoregulator on") << "Thermoregulator" << 1 << -1 << true;
        QTest::newRow("invalid fan") << "Fan" << -1 << -1 << false;
        QTest::newRow("configuring other manager") << "HeatedFloor" << 0 << 999 << false;
    }
    void tapToggles()
    {
        QFETCH(QString, type);
        QFETCH(int, reported);
        QFETCH(int, configuring);
        QFETCH(bool, sends);
        Equipment equipment(type);
        // The twin is the reference: same type, same id, separate session. It gets a direct write
        // while the first is tapped, and the two recordings must match.
        Equipment twin(type);
        QVERIFY(equipment.control);
        for (Equipment *each : {&equipment, &twin}) {
            if (reported >= 0)
                deliver(each->manager, equipmentId, onIndex, boolValue(reported == 1));
            // Drops whatever was recorded while the object was created and the first value
            // reported, so only the tap or the write remains to be compared.
            each->manager.clear();
        }
        if (configuring >= 0) {
            equipment.control->updateConfigState(true, configuring);
            QCOMPARE(equipment.control->configState(), 2);
        }
        equipment.control->tap('S');
        if (!sends) {
            QVERIFY(traffic(equipment.manager).isEmpty());
            return;
        }
        // The new value is the opposite of the reported one: reported 0 writes true, reported 1
        // writes false. The cast is dynamic because the on channel is reached through a separate
        // interface and not through the object's base class.
        dynamic_cast<Zenkot::JIFRLOn *>(twin.object.data())->on()->setValue(reported != 1);
        QCOMPARE(traffic(equipment.manager), traffic(twin.manager));
        // Needed besides the comparison, since two empty recordings would also be equal.
        QCOMPARE(traffic(equipment.manager).size(), 1);
        // Configuration over: the same tap sends again.
        equipment.control->updateConfigState(false, -1);
        equipment.manager.clear();
        // Uses the part that is touched but not drawn, so both touch parts are shown to switch.
        equipment.control->tap('C');
        QCOMPARE(traffic(equipment.manager).size(), 1);
    }

    // The meter's body in its kind's colour, its pipes in the water colour,
    // valid or not; parts the mesh lacks are left out.
    void meterColours_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QColor>("body");
        // Reading the skin here works because Qt Test calls the data functions after
        // initTestCase().
        const auto &water = currentSkin()->water;
        QTest::newRow("cold") << "ColdWaterMeter" << QByteArray("SPC") << water.waterMeterColdFill;
        QTest::newRow("hot") << "HotWaterMeter" << QByteArray("SPC") << water.waterMeterHotFill;
        QTest::newRow("waste") << "WasteWaterMeter" << QByteArray("SPC") << water.waterMeterWasteFill;
        QTest::newRow("no pipes") << "HotWaterMeter" << QByteArray("SC") << water.waterMeterHotFill;
        // An invalid colour stands for "no body expected", and the test then skips the check of S,
        // which this mesh lacks.
        QTest::newRow("no body") << "ColdWaterMeter" << QByteArray("PC") << QColor();
    }
    void meterColours()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, keys);
        QFETCH(QColor, body);
        Equipment equipment(type);
        QVERIFY(equipment.control);
        Parts parts(keys);
        MnemoControl &control = *equipment.control;
        control.loadParts(parts.records());
        QStringList drawn, touched;
        for (const char key : QByteArray("SP"))
            if (keys.contains(key))
                drawn << QString(QChar(key));
        // Meters list C first among their touch parts, while the switched kinds list it last. For
        // "SC" this gives S as drawn and C, S as touched.
        for (const char key : QByteArray("CSP"))
            if (keys.contains(key))
                touched << QString(QChar(key));
        QCOMPARE(keysOf(control, control.drawnParts()), drawn);
        QCOMPARE(keysOf(control, control.touchParts()), touched);
        control.bindEquipment();
        // No value is delivered in this test, so the colours below are those of an invalid meter.
        QVERIFY(!control.valid());
        control.updateColors();
        QVERIFY(!control.isChanged());
        if (body.isValid())
            QCOMPARE(control.part('S')->fill, body);
        if (keys.contains('P'))
            QCOMPARE(control.part('P')->fill, currentSkin()->water.main);
        control.unbindEquipment();
    }

    // A pool takes its colours when its parts are set up and keeps them.
    void poolColoursFixed()
    {
        Parts parts("FZC");
        RecordingManager manager;
        const auto record = engineryRecord(equipmentId, "Pool", {});
        // Built directly with an empty provider list, because the factory has no creator for this
        // kind. It is declared before the controls, so it outlives them.
        Logic::Entities::PoolObject pool(record.data(), {}, &manager);
        std::unique_ptr<MnemoControl> control(createMnemoControl(&pool));
        QVERIFY(control);
        QCOMPARE(QString(control->metaObject()->className()), QString("Quor::Ferlo::Engine::Controls::PoolControl"));
        control->loadParts(parts.records());
        QCOMPARE(keysOf(*control, control->drawnParts()), (QStringList{"F", "Z"}));
        QCOMPARE(keysOf(*control, control->touchParts()), (QStringList{"F", "Z", "C"}));
        const auto &water = currentSkin()->water;
        QCOMPARE(control->part('F')->fill, water.poolControlFrame);
        QCOMPARE(control->part('Z')->fill, water.poolControlZone);
        QCOMPARE(control->part('C')->fill, water.poolControlClick);
        // Red acts as a probe: if binding or updateColors() set the colours again, the frame would
        // return to the skin's value and the next comparison would fail.
        control->part('F')->fill = Qt::red;
        control->bindEquipment();
        control->updateColors();
        QCOMPARE(control->part('F')->fill, QColor(Qt::red));
        QVERIFY(!control->isChanged());
        // A mesh without the zone: the rest as usual.
        Parts partial("FC");
        std::unique_ptr<MnemoControl> other(createMnemoControl(&pool));
        other->loadParts(partial.records());
        QCOMPARE(keysOf(*other, other->drawnParts()), QStringList{"F"});
        QCOMPARE(other->part('F')->fill, water.poolControlFrame);
        control->unbindEquipment();
    }

    // The on/off lever under the finger: opened at the starting value, a
    // move past an end reports once, the release gives it back and a
    // second release does nothing; a file that is no lever opens nothing.
    void leverUnderFinger()
    {
        Equipment equipment("Fan");
        QList<bool> set;
        OnOffLever lever;
        // The first argument is validity. While it is false the value is undefined, whatever the
        // second one says.
        QCOMPARE(OnOffLever::valueOf(false, true), LeverCtrlBase::Undef);
        QCOMPARE(OnOffLever::valueOf(true, true), LeverCtrlBase::On);
        QCOMPARE(OnOffLever::valueOf(true, false), LeverCtrlBase::Off);
        QVERIFY(lever.open(*equipment.control, LeverCtrlBase::Off, QPoint(300, 400), [&set](bool on) { set << on; }));
        // A QPointer turns null when the item is destroyed, which lets the test watch for the
        // deletion after the release.
        QPointer<LeverCtrlBase> item = lever.item();
        QVERIFY(item);
        // Over the scene, as when the control is shown (it has no model here).
        item->setParentItem(m_mnemo.get());
        QCOMPARE(item->value(), LeverCtrlBase::Off);
        const qreal handle = item->property("handleHeight").toReal();
        // The item is placed so that the handle, resting at the Off end at the bottom, has its
        // centre under the finger. With a height of 200 and a handle of 40, y is 400 - 200 + 20 =
        // 220, and the handle's centre is 220 + 200 - 20 = 400.
        QCOMPARE(item->y(), 400 - item->height() + handle / 2);
        // Half a handle below the top edge is the On end. The move is made twice to show that
        // staying there does not report again.
        lever.moveTo(QPoint(300, int(item->y() + handle / 2)));
        lever.moveTo(QPoint(300, int(item->y() + handle / 2)));
        QCOMPARE(set, QList<bool>{true});
        lever.moveTo(QPoint(300, int(item->y() + item->height() - handle / 2)));
        QCOMPARE(set, (QList<bool>{true, false}));
        lever.release();
        QVERIFY(!lever.isOpen());
        // The item may outlive the release until the event loop runs, so its end is waited for,
        // while isOpen() is already false.
        QTRY_VERIFY(!item);
        lever.release();
        lever.moveTo(QPoint(0, 0));
        QCOMPARE(set.size(), 2);

        QVERIFY(!lever.open(*equipment.control, LeverCtrlBase::On, QPoint(1, 1), {},
                            "Classic/Common/Controls/RoundFadingButton"));
        QVERIFY(!lever.isOpen());
        lever.moveTo(QPoint(2, 2));
        lever.release();
    }

    // The temperature label: bold signed Celsius, "-" while invalid, and
    // only while the climate subginery is shown alone.
    void temperatureLabel_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 C") << 29315 << QString::fromUtf8("<b>+20.0</b>\u00b0C");
        QTest::newRow("0 C") << 27315 << QString::fromUtf8("<b>+0.0</b>\u00b0C");
        QTest::newRow("below zero") << 26815 << QString::fromUtf8("<b>-5.0</b>\u00b0C");
        QTest::newRow("invalid") << -1 << QString("-");
    }
    void temperatureLabel()
    {
        QFETCH(int, temperature);
        QFETCH(QString, text);
        Equipment equipment("TemperatureSensor");
        QVERIFY(equipment.control);
        // Set before the label is shown, so the item exists right after the first update. The
        // meter test takes the other order and lets the state change create it.
        state(Bam::SubgineryType::Climate)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        auto label = showLabel<ClimateLabelControl>(equipment);
        QVERIFY(label->item());
        QCOMPARE(label->item()->property("value").toString(), QString("-"));
        if (temperature >= 0)
            deliver(equipment.manager, equipmentId, temperatureIndex, intValue(temperature));
        // Compared at once and not retried: the text has to follow the delivery without a turn of
        // the event loop.
        QCOMPARE(label->item()->property("value").toString(), text);
        state(Bam::SubgineryType::Climate)->setStateAndVisible(SubgineryState::EXPANDED, true);
        QVERIFY(!label->item());
    }

    // The meter label: the kind's caption in its colour, the name as it
    // stands, the volume row ("---" while invalid); only while the water
    // subginery is shown alone.
    void meterLabel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("captionKey");
        QTest::addColumn<QColor>("captionColour");
        const auto &water = currentSkin()->water;
        QTest::newRow("cold") << "ColdWaterMeter" << "waterMeterLabelColdCaption" << water.waterMeterColdFill;
        QTest::newRow("hot") << "HotWaterMeter" << "waterMeterLabelHotCaption" << water.waterMeterHotFill;
        QTest::newRow("waste") << "WasteWaterMeter" << "waterMeterLabelWasteCaption" << water.waterMeterWasteFill;
    }
    void meterLabel()
    {
        QFETCH(QString, type);
        QFETCH(QString, captionKey);
        QFETCH(QColor, captionColour);
        Equipment equipment(type);
        QVERIFY(equipment.control);
        auto label = showLabel<WaterLabelControl>(equipment);
        QVERIFY(!label->item());
        state(Bam::SubgineryType::Water)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QVERIFY(label->item());
        // This pointer, also captured by the helpers below, is good only until the subginery
        // leaves the exclusive state at the end of the test.
        QQuickItem *item = label->item();
        // A child that is not found yields an empty text, so a renamed item shows up as a failed
        // comparison and not as a crash.
        const auto text = [item](const char *name) {
            QQuickItem *found = item->findChild<QQuickItem *>(QLatin1String(name));
            return found ? found->property("text").toString() : QString();
        };
        // Walks the visual tree level by level through childItems(), since an item's visual parent
        // need not be its QObject parent. The list holds one entry per row, so an extra row would
        // fail the comparison too.
        const auto rowValues = [item] {
            QStringList values;
            QList<QQuickItem *> pending{item};
            while (!pending.isEmpty()) {
                QQuickItem *each = pending.takeFirst();
                if (each->objectName() == QLatin1String("row"))
                    values << each->property("valueText").toString();
                pending += each->childItems();
            }
            return values;
        };
        QCOMPARE(text("caption"), Langpack::textOf(captionKey.toLatin1().constData()));
        QCOMPARE(item->property("capColor").value<QColor>(), captionColour);
        QCOMPARE(text("name"), equipment.object->projectName());
        // Retried because rows may appear only after the event loop has run. The leading space is
        // part of the row's text.
        QTRY_COMPARE(rowValues(), QStringList{" ---"});
        auto *meter = qobject_cast<Logic::Entities::WaterMeterObject *>(equipment.object.data());
        // Writes straight into the object's channel, so no message has to be delivered through the
        // session.
        Zenkot::writeLocalValue(*meter->volume(), 1234u);
        QTRY_COMPARE(rowValues(), QStringList{" " + Langpack::textOf("waterMeterVolumeCount").arg(1234)});
        // A large count keeps every digit.
        Zenkot::writeLocalValue(*meter->volume(), 123456789u);
        // This count is beyond the 16777216 up to which a 32-bit float holds every integer, and
        // six significant digits would turn it into 1.23457e+08. Either conversion on the way to
        // the label would show here.
        QTRY_COMPARE(rowValues(), QStringList{" " + Langpack::textOf("waterMeterVolumeCount").arg(123456789)});
        state(Bam::SubgineryType::Water)->setStateAndVisible(SubgineryState::EXPANDED, true);
        QVERIFY(!label->item());
    }

    // A label follows its channel only while its item lives: a change after
    // the item went reaches nothing.
    void labelsLetGoOfChannels()
    {
        Equipment sensor("TemperatureSensor");
        Equipment meter("HotWaterMeter");
        state(Bam::SubgineryType::Climate)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        state(Bam::SubgineryType::Water)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        auto climateLabel = showLabel<Counting<ClimateLabelControl>>(sensor);
        auto waterLabel = showLabel<Counting<WaterLabelControl>>(meter);
        QVERIFY(climateLabel->item());
        QVERIFY(waterLabel->item());
        auto *volume = qobject_cast<Logic::Entities::WaterMeterObject *>(meter.object.data())->volume();
        deliver(sensor.manager, equipmentId, temperatureIndex, intValue(29315));
        Zenkot::writeLocalValue(*volume, 5u);
        // At least two fills: one when the item appeared and one for the new value. A minimum is
        // used because further refills do no harm.
        QVERIFY(climateLabel->fills >= 2);
        QVERIFY(waterLabel->fills >= 2);

        state(Bam::SubgineryType::Climate)->setStateAndVisible(SubgineryState::EXPANDED, true);
        state(Bam::SubgineryType::Water)->setStateAndVisible(SubgineryState::EXPANDED, true);
        QVERIFY(!climateLabel->item());
        QVERIFY(!waterLabel->item());
        // Read after the items are gone, so a fill made while closing is not mistaken for a later
        // one.
        const int climateFills = climateLabel->fills;
        const int waterFills = waterLabel->fills;
        // The values differ from the earlier ones, 29415 after 29315 and 6 after 5. The channels
        // therefore really change, and a label still connected would be filled again.
        deliver(sensor.manager, equipmentId, temperatureIndex, intValue(29415));
        Zenkot::writeLocalValue(*volume, 6u);
        QCOMPARE(climateLabel->fills, climateFills);
        QCOMPARE(waterLabel->fills, waterFills);

        // An index outside the subginery states wants no label.
        QVERIFY(!Controls::subgineryExclusive(unsigned(Bam::SubgineryType::Unknown)));
        QVERIFY(!Controls::subgineryExclusive(1000u));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestClimateScene)
#include "tst_climatescene.moc"
