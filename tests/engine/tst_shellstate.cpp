// The shell's small state holders: status controls (signals, slots and their
// order), subginery states and the vector of sixteen as QML sees it, and the
// away processor's timer, counted lock and re-entrant receivers.
#include "engine/awayprocessor.h"
#include "engine/qmltypes.h"
#include "engine/statuscontrol.h"
#include "engine/subginerystate.h"
#include "system/coreoptions.h"

#include "support/tempenvironment.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

// What the root UI control offers QML: the sixteen states.
class StatesHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::Engine::SubgStatesVec subgStates READ subgStates CONSTANT)

public:
    StatesHolder() : m_states(SubgStatesVec::create(this)) {}
    SubgStatesVec subgStates() const { return m_states; }

private:
    SubgStatesVec m_states;
};

namespace {

// Signal names in the order they came.
class SignalLog : public QObject
{
public:
    explicit SignalLog(SubgineryState *state)
    {
        connect(state, &SubgineryState::stateChanged, this, [this](SubgineryState *s) { record("state", s); });
        connect(state, &SubgineryState::layerChanged, this, [this] { names << "layer"; });
        connect(state, &SubgineryState::changed, this, [this](SubgineryState *s) { record("changed", s); });
        m_state = state;
    }
    QStringList names;

private:
    void record(const char *name, SubgineryState *s) { names << (s == m_state ? name : "other"); }
    SubgineryState *m_state = nullptr;
};

QStringList ownMethods(const QMetaObject &meta)
{
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    return methods;
}

} // namespace

