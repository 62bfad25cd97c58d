// Blinds, curtains and shutters on the building scene, both generations,
// over the program's live objects on a recording session: the factory's
// controls, the roll's alpha read back without GL (still, moving, invalid)
// and taps that stop whatever the validity or configuration, and the
// position label in the real label component.
#include "logic/entities/shading/shadingtesting.h"
#include "engine/scenefixture.h"

#include "engine/controls/shading/shadingcontrols.h"
#include "engine/controls/shading/shadinglabelcontrol.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/shading/olderindices.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/skin.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QLocale>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtTest>

#include <climits>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace ShadingTesting;
namespace Older = Logic::Entities::OlderShading;

namespace {

// Both delivery paths address the shade by this number: report() puts it in the item and receive()
// in the variable key, while the record is built with it. All three must agree or a delivered
// state misses the object. Rows can share the number because every Shade has a session of its own.
constexpr int shadeId = 42;

// A shade of one kind and generation with its real control.
struct Shade
{
    // Initialisers run in the order the members are declared, so the options scope exists before
    // the session, the record and the object are made. The second argument picks the generation:
    // true for the newer item-based objects, false for the older ones fed by boolean variables.
    Shade(E::Enum type, bool items) : options(EntityOptions::Demo, items, false), record(engineryRecord(shadeId, type))
    {
        object.reset(makeObject(*record, &session));
        if (object)
            control.reset(createMnemoControl(object.data()));
        // A failed object or control leaves the pointer null instead of stopping the test here, so
        // a test checks shade.control before it uses the shade.
        if (!control)
            return;
        // One surface per part key. The surfaces are allocated singly on the heap, so the raw
        // pointers collected below stay good when the vector grows, and the vector keeps them for
        // as long as the Shade lives.
        for (const char key : QByteArray("FRC")) {
            surfaces.push_back(std::make_unique<Bam::EnginerySurface>());
            surfaces.back()->Signature = key;
        }
        std::vector<const Bam::EnginerySurface *> list;
        for (const auto &surface : surfaces)
            list.push_back(surface.get());
        control->loadParts(list);
        control->bindEquipment();
    }
    ~Shade()
    {
        // The control can be null here, either because creation failed or because holdOpensLever()
        // has already reset it. Unbinding comes first, while the object and the session are still
        // whole; members are then destroyed in reverse order, so the control goes before the
        // object, and the object before its record and session.
        if (control)
            control->unbindEquipment();
    }

    // Feeds a newer shade: the payload travels as a state action for the given class id. Passing
    // ActionMode::invalid as flags delivers the same payload marked invalid, which
    // newerMovingPulses() uses to end a movement.
    void report(int classId, Zenkot::SynDataBase *payload, Zenkot::ActionModes flags = {})
    {
        deliver(session, item(Zenkot::Action::state, shadeId, classId, payload, flags));
    }
    // Feeds an older shade one boolean state. With valid false the variable is built from the key
    // alone, so the flag is dropped: receive(index, true, false) reports an unknown state, not a
    // true one. The manager's mutex is held until the function returns, covering the delivery.
    void receive(int index, bool flag, bool valid = true)
    {
        Synchronizer::Value value;
        value.setBool(flag);
        const auto key = Synchronizer::VariableManager::makeKey(shadeId, index);
        QMutexLocker lock(session.variableManager()->mutex());
        session.variableManager()->receiveVariable(valid ? Synchronizer::Variable(key, value)
                                                         : Synchronizer::Variable(key));
    }
    // Counts both outgoing lists together, so tapStops() can expect one number for either
    // generation.
    int traffic() const { return session.sent.size() + session.posted.size(); }
    // The part is dereferenced unchecked, so the key has to be one of the loaded F, R or C.
    QColor fill(char key) const { return control->part(key)->fill; }

