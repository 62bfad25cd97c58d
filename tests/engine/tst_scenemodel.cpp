// The scene's equipment controls, scene models, lighting-area graphs and the
// control factory, on the fixture building and its live model (no GL).
#include "scenefixture.h"

#include "engine/mnemo/mnemograph.h"
#include "engine/mnemo/mnemographbuilder.h"
#include "engine/mnemo/sgrecords.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/modeltesting.h"
#include "support/messagecapture.h"

#include <QMatrix4x4>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <future>
#include <limits>
#include <memory>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::EngineryObject;
using Logic::Entities::EntityOptions;
using TestSupport::MessageCapture;

namespace {

// Collects the surfaces drawn for one device, in model order. The pointers lead into the model's
// shared data, so the result must not outlive the model.
std::vector<const Bam::EnginerySurface *> partsOf(const Bam::Model &model, int devId)
{
    std::vector<const Bam::EnginerySurface *> parts;
    for (const auto &surface : model.enginerySurfaces)
        if (surface.constData()->DeviceId == devId)
            parts.push_back(surface.constData());
    return parts;
}

// Reduces a control list to device ids and keeps its order, so one comparison with a literal list
// checks both which controls exist and how they are ranked.
QVector<int> devIdsOf(const std::vector<MnemoControl *> &controls)
{
    QVector<int> ids;
    for (const MnemoControl *control : controls)
        ids.append(control->devId());
    return ids;
}

// The scene as a control sees it: layers by kind.
class TestLayers : public QObject, public ISubgineryLayers
{
public:
    // Returns false and leaves the output untouched for a kind that is not in the map. The "no
    // layer" row of layerOpacity depends on that answer to keep the control's opacity as it was.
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

// A lighting area over given controls, for the graph builder alone.
class TestArea : public TestControl, public ILightingAreaLinks
{
public:
    // Takes the same class name a factory-made lighting area has, while ILightingAreaLinks is what
    // supplies the members to the graph builder.
    explicit TestArea(EngineryShell *equipment)
        : TestControl("LightingAreaControl", equipment)
    {
    }
    // Left empty on purpose: the test fills the member list by hand, and collecting from the live
    // model would replace it.
    void collectMembers() override {}
    std::vector<MnemoControl *> memberControls() const override { return members; }
    // Borrowed pointers, in node order. The lights belong to the test fixture or to the test's own
    // stack and must outlive any graph building over this area.
    std::vector<MnemoControl *> members;
};

// Converts to the Qt container so that lists can go through QCOMPARE against the columns of the
// data tables.
QVector<QVector3D> points(const std::vector<QVector3D> &list)
{
    return QVector<QVector3D>(list.cbegin(), list.cend());
}

QString describe(const QVector<QVector3D> &list)
{
    QString text;
    QDebug(&text) << list;
    return text;
}

// Compares point by point within a distance of 1e-4. Cut points such as 8.55 come out of float
// arithmetic, so the exact equality of QVector3D would be too strict for them. Lists of different
// length never match, and two empty lists do.
bool fuzzyEqual(const QVector<QVector3D> &got, const QVector<QVector3D> &expected)
{
    if (got.size() != expected.size())
        return false;
    for (int i = 0; i < got.size(); ++i)
        if ((got.at(i) - expected.at(i)).length() > 1e-4f)
            return false;
    return true;
}

} // namespace

// One fixture scene is built for the whole run and shared by the tests, which create their own
// controls and models on top of it. Whatever a test changes outside its own locals has to be put
// back, because later tests read the same scene.
class TestSceneModel : public QObject
{
    Q_OBJECT

private:
    // Declared before the lights, so it is destroyed after them: the lights refer to equipment
    // that belongs to the scene.
    std::unique_ptr<Scene> m_scene;
    // Anchored stand-ins for lights; owned here, so no model is needed.
    std::vector<std::unique_ptr<TestControl>> m_lights;

    // Makes an anchored light and hands out a borrowed pointer, valid until cleanup(). Each light
    // sits in its own allocation, so growing the vector does not move the lights already handed
    // out. They all share Light1's equipment, since only the anchor matters to the graph tests.
    TestControl *light(const QVector3D &anchor)
    {
        m_lights.push_back(std::make_unique<TestControl>("DimmingLightControl", m_scene->enginery(Light1)));
        m_lights.back()->setAnchor(anchor);
        return m_lights.back().get();
    }
    // Builds a control and loads its surfaces straight from the building record, without a
    // MnemoModel around it.
    std::unique_ptr<TestControl> loadedControl(int devId)
    {
        auto control = std::make_unique<TestControl>("TestControl", m_scene->enginery(devId));
        // Temperature and Blind are looked up in the room's model and any other device on the
        // ground floor. A further device drawn only in the room has to join this condition, or its
        // control would be loaded with an empty part list.
        control->loadParts(partsOf(*modelRecord(m_scene->root(), devId == Temperature || devId == Blind ? RoomModel : GroundFloor), devId));
        return control;
    }

private slots:
    void initTestCase()
    {
        m_scene = std::make_unique<Scene>();
        // A failure here makes Qt Test skip the test functions, so they may use the scene without
        // checking it again.
        QVERIFY(m_scene->enginery(Light1));
    }
    // Qt Test runs this after each test function and each data row, also when a check failed and
    // returned early. That makes it the right place to drop the options provider, which would
    // otherwise stay in force for the tests that follow.
    void cleanup()
    {
        m_lights.clear();
        EntityOptions::setProvider(nullptr);
    }
    // Releases the scene while the application object still exists, not when the test object is
    // destroyed.
    void cleanupTestCase() { m_scene.reset(); }

    // Parts by key: two signatures, two meshes; an unknown key still marks
    // the parts dirty and notifies when shown, and does nothing when overlaid;
    // a key shown twice is listed twice.
    void parts()
    {
        const auto control = loadedControl(Light1);
        QCOMPARE(control->setups, 1);
        QCOMPARE(control->meshes().size(), size_t(2));
        QCOMPARE(control->part('S')->key, qint32('S'));
        QCOMPARE(control->part('C')->key, qint32('C'));
        QVERIFY(!control->part('X'));
        // Loading leaves the symbol 'S' as the sole drawn part, while both parts take touches: 'C'
        // is a click box that is never painted.
        QCOMPARE(control->drawnParts(), std::vector<quint32>{0});
        QCOMPARE(control->touchParts(), (std::vector<quint32>{0, 1}));
        QVERIFY(control->partsChanged());
        QVERIFY(!control->part('C')->drawFlag);

        // Clears the two marks left by loading, so that the marks seen after the next calls can
        // come from those calls alone.
        control->setPartsChanged(false);
        control->updateColors();
        QCOMPARE(control->flags(), 0u);
        QSignalSpy changed(control.get(), &MnemoControl::stateChanged);
        control->showPart('X');
        QCOMPARE(changed.count(), 1);
        QVERIFY(control->partsChanged() && control->isChanged());
        // The unknown key adds nothing to the drawn list, although the dirty mark and the
        // notification are there.
        QCOMPARE(control->drawnParts(), std::vector<quint32>{0});
        control->overlayPart('X');
        QCOMPARE(changed.count(), 1);
        QCOMPARE(control->touchParts().size(), size_t(2));
        control->showPart('S');
        // showPart appends without looking for duplicates. Index 0 was already listed from
        // loading, so showing 'S' once more gives {0, 0}.
        QCOMPARE(control->drawnParts(), (std::vector<quint32>{0, 0}));
        control->clearOverlayParts();
        QVERIFY(control->touchParts().empty());
        // The three notifications are the two showPart calls and clearOverlayParts; overlayPart
        // with an unknown key added none.
        QCOMPARE(changed.count(), 3);
        control->clearParts();
        QVERIFY(control->drawnParts().empty());

        QString printed;
        QDebug(&printed) << *control;
        // 83 and 67 are the character codes of 'S' and 'C', as the keys are stored as integers.
        QCOMPARE(printed.trimmed(), QStringLiteral("10 std::vector(83, 67)"));
    }