class TestShellState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { linkQmlModule(); }

    void statusControlFlags()
    {
        StatusControl control;
        QSignalSpy active(&control, &StatusControl::activeChanged);
        QSignalSpy highlight(&control, &StatusControl::highlightChanged);
        control.updateActive(true);
        control.updateActive(true);
        QCOMPARE(active.count(), 1);
        control.setActive(true);
        control.setActive(true);
        QCOMPARE(active.count(), 3);

        // clicked lights only an unlit control, closed puts out only a lit one.
        control.clicked();
        QCOMPARE(active.count(), 3);
        control.closed();
        QVERIFY(!control.active());
        control.closed();
        QCOMPARE(active.count(), 4);
        control.clicked();
        QVERIFY(control.active());
        QCOMPARE(active.count(), 5);

        // Written from QML: only a change notifies.
        QVERIFY(control.setProperty("active", true));
        QCOMPARE(active.count(), 5);
        QVERIFY(control.setProperty("active", false));
        QCOMPARE(active.count(), 6);

        control.setHighlight(true);
        control.setHighlight(true);
        QCOMPARE(highlight.count(), 1);

        control.setLogo("Dashboard.svg");
        control.setLabel("Board");
        QCOMPARE(control.property("logo").toString(), QString("Dashboard.svg"));
        QCOMPARE(control.property("label").toString(), QString("Board"));
        QVERIFY(StatusControl::staticMetaObject.property(StatusControl::staticMetaObject.indexOfProperty("logo")).isConstant());
    }

    void statusControlMethodOrder()
    {
        QCOMPARE(ownMethods(StatusControl::staticMetaObject),
                 QStringList({"activeChanged()", "highlightChanged()", "clicked()", "holdandpressed()", "closed()",
                              "pressed(int,int)", "moved(int,int)", "released(int,int)", "logo()", "setLogo(QString)",
                              "label()", "setLabel(QString)", "attach()", "detach()"}));
    }

    void subgineryStateSignals()
    {
        SubgineryState state;
        QCOMPARE(state.state(), SubgineryState::EXPANDED);
        QVERIFY(state.visible());
        QCOMPARE(state.layer(), 3);
        QCOMPARE(state.subginery(), Bam::SubgineryType::Unknown);

        SignalLog log(&state);
        state.changeState(SubgineryState::EXPANDED);
        QVERIFY(log.names.isEmpty());
        state.changeState(SubgineryState::MONOPOLY);
        QCOMPARE(log.names, QStringList({"state", "changed"}));

        // The owner's adjustments never emit changed.
        log.names.clear();
        state.setStateAndVisible(SubgineryState::COLLAPSED, false);
        state.setStateAndVisible(SubgineryState::COLLAPSED, false);
        state.setVisible(false);
        state.setLayer(1);
        state.setLayer(1);
        QCOMPARE(log.names, QStringList({"state", "layer"}));

        // Back to EXPANDED, visible and layer 3: each change with its signal.
        log.names.clear();
        state.reset();
        QCOMPARE(log.names, QStringList({"state", "state", "layer"}));
        QCOMPARE(state.state(), SubgineryState::EXPANDED);
        QVERIFY(state.visible());
        QCOMPARE(state.layer(), 3);
        log.names.clear();
        state.reset();
        QVERIFY(log.names.isEmpty());
    }

    void sixteenStatesInQml()
    {
        StatesHolder holder;
        const SubgStatesVec states = holder.subgStates();
        QCOMPARE(states.size(), 16);
        for (int kind = 0; kind < 16; ++kind) {
            QCOMPARE(states.at(kind)->subginery(), Bam::SubgineryType::Enum(kind));
            QCOMPARE(states.at(kind)->parent(), &holder);
        }
        QVERIFY(!states[Bam::SubgineryType::Unknown]);
        QVERIFY(!states.at(-1));
        states[Bam::SubgineryType::Air]->changeState(SubgineryState::COLLAPSED);
        states[Bam::SubgineryType::Lighting]->setLayer(4);

        QQmlEngine engine;
        engine.rootContext()->setContextProperty("holder", &holder);
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\n"
                          "import Ferlo 1.0\n"
                          "QtObject {\n"
                          "  readonly property var states: holder.subgStates\n"
                          "  property int length: states.length\n"
                          "  property int lightingLayer: states[SubgineryType.Lighting].layer\n"
                          "  property int gasKind: states[SubgineryType.Gas].subginery\n"
                          "  property bool unknownIsMissing: states[SubgineryType.Unknown] === undefined\n"
                          "  property int collapsed: {\n"
                          "    var n = 0\n"
                          "    states.forEach(function (s) { if (s.state === SubgineryState.COLLAPSED) ++n })\n"
                          "    return n\n"
                          "  }\n"
                          "  property int keys: { var n = 0; for (var k in states) ++n; return n }\n"
                          "  function show(kind) { states[kind].changeState(SubgineryState.MONOPOLY) }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("length").toInt(), 16);
        QCOMPARE(object->property("lightingLayer").toInt(), 4);
        QCOMPARE(object->property("gasKind").toInt(), int(Bam::SubgineryType::Gas));
        QVERIFY(object->property("unknownIsMissing").toBool());
        QCOMPARE(object->property("collapsed").toInt(), 1);
        QCOMPARE(object->property("keys").toInt(), 16);

        QSignalSpy changed(states[Bam::SubgineryType::Water], &SubgineryState::changed);
        QMetaObject::invokeMethod(object.get(), "show", Q_ARG(QVariant, int(Bam::SubgineryType::Water)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(states[Bam::SubgineryType::Water]->state(), SubgineryState::MONOPOLY);
    }

    void awayAndBack()
    {
        AwayProcessor processor(50, nullptr);
        QSignalSpy away(&processor, &AwayProcessor::away);
        QSignalSpy back(&processor, &AwayProcessor::back);
        QVERIFY(processor.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(away.count(), 1, 10000);
        // Away, the timer rests: no second away.
        QVERIFY(processor.isAway());
        QVERIFY(!processor.isRunning());
        processor.update();
        QCOMPARE(back.count(), 1);
        QVERIFY(processor.isRunning());
        // Input while present only restarts the interval.
        processor.update();
        QCOMPARE(back.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(away.count(), 2, 10000);
    }

    void countedLock()
    {
        AwayProcessor processor(60000, nullptr);
        QSignalSpy away(&processor, &AwayProcessor::away);
        QSignalSpy back(&processor, &AwayProcessor::back);
        processor.timeout();
        QCOMPARE(away.count(), 1);

        // A lock taken while away brings the processor back; held, it never goes away.
        processor.lock(true);
        QCOMPARE(back.count(), 1);
        QVERIFY(!processor.isRunning());
        processor.lock(true);
        processor.lock(false);
        QVERIFY(processor.isLocked());
        processor.timeout();
        QCOMPARE(away.count(), 1);

        // The last release restarts the interval; an unbalanced one only restarts it.
        processor.lock(false);
        QVERIFY(!processor.isLocked());
        QVERIFY(processor.isRunning());
        processor.lock(false);
        QVERIFY(!processor.isLocked());
        QVERIFY(processor.isRunning());
        processor.lock(true);
        QVERIFY(processor.isLocked());
        QCOMPARE(back.count(), 1);

        // Released while away (unbalanced): the timer runs again, but no second away.
        processor.lock(false);
        processor.timeout();
        QCOMPARE(away.count(), 2);
        processor.lock(false);
        processor.timeout();
        QCOMPARE(away.count(), 2);
        QVERIFY(!processor.isRunning());
    }

    void receiversMayCallBack()
    {
        AwayProcessor processor(60000, nullptr);
        QSignalSpy back(&processor, &AwayProcessor::back);
        // A bar that opens on away() and holds the processor; then a touch.
        connect(&processor, &AwayProcessor::away, &processor, [&processor] { processor.lock(true); });
        connect(&processor, &AwayProcessor::back, &processor, [&processor] { processor.update(); });
        processor.timeout();
        QCOMPARE(back.count(), 1);
        QVERIFY(processor.isLocked());
        QVERIFY(!processor.isAway());
    }

    void intervalFromTheSettings()
    {
        TestSupport::TempEnvironment environment;
        System::CoreOptions options(QSharedPointer<System::MemoryCredentialStore>::create());
        AwayProcessor processor;
        QCOMPARE(processor.interval(), 300000);
        QVERIFY(processor.isRunning());
        QCOMPARE(ownMethods(AwayProcessor::staticMetaObject),
                 QStringList({"away()", "back()", "timeout()", "update()", "lock(bool)"}));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShellState)
#include "tst_shellstate.moc"