    // Keep this order of declaration: the object is built from the record and the session, and the
    // control from the object, so each must be declared after what it uses and is destroyed before
    // it.
    OptionsScope options;
    RecordingManager session;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
    std::vector<std::unique_ptr<Bam::EnginerySurface>> surfaces;
};

// An absolute tolerance, because QColor stores alpha rounded to an integer. It is still narrow
// enough to tell neighbouring whole degrees apart: 2/90 is 0.022 and 3/90 is 0.033, a gap of
// 0.011.
bool near(double a, double b)
{
    return qAbs(a - b) < 0.005;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The older objects' boolean states, all valid and false.
void settleOlder(Shade &shade, bool blind)
{
    // Call this before the state under test, since it would overwrite that state with false.
    // olderRoll() relies on it to make the equipment valid; the same kind of shade with nothing
    // reported is invalid, as invalidBlinks() shows. A blind needs its five rotation states as
    // well.
    for (const int index : {Older::IsOpening, Older::IsOpened, Older::IsClosing, Older::IsClosed, Older::IsStopped})
        shade.receive(index, false);
    if (blind) {
        for (const int index : {Older::IsRotatingMinus, Older::IsRotatedMinus, Older::IsRotatingPlus,
                                Older::IsRotatedPlus, Older::IsRotationStopped})
            shade.receive(index, false);
    }
}

// What a lever calls on its object, in order.
class RecordingShade : public QObject
{
    Q_OBJECT

public:
    // Keeps order and repeats, so comparing the whole list also catches a command sent twice.
    QStringList calls;

    // Q_INVOKABLE puts these methods in the meta-object, which lets a lever call them by name on
    // an object it knows only as a QObject.
    Q_INVOKABLE void stop() { calls << "stop"; }
    Q_INVOKABLE void open() { calls << "open"; }
    Q_INVOKABLE void close() { calls << "close"; }
    Q_INVOKABLE void rotateMinus() { calls << "rotateMinus"; }
    Q_INVOKABLE void rotatePlus() { calls << "rotatePlus"; }
};

// A label that counts its refreshes.
class CountingShadingLabel : public ShadingLabelControl
{
public:
    using ShadingLabelControl::ShadingLabelControl;
    // Counts first and then runs the real refresh, so the label still shows its proper text and
    // the test can check both.
    void updateContent() override
    {
        ++fills;
        ShadingLabelControl::updateContent();
    }
    int fills = 0;
};

// A named point of a lever of size w x h with thumb b, in lever coordinates.
QPointF leverPoint(const QString &name, double w, double h, double b)
{
    // Points are set half a thumb in from the edges. For the two-axis lever, 189 by 189 with a
    // thumb of 67.5, "top" is (94.5, 33.75).
    if (name == "top")
        return {w / 2, b / 2};
    if (name == "bottom")
        return {w / 2, h - b / 2};
    if (name == "left")
        return {b / 2, h / 2};
    if (name == "right")
        return {w - b / 2, h / 2};
    // On the narrow one-axis lever, 85 wide with a thumb of 75.9, the centre column runs from 4.55
    // to 80.45. "left" at 37.95 would fall inside it, so leaving the column sideways needs a point
    // half a unit from the edge.
    if (name == "far left")
        return {0.5, h / 2};
    if (name == "far right")
        return {w - 0.5, h / 2};
    if (name == "corner")
        return {b / 2, b / 2};
    // The midpoint between the lower edge of the top thumb and the upper edge of the centre one.
    // On the one-axis lever these lie at 75.9 and 76.05, so the point is 75.975 and a small change
    // of size can close the gap. On the two-axis lever they are 67.5 and 60.75: the zones overlap
    // and there is no gap to hit.
    if (name == "gap") // in the centre column between the centre and the top (the vertical lever has one)
        return {w / 2, (b + h / 2 - b / 2) / 2};
    // Half a unit beyond the column and still on the item: x is 128.75 of 189 on the two-axis
    // lever and 80.95 of 85 on the one-axis lever.
    if (name == "beside top") // the top row just outside the column
        return {w / 2 + b / 2 + 0.5, b / 2};
    // "centre" and any name not listed above end here, so a misspelt point in a data row silently
    // acts as the centre.
    return {w / 2, h / 2};
}

} // namespace

// The options, view, root and scene item are built once and serve the whole run, while each data
// row makes its own Shade. Two things outlast a row: the subginery states, which cleanup() resets,
// and sceneClockMs, which the tests that call updateColors() set beforehand. Expected colours and
// texts come from the loaded skin and language pack, so a changed palette or translation needs no
// change here.
class TestShadingScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Mnemo> m_mnemo;
    // A plain pointer that nothing here deletes; it is made on m_mnemo and must not be used after
    // cleanupTestCase() resets that.
    MnemoLabelsArea *m_area = nullptr;

    // Dereferences without a check. initTestCase() verifies the skin first, and Qt Test runs no
    // test function when initTestCase() fails.
    static const Logic::Skin &skin() { return *currentSkin(); }
    SubgineryState *shadingState() const { return m_root->subgStates()[Bam::SubgineryType::Shading]; }

