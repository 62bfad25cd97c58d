// The air installation's controls over real live objects and the recording
// session: the factory makes them, their marker colours read back without
// GL, the shake of running machines, the water valve's tap and slider, the
// on/off lever, and the part and unit labels in the real label items on the
// Xvfb display.
#include "logic/entities/climate/climatetesting.h"
#include "engine/scenefixture.h"
#include "engine/scenetesting.h"

#include "engine/controls/air/aircontrols.h"
#include "engine/controls/air/airlabelcontrols.h"
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/water/watervalvecontrol.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/colorsblocks.h"
#include "logic/entities/climate/ventilationunitobject.h"
#include "logic/entities/kindrules.h"
#include "logic/skin.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"
#include "zenkot/units/jifrlsetter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QQmlParserStatus>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace Quor::Ferlo::Engine::Controls;
using namespace Quor::Ferlo::Logic::Entities;
using namespace ClimateTesting;
using Zenkot::writeLocalValue;

namespace {

// The id of the equipment under test. The value after it serves as the provider's id and as the id
// of some other unit.
constexpr int equipmentId = 42;
// The unit a part belongs to. The picking of pipes depends on whether this id is the selected one.
constexpr int ownerId = 7;

// An enginery of a kind the process-wide tables build, over its own
// recording session, with its real control; with a provider when asked,
// so that configuring its manager selects it.
struct Equipment
{
    // When the tables know no creator for the kind, object and control stay null. The tests check
    // the control before they use it where that could happen in a data row.
    explicit Equipment(Bam::EngineryType::Enum kind, bool withProvider = false)
        : record(engineryRecord(equipmentId, QLatin1String(QMetaEnum::fromType<Bam::EngineryType::Enum>().valueToKey(kind))))
    {
        ProviderList providers;
        if (withProvider) {
            providerRecord = EntityTesting::record<Bam::Provider>(entityJson(equipmentId + 1, QStringLiteral("KnxDimmer")));
            providers << QSharedPointer<ProviderShell>(new EntityTesting::TestProvider(providerRecord.data(), &manager));
        }
        // The rule depends on the current entity options, which init() sets before each test, so
        // an Equipment must not be made earlier than that.
        const auto create = EntityCreators::global().engineries.value(engineryRule(kind, EntityOptions::current()).className);
        if (create)
            object.reset(create(record.data(), providers, &manager));
        if (object) {
            object->setDevOwnerId(ownerId);
            control.reset(createMnemoControl(object.data()));
        }
    }
    // Gives null when the object is of another class. Callers use the result unchecked, so T has
    // to match the kind the equipment was made with.
    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(object.data());
    }
    template<typename T>
    T *controlAs() const
    {
        return qobject_cast<T *>(control.get());
    }

    // Members are destroyed in reverse order: control, object, records, then the manager. The
    // object was given plain pointers to the record and the manager, so these have to stay
    // declared before it.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QExplicitlySharedDataPointer<Bam::Provider> providerRecord;
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
};

// Marker parts with the given signatures: a small box each (20 × 40 × 80),
// so that the extents and the centre are known.
struct Parts
{
    // Makes one surface per character of keys. The four corners span 20, 40 and 80 along the axes,
    // and the six indices make two triangles that share the edge from corner 0 to corner 2.
    explicit Parts(const QByteArray &keys)
    {
        using SceneTesting::Corner;
        const QVector<Corner> box{{{0, 0, 0}}, {{20, 0, 0}}, {{20, 40, 0}}, {{0, 40, 80}}};
        for (const char key : keys) {
            surfaces.push_back(std::make_unique<Bam::EnginerySurface>());
            surfaces.back()->Signature = key;
            surfaces.back()->subsurfaces.append(SceneTesting::subsurface(box, {0, 1, 2, 0, 2, 3}, 6));
        }
    }
    // The list holds plain pointers, valid as long as this Parts object lives.
    std::vector<const Bam::EnginerySurface *> records() const
    {
        std::vector<const Bam::EnginerySurface *> list;
        for (const auto &surface : surfaces)
            list.push_back(surface.get());
        return list;
    }
    std::vector<std::unique_ptr<Bam::EnginerySurface>> surfaces;
};

// The tolerance of 0.01 per channel covers two steps of an 8-bit channel (2/255 is about 0.008)
// but not three, so rounding passes and a different skin colour does not.
bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.redF() - b.redF()) < 0.01 && qAbs(a.greenF() - b.greenF()) < 0.01
           && qAbs(a.blueF() - b.blueF()) < 0.01 && qAbs(a.alphaF() - b.alphaF()) < 0.01;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Used in failure texts. The alpha is included because it can be the sole difference, as with the
// moving valve.
QString colourText(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// Expected texts come from the same pack as the labels' own, so the tests check which key is
// chosen and not the wording.
QString langText(const char *key)
{
    return Langpack::textOf(key);
}

// A label's rows as "name|value|state".
QStringList rowsOf(const MnemoListLabelControl &label)
{
    // An absent state reads as an empty string, so such a row ends in a bare bar. row() builds its
    // default the same way, which keeps the two comparable.
    QStringList rows;
    for (const QJsonValue &row : label.properties()) {
        const QJsonObject o = row.toObject();
        rows << o.value("name").toString() + '|' + o.value("value").toString() + '|' + o.value("state").toString();
    }
    return rows;
}

QString row(const char *name, const QString &value, const QString &state = QString())
{
    return langText(name) + '|' + value + '|' + state;
}

// How many rows a label item shows.
int rowItems(QQuickItem *item)
{
    // Walks the tree of visual children breadth first, because rows may sit at any depth inside
    // the label item.
    int count = 0;
    QList<QQuickItem *> pending{item};
    while (!pending.isEmpty()) {
        QQuickItem *each = pending.takeFirst();
        if (each->objectName() == QLatin1String("row"))
            ++count;
        pending += each->childItems();
    }
    return count;
}

// A label that counts its fills.
class CountingVentLabel : public VentilationUnitLabelControl
{
public:
    using VentilationUnitLabelControl::VentilationUnitLabelControl;
    // The count shows whether a value change reached the label at all. Comparing rows could not
    // tell a refill with the same content from no refill.
    void updateContent() override
    {
        ++fills;
        VentilationUnitLabelControl::updateContent();
    }
    int fills = 0;
};

// What a row writes into the object before the colours are read.
using Setup = std::function<void(EngineryObject *)>;

// Lets a data row name the object class it writes to, while the column keeps a single type. A
// mismatch between T and the row's kind would hand f a null pointer, which the setups dereference.
template<typename T, typename F>
Setup on(F f)
{
    return [f](EngineryObject *object) { f(dynamic_cast<T *>(object)); };
}

// The look expected: fill and edge (an invalid colour: not checked), the
// pulse factor (-1: the attention pulse) and whether the control stays
// changed.
struct Look
{
    QColor fill;
    QColor edge;
    double pulse = 1.0;
    bool staysChanged = false;
};

} // namespace

// The test columns carry these types in a QVariant, which needs them declared as metatypes. The
// macro works at global scope, hence the unnamed namespace is closed here and opened again below.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Look)

namespace {

// A ventilation unit with its recording session, its control and the
// parts given.
struct Unit
{
    explicit Unit(const QString &name = QStringLiteral("AHU"))
    {
        QJsonObject json = entityJson(equipmentId, QStringLiteral("VentilationUnit"), name);
        record = EntityTesting::record<Bam::Enginery>(json);
        ProviderList providers;
        EngineryList components;
        // The unit is constructed directly, with no components and no providers, because the
        // creator tables used by Equipment do not cover it.
        object.reset(new VentilationUnitObject(record.data(), components, providers, &manager));
        control.reset(createMnemoControl(object.data()));
    }
    VentilationUnitControl *unitControl() const { return qobject_cast<VentilationUnitControl *>(control.get()); }

    // The same order as in Equipment, for the same reason: the manager goes last.
    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<VentilationUnitObject> object;
    std::unique_ptr<MnemoControl> control;
};

} // namespace