    // Setters notify when something changed; flag setters always do.
    void setters()
    {
        TestControl control("TestControl", m_scene->enginery(Light1));
        QSignalSpy changed(&control, &MnemoControl::stateChanged);
        // These are the values a new control already holds, so the setters see no difference and
        // stay silent. The same block therefore pins the defaults: factors of 1 and no offset.
        control.setOpacity(1.0f);
        control.setPulseFactor(1.0f);
        control.setHighlightFactor(1.0f);
        control.setOffset(0, 0, 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!control.isChanged());

        control.setActive(true);
        // A flag setter does not compare with the old value, hence two notifications for one real
        // change.
        control.setActive(true);
        QCOMPARE(changed.count(), 2);
        QVERIFY(control.active() && control.isChanged());
        QVERIFY(control.property("active").toBool());

        control.setOffset(0, 0, 5);
        control.setOffset(0, 0, 5);
        // Two notifications came from setActive and one from the first setOffset; the second
        // setOffset repeats the value and adds nothing.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(control.offset(), QVector3D(0, 0, 5));

        control.setOpacity(std::numeric_limits<float>::quiet_NaN());
        control.setOpacity(std::numeric_limits<float>::quiet_NaN()); // a NaN always differs
        QCOMPARE(changed.count(), 5);
        control.setPulseFactor(0.5f);
        control.setHighlightFactor(0.5f);
        control.setOpacity(0.8f);
        // Five so far, plus one for each of the three factors. The step from NaN to 0.8 counts as
        // a change like any other.
        QCOMPARE(changed.count(), 8);
        // The product is 0.5 * 0.5 * 0.8 = 0.2. The expectation multiplies in the same order as
        // the setters are listed, because QCOMPARE on floats tolerates only a small relative
        // error.
        QCOMPARE(control.alphaFactor(), 0.5f * 0.5f * 0.8f);

        control.setMarkerKind(2);
        control.setMarkerColor(Qt::red);
        control.setDrawLayer(1);
        // Marker kind, marker colour and draw layer are stored without a notification, so the
        // count stays at eight. A caller that changes them alone must not count on stateChanged.
        QCOMPARE(changed.count(), 8);

        // The flag bits.
        control.setPlaced(true);
        control.setPressed(true);
        control.setFullScreenMode(true);
        control.setPartsChanged(true);
        // Six bits are set: placed, pressed, shown and parts-changed from the calls just made,
        // active and changed from earlier in the test.
        QCOMPARE(control.flags(), 0x3fu);
        control.updateColors();
        // updateColors clears one bit, 0x3f - 0x37 = 0x08, which is the changed mark. The
        // parts-changed mark survives, because it is cleared separately, when the parts are
        // written to the render record.
        QCOMPARE(control.flags(), 0x37u);
    }

    // Binding follows the equipment's signals and shows the control;
    // unbinding stops following and clears every flag.
    void bindAndUnbind()
    {
        TestControl control("TestControl", m_scene->enginery(Light1));
        EngineryShell *equipment = control.equipment();
        // Connects the control to its equipment. The connection is what the two emits below
        // exercise, and showing the control is a side effect of binding that no separate call asks
        // for.
        control.bindEquipment();
        QVERIFY(control.isFullScreenMode());
        control.setPlaced(true);
        control.setActive(true);
        // Consumes the changed mark set by the calls above; otherwise the isChanged() check after
        // the emit would hold without any signal arriving.
        control.updateColors();

        QSignalSpy changed(&control, &MnemoControl::stateChanged);
        QSignalSpy valid(&control, &MnemoControl::validChanged);
        emit equipment->stateChanged(equipment, QByteArray());
        QVERIFY(control.isChanged());
        emit equipment->validChanged(equipment);
        QCOMPARE(valid.count(), 1);
        // A validity change is reported twice: once as validChanged and once as a state change, so
        // that the control is repainted. Together with the first emit that makes two state
        // changes.
        QCOMPARE(changed.count(), 2);

        control.unbindEquipment();
        // Unbinding still notifies, which gives the third signal, but the changed mark is cleared
        // along with the other flags. An observer has to react to the signal, as the flag will not
        // tell it later.
        QCOMPARE(control.flags(), 0u);
        QCOMPARE(changed.count(), 3);
        emit equipment->stateChanged(equipment, QByteArray());
        emit equipment->validChanged(equipment);
        // The equipment goes on emitting, and the count stands still: both connections are gone.
        QCOMPARE(changed.count(), 3);
        QVERIFY(!control.isChanged());
    }

    // The state is 0 when no configuration runs, 1 when this control belongs to the manager being
    // configured and 2 when it belongs to another. The selections column counts calls to the
    // selection hook, those that let go included.
    void configState_data()
    {
        QTest::addColumn<bool>("withProvider");
        QTest::addColumn<int>("startState");
        QTest::addColumn<bool>("configuring");
        QTest::addColumn<int>("manager");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("selections");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("repaints");
        // The provider's record names manager 20, so configuring 20 makes this control the target:
        // state 1, with one call to the selection hook.
        QTest::newRow("configured manager") << true << 0 << true << 20 << 1 << 1 << true << true;
        QTest::newRow("another manager") << true << 0 << true << 3 << 2 << 0 << false << true;
        // Without a provider nothing links the control to manager 20, so even the matching number
        // gives state 2.
        QTest::newRow("no providers") << false << 0 << true << 20 << 2 << 0 << false << true;
        // Two hook calls: one selected the control while reaching state 1, the second released it
        // when the configuration ended.
        QTest::newRow("end from selected") << true << 1 << false << 20 << 0 << 2 << false << true;
        // State 2 never selected anything, so ending the configuration has nothing to release and
        // the hook is not called, though the control is repainted.
        QTest::newRow("end from other") << true << 2 << false << 20 << 0 << 0 << false << true;
        // The target's line gives way to another: it lets go at once.
        QTest::newRow("selected, then another manager") << true << 1 << true << 21 << 2 << 2 << false << true;
        // Another selection on the same line: still the target, selected
        // once, and repainted (its marker shows the selection).
        QTest::newRow("selected again") << true << 1 << true << 20 << 1 << 1 << true << true;
        // Nothing moved: nothing repaints.
        QTest::newRow("other again") << true << 2 << true << 21 << 2 << 0 << false << false;
        QTest::newRow("no providers again") << false << 2 << true << 20 << 2 << 0 << false << false;
        // Already at 0 and staying there: the manager number is irrelevant while nothing is being
        // configured.
        QTest::newRow("not configuring") << true << 0 << false << 20 << 0 << 0 << false << false;
    }