    template<typename Label = ShadingLabelControl>
    std::unique_ptr<Label> showLabel(Shade &shade)
    {
        // The label keeps a pointer to the shade's control, so the Shade has to be declared before
        // the label and outlive it. Whether an item exists after updateLabel() depends on the
        // shading state: without MONOPOLY the label has none. The template parameter lets
        // labelFollowsThenLetsGo() use its counting label.
        auto label = std::make_unique<Label>(m_area, shade.control.get());
        label->setPresented(true);
        label->updateLabel();
        return label;
    }
    static QString shown(const MnemoLabelControl &label)
    {
        // The marker keeps a missing item apart from an item with empty text, and makes a failed
        // comparison say which it was.
        return label.item() ? label.item()->property("value").toString() : QStringLiteral("<no item>");
    }

private slots:
    void initTestCase()
    {
        // Fixes number formatting, so results do not depend on the locale of the machine.
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        // The skin and the language are chosen before the view and the root are built, because the
        // tests compare with this skin's colours and this language's texts.
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        QVERIFY(currentSkin());
        // One check for each palette in use: newer shades read shading, older ones mechanic. A
        // QColor that was never loaded reads as black, so without these checks a comparison of rgb
        // values could match black with black and prove nothing.
        QVERIFY(skin().shading.blindRoll.isValid());
        QVERIFY(skin().mechanic.blindRoll.isValid());

        m_options->setLabelsOnAllLevels(true);
        m_mnemo = SceneFixture::makeSceneItem(QSizeF(800, 600), m_root.get());
        m_area = new MnemoLabelsArea(m_mnemo.get());
        m_area->setSize(m_mnemo->size());
        // The area is created in C++ and not by the QML engine, so it gets by hand what the engine
        // gives its own items: a context, then classBegin() and componentComplete(). The casts are
        // needed because QQuickItem makes these two methods protected while QQmlParserStatus has
        // them public.
        QQmlEngine::setContextForObject(m_area, m_view->rootContext());
        static_cast<QQmlParserStatus *>(m_area)->classBegin();
        static_cast<QQmlParserStatus *>(m_area)->componentComplete();
    }
    void cleanup()
    {
        // Qt Test calls this after every data row, also after a failed one. A row that stops
        // halfway can leave shading in MONOPOLY, and the next positionLabel() row would then fail
        // its first check that the label has no item.
        for (SubgineryState *each : m_root->subgStates())
            each->reset();
    }
    void cleanupTestCase()
    {
        // Torn down against the order of creation: the scene item was made with the root, and its
        // label area uses the view's root context, so the view goes last of the three.
        m_mnemo.reset();
        m_root.reset();
        m_view.reset();
    }