// All tests share one view, one root control and one label area, built once. A test makes its own
// equipment, and cleanup() puts the shared state back.
class TestAirScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_settings;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Mnemo> m_mnemo;
    // Created with the scene item as its parent, so it is not deleted by hand and must not be used
    // once m_mnemo is gone.
    MnemoLabelsArea *m_area = nullptr;

    // The state belongs to the shared root control. Tests that set it rely on cleanup() to reset
    // it for the next one.
    SubgineryState *airState() const { return m_root->subgStates()[Bam::SubgineryType::Air]; }

private slots:
    void initTestCase()
    {
        // Fixes the decimal point, so that expected texts such as 50.00 do not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_options->setLabelsOnAllLevels(true);
        m_settings = std::make_unique<System::SessionSettings>();
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        // Data functions dereference the skin without a check. A failure here keeps the tests from
        // running, so a missing skin ends in a clear message and not in a crash.
        QVERIFY(currentSkin());
        QVERIFY(currentSkin()->air.inFlow.isValid());
        // The rows' texts come from the loaded pack.
        QTRY_COMPARE(Langpack::textOf("engineryDuctFanStateOn"), QString("On"));
        m_mnemo = SceneFixture::makeSceneItem(QSizeF(800, 600), m_root.get());
        m_area = new MnemoLabelsArea(m_mnemo.get());
        m_area->setSize(m_mnemo->size());
        // The area is made in C++ and not by a QML engine, so it gets its context and the two
        // parser callbacks by hand, in the order an engine would use. The calls go through
        // QQmlParserStatus because QQuickItem declares both as protected.
        QQmlEngine::setContextForObject(m_area, m_view->rootContext());
        static_cast<QQmlParserStatus *>(m_area)->classBegin();
        static_cast<QQmlParserStatus *>(m_area)->componentComplete();
    }
    // Runs before every data row too, so the options a rule is looked up with are the same for
    // each of them.
    void init() { OptionsScope::set(EntityOptions::Demo, true, false); }
    // This also runs after a failed row, where the test function returns early and skips its own
    // last lines. Selection, subginery states and the provider hook are shared, so they would
    // otherwise leak into the next row.
    void cleanup()
    {
        for (SubgineryState *each : m_root->subgStates())
            each->reset();
        m_settings->setSelectedVentUnit(-1);
        EntityOptions::setProvider(nullptr);
    }
    void cleanupTestCase()
    {
        // The scene item goes first, and the label area with it, then the root control, and the
        // view whose context they use goes last.
        m_mnemo.reset();
        m_root.reset();
        m_view.reset();
    }

    // Every air kind gets its control from the built-in table and, but for
    // the pipes, its label; the factory makes a live object for each.
    void kindsAreComplete_data()
    {
        using E = Bam::EngineryType;
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        const QMetaEnum kinds = QMetaEnum::fromType<E::Enum>();
        // Walks the enum by number, so a kind added inside this range gets its row without further
        // work. It relies on the values from VentilationUnit to OutflowAirPipe having no gaps.
        for (int type = E::VentilationUnit; type <= E::OutflowAirPipe; ++type) {
            const auto kind = E::Enum(type);
            QTest::newRow(kinds.valueToKey(type)) << kind << mnemoControlClass(kind, false)
                                                  << mnemoLabelControlClass(kind);
        }
    }
    void kindsAreComplete()
    {
        QFETCH(Bam::EngineryType::Enum, type);
        QFETCH(QString, control);
        QFETCH(QString, label);
        QVERIFY(!control.isEmpty());
        QVERIFY(MnemoControlCreators::global().has(control));
        QVERIFY(label.isEmpty() || MnemoLabelControlCreators::global().has(label));
        // The pipes must stay the last kinds of the range: everything from InflowAirPipe on is
        // expected to have no label, everything before it to have one.
        QCOMPARE(label.isEmpty(), type >= Bam::EngineryType::InflowAirPipe);
        // The unit is built by the factory's post-pass, with its components.
        if (type == Bam::EngineryType::VentilationUnit)
            return;
        Equipment equipment(type);
        QVERIFY(equipment.object);
        QVERIFY(equipment.control);
        // The table holds short class names while the meta object gives the full one, so the
        // namespace is put in front for the comparison.
        QCOMPARE(QString(equipment.control->metaObject()->className()), "Quor::Ferlo::Engine::Controls::" + control);
    }

    // The markers' colours by kind and state, read back without GL: the
    // flow colours, the alarm look in inError at the attention pulse, the
    // invalid look, the moving valve's triangle and the fixed pipe edges.
    void colours_data()
    {
        using E = Bam::EngineryType;
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Look>("look");
        const auto &a = currentSkin()->air;
        const auto &lighting = currentSkin()->lighting;
        // Stands for the attention pulse. Its value depends on the clock, which colours() sets
        // later, so a row can carry no more than this marker.
        const double pulse = -1;
        const auto clean = on<AirFilterObject>([](AirFilterObject *o) { writeLocalValue(*o->dirty(), false); });
        const auto dirty = on<AirFilterObject>([](AirFilterObject *o) { writeLocalValue(*o->dirty(), true); });
        QTest::newRow("inflow filter") << E::InflowAirFilter << clean << Look{a.inFlow, a.inFlow};
        QTest::newRow("outflow filter") << E::OutflowAirFilter << clean << Look{a.outFlow, a.outFlow};
        QTest::newRow("dirty filter") << E::InflowAirFilter << dirty << Look{a.inError, a.inError, pulse, true};
        QTest::newRow("invalid filter") << E::OutflowAirFilter << Setup()
                                        << Look{lighting.dimmingLightInvisible, lighting.lightInvalid, pulse, true};

        // The flags are captured by value because the setup runs in colours(), long after this
        // data function has returned.
        const auto fan = [](bool run, bool overheat, bool noDrop) {
            return on<DuctFanObject>([=](DuctFanObject *o) {
                writeLocalValue(*o->on(), run);
                writeLocalValue(*o->overheat(), overheat);
                writeLocalValue(*o->noPressureDrop(), noDrop);
            });
        };
        QTest::newRow("running supply fan") << E::InflowDuctFan << fan(true, false, false) << Look{a.inFlow, a.inFlow};
        QTest::newRow("running exhaust fan") << E::OutflowDuctFan << fan(true, false, false) << Look{a.outFlow, a.outFlow};
        // A stopped part loses the flow colour in its fill but keeps it on the edge, so the
        // direction can still be told.
        QTest::newRow("stopped fan") << E::InflowDuctFan << fan(false, false, false) << Look{a.inDisabled, a.inFlow};
        // The alarm comes before the state: with overheat set the fan shows the error colour
        // although it is stopped.
        QTest::newRow("overheated stopped fan") << E::InflowDuctFan << fan(false, true, false)
                                                << Look{a.inError, a.inError, pulse, true};
        QTest::newRow("fan without pressure drop") << E::OutflowDuctFan << fan(true, false, true)
                                                   << Look{a.inError, a.inError, pulse, true};

        // A negative position is not written at all, which leaves the value invalid. That differs
        // from a written 0.
        const auto valve = [](int motion, int position) {
            return on<AirValveObject>([=](AirValveObject *o) {
                writeLocalValue(*o->motion(), Zenkot::MotionFlapState::Enum(motion));
                if (position >= 0)
                    writeLocalValue(*o->positionLevel(), quint16(position));
            });
        };
        // The clock stands at 500 ms: t = 0.25, alpha 0.5; the edge is left.
        QTest::newRow("moving valve") << E::InflowAirValve << valve(1, 5000) << Look{withAlpha(a.inFlow, 0.5), QColor(), 1.0, true};
        QTest::newRow("valve fully open") << E::InflowAirValve << valve(0, 10000) << Look{a.inFlow, a.inFlow};
        // For the air valve at rest nothing below 10000 counts as full, so 9999 already gives the
        // disabled fill. The water valve further down decides by whole percent instead.
        QTest::newRow("valve at 9999") << E::OutflowAirValve << valve(0, 9999) << Look{a.inDisabled, a.outFlow};
        QTest::newRow("valve without position") << E::InflowAirValve << valve(0, -1) << Look{a.inDisabled, a.inFlow};

        const auto heater = [](bool run, bool overheat) {
            return on<ElectricAirHeaterObject>([=](ElectricAirHeaterObject *o) {
                writeLocalValue(*o->on(), run);
                writeLocalValue(*o->overheat(), overheat);
            });
        };
        QTest::newRow("electric heater on") << E::ElectricAirHeater << heater(true, false) << Look{a.inFlow, a.inFlow};
        QTest::newRow("electric heater off") << E::ElectricAirHeater << heater(false, false) << Look{a.inDisabled, a.inFlow};
        QTest::newRow("electric heater overheated") << E::ElectricAirHeater << heater(true, true)
                                                    << Look{a.inError, a.inError, pulse, true};

        const auto pump = [](bool run) {
            return on<WaterPumpObject>([=](WaterPumpObject *o) {
                writeLocalValue(*o->on(), run);
                writeLocalValue(*o->overheat(), false);
            });
        };
        // The cooler's pump keeps the inFlow edge like the heater's, whereas the cooler's valve
        // below takes outFlow.
        QTest::newRow("pump on") << E::HeaterWaterPump << pump(true) << Look{a.inFlow, a.inFlow};
        QTest::newRow("pump off") << E::CoolerWaterPump << pump(false) << Look{a.inDisabled, a.inFlow};

        const auto cooler = on<WaterAirCoolerObject>([](WaterAirCoolerObject *o) { writeLocalValue(*o->freezingThreat(), false); });
        const auto heaterWater = on<WaterAirHeaterObject>([](WaterAirHeaterObject *o) { writeLocalValue(*o->freezingThreat(), false); });
        const auto freezing = on<WaterAirHeaterObject>([](WaterAirHeaterObject *o) { writeLocalValue(*o->freezingThreat(), true); });
        QTest::newRow("water cooler in inFlow") << E::WaterAirCooler << cooler << Look{a.inFlow, a.inFlow};
        QTest::newRow("water heater in inFlow") << E::WaterAirHeater << heaterWater << Look{a.inFlow, a.inFlow};
        QTest::newRow("water heater freezing") << E::WaterAirHeater << freezing << Look{a.inError, a.inError, pulse, true};

        const auto recuperator = on<RecuperatorObject>([](RecuperatorObject *o) { writeLocalValue(*o->freezingThreat(), false); });
        QTest::newRow("recuperator") << E::RotorRecuperator << recuperator << Look{a.airRecuperatorFill, a.airRecuperatorBorder};

        // A generic lambda, because the two sensor classes have no common type here; it is copied
        // into both setups.
        const auto sensorOk = [](auto *o) { writeLocalValue(*o->failure(), false); };
        QTest::newRow("pressure sensor") << E::AirDifferentialPressureSensor
                                         << on<AirPressureSensorObject>([=](AirPressureSensorObject *o) {
                                                writeLocalValue(*o->pressureDrop(), short(120));
                                                sensorOk(o);
                                            })
                                         << Look{a.airPressureSensorFill, a.airPressureSensorBorder};
        QTest::newRow("humidity sensor") << E::DuctHumiditySensor
                                         << on<DuctHumiditySensorObject>([=](DuctHumiditySensorObject *o) {
                                                writeLocalValue(*o->humidity(), quint16(4000));
                                                sensorOk(o);
                                            })
                                         << Look{a.ductHumiditySensorFill, a.ductHumiditySensorBorder};
        QTest::newRow("failed thermo sensor") << E::DuctTemperatureSensor
                                              << on<ThermoSensorObject>([](ThermoSensorObject *o) {
                                                     writeLocalValue(*o->temperature(), quint16(29315));
                                                     writeLocalValue(*o->failure(), true);
                                                 })
                                              << Look{a.inError, a.inError, pulse, true};
        QTest::newRow("capillary thermostat")
            << E::CapillaryThermostat
            << on<CapillaryThermostatObject>([](CapillaryThermostatObject *o) { writeLocalValue(*o->triggered(), false); })
            << Look{a.capillaryThermostatFill, a.capillaryThermostatBorder};
        QTest::newRow("humidifier") << E::DuctHumidifier
                                    << on<DuctHumidifierObject>([](DuctHumidifierObject *o) { writeLocalValue(*o->on(), true); })
                                    << Look{a.ductHumidifierFill, a.ductHumidifierBorder};

        const auto valvePosition = [](int position) {
            return on<WaterValveObject>([=](WaterValveObject *o) { writeLocalValue(*o->positionLevel(), quint16(position)); });
        };
        // The fill follows the rounded percent: 9949 is 99.49 and rounds to 99, so the valve is
        // not full; 9950 is 99.5 and rounds to 100, so it is.
        QTest::newRow("water valve 9949") << E::HeaterWaterValve << valvePosition(9949) << Look{a.inDisabled, a.inFlow};
        QTest::newRow("water valve 9950") << E::HeaterWaterValve << valvePosition(9950) << Look{a.inFlow, a.inFlow};
        QTest::newRow("cooler water valve") << E::CoolerWaterValve << valvePosition(10000) << Look{a.outFlow, a.outFlow};

        // Pipes need no setup, as their look does not wait for a value. The fill comes from the
        // skin, while the edges are fixed colours that a change of skin does not alter.
        QTest::newRow("supply pipe") << E::InflowAirPipe << Setup() << Look{a.inFlow, QColor(0x2a, 0x52, 0xb0)};
        QTest::newRow("exhaust pipe") << E::OutflowAirPipe << Setup() << Look{a.outFlow, QColor(132, 0, 94)};
    }
    void colours()
    {
        QFETCH(Bam::EngineryType::Enum, type);
        QFETCH(Setup, setup);
        QFETCH(Look, look);
        Equipment equipment(type);
        QVERIFY(equipment.control);
        // Both parts can be touched but one is drawn, which the two counts below pin down. The
        // colours are then read from S.
        Parts parts("SC");
        MnemoControl &control = *equipment.control;
        control.loadParts(parts.records());
        QCOMPARE(control.drawnParts().size(), size_t(1));
        QCOMPARE(control.touchParts().size(), size_t(2));
        QVERIFY(control.part('S')->depthWrite);
        // Binding comes before the setup, so that the values arrive as changes at a control that
        // is already connected.
        control.bindEquipment();
        // Rows without writes pass an empty function, and calling that would throw
        // std::bad_function_call.
        if (setup)
            setup(equipment.object.data());
        // The clock is frozen so that pulse and alpha can be computed exactly. For the moving
        // valve 3500 ms lies 1500 ms into a 2 s period, where valveMotionAlpha() gives 0.5.
        sceneClockMs = 3000 + 500;
        // Taken before updateColors(), so that a row with an invalid edge colour can check that
        // the edge was left as it was.
        const QColor edgeBefore = control.part('S')->edge;
        control.updateColors();
        const MnemoSurface &body = *control.part('S');
        QVERIFY2(sameColour(body.fill, look.fill), qPrintable(colourText(body.fill)));
        QVERIFY2(sameColour(body.edge, look.edge.isValid() ? look.edge : edgeBefore), qPrintable(colourText(body.edge)));
        const double pulse = look.pulse < 0 ? Controls::attentionPulse(sceneClockMs) : look.pulse;
        QCOMPARE(double(control.pulseFactor()), pulse);
        // The alarm keeps itself going through a 20 ms timer.
        QTRY_COMPARE(control.isChanged(), look.staysChanged);
        // A steady look is watched for 40 ms, twice the period of the timer, to show that nothing
        // marks it as changed again.
        if (!look.staysChanged) {
            QTest::qWait(40);
            QVERIFY(!control.isChanged());
        }
        control.unbindEquipment();
    }

    // The moving valve's alpha: a 2 s triangle from 1 down to 0.1 and back.
    void valveMotionAlpha_data()
    {
        QTest::addColumn<qint64>("clock");
        QTest::addColumn<double>("alpha");
        QTest::newRow("start") << qint64(0) << 0.1;
        QTest::newRow("quarter") << qint64(500) << 0.5;
        QTest::newRow("half") << qint64(1000) << 1.0;
        QTest::newRow("three quarters") << qint64(1500) << 0.5;
        // At 40 ms the ramp gives 40 / 1000 = 0.04, which is lifted to the floor of 0.1. The floor
        // cuts the ramp and does not rescale it: a ramp running from 0.1 to 1 would give 0.55 at
        // 500 ms, not 0.5.
        QTest::newRow("near the floor") << qint64(40) << 0.1;
        QTest::newRow("next period") << qint64(2500) << 0.5;
    }
    void valveMotionAlpha()
    {
        QFETCH(qint64, clock);
        QFETCH(double, alpha);
        QVERIFY(qAbs(Controls::valveMotionAlpha(clock) - alpha) < 1e-9);
    }

    // A pipe is pickable while its unit is the selected one or none is;
    // it shows only while the air subginery is shown alone.
    void pipePicking_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("pickable");
        // The selection holds a unit's id, so the pipe is compared through its owner id and not
        // through its own id 42.
        QTest::newRow("none selected") << -1 << true;
        QTest::newRow("its unit") << ownerId << true;
        QTest::newRow("another unit") << ownerId + 1 << false;
    }
    void pipePicking()
    {
        QFETCH(int, selected);
        QFETCH(bool, pickable);
        Equipment pipe(Bam::EngineryType::InflowAirPipe);
        Parts parts("SC");
        pipe.control->loadParts(parts.records());
        pipe.control->bindEquipment();
        m_settings->setSelectedVentUnit(selected);
        QVERIFY(pipe.control->isChanged());
        // The picking answer is brought up to date by this call, which also clears the changed
        // mark. Here isFullScreenMode() is what carries the answer.
        pipe.control->updateColors();
        QCOMPARE(pipe.control->isFullScreenMode(), pickable);
        QVERIFY(!pipe.control->isChanged());
        pipe.control->unbindEquipment();
        // The new selection differs from the former one in each row, so a control still listening
        // would be marked as changed.
        m_settings->setSelectedVentUnit(selected + 1);
        QVERIFY(!pipe.control->isChanged());
    }

    // A running fan shakes while its unit is in full screen: within a
    // fortieth of its size either way, one turn a second about the body's
    // centre; leaving full screen puts it back; a stopped fan stays still.
    // Each step is the look's own animation (the scene repaints it only
    // where it shows), and the box it may be drawn in holds where it was
    // and where it goes.
    void shaking()
    {
        Equipment equipment(Bam::EngineryType::InflowDuctFan);
        auto *fan = equipment.controlAs<DuctFanControl>();
        QVERIFY(fan);
        Parts parts("SC");
        fan->loadParts(parts.records());
        fan->bindEquipment();
        auto *object = equipment.as<DuctFanObject>();
        writeLocalValue(*object->on(), true);
        fan->updateColors();
        // Running alone is not enough; the fan also has to be in full screen.
        QVERIFY(!fan->shaking());
        QCOMPARE(fan->offset(), QVector3D());

        // The second call with the same value must not signal again, or listeners would redo their
        // work for nothing.
        QSignalSpy told(fan, &BaseAirControl::fullScreenChanged);
        fan->setFullScreen(true);
        fan->setFullScreen(true);
        QCOMPARE(told.count(), 1);
        QVERIFY(fan->isChanged());
        sceneClockMs = 10250;
        fan->updateColors();
        QVERIFY(fan->shaking());
        QCOMPARE(fan->extents(), QVector3D(20, 40, 80));
        QCOMPARE(fan->pivot(), fan->part('S')->centroid());
        // One turn takes 1000 ms, so the 250 ms past the full second give a quarter turn.
        QCOMPARE(fan->angle(), 90.0f);
        // Each of the scene's polls steps it on as the look's own animation:
        // the offset keeps changing within bounds.
        QSet<float> seen;
        // drawn is the box the fan fills at a step, reach is the box it may be drawn in. They are
        // collected first and compared after the loop.
        QVector<std::pair<QVector3D, QVector3D>> drawn, reach;
        for (int step = 0; step < 10; ++step) {
            const QVector3D offset = fan->offset();
            // A fortieth of the extents: 20 / 40 = 0.5, 40 / 40 = 1 and 80 / 40 = 2.
            QVERIFY(qAbs(offset.x()) <= 0.5f && qAbs(offset.y()) <= 1.0f && qAbs(offset.z()) <= 2.0f);
            // The z offsets are collected because that axis has the widest range, so distinct
            // steps are easiest to tell apart there.
            seen.insert(offset.z());
            QVector3D low, high;
            QVERIFY(fan->drawnBounds(&low, &high));
            drawn << std::make_pair(low, high);
            QVERIFY(fan->movingBounds(&low, &high));
            reach << std::make_pair(low, high);
            sceneClockMs = 10250 + 70 * (step + 1);
            // This is the call the scene makes. The fan has to stay changed and animating after
            // it, or the scene would have no cause to come back for the next step.
            fan->updateColorsFromScene();
            QVERIFY(fan->isChanged() && fan->isAnimating());
        }
        QVERIFY(seen.size() > 3);
        // The last step stands at 10950 ms, which is 0.95 of a turn or 342 degrees. Staying within
        // one second keeps the angle from wrapping below 90.
        QVERIFY(fan->angle() > 90.0f);
        // True when inner lies within outer on all three axes, with a slack of 0.001 for float
        // rounding.
        const auto holds = [](const std::pair<QVector3D, QVector3D> &outer, const std::pair<QVector3D, QVector3D> &inner) {
            for (int axis = 0; axis < 3; ++axis) {
                if (inner.first[axis] < outer.first[axis] - 1e-3f || inner.second[axis] > outer.second[axis] + 1e-3f)
                    return false;
            }
            return true;
        };
        // Each reach is held against the boxes of all steps, not just its own. A reach that
        // covered the current position alone would leave traces where the fan was or will be.
        for (int at = 0; at < reach.size(); ++at) {
            for (int other = 0; other < drawn.size(); ++other)
                QVERIFY2(holds(reach[at], drawn[other]), qPrintable(QStringLiteral("step %1 / %2").arg(at).arg(other)));
        }

        fan->setFullScreen(false);
        // The shake ends in updateColors(), not in setFullScreen(), so the checks for a zero
        // offset and angle come after this call.
        fan->updateColors();
        QVERIFY(!fan->shaking());
        QCOMPARE(fan->offset(), QVector3D());
        QCOMPARE(fan->angle(), 0.0f);
        // Waits to show that no pending timer moves the fan once it has been put back.
        QTest::qWait(50);
        QCOMPARE(fan->offset(), QVector3D());

        // Stopped: full screen alone does not shake it.
        writeLocalValue(*object->on(), false);
        fan->setFullScreen(true);
        fan->updateColors();
        QVERIFY(!fan->shaking());
        QCOMPARE(fan->offset(), QVector3D());

        // Overheated while running: it blinks in the alarm colour and still shakes.
        writeLocalValue(*object->overheat(), true);
        // The overheat flag is written before the fan is switched on, so by the time of
        // updateColors() both hold: the alarm decides the colour, the running state the shake.
        writeLocalValue(*object->on(), true);
        fan->updateColors();
        QVERIFY(fan->shaking());
        QVERIFY(sameColour(fan->part('S')->fill, currentSkin()->air.inError));
        QTRY_VERIFY(fan->offset() != QVector3D());
        fan->setFullScreen(false);
        fan->updateColors();
        QVERIFY(!fan->shaking());
        QCOMPARE(fan->offset(), QVector3D());
        fan->unbindEquipment();
    }

    // The water valve's numbers: whole percent halves upwards, the tap's
    // target, and the slider's value clamped before scaling.
    void waterValveNumbers_data()
    {
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("tap");
        // The percent is the position divided by 100 and rounded, halves upwards: 99.49 gives 99
        // and 99.5 gives 100. The tap target depends just on whether the position is 0.
        QTest::newRow("9949") << QVariant(9949) << 99 << 0;
        QTest::newRow("9950") << QVariant(9950) << 100 << 0;
        QTest::newRow("5000") << QVariant(5000) << 50 << 0;
        QTest::newRow("closed") << QVariant(0) << 0 << 10000;
        QTest::newRow("1234") << QVariant(1234) << 12 << 0;
        // What cannot be read counts as 0, hence as closed, so a tap sends 10000 and opens the
        // valve.
        QTest::newRow("no number") << QVariant("abc") << 0 << 10000;
        // A number beyond 16 bits counts as unreadable and is not cut down. Wrapped, 70000 would
        // become 4464, which would show 45 percent and make the tap close the valve.
        QTest::newRow("beyond 16 bits") << QVariant(70000) << 0 << 10000;
        QTest::newRow("empty") << QVariant() << 0 << 10000;
    }
    void waterValveNumbers()
    {
        QFETCH(QVariant, position);
        QFETCH(int, percent);
        QFETCH(int, tap);
        QCOMPARE(WaterValveControl::percentOf(position), percent);
        QCOMPARE(WaterValveControl::tapTarget(position), tap);
    }
    void sliderTarget_data()
    {
        QTest::addColumn<QVariant>("curVal");
        QTest::addColumn<int>("sent"); // -1: nothing, the valve stays where it is
        QTest::newRow("12") << QVariant(12) << 1200;
        QTest::newRow("100") << QVariant(100) << 10000;
        // The value is limited to 100 before it is multiplied by 100, so the result cannot leave
        // the range from 0 to 10000.
        QTest::newRow("300 does not wrap") << QVariant(300) << 10000;
        QTest::newRow("below 0") << QVariant(-5) << 0;
        // Unlike the tap, the slider does not take an unreadable value for 0. It sends nothing, so
        // a faulty value cannot close the valve.
        QTest::newRow("no number") << QVariant("x") << -1;
        QTest::newRow("empty") << QVariant() << -1;
        // Infinity is refused, not clamped to the upper end as 300 is.
        QTest::newRow("not finite") << QVariant(qInf()) << -1;
    }
    void sliderTarget()
    {
        QFETCH(QVariant, curVal);
        QFETCH(int, sent);
        // An empty result is mapped to -1, which cannot be mistaken for a target because targets
        // start at 0.
        QCOMPARE(WaterValveControl::sliderTarget(curVal).value_or(-1), sent);
    }

    // A tap toggles whatever the configuration or validity: an open valve
    // closes, a closed one opens; what goes out is what a write of the
    // value on the channel sends.
    void waterValveTap_data()
    {
        QTest::addColumn<int>("position"); // -1: nothing reported
        QTest::addColumn<int>("configuring");
        QTest::addColumn<int>("sent");
        QTest::newRow("5000") << 5000 << -1 << 0;
        QTest::newRow("closed") << 0 << -1 << 10000;
        QTest::newRow("invalid") << -1 << -1 << 10000;
        // No manager of this valve has the id 999, so the configuration is about something else.
        // The tap must work all the same.
        QTest::newRow("configuring") << 5000 << 999 << 0;
    }
    void waterValveTap()
    {
        QFETCH(int, position);
        QFETCH(int, configuring);
        QFETCH(int, sent);
        Equipment equipment(Bam::EngineryType::HeaterWaterValve);
        // The twin receives the expected value by a direct write. Comparing the recorded traffic
        // of both checks what was sent without spelling out its format here.
        Equipment twin(Bam::EngineryType::HeaterWaterValve);
        for (Equipment *each : {&equipment, &twin}) {
            if (position >= 0)
                writeLocalValue(*each->as<WaterValveObject>()->positionLevel(), quint16(position));
            // Drops what the preparation may have recorded, so the traffic below comes from the
            // tap alone.
            each->manager.clear();
        }
        if (configuring >= 0)
            equipment.control->updateConfigState(true, configuring);
        equipment.control->tap('S');
        twin.as<WaterValveObject>()->positionLevel()->setValue(sent);
        // The size is checked as well, because two empty recordings would also be equal.
        QCOMPARE(traffic(equipment.manager).size(), 1);
        QCOMPARE(traffic(equipment.manager), traffic(twin.manager));
    }

    // A held finger opens the slider at the valve's percent under the
    // finger; lifting it without a move sends that percent (1234 → 1200);
    // a move sends where the finger went. Configuring, or an invalid valve,
    // opens nothing.
    void waterValveSlider()
    {
        Equipment equipment(Bam::EngineryType::CoolerWaterValve);
        Equipment twin(Bam::EngineryType::CoolerWaterValve);
        auto *valve = equipment.controlAs<WaterValveControl>();
        QVERIFY(valve);
        auto *position = equipment.as<WaterValveObject>()->positionLevel();
        // No position has been written yet, so the valve is invalid and the hold must open
        // nothing.
        valve->hold('S', QPoint(300, 300));
        QVERIFY(!valve->slider());
        writeLocalValue(*position, quint16(1234));
        QVERIFY(valve->valid());
        valve->updateConfigState(true, 999);
        // State 2 means that configuration is on but for another manager. State 1, further down,
        // means that it is this valve's own manager.
        QCOMPARE(valve->configState(), 2);
        valve->hold('S', QPoint(300, 300));
        QVERIFY(!valve->slider());
        valve->updateConfigState(false, -1);
        // Its own manager configured: selected, and no slider either.
        Equipment configured(Bam::EngineryType::CoolerWaterValve, true);
        auto *selected = configured.controlAs<WaterValveControl>();
        writeLocalValue(*configured.as<WaterValveObject>()->positionLevel(), quint16(1234));
        QVERIFY(selected->valid());
        // The provider made for this equipment supplies the manager id, so the control finds
        // itself selected. Without a provider it could not get beyond state 2.
        selected->updateConfigState(true, configured.object->providers().first()->managerId());
        QCOMPARE(selected->configState(), 1);
        selected->hold('S', QPoint(300, 300));
        QVERIFY(!selected->slider());

        equipment.manager.clear();
        valve->hold('S', QPoint(300, 300));
        // A guarded pointer, because the item outlives release() for a moment: slider() is empty
        // at once, while the item itself goes later, so its end is waited for.
        QPointer<QQuickItem> slider = valve->slider();
        QVERIFY(slider);
        slider->setParentItem(m_mnemo.get());
        QCOMPARE(slider->property("curVal").toInt(), 12);
        QCOMPARE(slider->property("cursor").toPoint(), QPoint(300, 300));
        QCOMPARE(slider->property("min").toInt(), 0);
        QCOMPARE(slider->property("max").toInt(), 100);
        // Nothing was dragged, so what goes out is the rounded percent times 100 and not the exact
        // position held before.
        valve->release();
        QVERIFY(!valve->slider());
        QTRY_VERIFY(!slider);
        twin.as<WaterValveObject>()->positionLevel()->setValue(1200);
        QCOMPARE(traffic(equipment.manager), traffic(twin.manager));
        QCOMPARE(traffic(equipment.manager).size(), 1);

        // To the top: fully open.
        equipment.manager.clear();
        twin.manager.clear();
        valve->hold('S', QPoint(300, 300));
        slider = valve->slider();
        QVERIFY(slider);
        slider->setParentItem(m_mnemo.get());
        // The finger goes 50 pixels above the top of the slider. A drag past the end has to stop
        // at 100.
        valve->dragTo(QPoint(300, int(slider->y()) - 50));
        QCOMPARE(slider->property("curVal").toInt(), 100);
        QVERIFY(slider->property("changed").toBool());
        valve->release();
        // The second release finds no slider and must send nothing. The twin makes a single write,
        // so an extra message would break the comparison.
        valve->release();
        twin.as<WaterValveObject>()->positionLevel()->setValue(10000);
        QCOMPARE(traffic(equipment.manager), traffic(twin.manager));
    }

    // The on/off lever of the switched parts: opened at the stored state
    // outside configuration on valid equipment, a move writes on; the
    // valve's lever needs a valid position only, starts at Undef while it
    // moves, and up sends motion 0.
    void levers()
    {
        Equipment fanEquipment(Bam::EngineryType::InflowDuctFan);
        Equipment fanTwin(Bam::EngineryType::InflowDuctFan);
        auto *fan = fanEquipment.controlAs<DuctFanControl>();
        fan->hold('S', QPoint(300, 300));
        QVERIFY(!fan->lever().isOpen());
        // The on value alone is enough for the lever; overheat and pressure drop remain unwritten
        // here.
        writeLocalValue(*fanEquipment.as<DuctFanObject>()->on(), true);
        fan->updateConfigState(true, 999);
        fan->hold('S', QPoint(300, 300));
        QVERIFY(!fan->lever().isOpen());
        fan->updateConfigState(false, -1);
        fan->hold('S', QPoint(300, 300));
        QVERIFY(fan->lever().isOpen());
        LeverCtrlBase *lever = fan->lever().item();
        lever->setParentItem(m_mnemo.get());
        QCOMPARE(lever->value(), LeverCtrlBase::On);
        fanEquipment.manager.clear();
        // Five pixels above the lower end is the off side of the lever, matched by the twin's
        // write of false. The message goes out during the drag, before the finger is lifted.
        fan->dragTo(QPoint(300, int(lever->y() + lever->height() - 5)));
        fanTwin.as<DuctFanObject>()->on()->setValue(false);
        QCOMPARE(traffic(fanEquipment.manager).size(), 1);
        QCOMPARE(traffic(fanEquipment.manager), traffic(fanTwin.manager));
        fan->release();
        QVERIFY(!fan->lever().isOpen());

        Equipment valveEquipment(Bam::EngineryType::InflowAirValve);
        Equipment valveTwin(Bam::EngineryType::InflowAirValve);
        auto *valve = valveEquipment.controlAs<AirValveControl>();
        auto *object = valveEquipment.as<AirValveObject>();
        // A motion without a position is not enough to open the lever, as the next hold shows.
        writeLocalValue(*object->motion(), Zenkot::MotionFlapState::Enum(1));
        valve->hold('S', QPoint(300, 300));
        QVERIFY(!valve->lever().isOpen());
        writeLocalValue(*object->positionLevel(), quint16(4000));
        // While the valve moves, neither end would be true, so the lever starts between them
        // although the position 4000 is known.
        QCOMPARE(valve->leverValue(), LeverCtrlBase::Undef);
        valve->hold('S', QPoint(300, 300));
        QVERIFY(valve->lever().isOpen());
        lever = valve->lever().item();
        lever->setParentItem(m_mnemo.get());
        QCOMPARE(lever->value(), LeverCtrlBase::Undef);
        valveEquipment.manager.clear();
        // Two pixels below the upper end is the on side, for which the valve sends the motion
        // value 0.
        valve->dragTo(QPoint(300, int(lever->y() + 2)));
        valveTwin.as<AirValveObject>()->motion()->setValue(0);
        QCOMPARE(traffic(valveEquipment.manager).size(), 1);
        QCOMPARE(traffic(valveEquipment.manager), traffic(valveTwin.manager));
        valve->release();
        writeLocalValue(*object->motion(), Zenkot::MotionFlapState::Enum(0));
        // At rest the position decides: 4000 reads as Off, and the 0 written next reads as On.
        QCOMPARE(valve->leverValue(), LeverCtrlBase::Off);
        writeLocalValue(*object->positionLevel(), quint16(0));
        QCOMPARE(valve->leverValue(), LeverCtrlBase::On);
    }

    // The part labels' rows, each only while its value is valid, with
    // their states; the header names the kind in its colour.
    void partLabels_data()
    {
        using E = Bam::EngineryType;
        // The rows are listed in the order the label shows them, and the comparison depends on
        // that order. A value that is not written leaves its row out.
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("rows");
        const QString good("good"), bad("bad");
        QTest::newRow("running supply fan")
            << E::InflowDuctFan << on<DuctFanObject>([](DuctFanObject *o) {
                   writeLocalValue(*o->on(), true);
                   writeLocalValue(*o->overheat(), false);
                   writeLocalValue(*o->noPressureDrop(), false);
                   // The running time is shown as it is. Frequency and amperage are shown in
                   // hundredths, 5000 as 50.00 and 250 as 2.50, and the level 7550 is 75.5
                   // percent, rounded to 76.
                   writeLocalValue(*o->runningTime(), 1234u);
                   writeLocalValue(*o->converterFrequency(), 5000u);
                   writeLocalValue(*o->converterAmperage(), 250u);
                   writeLocalValue(*o->velocityLevel(), quint16(7550));
               })
            << langText("engineryDuctFanInFlowCaption")
            << QStringList{row("engineryDuctFanStateCaption", langText("engineryDuctFanStateOn"), good),
                           row("engineryDuctFanOverheatCaption", langText("engineryDuctFanNoOverheat")),
                           row("engineryDuctFanNoPressureDropCaption", langText("engineryDuctFanPressureDrop")),
                           row("engineryDuctFanRunningTimeCaption", langText("engineryDuctFanRunningTimeValue").arg(1234)),
                           row("engineryDuctFanConverterFrequencyCaption",
                               langText("engineryDuctFanConverterFrequencyValue").arg("50.00")),
                           row("engineryDuctFanConverterAmperageCaption",
                               langText("engineryDuctFanConverterAmperageValue").arg("2.50")),
                           row("engineryDuctFanVelocityLevelCaption", "76%")};
        QTest::newRow("fan with its state only")
            << E::OutflowDuctFan << on<DuctFanObject>([](DuctFanObject *o) { writeLocalValue(*o->on(), false); })
            << langText("engineryDuctFanOutFlowCaption")
            << QStringList{row("engineryDuctFanStateCaption", langText("engineryDuctFanStateOff"))};
        // While the valve stands still, the position picks the text: 0 reads as opened, 10000 as
        // closed, anything between as stopped. At both ends the position row is left out, since
        // the state already says it.
        const auto valve = [](int motion, int position) {
            return on<AirValveObject>([=](AirValveObject *o) {
                writeLocalValue(*o->motion(), Zenkot::MotionFlapState::Enum(motion));
                writeLocalValue(*o->positionLevel(), quint16(position));
            });
        };
        QTest::newRow("valve opening") << E::InflowAirValve << valve(1, 5000) << langText("engineryAirValveInflowCaption")
                                       << QStringList{row("engineryAirValveStateCaption", langText("engineryAirValveStateOpening")),
                                                      row("engineryAirValvePositionLevelCaption", "50%")};
        QTest::newRow("valve opened") << E::OutflowAirValve << valve(0, 0) << langText("engineryAirValveOutflowCaption")
                                      << QStringList{row("engineryAirValveStateCaption", langText("engineryAirValveStateOpened"), good)};
        QTest::newRow("valve closed") << E::InflowAirValve << valve(0, 10000) << langText("engineryAirValveInflowCaption")
                                      << QStringList{row("engineryAirValveStateCaption", langText("engineryAirValveStateClosed"))};
        QTest::newRow("valve stopped") << E::InflowAirValve << valve(0, 5000) << langText("engineryAirValveInflowCaption")
                                       << QStringList{row("engineryAirValveStateCaption", langText("engineryAirValveStateStopped")),
                                                      row("engineryAirValvePositionLevelCaption", "50%")};
        // The water valve has no state row, so its percentage is shown at the ends too, as 0% and
        // 100%.
        const auto waterValve = [](int position) {
            return on<WaterValveObject>([=](WaterValveObject *o) { writeLocalValue(*o->positionLevel(), quint16(position)); });
        };
        QTest::newRow("water valve closed") << E::HeaterWaterValve << waterValve(0) << langText("engineryWaterValveHeaterCaption")
                                            << QStringList{row("engineryWaterValvePositionLevelCaption", "0%")};
        QTest::newRow("water valve open") << E::CoolerWaterValve << waterValve(10000) << langText("engineryWaterValveCoolerCaption")
                                          << QStringList{row("engineryWaterValvePositionLevelCaption", "100%")};
        QTest::newRow("electric heater")
            << E::ElectricAirHeater << on<ElectricAirHeaterObject>([](ElectricAirHeaterObject *o) {
                   writeLocalValue(*o->on(), true);
                   writeLocalValue(*o->overheat(), false);
                   // 4050 is 40.5 percent, and the half goes upwards to 41.
                   writeLocalValue(*o->powerLevel(), quint16(4050));
               })
            << langText("engineryElectricAirHeaterCaption")
            << QStringList{row("engineryElectricAirHeaterStateCaption", langText("engineryElectricAirHeaterStateOn"), good),
                           row("engineryElectricAirHeaterIsOverheatCaption", langText("engineryElectricAirHeaterIsOverheatNo"), good),
                           row("engineryElectricAirHeaterPowerLevelCaption", "41%")};
        QTest::newRow("cooler stopped")
            << E::WaterAirCooler << on<WaterAirCoolerObject>([](WaterAirCoolerObject *o) {
                   writeLocalValue(*o->status(), Zenkot::WACStatus::Enum(1));
                   writeLocalValue(*o->freezingThreat(), true);
               })
            << langText("engineryAirCoolerCaption")
            << QStringList{row("engineryAirCoolerStatusCaption", langText("engineryAirHeaterStatusStopped")),
                           row("engineryAirCoolerIsFreezingThreatCaption", langText("engineryAirCoolerIsFreezingThreatYes"), bad)};
        // Just the status is written, so there is no row about freezing. An unknown threat must
        // not read as no threat.
        QTest::newRow("heater working")
            << E::WaterAirHeater << on<WaterAirHeaterObject>([](WaterAirHeaterObject *o) {
                   writeLocalValue(*o->status(), Zenkot::WAHStatus::Enum(2));
               })
            << langText("engineryAirHeaterCaption")
            << QStringList{row("engineryAirHeaterStatusCaption", langText("engineryAirHeaterStatusWorking"), good)};
        QTest::newRow("pump")
            << E::HeaterWaterPump << on<WaterPumpObject>([](WaterPumpObject *o) {
                   writeLocalValue(*o->on(), true);
                   writeLocalValue(*o->overheat(), false);
                   writeLocalValue(*o->runningTime(), 7u);
               })
            << langText("engineryWaterPumpHeaterCaption")
            << QStringList{row("engineryWaterPumpStateCaption", langText("engineryWaterPumpStateOn"), good),
                           row("engineryWaterPumpIsOverheatCaption", langText("engineryWaterPumpIsOverheatNo")),
                           row("engineryWaterPumpRunningTimeCaption", langText("engineryWaterPumpRunningTimeValue").arg(7))};
        QTest::newRow("thermo sensor")
            << E::ImmersionTemperatureSensor << on<ThermoSensorObject>([](ThermoSensorObject *o) {
                   // The value is in hundredths of a kelvin: 293.15 less 273.15 gives the 20.0
                   // shown.
                   writeLocalValue(*o->temperature(), quint16(29315));
                   writeLocalValue(*o->failure(), false);
               })
            << langText("engineryThermoSensorCaption")
            << QStringList{row("engineryThermoSensorTemperatureCaption", langText("engineryThermoSensorTemperatureValue").arg("20.0")),
                           row("enginerySensorFailureCaption", langText("enginerySensorNoFailure"))};
        QTest::newRow("pressure sensor")
            << E::AirDifferentialPressureSensor << on<AirPressureSensorObject>([](AirPressureSensorObject *o) {
                   // The pressure drop is signed, so the minus sign has to survive into the text.
                   writeLocalValue(*o->pressureDrop(), short(-120));
                   writeLocalValue(*o->failure(), true);
               })
            << langText("engineryAirPressureSensorCaption")
            << QStringList{row("engineryAirPressureSensorPressureDropCaption",
                               langText("engineryAirPressureSensorPressureDropValue").arg("-120")),
                           row("enginerySensorFailureCaption", langText("enginerySensorIsFailure"), bad)};
        // Runs the writes special to one kind, then the freezing threat common to all three. The
        // shared noThreat row therefore ends each list.
        const auto freezing = [](auto extra) {
            return on<RecuperatorObject>([=](RecuperatorObject *o) {
                extra(o);
                writeLocalValue(*o->freezingThreat(), false);
            });
        };
        const QString noThreat = row("engineryRecuperatorFreezingThreatCaption", langText("engineryRecuperatorFreezingThreatNo"));
        QTest::newRow("plate recuperator") << E::PlateRecuperator << freezing([](RecuperatorObject *) {})
                                           << langText("engineryPlateRecuperatorCaption") << QStringList{noThreat};
        QTest::newRow("rotor recuperator")
            << E::RotorRecuperator << freezing([](RecuperatorObject *o) {
                   // The rotor's own values sit behind activeRecuperator(), those of the bypass
                   // kind behind bypassRecuperator(), so the extra writes have to fit the kind of
                   // their row.
                   writeLocalValue(*o->activeRecuperator()->on(), true);
                   writeLocalValue(*o->activeRecuperator()->recuperationLevel(), quint16(6000));
               })
            << langText("engineryRotorRecuperatorCaption")
            << QStringList{row("engineryRecuperatorStateCaption", langText("engineryRecuperatorStateOn"), good),
                           row("engineryRecuperatorRecuperationLevelCaption", "60%"), noThreat};
        QTest::newRow("bypass recuperator")
            << E::BypassRecuperator
            << freezing([](RecuperatorObject *o) { writeLocalValue(*o->bypassRecuperator()->bypassLevel(), quint16(2500)); })
            << langText("engineryBypassRecuperatorCaption")
            << QStringList{row("engineryRecuperatorBypassLevelCaption", "25%"), noThreat};
        // With no valid value the label still names its kind; the list of rows is merely empty.
        QTest::newRow("nothing valid") << E::DuctHumiditySensor << Setup() << langText("engineryDuctHumiditySensorCaption")
                                       << QStringList{};
    }
    void partLabels()
    {
        QFETCH(Bam::EngineryType::Enum, type);
        QFETCH(Setup, setup);
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        Equipment equipment(type);
        auto *air = qobject_cast<BaseAirControl *>(equipment.control.get());
        QVERIFY(air);
        if (setup)
            setup(equipment.object.data());
        AirLabelControl label(m_area, air);
        // Presenting and updating alone create no item, as the check below shows. A part's label
        // also waits for the full screen of its control.
        label.setPresented(true);
        label.updateLabel();
        QVERIFY(!label.item());
        air->setFullScreen(true);
        QVERIFY(label.item());
        QCOMPARE(label.caption(), equipment.object->projectName());
        QCOMPARE(label.name(), kind);
        QCOMPARE(rowsOf(label), rows);
        // The real item shows them.
        QTRY_COMPARE(rowItems(label.item()), rows.size());
        // Leaving full screen removes the item without a further updateLabel(), so the label
        // listens to the control.
        air->setFullScreen(false);
        QVERIFY(!label.item());
    }

    // The header: the project name over the kind caption, or the kind
    // caption alone.
    void partLabelHeader()
    {
        Equipment equipment(Bam::EngineryType::InflowAirFilter);
        AirLabelControl label(m_area, equipment.control.get());
        label.setHeader("AHU filter", "Filter", Qt::red);
        QCOMPARE(label.caption(), QString("AHU filter"));
        QCOMPARE(label.name(), QString("Filter"));
        QCOMPARE(label.capColor(), QColor(Qt::red));
        AirLabelControl bare(m_area, equipment.control.get());
        // With no project name the kind moves up into the caption, and the name line has to be
        // empty so that the kind does not appear twice.
        bare.setHeader(QString(), "Filter", Qt::blue);
        QCOMPARE(bare.caption(), QString("Filter"));
        QCOMPARE(bare.name(), QString());
    }

    // A part's label follows its values while it shows; once the unit
    // collapses the item goes and a value change reaches nothing.
    void partLabelLetsGo()
    {
        Equipment equipment(Bam::EngineryType::HeaterWaterValve);
        auto *air = qobject_cast<BaseAirControl *>(equipment.control.get());
        auto *position = equipment.as<WaterValveObject>()->positionLevel();
        AirLabelControl label(m_area, air);
        label.setPresented(true);
        air->setFullScreen(true);
        QVERIFY(label.item());
        // No update is requested between the write and the check: while the item shows, the write
        // by itself refills the rows.
        writeLocalValue(*position, quint16(4200));
        QCOMPARE(rowsOf(label), QStringList{row("engineryWaterValvePositionLevelCaption", "42%")});
        air->setFullScreen(false);
        QVERIFY(!label.item());
        // The rows still say 42% after 4300 was written. The stale value is the proof that the
        // label no longer listens once its item is gone.
        writeLocalValue(*position, quint16(4300));
        QCOMPARE(rowsOf(label), QStringList{row("engineryWaterValvePositionLevelCaption", "42%")});
    }

    // The unit's label: only while air is shown alone and visible, the unit
    // is not expanded and selected (or none is); fixed colour; rows only
    // for valid values.
    void unitLabel()
    {
        Unit unit;
        VentilationUnitControl *control = unit.unitControl();
        QVERIFY(control);
        CountingVentLabel label(m_area, control);
        label.setPresented(true);
        label.updateLabel();
        QVERIFY(!label.item());
        // Air is shown alone here but is not visible, and the label needs both.
        airState()->setStateAndVisible(SubgineryState::MONOPOLY, false);
        QVERIFY(!label.item());
        airState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        label.updateLabel();
        QVERIFY(label.item());
        QCOMPARE(label.capColor(), QColor(155, 117, 255));
        QCOMPARE(label.caption(), QString("AHU"));
        QCOMPARE(label.name(), langText("engineryVentilationUnitCaption"));
        // All invalid: the header alone.
        QCOMPARE(rowsOf(label), QStringList{});

        // Both writes follow at once, without an update in between. A row appears as soon as its
        // value is valid, so the list grows from empty to two.
        writeLocalValue(*unit.object->on(), true);
        writeLocalValue(*unit.object->failure(), true);
        QCOMPARE(rowsOf(label), (QStringList{row("engineryVentilationUnitStateCaption", langText("engineryVentilationUnitStateOn"), "good"),
                                             row("engineryVentilationUnitFailureCaption", langText("engineryVentilationUnitIsFailure"), "bad")}));
        // A false flag still gives a row, with the opposite text and no state. It comes last
        // although it may be written at any time, since the order is the label's.
        writeLocalValue(*unit.object->noInputVoltage(), false);
        QCOMPARE(rowsOf(label).last(), row("engineryVentilationUnitNoInputVoltageCaption", langText("engineryVentilationUnitInputVoltage")));

        // The label reacts to the selection by itself: another unit's id removes the item, its own
        // id brings it back.
        m_settings->setSelectedVentUnit(equipmentId + 1);
        QVERIFY(!label.item());
        m_settings->setSelectedVentUnit(equipmentId);
        QVERIFY(label.item());
        control->setFullScreenMode(true);
        QVERIFY(!label.item());
        // The count is taken after the item has gone, so a fill caused by the next write would
        // show.
        const int fills = label.fills;
        writeLocalValue(*unit.object->on(), false);
        QCOMPARE(label.fills, fills);
        control->setFullScreenMode(false);
        QVERIFY(label.item());
        // The write made while the label was hidden is not lost: showing it again reads the
        // current value, which is now off.
        QCOMPARE(rowsOf(label).first(), row("engineryVentilationUnitStateCaption", langText("engineryVentilationUnitStateOff")));

        // Without a project name: the kind caption alone.
        Unit bare{QString()};
        VentilationUnitLabelControl plain(m_area, bare.control.get());
        plain.setPresented(true);
        // The id of the first unit is still selected at this point. Clearing the selection lets
        // the label be judged under the condition that no unit is selected.
        m_settings->setSelectedVentUnit(-1);
        plain.updateLabel();
        QVERIFY(plain.item());
        QCOMPARE(plain.caption(), langText("engineryVentilationUnitCaption"));
        QCOMPARE(plain.name(), QString());
    }

    // The unit's body: on in its surface colour, off in the disabled
    // colour; a failure blinks in the alarm colour while the bar is closed;
    // hidden in full screen; the pipes in their own colour.
    void unitColours()
    {
        Unit unit;
        VentilationUnitControl *control = unit.unitControl();
        // Of the three parts two are drawn and all three can be touched, so P has a fill of its
        // own to check beside S.
        Parts parts("SPC");
        control->loadParts(parts.records());
        QCOMPARE(control->drawnParts().size(), size_t(2));
        QCOMPARE(control->touchParts().size(), size_t(3));
        control->bindEquipment();
        const auto &a = currentSkin()->air;
        writeLocalValue(*unit.object->on(), true);
        control->updateColors();
        QCOMPARE(control->part('S')->fill, a.ventilationUnitSurfaceFill);
        QCOMPARE(control->part('P')->fill, a.ventilationUnitPipeFill);
        QVERIFY(!control->isChanged());
        writeLocalValue(*unit.object->on(), false);
        control->updateColors();
        QCOMPARE(control->part('S')->fill, a.inDisabled);
        // Switched off, the body changes its fill and keeps its usual colour on the edge.
        QCOMPARE(control->part('S')->edge, a.ventilationUnitSurfaceFill);

        // The blink is tested at both ends: at 4750 ms the sign colour is fully opaque, at 4500 ms
        // its alpha is 0.
        sceneClockMs = 4750;
        writeLocalValue(*unit.object->failure(), true);
        QVERIFY(control->isChanged());
        control->updateColors();
        QVERIFY(sameColour(control->part('S')->fill, withAlpha(currentSkin()->alarm.intruderSensorSign, 1.0)));
        QCOMPARE(control->part('S')->edge, currentSkin()->alarm.intruderSensorSign);
        // The control stays changed after its colours were updated, because a blink needs further
        // passes. A steady look clears the mark, as checked for the running unit above.
        QVERIFY(control->isChanged());
        sceneClockMs = 4500;
        control->updateColors();
        QCOMPARE(control->part('S')->fill.alpha(), 0);

        // The failure is cleared first, so that the invisible fill below can come from full screen
        // alone.
        writeLocalValue(*unit.object->failure(), false);
        control->setFullScreenMode(true);
        control->updateColors();
        QCOMPARE(control->part('S')->fill, currentSkin()->lighting.dimmingLightInvisible);
        control->setFullScreenMode(false);

        // Picking: with another unit selected, only while air is not alone.
        m_settings->setSelectedVentUnit(equipmentId + 1);
        control->updateColors();
        // Another unit is selected, yet this one can still be picked because air is not shown
        // alone. Once it is, the same selection turns the answer round.
        QVERIFY(control->isFullScreenMode());
        airState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        control->updateColors();
        QVERIFY(!control->isFullScreenMode());
        control->unbindEquipment();
    }
};

#include "support/testmain.h"
// This main is not the guiless one, because the labels and the slider are real items that need a
// display.
PAVIK_TEST_MAIN(TestAirScene)
#include "tst_airscene.moc"