    // startState: 1 or 2 is reached first through the configured manager
    // (20) or another one (21); then manager is configured, or the
    // configuration ends.
    void configState()
    {
        QFETCH(bool, withProvider);
        QFETCH(int, startState);
        QFETCH(bool, configuring);
        QFETCH(int, manager);
        QFETCH(int, state);
        QFETCH(int, selections);
        QFETCH(bool, selected);
        QFETCH(bool, repaints);
        // The session, the records and the provider are declared ahead of the enginery, which is
        // given raw pointers to the record and the session. Locals are destroyed in reverse order,
        // so those pointers stay valid for as long as the enginery exists.
        EntityTesting::RecordingManager session;
        QJsonObject providerJson = EntityTesting::entityJson(30, "KnxDimmer");
        // This number is what updateConfigState is matched against, by way of the enginery's
        // provider list.
        providerJson.insert("managerID", 20);
        const auto providerRecord = EntityTesting::record<Bam::Provider>(providerJson);
        const auto provider = QSharedPointer<ModelTesting::TestProviderKind>::create("KnxDimmerObject",
                                                                                     providerRecord.data(), &session);
        const auto engineryRecord = EntityTesting::record<Bam::Enginery>(EntityTesting::entityJson(40, "DimmingLight"));
        Logic::Entities::EngineryShell::Providers providers;
        if (withProvider)
            providers.append(provider);
        ModelTesting::TestEnginery enginery("DimmingLightObject", engineryRecord.data(), providers, &session);
        TestControl control("TestControl", &enginery);

        if (startState == 1)
            control.updateConfigState(true, 20);
        else if (startState == 2)
            control.updateConfigState(true, 21);
        // Drops the changed mark left by reaching the start state. With the spy created only
        // afterwards, the two repaint checks measure the second call alone.
        control.updateColors();
        QSignalSpy changed(&control, &MnemoControl::stateChanged);
        control.updateConfigState(configuring, manager);
        QCOMPARE(control.configState(), state);
        QCOMPARE(control.configSelections, selections);
        QCOMPARE(control.configSelected, selected);
        QCOMPARE(changed.count(), repaints ? 1 : 0);
        QCOMPARE(control.isChanged(), repaints);

        // Equipment that is no enginery object is left alone.
        Logic::Entities::EngineryShell shell(engineryRecord.data(), providers, &session);
        TestControl other("TestControl", &shell);
        QSignalSpy otherChanged(&other, &MnemoControl::stateChanged);
        other.updateConfigState(true, 20);
        QCOMPARE(other.configState(), 0);
        QCOMPARE(otherChanged.count(), 0);
    }

    // The expected opacity is the layer's state value, capped at 1, times the layer's own opacity.
    // For example 0.5 * 1 = 0.5, while a state value of 1.5 counts as 1 and leaves 1 * 1 = 1.
    void layerOpacity_data()
    {
        QTest::addColumn<int>("devId");
        QTest::addColumn<bool>("withLayer");
        QTest::addColumn<float>("stateValue");
        QTest::addColumn<float>("layerOpacity");
        QTest::addColumn<float>("opacity");
        QTest::addColumn<bool>("notified");
        QTest::newRow("collapsed") << int(Light1) << true << 0.0f << 1.0f << 0.0f << true;
        QTest::newRow("halfway") << int(Light1) << true << 0.5f << 1.0f << 0.5f << true;
        QTest::newRow("expanded") << int(Light1) << true << 1.0f << 1.0f << 1.0f << true;
        QTest::newRow("towards exclusive") << int(Light1) << true << 1.5f << 1.0f << 1.0f << true;
        QTest::newRow("exclusive") << int(Light1) << true << 2.0f << 1.0f << 1.0f << true;
        QTest::newRow("fading out") << int(Light1) << true << 1.0f << 0.25f << 0.25f << true;
        // The state value 2 is capped to 1, and 1 * 0.7 is the opacity the control already has.
        // The notification comes all the same, unlike with a plain setOpacity of an equal value.
        QTest::newRow("same value notifies") << int(Light1) << true << 2.0f << 0.7f << 0.7f << true;
        // The zeros in this row are not used, because no layer is registered; 0.7 is the opacity
        // the test sets beforehand.
        QTest::newRow("no layer") << int(Light1) << false << 0.0f << 0.0f << 0.7f << false;
    }

    void layerOpacity()
    {
        QFETCH(int, devId);
        QFETCH(bool, withLayer);
        QFETCH(float, stateValue);
        QFETCH(float, layerOpacity);
        QFETCH(float, opacity);
        QFETCH(bool, notified);
        // The parent chain copies the real one: control, then model, then scene. The control finds
        // the layers by walking up that chain, so both links must be in place before
        // updateOpacity.
        TestLayers scene;
        QObject model(&scene);
        // Allocated on the heap because the parent deletes it: the model is destroyed before the
        // scene and takes the control with it.
        auto *control = new TestControl("TestControl", m_scene->enginery(devId));
        control->setParent(&model);
        control->setOpacity(0.7f);
        if (withLayer)
            scene.layers[int(Bam::SubgineryType::Lighting)] = {stateValue, layerOpacity};
        // The cast is needed because TestLayers has two bases: the interface pointer has another
        // type, and usually another address, than the object itself.
        QCOMPARE(control->sceneLayers(), static_cast<ISubgineryLayers *>(&scene));
        QSignalSpy changed(control, &MnemoControl::stateChanged);
        control->updateOpacity();
        QCOMPARE(control->opacity(), opacity);
        QCOMPARE(changed.count(), notified ? 1 : 0);
    }

    // A generic enginery whose descriptor names the kind Unknown has no
    // subginery state and keeps its opacity; nothing breaks.
    void unknownKind()
    {
        EntityTesting::RecordingManager session;
        QJsonObject json = EntityTesting::entityJson(41, "Indicator");
        json.insert("attributes", QJsonObject{{"subgineryType", "Unknown"}});
        MessageCapture quiet;
        const auto record = EntityTesting::record<Bam::Enginery>(json);
        ModelTesting::TestEnginery enginery("IndicatorObject", record.data(), {}, &session);
        TestControl control("TestControl", &enginery);
        QCOMPARE(control.group(), Bam::SubgineryType::Unknown);
        TestLayers scene;
        QObject model(&scene);
        control.setParent(&model);
        // Each kind from 0 to 16 gets a collapsed, fully faded layer. Should the control look up
        // any of them for the kind Unknown, its opacity would drop to 0 instead of staying at 1.
        for (int kind = 0; kind <= 16; ++kind)
            scene.layers[kind] = {0.0f, 0.0f};
        control.updateOpacity();
        QCOMPARE(control.opacity(), 1.0f);
        // A root UI control exists here, so the null state below is due to the unknown kind and
        // not to an absent root.
        RootUIControl root;
        QVERIFY(!control.subgineryState());
        // The control lives on the stack and was declared before the model, so the model is
        // destroyed first and would delete it as a child. Detaching it here prevents that.
        control.setParent(nullptr);
        QCOMPARE(MnemoModel::controlRank(&control), int(MnemoModel::DefaultRank));
    }