    // Each kind and generation gets its control from the built-in table,
    // with parts F and R drawn and writing depth, and C answering taps too.
    void kindsAreComplete_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("control");
        QTest::newRow("blind newer") << E::Blind << true << "BlindControl_";
        QTest::newRow("curtain newer") << E::Curtain << true << "CurtainControl_";
        QTest::newRow("shutter newer") << E::Shutter << true << "ShutterControl_";
        QTest::newRow("blind older") << E::Blind << false << "BlindControl";
        QTest::newRow("curtain older") << E::Curtain << false << "CurtainControl";
        QTest::newRow("shutter older") << E::Shutter << false << "ShutterControl";
    }
    void kindsAreComplete()
    {
        QFETCH(E::Enum, type);
        QFETCH(bool, items);
        QFETCH(QString, control);
        Shade shade(type, items);
        QCOMPARE(mnemoControlClass(type, items), control);
        QCOMPARE(mnemoLabelControlClass(type), QString(ShadingLabelControl::className));
        QVERIFY(MnemoLabelControlCreators::global().has(ShadingLabelControl::className));
        QVERIFY(shade.control);
        // The name checked above comes from the table; this one comes from the control actually
        // made. className() includes the namespaces, hence the prefix.
        QCOMPARE(QString(shade.control->metaObject()->className()), "Quor::Ferlo::Engine::Controls::" + control);
        MnemoControl &made = *shade.control;
        QCOMPARE(made.drawnParts().size(), size_t(2));
        QCOMPARE(made.touchParts().size(), size_t(3));
        QVERIFY(made.part('F')->depthWrite && made.part('R')->depthWrite);
        QVERIFY(!made.part('C')->depthWrite);
    }

    // The rows describe a triangle wave with a period of 2000 ms and a floor of 0.1. At 500 the
    // alpha is 0.5, at 1000 it peaks, and at 1980 the slope would give 0.02, so the floor applies.
    // 7000 is three periods plus 1000, the peak again.
    void motionPulse_data()
    {
        QTest::addColumn<qint64>("clock");
        QTest::addColumn<double>("alpha");
        QTest::newRow("0 floor") << qint64(0) << 0.1;
        QTest::newRow("500") << qint64(500) << 0.5;
        QTest::newRow("1000 top") << qint64(1000) << 1.0;
        QTest::newRow("1500") << qint64(1500) << 0.5;
        QTest::newRow("1980 floor") << qint64(1980) << 0.1;
        QTest::newRow("next period") << qint64(7000) << 1.0;
    }
    void motionPulse()
    {
        QFETCH(qint64, clock);
        QFETCH(double, alpha);
        QVERIFY(near(Controls::motionPulse(clock), alpha));
    }

    // Halves go upwards, not away from zero: 45.5 gives 46 but -2.5 gives -2, and -2.51 gives -3.
    // Text that is no number and an empty variant both give 0.
    void wholeOfHundredths_data()
    {
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<int>("whole");
        QTest::newRow("4550 up") << QVariant(4550) << 46;
        QTest::newRow("-250 towards zero") << QVariant(-250) << -2;
        QTest::newRow("-251") << QVariant(-251) << -3;
        QTest::newRow("10000") << QVariant(10000) << 100;
        QTest::newRow("not a number") << QVariant(QStringLiteral("open")) << 0;
        QTest::newRow("empty") << QVariant() << 0;
    }
    void wholeOfHundredths()
    {
        QFETCH(QVariant, raw);
        QFETCH(int, whole);
        QCOMPARE(Controls::wholeOfHundredths(raw), whole);
    }

    // A still newer shade: the roll's alpha from the level, times the slat
    // angle over 90 for a blind; frame and click keep the kind's colours and
    // nothing asks for the next tick.
    void newerStillRoll_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("angle");
        QTest::addColumn<double>("alpha");
        QTest::newRow("curtain 40%") << E::Curtain << 4000 << 0 << 0.4;
        QTest::newRow("shutter closed") << E::Shutter << 10000 << 0 << 1.0;
        QTest::newRow("shutter open") << E::Shutter << 0 << 0 << 0.0;
        QTest::newRow("blind closed, slats flat") << E::Blind << 10000 << 0 << 0.0;
        QTest::newRow("blind closed, +90") << E::Blind << 10000 << 9000 << 1.0;
        QTest::newRow("blind closed, -90") << E::Blind << 10000 << -9000 << 1.0;
        // The angle is rounded to whole degrees before it is scaled: -250 becomes -2, its size 2
        // over 90 gives 0.022, and the closed level multiplies by 1. The next row has 0.5 times
        // 45/90, which is 0.25.
        QTest::newRow("blind, -2.5 is -2") << E::Blind << 10000 << -250 << 2.0 / 90.0;
        QTest::newRow("blind half, -45") << E::Blind << 5000 << -4500 << 0.25;
    }
    void newerStillRoll()
    {
        QFETCH(E::Enum, type);
        QFETCH(int, level);
        QFETCH(int, angle);
        QFETCH(double, alpha);
        Shade shade(type, true);
        QVERIFY(shade.control);
        const bool blind = type == E::Blind;
        // Each kind has its own class ids for motion and level; a blind adds the slat angle,
        // reported further down.
        const int base = blind ? C::Blind_Motion : type == E::Curtain ? C::Curtain_Motion : C::Shutter_Motion;
        const int levelClass =
            blind ? C::Blind_PositionLevel : type == E::Curtain ? C::Curtain_PositionLevel : C::Shutter_PositionLevel;
        shade.report(base, motionState(MotionState::Stopped));
        shade.report(levelClass, ShadingTesting::level(quint16(level)));
        if (blind)
            shade.report(C::Blind_PositionAngle, ShadingTesting::angle(qint16(angle)));
        QVERIFY(shade.control->valid());
        // At 1000 the motion pulse stands at its peak of 1.0, so a roll that pulsed by mistake
        // would differ from the still alpha in the rows expecting less than 1.
        sceneClockMs = 1000;
        shade.control->updateColors();
        QVERIFY(!shade.control->isChanged());
        const auto &palette = skin().shading;
        const QColor roll = blind ? palette.blindRoll : type == E::Curtain ? palette.curtainRoll : palette.shutterRoll;
        // Alpha and rgb are compared apart because the control replaces the roll's own alpha with
        // the computed one. Frame and click are compared whole, with the alpha from the skin.
        QVERIFY2(near(shade.fill('R').alphaF(), alpha), qPrintable(QString::number(shade.fill('R').alphaF())));
        QCOMPARE(shade.fill('R').rgb(), roll.rgb());
        QCOMPARE(shade.fill('F'), blind ? palette.blindFrame : type == E::Curtain ? palette.curtainFrame
                                                                                  : palette.shutterFrame);
        QCOMPARE(shade.fill('C'), blind ? palette.blindClick : type == E::Curtain ? palette.curtainClick
                                                                                  : palette.shutterClick);
    }

    // Travel or turning pulses the roll and keeps the control changed; the
    // report of a stop brings the still alpha back on the next update.
    void newerMovingPulses_data()
    {
        // classId names the one report that starts the movement, so a blind that is only turning,
        // with no motion reported, is covered too.
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("state");
        QTest::newRow("blind closing") << E::Blind << int(C::Blind_Motion) << int(MotionState::Closing);
        QTest::newRow("blind turning") << E::Blind << int(C::Blind_Rotation) << int(RotationState::CW);
        QTest::newRow("curtain opening") << E::Curtain << int(C::Curtain_Motion) << int(MotionState::Opening);
    }
    void newerMovingPulses()
    {
        QFETCH(E::Enum, type);
        QFETCH(int, classId);
        QFETCH(int, state);
        Shade shade(type, true);
        QVERIFY(shade.control);
        const bool blind = type == E::Blind;
        shade.report(blind ? C::Blind_PositionLevel : C::Curtain_PositionLevel, level(4000));
        // Slats at 90 degrees give a factor of 1, so blind and curtain share the same still alpha,
        // 0.4 from the level of 4000.
        if (blind)
            shade.report(C::Blind_PositionAngle, angle(9000));
        // Rotation and motion states need different payload types; the explicit return type brings
        // both branches to the common base.
        const auto moving = [&](int value) -> Zenkot::SynDataBase * {
            if (classId == C::Blind_Rotation)
                return new Zenkot::EnumData<RotationState::Enum>(RotationState::Enum(value), QString());
            return motionState(MotionState::Enum(value));
        };
        shade.report(classId, moving(state));
        for (const qint64 clock : {0, 500, 1000, 1500}) {
            // 4000 is two full pulse periods, so the alpha must equal motionPulse(clock) without
            // the offset.
            sceneClockMs = 4000 + clock;
            shade.control->updateColors();
            QVERIFY(shade.control->isChanged());
            QVERIFY(near(shade.fill('R').alphaF(), Controls::motionPulse(clock)));
        }
        // An invalid report of motion is no motion.
        shade.report(classId, moving(state), Zenkot::ActionMode::invalid);
        // The clock still stands at 5500, where the pulse would be 0.5, so reading 0.4 shows that
        // the roll has left the pulse.
        shade.control->updateColors();
        QVERIFY(!shade.control->isChanged());
        QVERIFY(near(shade.fill('R').alphaF(), 0.4));
    }

    // Invalid equipment of either generation blinks all three parts in the
    // lighting invalid colour, fading in over every 1.5 s.
    void invalidBlinks_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<bool>("items");
        QTest::newRow("blind newer") << E::Blind << true;
        QTest::newRow("shutter newer") << E::Shutter << true;
        QTest::newRow("curtain older") << E::Curtain << false;
    }
    void invalidBlinks()
    {
        QFETCH(E::Enum, type);
        QFETCH(bool, items);
        Shade shade(type, items);
        QVERIFY(shade.control);
        QVERIFY(!shade.control->valid());
        const QColor invalid = skin().lighting.lightInvalid;
        for (const qint64 clock : {0, 750, 1200}) {
            // 3000 is two full blink periods, so the alpha is clock over 1500: 0 at the start, 0.5
            // at 750 and 0.8 at 1200. Nothing has been reported to this shade, which is what makes
            // it invalid.
            sceneClockMs = 3000 + clock;
            shade.control->updateColors();
            QVERIFY(shade.control->isChanged());
            for (const char key : QByteArray("FRC")) {
                QCOMPARE(shade.fill(key).rgb(), invalid.rgb());
                QVERIFY(near(shade.fill(key).alphaF(), clock / 1500.0));
            }
        }
    }

    // Older shades: the roll is opaque only while closed is reported valid
    // and true; turning slats pulse like travel.
    void olderRoll_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("alpha"); // < 0: the pulse
        QTest::newRow("blind closed") << E::Blind << int(Older::IsClosed) << true << true << 1.0;
        QTest::newRow("blind not closed") << E::Blind << int(Older::IsClosed) << false << true << 0.0;
        // The flag is true, but receive() drops it when valid is false. The row shows that one
        // unknown state leaves the equipment valid and counts as not closed.
        QTest::newRow("curtain closed unknown") << E::Curtain << int(Older::IsClosed) << true << false << 0.0;
        QTest::newRow("blind rotating plus") << E::Blind << int(Older::IsRotatingPlus) << true << true << -1.0;
        QTest::newRow("shutter closing") << E::Shutter << int(Older::IsClosing) << true << true << -1.0;
    }
    void olderRoll()
    {
        QFETCH(E::Enum, type);
        QFETCH(int, index);
        QFETCH(bool, flag);
        QFETCH(bool, valid);
        QFETCH(double, alpha);
        Shade shade(type, false);
        QVERIFY(shade.control);
        settleOlder(shade, type == E::Blind);
        shade.receive(index, flag, valid);
        QVERIFY(shade.control->valid());
        // 2500 is one pulse period plus 500, so a moving roll reads 0.5, a value that neither an
        // open nor a closed roll can have.
        sceneClockMs = 2500;
        shade.control->updateColors();
        const auto &palette = skin().mechanic;
        const QColor roll = type == E::Blind ? palette.blindRoll : type == E::Curtain ? palette.curtainRoll
                                                                                     : palette.shutterRoll;
        QCOMPARE(shade.fill('R').rgb(), roll.rgb());
        QCOMPARE(shade.control->isChanged(), alpha < 0);
        QVERIFY(near(shade.fill('R').alphaF(), alpha < 0 ? 0.5 : alpha));
    }

    // The levers' zones from their size and thumb: each point gives its
    // action or keeps the last one, each change reaches the object once and
    // marks the lever changed.
    void leverZones_data()
    {
        // path names points for leverPoint() and calls lists the exact commands expected. Two
        // "right" points in a row expect one rotatePlus, since staying in a zone sends nothing
        // again.
        QTest::addColumn<QString>("lever");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("calls");
        const QString two = Controls::ShadingLever::twoAxes;
        const QString one = Controls::ShadingLever::oneAxis;
        QTest::newRow("2D up, centre, left") << two << QStringList{"top", "centre", "left"}
                                             << QStringList{"open", "stop", "rotateMinus"};
        QTest::newRow("2D right then down") << two << QStringList{"right", "right", "bottom"}
                                            << QStringList{"rotatePlus", "close"};
        QTest::newRow("2D corners keep") << two << QStringList{"corner", "beside top"} << QStringList{};
        QTest::newRow("2D up, corners keep") << two << QStringList{"top", "corner", "beside top"}
                                             << QStringList{"open"};
        QTest::newRow("1D down, centre") << one << QStringList{"bottom", "centre"} << QStringList{"close", "stop"};
        QTest::newRow("1D sideways keeps") << one << QStringList{"top", "far left", "far right", "beside top"}
                                           << QStringList{"open"};
        // A fresh lever already stands at action 0, the centre, so reaching the centre without
        // having left it sends no stop.
        QTest::newRow("1D gap keeps") << one << QStringList{"gap", "centre"} << QStringList{};
    }
    void leverZones()
    {
        QFETCH(QString, lever);
        QFETCH(QStringList, path);
        QFETCH(QStringList, calls);
        RecordingShade shade;
        // The lever gets the recording object as a creation property. The object is declared
        // first, so it outlives the lever that points to it.
        std::unique_ptr<QQuickItem> item(
            m_root->createItem(lever, {{QStringLiteral("object"), QVariant::fromValue<QObject *>(&shade)}}));
        QVERIFY(item);
        const double c = 54, i = 4;
        const bool twoAxes = lever.endsWith("2Dim");
        // The sizes the lever's layout promises, at the default cell.
        QCOMPARE(item->width(), twoAxes ? 3.5 * c : 1.5 * c + i);
        QCOMPARE(item->height(), twoAxes ? 3.5 * c : 4 * c + 3 * i);
        const double b = item->property("thumb").toDouble();
        // With these numbers the two-axis lever is 189 square with a thumb of 67.5, and the
        // one-axis lever is 85 by 228 with a thumb of 75.9. The points in leverPoint() rely on
        // these proportions.
        QCOMPARE(b, twoAxes ? 1.25 * c : 1.1 * (1.5 * c + i - 4 * i));
        // open() takes the point to centre on: for (300, 200) the two-axis lever lands at (205.5,
        // 105.5). The arguments go as QVariant, the type that untyped QML functions take.
        QVERIFY(QMetaObject::invokeMethod(item.get(), "open", Q_ARG(QVariant, 300), Q_ARG(QVariant, 200)));
        QVERIFY(item->isVisible());
        QCOMPARE(item->x(), 300 - item->width() / 2);
        QCOMPARE(item->y(), 200 - item->height() / 2);
        QCOMPARE(item->property("action").toInt(), 0);
        for (const QString &point : path) {
            const QPointF at = leverPoint(point, item->width(), item->height(), b);
            QVERIFY(QMetaObject::invokeMethod(item.get(), "updatePos", Q_ARG(QVariant, at)));
        }
        QCOMPARE(shade.calls, calls);
        // The changed mark has to stay off when no command was sent; holdOpensLever() shows a long
        // press treating used and unused levers differently.
        QCOMPARE(item->property("changed").toBool(), !calls.isEmpty());
    }

    // Through the control: a hold on a valid blind opens its two-axis lever
    // centred on the finger over the live object, a second hold replaces
    // it; drags reach the object through the lever's zones; lifting sends
    // nothing and removes it. A long press on an unused lever releases it
    // for the shading bar (the window tests follow the bar); on a used lever
    // it keeps the lever.
    void holdOpensLever_data()
    {
        QTest::addColumn<bool>("used");
        QTest::newRow("unused lever") << false;
        QTest::newRow("used lever") << true;
    }
    void holdOpensLever()
    {
        QFETCH(bool, used);
        Shade shade(E::Blind, true);
        QVERIFY(shade.control);
        // Level and angle are enough to make a newer blind valid, with no motion reported; without
        // validity the hold below would open nothing.
        shade.report(C::Blind_PositionLevel, level(0));
        shade.report(C::Blind_PositionAngle, angle(0));
        QVERIFY(shade.control->valid());
        auto *control = qobject_cast<Controls::ShadeControl *>(shade.control.get());
        QVERIFY(control);
        const QPoint finger(400, 300);
        control->hold('C', finger);
        // QPointer turns null when the item is destroyed, so the later checks on it test real
        // deletion and not just that the control forgot the lever. They use QTRY because the
        // deletion may come only with the event loop.
        QPointer<QQuickItem> lever = control->lever().item();
        QVERIFY(lever);
        QCOMPARE(lever->objectName(), "shutterCtrl2Dim");
        QCOMPARE(lever->property("object").value<QObject *>(), shade.object.data());
        QCOMPARE(lever->x() + lever->width() / 2, double(finger.x()));
        QCOMPARE(lever->y() + lever->height() / 2, double(finger.y()));
        // A second press replaces the open lever.
        control->hold('C', finger);
        QVERIFY(control->lever().item() != lever);
        QTRY_VERIFY(!lever);
        lever = control->lever().item();
        if (used) {
            // Drags to 5 or 6 units below the lever's top edge. For a height of 189 that is 94 - 5
            // = 89 above the finger, inside the top zone, so the action becomes 1 and one command
            // goes out.
            control->dragTo(finger - QPoint(0, int(lever->height() / 2) - 5));
            QCOMPARE(lever->property("action").toInt(), 1);
            QCOMPARE(shade.session.sent.size(), 1);
        }
        control->longPress('C', finger);
        QCOMPARE(control->lever().isOpen(), used);
        // Counted after the drag and the long press, so the comparison below covers the release
        // alone. In the unused row the lever is already gone by then, and release() must cope with
        // that.
        const int sent = shade.session.sent.size();
        control->release();
        QVERIFY(!control->lever().isOpen());
        QCOMPARE(shade.session.sent.size(), sent);
        QTRY_VERIFY(!lever);

        // A control that goes away leaves no lever behind.
        control->hold('C', finger);
        lever = control->lever().item();
        QVERIFY(lever);
        // Destroys the control while its lever is open, which is why the Shade destructor has to
        // accept a null control.
        shade.control.reset();
        QTRY_VERIFY(!lever);
    }

    // A tap sends the object's stop (two commands for a blind: travel and
    // slats) whether or not the equipment is valid or the hardware is being
    // configured; a hold on invalid equipment opens nothing.
    void tapStops_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("configuring");
        QTest::addColumn<int>("sent");
        QTest::newRow("blind newer") << E::Blind << true << false << 2;
        QTest::newRow("curtain newer configuring") << E::Curtain << true << true << 1;
        QTest::newRow("shutter newer") << E::Shutter << true << false << 1;
        QTest::newRow("blind older configuring") << E::Blind << false << true << 2;
        QTest::newRow("shutter older") << E::Shutter << false << false << 1;
    }
    void tapStops()
    {
        QFETCH(E::Enum, type);
        QFETCH(bool, items);
        QFETCH(bool, configuring);
        QFETCH(int, sent);
        Shade shade(type, items);
        QVERIFY(shade.control);
        QVERIFY(!shade.control->valid());
        if (configuring)
            shade.control->updateConfigState(true, 999);
        // The hold comes first and must leave no traffic, so the count after the tap belongs to
        // the tap alone.
        shade.control->hold('C', QPoint(10, 10));
        auto *control = qobject_cast<Controls::ShadeControl *>(shade.control.get());
        QVERIFY(control && !control->lever().isOpen());
        QCOMPARE(shade.traffic(), 0);
        shade.control->tap('C');
        QCOMPARE(shade.traffic(), sent);
    }

    // The label while shading is shown alone: the travel's direction or the
    // position in whole percent, with the slat angle of a blind; "invalid"
    // for a part not reported, "---" for an older shade.
    void positionLabel_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<bool>("items");
        QTest::addColumn<int>("motion");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("text");
        // Stands for a part that is never reported. It lies outside the 16-bit ranges of level and
        // angle, so it cannot be mistaken for a real value.
        const int none = INT_MIN;
        const QString opening = Langpack::textOf("barShadingOpening");
        const QString closing = Langpack::textOf("barShadingClosing");
        QTest::newRow("shutter opening") << E::Shutter << true << int(MotionState::Opening) << 4550 << none << opening;
        QTest::newRow("shutter stopped") << E::Shutter << true << int(MotionState::Stopped) << 4550 << none << "46%";
        QTest::newRow("curtain closing") << E::Curtain << true << int(MotionState::Closing) << 100 << none << closing;
        // This row expects -46 for -45.5, so the half goes away from zero here, while the -250 row
        // of wholeOfHundredths() expects -2. Take care when merging the two roundings.
        QTest::newRow("blind -45.5") << E::Blind << true << int(MotionState::Stopped) << 10000 << -4550
                                     << QString::fromUtf8("100%:-46°");
        QTest::newRow("blind +0.4") << E::Blind << true << int(MotionState::Stopped) << 0 << 40
                                    << QString::fromUtf8("0%:0°");
        QTest::newRow("blind no angle") << E::Blind << true << int(MotionState::Stopped) << 10000 << none
                                        << "100%:invalid";
        // The level is reported, yet the first part reads invalid: without a motion the label
        // cannot choose between direction and position. The angle is judged on its own and still
        // shows.
        QTest::newRow("blind no motion") << E::Blind << true << none << 10000 << 9000
                                         << QString::fromUtf8("invalid:90°");
        QTest::newRow("curtain nothing") << E::Curtain << true << none << none << none << "invalid";
        QTest::newRow("curtain older") << E::Curtain << false << none << none << none << "---";
        QTest::newRow("blind older") << E::Blind << false << none << none << none << "---";
    }
    void positionLabel()
    {
        QFETCH(E::Enum, type);
        QFETCH(bool, items);
        QFETCH(int, motion);
        QFETCH(int, level);
        QFETCH(int, angle);
        QFETCH(QString, text);
        Shade shade(type, items);
        QVERIFY(shade.control);
        auto label = showLabel(shade);
        // Only while shading is shown alone.
        QVERIFY(!label->item());
        // The item must appear, and later vanish, within the call itself; there is no waiting
        // here. The reports follow only after it exists, so the text has to arrive through updates
        // and not from the first fill.
        shadingState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QVERIFY(label->item());
        const bool blind = type == E::Blind;
        const int base = blind ? C::Blind_Motion : type == E::Curtain ? C::Curtain_Motion : C::Shutter_Motion;
        const int levelClass =
            blind ? C::Blind_PositionLevel : type == E::Curtain ? C::Curtain_PositionLevel : C::Shutter_PositionLevel;
        if (motion != INT_MIN)
            shade.report(base, motionState(MotionState::Enum(motion)));
        if (level != INT_MIN)
            shade.report(levelClass, ShadingTesting::level(quint16(level)));
        if (angle != INT_MIN)
            shade.report(C::Blind_PositionAngle, ShadingTesting::angle(qint16(angle)));
        QCOMPARE(shown(*label), text);
        shadingState()->setStateAndVisible(SubgineryState::EXPANDED, true);
        QVERIFY(!label->item());
    }

    // The label follows the motion, the position and the angle while its
    // item lives, and lets go of all three when the item goes.
    void labelFollowsThenLetsGo()
    {
        Shade shade(E::Blind, true);
        // Set before the label is made, so that showLabel() creates the item at once.
        shadingState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        auto label = showLabel<CountingShadingLabel>(shade);
        QVERIFY(label->item());
        shade.report(C::Blind_Motion, motionState(MotionState::Closing));
        shade.report(C::Blind_PositionLevel, level(2000));
        shade.report(C::Blind_PositionAngle, angle(-9000));
        // The level of 2000 is already known but stays hidden during travel; after the stop below
        // the same level shows as 20%.
        QCOMPARE(shown(*label), Langpack::textOf("barShadingClosing") + QString::fromUtf8(":-90°"));
        shade.report(C::Blind_Motion, motionState(MotionState::Stopped));
        QCOMPARE(shown(*label), QString::fromUtf8("20%:-90°"));
        shade.report(C::Blind_PositionAngle, angle(4500));
        QCOMPARE(shown(*label), QString::fromUtf8("20%:45°"));

        shadingState()->setStateAndVisible(SubgineryState::EXPANDED, true);
        QVERIFY(!label->item());
        // Taken after the item has gone, so any later increase can only come from a report that
        // still reaches the label.
        const int fills = label->fills;
        shade.report(C::Blind_Motion, motionState(MotionState::Opening));
        shade.report(C::Blind_PositionLevel, level(3000));
        shade.report(C::Blind_PositionAngle, angle(0));
        QCOMPARE(label->fills, fills);
        // Gone with its control's label still bound: nothing follows a dead label.
        shadingState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QVERIFY(label->item());
        // The control outlives the label here, and the last report has nothing to compare: a
        // connection left behind would call into a destroyed label.
        label.reset();
        shade.report(C::Blind_PositionLevel, level(4000));
    }
};

#include "support/testmain.h"
// The .moc include that follows is needed because RecordingShade and TestShadingScene declare
// Q_OBJECT in a .cpp file.
PAVIK_TEST_MAIN(TestShadingScene)
#include "tst_shadingscene.moc"
