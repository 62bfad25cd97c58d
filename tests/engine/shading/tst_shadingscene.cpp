// Blinds, curtains and shutters on the building scene, both generations,
// over the program's live objects on a recording session: the factory's
// controls, the roll's alpha read back without GL (still, moving, invalid)
// and taps that stop whatever the validity or configuration.
#include "logic/entities/shading/shadingtesting.h"

#include "engine/controls/shading/shadingcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/shading/olderindices.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/skin.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QLocale>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace ShadingTesting;
namespace Older = Logic::Entities::OlderShading;

namespace {

constexpr int shadeId = 42;

// A shade of one kind and generation with its real control.
struct Shade
{
    Shade(E::Enum type, bool items) : options(EntityOptions::Demo, items, false), record(engineryRecord(shadeId, type))
    {
        object.reset(makeObject(*record, &session));
        if (object)
            control.reset(createMnemoControl(object.data()));
        if (!control)
            return;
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
        if (control)
            control->unbindEquipment();
    }

    void report(int classId, Zenkot::SynDataBase *payload, Zenkot::ActionModes flags = {})
    {
        deliver(session, item(Zenkot::Action::state, shadeId, classId, payload, flags));
    }
    void receive(int index, bool flag, bool valid = true)
    {
        Synchronizer::Value value;
        value.setBool(flag);
        const auto key = Synchronizer::VariableManager::makeKey(shadeId, index);
        QMutexLocker lock(session.variableManager()->mutex());
        session.variableManager()->receiveVariable(valid ? Synchronizer::Variable(key, value)
                                                         : Synchronizer::Variable(key));
    }
    int traffic() const { return session.sent.size() + session.posted.size(); }
    QColor fill(char key) const { return control->part(key)->fill; }

    OptionsScope options;
    RecordingManager session;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
    std::vector<std::unique_ptr<Bam::EnginerySurface>> surfaces;
};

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
    for (const int index : {Older::IsOpening, Older::IsOpened, Older::IsClosing, Older::IsClosed, Older::IsStopped})
        shade.receive(index, false);
    if (blind) {
        for (const int index : {Older::IsRotatingMinus, Older::IsRotatedMinus, Older::IsRotatingPlus,
                                Older::IsRotatedPlus, Older::IsRotationStopped})
            shade.receive(index, false);
    }
}

} // namespace

class TestShadingScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;

    static const Logic::Skin &skin() { return *currentSkin(); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        QVERIFY(currentSkin());
        QVERIFY(skin().shading.blindRoll.isValid());
        QVERIFY(skin().mechanic.blindRoll.isValid());
    }
    void cleanupTestCase()
    {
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
        QVERIFY(shade.control);
        QCOMPARE(QString(shade.control->metaObject()->className()), "Quor::Ferlo::Engine::Controls::" + control);
        MnemoControl &made = *shade.control;
        QCOMPARE(made.drawnParts().size(), size_t(2));
        QCOMPARE(made.touchParts().size(), size_t(3));
        QVERIFY(made.part('F')->depthWrite && made.part('R')->depthWrite);
        QVERIFY(!made.part('C')->depthWrite);
    }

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
        const int base = blind ? C::Blind_Motion : type == E::Curtain ? C::Curtain_Motion : C::Shutter_Motion;
        const int levelClass =
            blind ? C::Blind_PositionLevel : type == E::Curtain ? C::Curtain_PositionLevel : C::Shutter_PositionLevel;
        shade.report(base, motionState(MotionState::Stopped));
        shade.report(levelClass, ShadingTesting::level(quint16(level)));
        if (blind)
            shade.report(C::Blind_PositionAngle, ShadingTesting::angle(qint16(angle)));
        QVERIFY(shade.control->valid());
        sceneClockMs = 1000;
        shade.control->updateColors();
        QVERIFY(!shade.control->isChanged());
        const auto &palette = skin().shading;
        const QColor roll = blind ? palette.blindRoll : type == E::Curtain ? palette.curtainRoll : palette.shutterRoll;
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
        if (blind)
            shade.report(C::Blind_PositionAngle, angle(9000));
        const auto moving = [&](int value) -> Zenkot::SynDataBase * {
            if (classId == C::Blind_Rotation)
                return new Zenkot::EnumData<RotationState::Enum>(RotationState::Enum(value), QString());
            return motionState(MotionState::Enum(value));
        };
        shade.report(classId, moving(state));
        for (const qint64 clock : {0, 500, 1000, 1500}) {
            sceneClockMs = 4000 + clock;
            shade.control->updateColors();
            QVERIFY(shade.control->isChanged());
            QVERIFY(near(shade.fill('R').alphaF(), Controls::motionPulse(clock)));
        }
        // An invalid report of motion is no motion.
        shade.report(classId, moving(state), Zenkot::ActionMode::invalid);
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
        sceneClockMs = 2500;
        shade.control->updateColors();
        const auto &palette = skin().mechanic;
        const QColor roll = type == E::Blind ? palette.blindRoll : type == E::Curtain ? palette.curtainRoll
                                                                                     : palette.shutterRoll;
        QCOMPARE(shade.fill('R').rgb(), roll.rgb());
        QCOMPARE(shade.control->isChanged(), alpha < 0);
        QVERIFY(near(shade.fill('R').alphaF(), alpha < 0 ? 0.5 : alpha));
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
        shade.control->hold('C', QPoint(10, 10));
        auto *control = qobject_cast<Controls::ShadeControl *>(shade.control.get());
        QVERIFY(control && !control->lever().isOpen());
        QCOMPARE(shade.traffic(), 0);
        shade.control->tap('C');
        QCOMPARE(shade.traffic(), sent);
    }
};

QTEST_MAIN(TestShadingScene)
#include "tst_shadingscene.moc"