    // The root UI control's state of the control's kind; none without a
    // root UI control.
    void subgineryState()
    {
        TestControl light("TestControl", m_scene->enginery(Light1));
        TestControl fire("TestControl", m_scene->enginery(Fire));
        // Holds only while no root UI control is alive, so a test that creates one must let it go
        // before it ends, as the local variables do here.
        QVERIFY(!light.subgineryState());
        // The controls were created earlier and are not told about the root. They look it up at
        // each call, so the order of creation does not matter.
        RootUIControl root;
        QCOMPARE(light.subgineryState(), root.subgStates()[Bam::SubgineryType::Lighting]);
        QCOMPARE(fire.subgineryState(), root.subgStates()[Bam::SubgineryType::Alarm]);
        QCOMPARE(fire.subgineryState()->subginery(), Bam::SubgineryType::Alarm);
    }

    // Over the vertices the indices name: symbol (disc of radius 40, z 2..6)
    // and click box (120 wide, z 0..40).
    void meshExtent()
    {
        const auto control = loadedControl(Light1);
        // The click box gives all three sizes, 120 by 120 by 40, as the symbol's disc is just 80
        // wide and lies within it. The box counts although it is not among the drawn parts.
        QCOMPARE(control->meshExtent(), QVector3D(120, 120, 40));
        TestControl empty("TestControl", m_scene->enginery(Light1));
        // Without meshes the extent is the zero vector, not an inverted or infinite box.
        QCOMPARE(empty.meshExtent(), QVector3D());
    }

    // What the frame draws of a control lies in its drawn box: the parts
    // moved by the offset or turned about the pivot (without the offset),
    // the billboard on the anchor (never offset) at every heading, the
    // lighting area's graph.
    void drawnBounds_data()
    {
        QTest::addColumn<QVector3D>("offset");
        QTest::addColumn<float>("angle");
        QTest::addColumn<int>("marker");
        QTest::addColumn<bool>("graph");
        QTest::newRow("offset") << QVector3D(30, -20, 10) << 0.0f << -1 << false;
        // The offset is given here too, so that the row shows it being ignored once the control is
        // turned.
        QTest::newRow("turned") << QVector3D(30, -20, 10) << 60.0f << -1 << false;
        // Moves the parts 150 away along x while the billboard stays on the anchor. A box that
        // shifted the billboard with the parts would lose its points.
        QTest::newRow("billboard, parts offset") << QVector3D(-150, 0, 0) << 0.0f << 1 << false;
        QTest::newRow("graph") << QVector3D() << 0.0f << -1 << true;
    }
    void drawnBounds()
    {
        QFETCH(QVector3D, offset);
        QFETCH(float, angle);
        QFETCH(int, marker);
        QFETCH(bool, graph);
        const auto control = loadedControl(Light1);
        control->setOffset(offset.x(), offset.y(), offset.z());
        const QVector3D pivot(400, 300, 0);
        // An angle of 0 means not turned. In that case the pivot has no effect and the offset
        // applies.
        control->setRotation(pivot, angle);
        const QVector3D anchor(500, 400, 250);
        control->setAnchor(anchor);
        control->setMarkerKind(marker);
        if (graph) {
            auto drawn = std::make_shared<MnemoGraph>();
            drawn->vertices = {Vertex{-300, 50, 260}, Vertex{900, 700, 240}};
            control->setGraph(drawn);
        }

        QVector<QVector3D> points;
        QMatrix4x4 placed;
        // Works out the expected placement independently of the control. QMatrix4x4 applies the
        // last call first: a point is moved so that the pivot is the origin, turned about the x
        // axis and moved back. At 60 degrees a point 10 along y from the pivot ends up about 5
        // along y and 8.66 along z from it.
        if (angle != 0.0f) {
            placed.translate(pivot);
            placed.rotate(angle, 1, 0, 0);
            placed.translate(-pivot);
        } else {
            placed.translate(offset);
        }
        // Gathers only what is painted: the drawn parts, and of their vertices those named by a
        // fill or edge index. A vertex no index names does not have to lie in the box.
        for (const quint32 n : control->drawnParts()) {
            const MnemoSurface &mesh = control->meshes().at(n);
            for (const QVector<quint32> *indices : {&mesh.fillIndices, &mesh.edgeIndices})
                for (const quint32 index : *indices)
                    points << placed.map(mesh.vertices.at(int(index)).position());
        }
        QVERIFY(!points.isEmpty());
        if (marker >= 0) {
            // The billboard turns about the vertical axis to face the camera, so its points sweep
            // a circle around the anchor. The headings sample that circle, because the box may not
            // depend on where the camera stands.
            for (const float heading : {0.0f, 35.0f, 90.0f, 135.0f, 210.0f}) {
                QMatrix4x4 turned;
                turned.translate(anchor);
                turned.rotate(heading, 0, 0, 1);
                for (const Vertex &vertex : builtinMarkerMeshes().at(marker).vertices)
                    points << turned.map(vertex.position());
            }
        }
        if (graph) {
            // Graph vertices are already in model coordinates, so neither the offset nor the
            // rotation is applied to them.
            for (const Vertex &vertex : control->graph()->vertices)
                points << vertex.position();
        }
        QVector3D low, high;
        QVERIFY(control->drawnBounds(&low, &high));
        // Allows for float rounding, since the test and the control compute the same positions by
        // different routes.
        constexpr float slack = 0.01f;
        for (const QVector3D &p : points) {
            // Checks containment on each axis and not tightness: a larger box would merely draw
            // more than needed, while one that is too small would cut off something visible.
            for (int axis = 0; axis < 3; ++axis)
                QVERIFY2(p[axis] >= low[axis] - slack && p[axis] <= high[axis] + slack,
                         qPrintable(describe({p}) + " outside " + describe({low, high})));
        }
    }

    // The render record takes the drawing state: shown only placed and
    // shown, colours scaled by the alpha factor, parts copied when dirty.
    void renderState()
    {
        const auto control = loadedControl(Light1);
        control->setAnchor(QVector3D(1, 2, 3));
        control->setMarkerKind(1);
        control->setMarkerColor(QColor(255, 0, 0, 200));
        // Constructing the record copies the marker kind, the anchor and the parts. Later changes
        // to the control reach it only through writeRenderState.
        SG::RenderControl record(control->renderSource());
        QCOMPARE(record.markerKind, 1);
        QCOMPARE(record.anchorPosition, QVector3D(1, 2, 3));
        QCOMPARE(record.parts.size(), size_t(2));

        control->setFullScreenMode(true);
        control->setOpacity(0.5f);
        control->setOffset(1, 0, 0);
        control->setRotation(QVector3D(0, 0, 5), 30);
        control->part('S')->edge = QColor(0, 0, 255, 100);
        control->part('S')->lineWidth = 4;
        control->writeRenderState(record);
        // The control is shown but not placed, and visibility needs both. The remaining fields are
        // written nevertheless, as the checks below show.
        QVERIFY(!record.visible); // not placed
        QCOMPARE(record.opacity, 0.5f);
        // The marker's own alpha is scaled by the factor: 200 * 0.5 = 100.
        QCOMPARE(record.markerColour.alpha(), 100);
        QCOMPARE(record.offset, QVector3D(1, 0, 0));
        QCOMPARE(record.pivot, QVector3D(0, 0, 5));
        QCOMPARE(record.angle, 30.0f);
        QCOMPARE(record.drawnParts, QVector<quint32>{0});
        // Writing the record consumes the parts-changed mark, so the next write does not copy the
        // parts again unless something touches them in between.
        QVERIFY(!control->partsChanged());
        // A fully opaque fill of 255 scales to 127.5, which is rounded up to 128. On the edge
        // colour below, 100 becomes 50 in the same way.
        QCOMPARE(record.parts[0].fill.rgba(), QColor(255, 140, 0, 128).rgba());
        QCOMPARE(record.parts[0].edge.rgba(), QColor(0, 0, 255, 50).rgba());
        QCOMPARE(record.parts[0].lineWidth, 4.0f);
        QVERIFY(record.parts[0].depthWrite);
        // Colours are refreshed for drawn parts only. The click box is part 1 and is not drawn, so
        // its fill stays the invalid default.
        QVERIFY(!record.parts[1].fill.isValid()); // not drawn, not refreshed

        control->setPlaced(true);
        control->clearParts();
        control->setMarkerColor(QColor());
        control->writeRenderState(record);
        // With placed set as well the record becomes visible. It counts as shown even with no
        // parts left to draw, as the opacity is still 0.5.
        QVERIFY(record.visible && record.isShown());
        QVERIFY(record.drawnParts.isEmpty());
        // An invalid QColor reports an alpha of 255, so scaling alone would give an opaque-looking
        // black. The writer has to treat the unset colour separately to arrive at 0.
        QCOMPARE(record.markerColour.alpha(), 0); // an unset colour draws nothing
        control->setHighlightFactor(0);
        control->writeRenderState(record);
        // A highlight factor of 0 makes the whole alpha product 0. The control is still placed and
        // shown, but there is nothing to see, so it is not drawn.
        QVERIFY(!record.isShown());
    }

    // Ground floor: a control per drawn device that the live model knows and
    // the factory makes, ranked (lights and the indicator, then the area,
    // then the fire sensor), anchored by their labels; the area linked to
    // both lights and its graph built.
    void modelControls()
    {
        MessageCapture capture;
        const auto model = m_scene->buildModel(GroundFloor);
        QCOMPARE(model->id(), int(GroundFloor));
        // A device that is drawn but absent from the live model is skipped with a single debug
        // message, and the build goes on. The capture must exist before buildModel to catch it.
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 98"), 1);
        QCOMPARE(devIdsOf(model->controls()), (QVector<int>{Light1, Light2, Indicator, Area, Fire}));
        QVERIFY(!model->findControl(Panel));
        QVERIFY(!model->findControl(Orphan));
        QVERIFY(!model->findControl(Missing));
        for (int i = 0; i < int(model->controls().size()); ++i) {
            MnemoControl *control = model->controls()[size_t(i)];
            QCOMPARE(model->findControl(control->devId()), control);
            QCOMPARE(control->parent(), model.get());
            // The model is both owner and parent, so the controls are deleted along with it and
            // find their model through the parent link.
            QCOMPARE(control->model(), model.get());
            // The static cast holds because the fixture's creators make TestControl objects. One
            // setup per control shows that the build does not load the parts twice.
            QCOMPARE(static_cast<TestControl *>(control)->setups, 1);
        }
        const MnemoControl *light = model->findControl(Light1);
        QCOMPARE(light->meshes().size(), size_t(2));
        QVERIFY(light->anchor().anchored && !light->anchor().unobstructed);
        QCOMPARE(light->anchor().position, labelPosition(Light1));
        QVERIFY(!model->findControl(Area)->anchor().anchored);
        QCOMPARE(classOf(model->findControl(Fire)), QStringLiteral("FireSensorControl"));

        auto *area = static_cast<TestAreaControl *>(model->findControl(Area));
        // Members are collected exactly once per build. That has to happen after the controls
        // exist, since the members are pointers to controls of the same model.
        QCOMPARE(area->collections, 1);
        QCOMPARE(devIdsOf(area->memberControls()), (QVector<int>{Light1, Light2}));
        const auto graph = area->graph();
        QVERIFY(graph);
        // Two lights give one connecting line: two vertices, two line indices, and one point index
        // for each light.
        QCOMPARE(graph->vertices.size(), 2);
        QCOMPARE(graph->lineIndices.size(), 2);
        QCOMPARE(graph->pointIndices.size(), 2);
        QVERIFY(area->isChanged());
        QVERIFY(!light->graph());

        QCOMPARE(model->surfaces().size(), size_t(3));
        QCOMPARE(model->surfaces()[2].fill, glassColour());
        QCOMPARE(model->navigationSurfaces().size(), size_t(2));
        QVERIFY(model->navigationSurfaces()[0].isHorizontal());
        QVERIFY(!model->navigationSurfaces()[1].isHorizontal());
        // Navigation patches start out undrawn. They are switched on when a location is bound, see
        // bindLocation().
        QVERIFY(!model->navigationSurfaces()[0].drawFlag);
        QVERIFY(model->triangleTree().root());
        QCOMPARE(model->visibility(), 0.0f);

        // A model without markers has no controls.
        const Bam::Model bare;
        MnemoModel empty(bare, m_scene->entities(), controlCreators());
        QVERIFY(empty.controls().empty());
        QVERIFY(!empty.findControl(Light1));
    }

    // A lower rank comes earlier in the control order, so lighting at 0 precedes the lighting area
    // at 20, and alarms at 100 come last.
    void ranks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<int>("rank");
        QTest::newRow("alarm") << "IntruderSensor" << QJsonObject() << 100;
        // The same generic type appears again below with the kind Lighting and gets 0. The rank
        // thus follows the kind named in the attributes and not the type.
        QTest::newRow("handling generic") << "Indicator" << QJsonObject{{"subgineryType", "Handling"}} << 30;
        QTest::newRow("handling") << "Camera" << QJsonObject() << 30;
        QTest::newRow("lighting area") << "LightingArea" << QJsonObject() << 20;
        QTest::newRow("emergency unit") << "EmergencyUnit" << QJsonObject() << 10;
        QTest::newRow("light") << "DimmingLight" << QJsonObject() << 0;
        QTest::newRow("climate") << "Fan" << QJsonObject() << 0;
        QTest::newRow("generic of lighting") << "Indicator" << QJsonObject{{"subgineryType", "Lighting"}} << 0;
    }

    void ranks()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(int, rank);
        EntityTesting::RecordingManager session;
        QJsonObject json = EntityTesting::entityJson(50, type);
        // Types with a fixed kind get no attributes entry at all, so their rank comes from the
        // type's own kind.
        if (!attributes.isEmpty())
            json.insert("attributes", attributes);
        MessageCapture quiet;
        const auto record = EntityTesting::record<Bam::Enginery>(json);
        ModelTesting::TestEnginery enginery("Test", record.data(), {}, &session);
        TestControl control("TestControl", &enginery);
        QCOMPARE(MnemoModel::controlRank(&control), rank);
    }

    // A location binds its placed controls (placed, active as clickable,
    // shown) and its navigation meshes (same-level: drawn and active; other:
    // drawn only); unbinding clears all of it.
    void bindLocation()
    {
        const auto floor = m_scene->buildModel(GroundFloor);
        const auto room = m_scene->buildModel(RoomModel);
        // The entries are passed on as raw pointers, so they are checked before the first bind
        // call.
        QVERIFY(m_scene->locationModel(Hall, GroundFloor) && m_scene->locationModel(Room, RoomModel));
        floor->bindLocationModel(m_scene->locationModel(Hall, GroundFloor));
        for (const MnemoControl *control : floor->controls()) {
            QVERIFY2(control->isPlaced() && control->isFullScreenMode(), qPrintable(QString::number(control->devId())));
            // All five controls are placed, and only the fire sensor's entry is not clickable, so
            // it alone is visible without being active.
            QCOMPARE(control->active(), control->devId() != Fire);
        }
        // A reference, so the checks see the patches as the bind call leaves them.
        const auto &patches = floor->navigationSurfaces();
        QCOMPARE(patches[0].locationId(), int(Room));
        QVERIFY(patches[0].isActive() && patches[0].drawFlag);
        QCOMPARE(patches[1].locationId(), int(Hall));
        // This patch leads to the hall, the very location being bound, so it is neither drawn nor
        // active.
        QVERIFY(!patches[1].isActive() && !patches[1].drawFlag);

        room->bindLocationModel(m_scene->locationModel(Room, RoomModel));
        QVERIFY(!room->navigationSurfaces()[0].isActive());
        QVERIFY(room->navigationSurfaces()[0].drawFlag);
        QVERIFY(room->findControl(Blind)->isPlaced());

        floor->unbindLocation();
        // A flag value of 0 means not placed, not active, not shown and without a changed mark:
        // the same state as after construction.
        for (const MnemoControl *control : floor->controls())
            QCOMPARE(control->flags(), 0u);
        for (const auto &patch : floor->navigationSurfaces())
            QVERIFY(!patch.isActive() && !patch.drawFlag);

        // An entry that places only some controls: the others stay unplaced.
        Bam::Location::Model record;
        // Lists one control of this floor and one that belongs to the room. The foreign entry has
        // no control here to bind to and is passed over.
        record.fill(QJsonObject{{"id", GroundFloor},
                                {"transitions", QJsonArray()},
                                {"controls", QJsonArray{QJsonObject{{"engineryID", Light2}, {"clickable", false}},
                                                        QJsonObject{{"engineryID", Temperature}, {"clickable", true}}}}});
        Logic::Entities::IModel entry(nullptr, record);
        floor->bindLocationModel(&entry);
        QVERIFY(floor->findControl(Light2)->isPlaced() && !floor->findControl(Light2)->active());
        QVERIFY(!floor->findControl(Light1)->isPlaced());
        QCOMPARE(floor->findControl(Light1)->flags(), 0u);
    }

    // Graphs of lighting areas.
    void graphWithoutAnchors()
    {
        // An area whose members have no anchor still receives a graph object, only an empty one.
        // Users of the graph can therefore tell "built, nothing to draw" from "never built", which
        // is a null pointer.
        TestArea area(m_scene->enginery(Area));
        TestControl unanchored("DimmingLightControl", m_scene->enginery(Light1));
        area.members = {&unanchored};
        MnemoModel::buildLightingAreaGraphs({&area});
        QVERIFY(area.graph());
        QVERIFY(area.graph()->vertices.isEmpty() && area.graph()->lineIndices.isEmpty()
                && area.graph()->pointIndices.isEmpty());
        QVERIFY(area.isChanged());
        QVERIFY(!area.graph()->colour.isValid());
    }

    // Lines are stored as pairs of points: the node being joined, then the node already in the
    // tree. Line indices number the distinct vertices in order of first appearance, and point
    // indices give the vertex of each light in the order of the anchors.
    void graphs_data()
    {
        QTest::addColumn<QVector<QVector3D>>("anchors");
        QTest::addColumn<QVector<QVector3D>>("lines");
        QTest::addColumn<QVector<quint16>>("lineIndices");
        QTest::addColumn<QVector<quint16>>("pointIndices");
        // A single light yields no line, so its vertex enters the graph with the point index
        // instead.
        QTest::newRow("one light: one point")
            << QVector<QVector3D>{{1, 2, 3}} << QVector<QVector3D>{} << QVector<quint16>{} << QVector<quint16>{0};
        // The tree starts at (10, 0, 0), the third anchor. Both others lie 10 away from it, and
        // the tie goes to the earlier anchor. The vertices are numbered 0 for x = 0, 1 for x = 10
        // and 2 for x = 20, hence the point indices 0, 2, 1.
        QTest::newRow("three in a row start mid")
            << QVector<QVector3D>{{0, 0, 0}, {20, 0, 0}, {10, 0, 0}}
            << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 0, 0}}
            << QVector<quint16>{0, 1, 2, 1} << QVector<quint16>{0, 2, 1};
        // The tree starts at (0, 10). The origin is 10 away and joins first, then (0, 30) at 20.
        // The last light, (100, 0), joins the origin at 100, as (0, 10) would be slightly farther
        // at about 100.5.
        QTest::newRow("nearest joins first")
            << QVector<QVector3D>{{0, 0, 0}, {100, 0, 0}, {0, 10, 0}, {0, 30, 0}}
            << QVector<QVector3D>{{0, 0, 0}, {0, 10, 0}, {0, 30, 0}, {0, 10, 0}, {100, 0, 0}, {0, 0, 0}}
            << QVector<quint16>{0, 1, 2, 1, 3, 0} << QVector<quint16>{0, 3, 1, 2};
        // The line between the two lights has length zero but is kept. Equal positions share one
        // vertex, so all the indices are 0.
        QTest::newRow("one position: two nodes, one vertex")
            << QVector<QVector3D>{{5, 5, 5}, {5, 5, 5}} << QVector<QVector3D>{{5, 5, 5}, {5, 5, 5}}
            << QVector<quint16>{0, 0} << QVector<quint16>{0, 0};
    }

    void graphs()
    {
        QFETCH(QVector<QVector3D>, anchors);
        QFETCH(QVector<QVector3D>, lines);
        QFETCH(QVector<quint16>, lineIndices);
        QFETCH(QVector<quint16>, pointIndices);
        TestArea area(m_scene->enginery(Area));
        for (const QVector3D &anchor : anchors)
            area.members.push_back(light(anchor));
        // The steps must run in this order: connectNodes makes the lines, cutCrossings may then
        // edit them, and writeGraph turns what is left into vertices and indices and gives the
        // graph to the area.
        MnemoGraphBuilder builder(&area, area.members);
        builder.connectNodes();
        QCOMPARE(points(builder.lines()), lines);
        builder.writeGraph();
        const auto graph = area.graph();
        QCOMPARE(graph->lineIndices, lineIndices);
        QCOMPARE(graph->pointIndices, pointIndices);
        // Looks each line end up through its index and compares it with the raw point list, which
        // shows that merging equal vertices did not change any line.
        for (int i = 0; i < lineIndices.size(); ++i)
            QCOMPARE(graph->vertices.at(lineIndices.at(i)).position(), lines.at(i));
        for (const Vertex &v : graph->vertices) {
            QCOMPARE(QVector3D(v.nx, v.ny, v.nz), QVector3D(0, 0, 1));
            QCOMPARE(v.w, 1.0f);
        }
    }

    // With the crossing at distance x from the start, the first piece ends at 0.9 * x and the
    // second begins at 1.1 * x. For x = 5 that leaves 0 to 4.5 and 5.5 to 10.
    void crossings_data()
    {
        // The first area's single line runs from (0, 0) to (10, 0).
        QTest::addColumn<QVector<QVector3D>>("other");
        QTest::addColumn<QVector<QVector3D>>("cut");
        QTest::newRow("middle crossing")
            << QVector<QVector3D>{{5, -5, 0}, {5, 5, 0}}
            << QVector<QVector3D>{{0, 0, 0}, {4.5f, 0, 0}, {5.5f, 0, 0}, {10, 0, 0}};
        // For x = 1 the second piece starts at 1.1. The first would be the short stub from 0 to
        // 0.9 and is left out.
        QTest::newRow("at a tenth the stub goes")
            << QVector<QVector3D>{{1, -5, 0}, {1, 5, 0}} << QVector<QVector3D>{{1.1f, 0, 0}, {10, 0, 0}};
        // For x = 9 the first piece ends at 8.1, and the stub from 9.9 to 10 is left out.
        QTest::newRow("near the end the stub goes")
            << QVector<QVector3D>{{9, -5, 0}, {9, 5, 0}} << QVector<QVector3D>{{0, 0, 0}, {8.1f, 0, 0}};
        // Each crossing cuts the original line and adds its own pieces: x = 5 gives two, and x =
        // 9.5 gives one ending at 9.5 * 0.9 = 8.55. The pieces of the first crossing are not cut
        // again.
        QTest::newRow("two crossings, two sets of pieces")
            << QVector<QVector3D>{{5, -5, 0}, {5, 5, 0}, {9.5f, -5, 0}, {9.5f, 5, 0}}
            << QVector<QVector3D>{{0, 0, 0}, {4.5f, 0, 0}, {5.5f, 0, 0}, {10, 0, 0}, {0, 0, 0}, {8.55f, 0, 0}};
        QTest::newRow("end touches uncut")
            << QVector<QVector3D>{{10, 0, 0}, {10, 5, 0}} << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}};
        QTest::newRow("start touches uncut")
            << QVector<QVector3D>{{0, -5, 0}, {0, 0, 0}} << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}};
        QTest::newRow("crossing beyond the other's end")
            << QVector<QVector3D>{{5, 1, 0}, {5, 5, 0}} << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}};
        // Crossings are sought in the plan view, by x and y alone, and the cut points keep the
        // height of the line being cut.
        QTest::newRow("heights do not matter")
            << QVector<QVector3D>{{5, -5, 50}, {5, 5, 50}}
            << QVector<QVector3D>{{0, 0, 0}, {4.5f, 0, 0}, {5.5f, 0, 0}, {10, 0, 0}};
        QTest::newRow("parallel") << QVector<QVector3D>{{0, 1, 0}, {10, 1, 0}} << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}};
        // The cut falls at x = 6 here, which gives 6 * 0.9 = 5.4 and 6 * 1.1 = 6.6.
        QTest::newRow("collinear overlap")
            << QVector<QVector3D>{{2, 0, 0}, {4, 0, 0}} << QVector<QVector3D>{{0, 0, 0}, {5.4f, 0, 0}, {6.6f, 0, 0}, {10, 0, 0}};
        QTest::newRow("a zero-length line") << QVector<QVector3D>{{5, 0, 0}, {5, 0, 0}} << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}};
        QTest::newRow("no lines") << QVector<QVector3D>{} << QVector<QVector3D>{{0, 0, 0}, {10, 0, 0}};
    }

    // The builders get no members, because setLines supplies the lines directly. That leaves the
    // choice of tree out of the test.
    void crossings()
    {
        QFETCH(QVector<QVector3D>, other);
        QFETCH(QVector<QVector3D>, cut);
        TestArea first(m_scene->enginery(Area));
        TestArea second(m_scene->enginery(Area));
        MnemoGraphBuilder a(&first, {});
        a.setLines({{0, 0, 0}, {10, 0, 0}});
        MnemoGraphBuilder b(&second, {});
        b.setLines(std::vector<QVector3D>(other.cbegin(), other.cend()));
        a.cutCrossings(b);
        QVERIFY2(fuzzyEqual(points(a.lines()), cut), qPrintable(describe(points(a.lines()))));
        // Cutting is one-sided: the other builder's lines are read and never changed. This is what
        // lets one area pass over whole.
        QCOMPARE(points(b.lines()), other);
    }

    // Two areas whose lines cross: the earlier one (in control order) is
    // cut, the later passes over whole; cut points are new vertices.
    void laterAreaPassesOver()
    {
        TestArea first(m_scene->enginery(Area));
        first.members = {light({0, 0, 0}), light({10, 0, 0})};
        TestArea second(m_scene->enginery(Area));
        second.members = {light({5, -5, 0}), light({5, 5, 0})};
        TestControl plain("DimmingLightControl", m_scene->enginery(Light1));
        // The plain control in the middle shows that the list may hold any controls: one without
        // area links is skipped and gets no graph.
        MnemoModel::buildLightingAreaGraphs({&first, &plain, &second});
        QVERIFY(!plain.graph());
        const auto cut = first.graph();
        // The line from 10 to 0 is cut at 5.5 and 4.5, so two vertices join the two light
        // positions. The point indices still name just the two lights, so no dot appears at a cut.
        QCOMPARE(cut->vertices.size(), 4);
        QCOMPARE(cut->lineIndices.size(), 4);
        QCOMPARE(cut->pointIndices.size(), 2);
        // Prim's joins (10, 0) to (0, 0): the first piece ends before the crossing.
        QCOMPARE(cut->vertices.at(cut->lineIndices.at(1)).position(), QVector3D(5.5f, 0, 0));
        const auto whole = second.graph();
        QCOMPARE(whole->vertices.size(), 2);
        QCOMPARE(whole->lineIndices.size(), 2);
    }

    // The factory's table: no class for the kinds without control, the
    // newer shading controls while items travel.
    void controlClasses()
    {
        // The values -1 and 71 lie just outside the range tested below and must yield an empty
        // name rather than a wrong table entry.
        for (const int type : {22, 23, 26, 27, 31, 35, -1, 71})
            QVERIFY2(mnemoControlClass(Bam::EngineryType::Enum(type), false).isEmpty(), qPrintable(QString::number(type)));
        // Every number from 0 to 70 apart from the six above must have a class, so a new type
        // without a table entry in this range is noticed here.
        for (int type = 0; type <= 70; ++type) {
            if (QList<int>{22, 23, 26, 27, 31, 35}.contains(type))
                continue;
            QVERIFY2(!mnemoControlClass(Bam::EngineryType::Enum(type), false).isEmpty(), qPrintable(QString::number(type)));
        }
        QCOMPARE(mnemoControlClass(Bam::EngineryType::Turnstile, false), QStringLiteral("TurnstileControl"));
        QCOMPARE(mnemoControlClass(Bam::EngineryType::Door, false), QStringLiteral("DoorControl"));
        // The second argument affects shading types only: the water meter and the editor keep
        // their plain names although it is true, while the shutter takes the name with the
        // underscore.
        QCOMPARE(mnemoControlClass(Bam::EngineryType::HotWaterMeter, true), QStringLiteral("WaterMeterControl"));
        QCOMPARE(mnemoControlClass(Bam::EngineryType::Shutter, true), QStringLiteral("ShutterControl_"));
        QCOMPARE(mnemoControlClass(Bam::EngineryType::Curtain, false), QStringLiteral("CurtainControl"));
        QCOMPARE(mnemoControlClass(Bam::EngineryType::Editor, true), QStringLiteral("EditorControl"));
    }

    // Each source consults its own flag: demo reads the JSON flag, MQTT reads the tolvex flag and
    // nesk reads neither. In the demo and MQTT rows the other flag is set the opposite way, so
    // reading the wrong one would change the class.
    void blindControls_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("jsonInDemo");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<QString>("className");
        QTest::newRow("demo with JSON packets") << int(EntityOptions::Demo) << true << false << "BlindControl_";
        QTest::newRow("demo with variables") << int(EntityOptions::Demo) << false << true << "BlindControl";
        QTest::newRow("nesk") << int(EntityOptions::Nesk) << true << true << "BlindControl";
        QTest::newRow("mqtt with tolvex") << int(EntityOptions::MQTT) << false << true << "BlindControl_";
        QTest::newRow("mqtt without tolvex") << int(EntityOptions::MQTT) << true << false << "BlindControl";
    }

    // The flag is read at every call.
    void blindControls()
    {
        QFETCH(int, source);
        QFETCH(bool, jsonInDemo);
        QFETCH(bool, tolvex);
        QFETCH(QString, className);
        EntityOptions options;
        options.projectSrc = source;
        options.useJSONPacketsInDemo = jsonInDemo;
        options.useTolvexProto = tolvex;
        // The lambda holds a copy of the options, because the provider stays installed until
        // cleanup(), after this local variable is gone.
        EntityOptions::setProvider([options] { return options; });
        std::unique_ptr<MnemoControl> control(createMnemoControl(m_scene->enginery(Blind), controlCreators()));
        QVERIFY(control);
        QCOMPARE(classOf(control.get()), className);
        // The factory hands over an object without a parent, so the caller owns it; hence the
        // unique_ptr.
        QVERIFY(!control->parent());
        QCOMPARE(control->equipment(), m_scene->enginery(Blind));
    }

    // No control for a type without class, or a class without creator.
    void noControl()
    {
        QVERIFY(!createMnemoControl(m_scene->enginery(Panel), controlCreators()));
        MnemoControlCreators some;
        // Registers an unexpected type for the fire sensor, so that the cast below proves the
        // object came from this table and not from a built-in choice.
        some.controls.insert("FireSensorControl", MnemoControlCreators::control<TestArea>());
        QVERIFY(!createMnemoControl(m_scene->enginery(Light1), some));
        std::unique_ptr<MnemoControl> fire(createMnemoControl(m_scene->enginery(Fire), some));
        QVERIFY(dynamic_cast<TestArea *>(fire.get()));
        // Start-up may add classes to the process-wide table.
        MnemoControlCreators::editGlobal([](MnemoControlCreators &table) {
            table.controls.insert("IndicatorControl", [](EngineryShell *e) -> MnemoControl * {
                return new TestControl("global", e);
            });
        });
        // Called without a table, the factory uses the process-wide one that has just been edited.
        std::unique_ptr<MnemoControl> indicator(createMnemoControl(m_scene->enginery(Indicator)));
        QCOMPARE(classOf(indicator.get()), QStringLiteral("global"));
        // Takes the entry out again, since the table outlives this test. The last check confirms
        // that the removal worked.
        MnemoControlCreators::editGlobal([](MnemoControlCreators &table) { table.controls.remove("IndicatorControl"); });
        QVERIFY(!createMnemoControl(m_scene->enginery(Indicator)));
    }

    // Models built on eight threads at once from one live model: each gets
    // its controls. The TSan build checks that nothing shared is written;
    // run it without ignore_noninstrumented_modules, which hides the
    // threads std::async starts from libstdc++.
    void parallelBuilds()
    {
        // All eight start together, so that nothing orders their work. (No
        // message capture here: its QMutex is invisible to the sanitizer.)
        std::promise<void> go;
        // Each thread holds its own copy of the shared future, and one set_value releases them
        // all.
        const std::shared_future<void> started = go.get_future().share();
        std::vector<std::future<std::unique_ptr<MnemoModel>>> builds;
        for (int i = 0; i < 8; ++i)
            builds.push_back(std::async(std::launch::async, [this, i, started] {
                // Waiting comes first, so that the time taken to start a thread does not turn the
                // builds into a sequence.
                started.wait();
                auto model = m_scene->buildModel(i % 2 ? RoomModel : GroundFloor);
                // A QObject can be moved only from the thread it belongs to, so the worker has to
                // do this before it ends. The controls are children of the model and move with it,
                // which the last check of the test confirms on the first control.
                model->moveToThread(QCoreApplication::instance()->thread());
                return model;
            }));
        // Must come before the first get(), which would otherwise wait for a thread that is itself
        // still waiting.
        go.set_value();
        for (int i = 0; i < 8; ++i) {
            // Blocks until that build is finished and takes over the model. The model is destroyed
            // at the end of the iteration, on the thread it was moved to.
            const auto model = builds[size_t(i)].get();
            QCOMPARE(model->thread(), QThread::currentThread());
            const QVector<int> expected = i % 2 ? QVector<int>{Temperature, Blind, AirPipe, Camera, DoorPhone}
                                                : QVector<int>{Light1, Light2, Indicator, Area, Fire};
            QCOMPARE(devIdsOf(model->controls()), expected);
            QCOMPARE(model->controls().front()->thread(), QThread::currentThread());
        }
    }
};

#include "support/testmain.h"
// The moc output is included after the class because a Q_OBJECT class declared in a .cpp file
// needs its generated code in the same translation unit.
PAVIK_TEST_MAIN(TestSceneModel)
#include "tst_scenemodel.moc"
