// The seven generic controls over real live objects and the recording
// session: the three colour layers read back without GL, the gestures
// through the real QML list and slider, the dashboard's URL rules with the
// system's URL handler captured, the portal's jumps, and the labels in the
// real label items on the Xvfb display.
#include "logic/entities/generics/genericstesting.h"
#include "engine/scenefixture.h"

#include "app/filelog.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/generics/genericscontrols.h"
#include "engine/controls/generics/genericslabelcontrols.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/generics/genericobjects.h"
#include "logic/entities/generics/indicatorobject.h"
#include "logic/entities/generics/locatorobjects.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "support/httpstub.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"
#include "support/urlcatcher.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "zenkot/classid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlContext>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace GenericsTesting;
using C = Zenkot::ClassId;
namespace Entities = Logic::Entities;

namespace {

constexpr int genericId = 42;

// A generic of one kind, its real control, and parts with no geometry.
struct Generic
{
    Generic(E::Enum type, const QJsonObject &attributes = {}, const QByteArray &keys = "SAC")
        : record(genericRecord(genericId, type, attributes))
    {
        object.reset(makeObject(controlObjectClass(type), *record, manager));
        if (!object)
            return;
        control.reset(createMnemoControl(object.data()));
        for (const char key : keys) {
            surfaces.push_back(std::make_unique<Bam::EnginerySurface>());
            surfaces.back()->Signature = key;
        }
        std::vector<const Bam::EnginerySurface *> list;
        for (const auto &surface : surfaces)
            list.push_back(surface.get());
        if (control) {
            control->loadParts(list);
            control->bindEquipment();
        }
    }
    ~Generic()
    {
        if (control)
            control->unbindEquipment();
    }

    static QString controlObjectClass(E::Enum type) { return keyOf(type) + QStringLiteral("Object"); }

    Controls::GenericsControl *generics() const { return qobject_cast<Controls::GenericsControl *>(control.get()); }
    template<typename T>
    T *as() const
    {
        return dynamic_cast<T *>(object.data());
    }
    QColor fill(char key) const { return control->part(key)->fill; }
    QColor edge(char key) const { return control->part(key)->edge; }

    // A surface the controller reports under its signature.
    void report(int classId, char signature, QColor *fill, QColor *edge = nullptr, bool *lit = nullptr)
    {
        QGenericSurface surface;
        surface.setFillColor(fill);
        surface.setEdgeColor(edge);
        surface.setUseLight(lit);
        deliver(manager, valueItem<QGenericSurface>(Zenkot::Action::state, genericId, classId, surface,
                                                    QString(QLatin1Char(signature))));
    }
    template<typename T>
    void state(int classId, const T &value)
    {
        deliver(manager, valueItem<T>(Zenkot::Action::state, genericId, classId, value));
    }

    RecordingManager manager;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QScopedPointer<EngineryObject> object;
    std::unique_ptr<MnemoControl> control;
    std::vector<std::unique_ptr<Bam::EnginerySurface>> surfaces;
};

QStringList keysOf(const MnemoControl &control, const std::vector<quint32> &indices)
{
    QStringList keys;
    for (const quint32 index : indices)
        keys << QString(QChar(char(control.meshes().at(index).key)));
    return keys;
}

Zenkot::GenericSurface surfaceOf(char signature, const QColor &fill, const QColor &edge = QColor(),
                                 int lit = -1, int depth = -1)
{
    Zenkot::GenericSurface surface;
    surface.signature = signature;
    surface.fillColor = fill;
    surface.edgeColor = edge;
    if (lit >= 0)
        surface.useLight = QSharedPointer<bool>::create(lit == 1);
    if (depth >= 0)
        surface.writeToDepth = QSharedPointer<bool>::create(depth == 1);
    return surface;
}

QJsonObject surfaceJson(const QString &signature, const QString &fill, const QString &edge = QString())
{
    QJsonObject json{{"signature", signature}};
    if (!fill.isEmpty())
        json.insert("fillColor", fill);
    if (!edge.isEmpty())
        json.insert("edgeColor", edge);
    return json;
}

Entities::ModeParams mode(const QString &name, qlonglong index, const QString &colour = QString())
{
    Entities::ModeParams params;
    params.name = name;
    params.index = index;
    params.color = QColor(colour);
    return params;
}

// Sends the web view's file nowhere, as where the web engine is missing.
class MissingWebView : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("DBWebEngineView.qml")))
            return QUrl(QStringLiteral("qrc:/Classic/Nowhere/DBWebEngineView.qml"));
        return url;
    }
};

const QJsonObject officeModes{
    {"modes", QJsonArray{QJsonObject{{"name", "work"}, {"title", "Work"}, {"index", 0}, {"color", "#1e88e5"}},
                         QJsonObject{{"name", "meeting"}, {"title", ""}, {"index", 1}},
                         QJsonObject{{"name", "away"}, {"title", "Away"}, {"index", 2}, {"color", "#757575"}}}}};

const QJsonObject powerMonitor{
    {"title", "Power monitor"},
    {"metrics", QJsonArray{QJsonObject{{"name", "power"}, {"index", 0}, {"title", "Power"}, {"units", "W"},
                                       {"trendable", true}, {"labelable", true}},
                           QJsonObject{{"name", "energy"}, {"index", 1}, {"title", "Energy"}, {"units", "kWh"},
                                       {"labelable", false}},
                           QJsonObject{{"name", "state"}, {"index", 2}, {"labelable", true}, {"color", "#00ff00"}}}}};

} // namespace

class TestGenericsScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Mnemo> m_mnemo;
    MnemoLabelsArea *m_area = nullptr;
    QQuickItem *m_bars = nullptr;
    TestSupport::UrlCatcher m_urls;

    // The last bar of that name the bars container holds.
    QQuickItem *bar(const QString &name) const
    {
        QQuickItem *found = nullptr;
        for (QQuickItem *item : m_bars->childItems()) {
            if (item->objectName() == name)
                found = item;
        }
        return found;
    }

    static const Logic::Skin &skin() { return *currentSkin(); }
    QColor genericsColour() const { return skin().getColorBySubginery(int(Bam::SubgineryType::Generics)); }
    SubgineryState *state(Bam::SubgineryType::Enum kind) const { return m_root->subgStates()[kind]; }

    template<typename Label>
    std::unique_ptr<Label> showLabel(Generic &generic)
    {
        auto label = std::make_unique<Label>(m_area, generic.control.get());
        label->setPresented(true);
        label->updateLabel();
        return label;
    }
    static QString itemText(const MnemoLabelControl &label, const char *name)
    {
        return label.item() ? label.item()->property(name).toString() : QString("<no item>");
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_options->setLabelsOnAllLevels(true);
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        QVERIFY(currentSkin());
        Entities::registerGenericMetaTypes();
        QDesktopServices::setUrlHandler("https", &m_urls, "open");
        QDesktopServices::setUrlHandler("http", &m_urls, "open");

        m_mnemo = SceneFixture::makeSceneItem(QSizeF(800, 600), m_root.get());
        m_bars = new QQuickItem(m_mnemo.get());
        m_view->rootContext()->setContextProperty("dynBarsContainer", m_bars);
        // The dashboard's questions are bars of the root control.
        m_view->rootContext()->setContextProperty("rootUI", m_root.get());
        m_area = new MnemoLabelsArea(m_mnemo.get());
        m_area->setSize(m_mnemo->size());
        QQmlEngine::setContextForObject(m_area, m_view->rootContext());
        static_cast<QQmlParserStatus *>(m_area)->classBegin();
        static_cast<QQmlParserStatus *>(m_area)->componentComplete();
    }
    void init() { m_urls.urls.clear(); }
    void cleanup()
    {
        for (SubgineryState *each : m_root->subgStates())
            each->reset();
        m_options->setUseExternalBrowser(false);
        m_options->setIgnoreLabelable(false);
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        m_mnemo.reset();
        m_root.reset();
        m_view.reset();
    }

    // Each kind gets its control, a GenericsControl with its own meta-object
    // over the shared base, and every kind but the editor its label.
    void kindsAreComplete_data()
    {
        QTest::addColumn<E::Enum>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("dashboard") << E::Dashboard << "DashboardLabelControl";
        QTest::newRow("portal") << E::Portal << "PortalLabelControl";
        QTest::newRow("button") << E::Button << "ButtonLabelControl";
        QTest::newRow("selector") << E::Selector << "SelectorLabelControl";
        QTest::newRow("indicator") << E::Indicator << "IndicatorLabelControl";
        QTest::newRow("regulator") << E::Regulator << "RegulatorLabelControl";
        QTest::newRow("editor") << E::Editor << "";
    }
    void kindsAreComplete()
    {
        QFETCH(E::Enum, type);
        QFETCH(QString, label);
        Generic generic(type);
        QVERIFY(generic.object);
        QVERIFY(generic.control);
        const QString control = mnemoControlClass(type, false);
        QCOMPARE(QString(generic.control->metaObject()->className()), "Quor::Ferlo::Engine::Controls::" + control);
        QCOMPARE(generic.control->metaObject()->superClass(), &Controls::GenericsControl::staticMetaObject);
        QCOMPARE(mnemoLabelControlClass(type), label);
        QVERIFY(label.isEmpty() || MnemoLabelControlCreators::global().has(label));
    }

    // The three layers on a marker of parts S, A, C and X.
    void layers_data()
    {
        QTest::addColumn<QJsonArray>("project");
        QTest::addColumn<QList<Zenkot::GenericSurface>>("live");
        QTest::addColumn<QString>("fillS");
        QTest::addColumn<QString>("edgeS");
        QTest::addColumn<QString>("fillC"); // "" : left as the scene made it
        QTest::addColumn<bool>("litS");
        using L = QList<Zenkot::GenericSurface>;
        const QString group = "group";
        QTest::newRow("no surfaces") << QJsonArray() << L() << group << group << "" << true;
        QTest::newRow("project") << QJsonArray{surfaceJson("S", "#ff0000", "#00ff00")} << L() << "#ff0000"
                                 << "#00ff00" << "" << true;
        QTest::newRow("live over project") << QJsonArray{surfaceJson("S", "#ff0000", "#00ff00")}
                                           << L{surfaceOf('S', QColor("#0000ff"))} << "#0000ff" << "#00ff00" << ""
                                           << true;
        QTest::newRow("invalid live keeps project")
            << QJsonArray{surfaceJson("S", "#ff0000")} << L{surfaceOf('S', QColor(), QColor("#123456"))} << "#ff0000"
            << "#123456" << "" << true;
        QTest::newRow("two entries, last wins")
            << QJsonArray{surfaceJson("S", "#ff0000"), surfaceJson("S", "#00ffff")} << L() << "#00ffff" << group << ""
            << true;
        QTest::newRow("C only by entries") << QJsonArray() << L{surfaceOf('C', QColor("#abcdef"))} << group << group
                                           << "#abcdef" << true;
        QTest::newRow("unknown signature") << QJsonArray{surfaceJson("Q", "#ff0000")}
                                           << L{surfaceOf('Z', QColor("#ff0000"))} << group << group << "" << true;
        QTest::newRow("useLight false") << QJsonArray() << L{surfaceOf('S', QColor(), QColor(), 0)} << group << group
                                        << "" << false;
    }
    void layers()
    {
        QFETCH(QJsonArray, project);
        QFETCH(QList<Zenkot::GenericSurface>, live);
        QFETCH(QString, fillS);
        QFETCH(QString, edgeS);
        QFETCH(QString, fillC);
        QFETCH(bool, litS);
        Generic generic(E::Indicator, project.isEmpty() ? QJsonObject() : QJsonObject{{"surfaces", project}}, "SACX");
        Controls::GenericsControl *control = generic.generics();
        QVERIFY(control);
        const QColor sceneC = generic.fill('C');
        control->applySurfaces(live);
        const auto colour = [this](const QString &name) { return name == "group" ? genericsColour() : QColor(name); };
        QCOMPARE(generic.fill('S'), colour(fillS));
        QCOMPARE(generic.edge('S'), colour(edgeS));
        QCOMPARE(generic.control->part('S')->lit, litS);
        QCOMPARE(generic.fill('C'), fillC.isEmpty() ? sceneC : QColor(fillC));
        for (const char key : QByteArray("AX")) {
            QCOMPARE(generic.fill(key), genericsColour());
            QCOMPARE(generic.edge(key), genericsColour());
        }
        QCOMPARE(generic.control->part('A')->lineWidthFactor,
                 float(skin().lighting.switchingLightBorderThickness));
        // Drawn: all but C, in the parts' order; touched: S and C.
        QCOMPARE(keysOf(*generic.control, generic.control->drawnParts()), (QStringList{"S", "A", "X"}));
        QCOMPARE(keysOf(*generic.control, generic.control->touchParts()), (QStringList{"S", "C"}));
    }

    // Both drawing options taken when given, neither otherwise.
    void drawingOptions()
    {
        Generic generic(E::Dashboard);
        Controls::GenericsControl *control = generic.generics();
        QVERIFY(control);
        MnemoSurface *symbol = generic.control->part('S');
        control->applySurfaces({surfaceOf('S', QColor(), QColor(), 0, 1)});
        QVERIFY(!symbol->lit);
        QVERIFY(symbol->depthWrite);
        control->applySurfaces({surfaceOf('S', QColor("#ff0000"))});
        QVERIFY(symbol->lit);
        QVERIFY(!symbol->depthWrite);
    }

    // A surfaces report rebuilds and recolours at once, no tick needed.
    void surfacesReportRecolours()
    {
        Generic generic(E::Portal);
        QVERIFY(generic.control);
        generic.control->clearParts();
        generic.report(C::Portal_Surfaces, 'S', new QColor("#ff00ff"));
        QCOMPARE(generic.fill('S'), QColor("#ff00ff"));
        QCOMPARE(keysOf(*generic.control, generic.control->drawnParts()), (QStringList{"S", "A"}));
        // A new URL does not mark the portal changed.
        generic.control->updateColors();
        QVERIFY(!generic.control->isChanged());
        generic.state<QUrl>(C::Portal_Url, QUrl("https://127.0.0.1:9/"));
        QVERIFY(!generic.control->isChanged());
    }

    void fullScreenMode()
    {
        Generic generic(E::Button);
        Controls::GenericsControl *control = generic.generics();
        QVERIFY(control);
        QVERIFY(!control->fullScreenMode());
        QVERIFY(control->isFullScreenMode()); // shown by the bind
        QSignalSpy changed(control, &Controls::GenericsControl::fullScreenModeChanged);
        control->setFullScreenMode(false);
        QCOMPARE(changed.count(), 0);
        control->setFullScreenMode(true);
        QCOMPARE(changed.count(), 1);
        control->updateColors();
        QSignalSpy states(control, &MnemoControl::stateChanged);
        control->setFullScreenMode(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(states.count(), 0);
        control->setFullScreenMode(false);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!control->isFullScreenMode());
        QVERIFY(control->isChanged());
        QCOMPARE(control->property("fullScreenMode"), QVariant(false));
    }

    // The button: invalid pulses and a tap sends true; on sends false and
    // shows onParams' colour; without a colour the surfaces stay. The
    // configuration state is not consulted.
    void button()
    {
        const QJsonObject attributes{{"on", QJsonObject{{"title", "Brewing"}, {"color", "#2e7d32"}}},
                                     {"off", QJsonObject{{"title", "Idle"}}},
                                     {"surfaces", QJsonArray{surfaceJson("S", "#112233", "#445566")}}};
        Generic generic(E::Button, attributes);
        QVERIFY(generic.control);
        generic.control->updateConfigState(true, 999);
        sceneClockMs = 750; // pulse at t = 0.25: full
        generic.control->updateColors();
        QCOMPARE(generic.edge('S'), Controls::lightingPalette().lightInvalid);
        QCOMPARE(generic.fill('S'), Controls::lightingPalette().dimmingLightInvisible);
        QCOMPARE(generic.control->pulseFactor(), float(Controls::attentionPulse(750)));
        QVERIFY(qAbs(generic.control->pulseFactor() - 1.0f) < 1e-5f);
        QVERIFY(generic.control->isChanged());
        sceneClockMs = 1000; // t = 0.5
        generic.control->updateColors();
        QCOMPARE(generic.control->pulseFactor(), float(Controls::attentionPulse(1000)));
        generic.control->tap('S');
        QCOMPARE(traffic(generic.manager), QStringList{QString("set %1 true").arg(C::Button_On)});

        generic.manager.sent.clear();
        generic.state<bool>(C::Button_On, true);
        QVERIFY(generic.control->isChanged());
        // The first update brings the pulse back to 1 (one more tick), the
        // next one stays still.
        generic.control->updateColors();
        generic.control->updateColors();
        QVERIFY(!generic.control->isChanged());
        QCOMPARE(generic.control->pulseFactor(), 1.0f);
        QCOMPARE(generic.fill('S'), QColor("#2e7d32"));
        QCOMPARE(generic.edge('S'), QColor("#2e7d32"));
        generic.control->tap('C');
        QCOMPARE(traffic(generic.manager), QStringList{QString("set %1 false").arg(C::Button_On)});

        generic.state<bool>(C::Button_On, false);
        generic.control->updateColors();
        QCOMPARE(generic.fill('S'), QColor("#112233"));
        QCOMPARE(generic.edge('S'), QColor("#445566"));
    }

    void listedModes_data()
    {
        QTest::addColumn<QList<qlonglong>>("indexes");
        QTest::addColumn<QList<qlonglong>>("listed");
        using I = QList<qlonglong>;
        QTest::newRow("2, -1, 0") << I{2, -1, 0} << I{0, 2, -1};
        QTest::newRow("negatives keep order") << I{-5, 3, -1, 1} << I{1, 3, -5, -1};
        QTest::newRow("unset index last") << I{4294967295LL, 7} << I{7, 4294967295LL};
    }
    void listedModes()
    {
        QFETCH(QList<qlonglong>, indexes);
        QFETCH(QList<qlonglong>, listed);
        std::vector<Entities::ModeParams> modes;
        for (const qlonglong index : indexes)
            modes.push_back(mode(QString::number(index), index, index == 2 ? "#ff0000" : QString()));
        const auto sorted = Controls::listedModes(modes, QColor("#00ff00"));
        QList<qlonglong> got;
        for (const auto &each : sorted) {
            got << each.index;
            QCOMPARE(each.color, QColor(each.index == 2 ? "#ff0000" : "#00ff00"));
        }
        QCOMPARE(got, listed);
    }

    // Press and release send the current mode; a release off the entries
    // sends the last highlighted; a second press replaces the list.
    void selectorList()
    {
        Generic generic(E::Selector, officeModes);
        QVERIFY(generic.control);
        auto *control = qobject_cast<Controls::SelectorControl *>(generic.control.get());
        QVERIFY(control);
        generic.state<QString>(C::Selector_Mode, QStringLiteral("away"));
        generic.control->updateConfigState(true, 999);
        const QPoint finger(400, 300);
        control->hold('S', finger);
        QPointer<QQuickItem> list = control->slider().item();
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 3);
        QCOMPARE(list->property("mode").toString(), QString("away"));
        const double entry = list->property("entryHeight").toDouble();
        control->release();
        QVERIFY(!control->slider().isOpen());
        QCOMPARE(traffic(generic.manager), QStringList{QString("set %1 \"away\"").arg(C::Selector_Mode)});
        QTRY_VERIFY(!list);

        generic.manager.sent.clear();
        control->hold('S', finger);
        list = control->slider().item();
        control->hold('S', finger);
        QVERIFY(control->slider().item() != list);
        QTRY_VERIFY(!list);
        list = control->slider().item();
        // Up two entries: "work"; then far off the list.
        control->dragTo(finger - QPoint(0, int(2 * entry)));
        QCOMPARE(list->property("mode").toString(), QString("work"));
        control->dragTo(finger + QPoint(1000, 0));
        QCOMPARE(list->property("highlighted").toInt(), -1);
        control->release();
        control->release();
        QCOMPARE(traffic(generic.manager), QStringList{QString("set %1 \"work\"").arg(C::Selector_Mode)});
    }

    // "S" takes the mode's colour; a colourless or unknown mode leaves the
    // surfaces' colour.
    void selectorColours_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fill");
        QTest::newRow("work") << "work" << "#1e88e5";
        QTest::newRow("colourless meeting") << "meeting" << "#334455";
        QTest::newRow("unknown mode") << "Work" << "#334455";
    }
    void selectorColours()
    {
        QFETCH(QString, current);
        QFETCH(QString, fill);
        QJsonObject attributes = officeModes;
        attributes.insert("surfaces", QJsonArray{surfaceJson("S", "#334455")});
        Generic generic(E::Selector, attributes);
        generic.state<QString>(C::Selector_Mode, current);
        QVERIFY(generic.control->isChanged());
        generic.control->updateColors();
        QCOMPARE(generic.fill('S'), QColor(fill));
    }

    // No range in the project: 0..100. The slider's real value goes out as
    // it is, negatives and fractions kept.
    void regulatorSlider_data()
    {
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("opened");
        QTest::addColumn<double>("fraction"); // finger at this fraction of the height from the top
        QTest::addColumn<QString>("sent");
        QTest::newRow("no range, no move") << QJsonObject() << 42.5 << 0.0 << 100.0 << 42.5 << -1.0 << "42.5";
        QTest::newRow("half steps") << QJsonObject{{"min", -10}, {"max", 10}, {"step", 0.5}} << 3.3 << -10.0
                                    << 10.0 << 3.5 << 0.65 << "-3";
        QTest::newRow("fraction") << QJsonObject{{"min", 0}, {"max", 100}, {"step", 2.5}} << 200.0 << 0.0 << 100.0
                                  << 100.0 << 0.575 << "42.5";
    }
    void regulatorSlider()
    {
        QFETCH(QJsonObject, attributes);
        QFETCH(double, level);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, opened);
        QFETCH(double, fraction);
        QFETCH(QString, sent);
        Generic generic(E::Regulator, attributes);
        auto *control = qobject_cast<Controls::RegulatorControl *>(generic.control.get());
        QVERIFY(control);
        generic.state<double>(C::Regulator_Level, level);
        control->tap('S');
        QVERIFY(generic.manager.sent.isEmpty());
        const QPoint finger(300, 300);
        control->hold('S', finger);
        QQuickItem *slider = control->slider().item();
        QVERIFY(slider);
        QCOMPARE(slider->property("from").toDouble(), from);
        QCOMPARE(slider->property("to").toDouble(), to);
        QCOMPARE(slider->property("value").toDouble(), opened);
        QVERIFY(slider->isVisible());
        // The handle's centre under the finger.
        QQuickItem *handle = slider->findChild<QQuickItem *>("handle");
        QVERIFY(handle);
        // Without a scene the slider's parent is the window's scene itself.
        const QPointF centre = handle->mapToItem(nullptr, QPointF(handle->width() / 2, handle->height() / 2));
        QVERIFY(qAbs(centre.y() - finger.y()) < 0.01);
        QVERIFY(qAbs(centre.x() - finger.x()) < 0.01);
        if (fraction >= 0) {
            const QPointF at = slider->mapToItem(nullptr, QPointF(0, fraction * slider->height()));
            control->dragTo(QPoint(finger.x(), int(std::lround(at.y()))));
        }
        control->release();
        QCOMPARE(traffic(generic.manager), QStringList{QString("set %1 %2").arg(C::Regulator_Level).arg(sent)});
        QVERIFY(!control->slider().isOpen());
    }

    // "S" is opaque only with a valid level and max above min.
    void regulatorOpacity_data()
    {
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("opaque");
        const QJsonObject range{{"min", 0}, {"max", 10}};
        QTest::newRow("valid in range") << range << true << true;
        QTest::newRow("not valid") << range << false << false;
        QTest::newRow("no range") << QJsonObject() << true << false;
        QTest::newRow("max = min") << QJsonObject{{"min", 5}, {"max", 5}} << true << false;
    }
    void regulatorOpacity()
    {
        QFETCH(QJsonObject, attributes);
        QFETCH(bool, valid);
        QFETCH(bool, opaque);
        attributes.insert("surfaces", QJsonArray{surfaceJson("S", "#40ff0000")});
        Generic generic(E::Regulator, attributes);
        if (valid)
            generic.state<double>(C::Regulator_Level, 99.0);
        generic.control->updateColors();
        QCOMPARE(generic.fill('S').alpha(), opaque ? 255 : 0x40);
    }

    // Which dashboards open what.
    void dashboard_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("external");
        QTest::addColumn<QString>("handled"); // what the system's handler got
        QTest::addColumn<QString>("page");    // what the bar got; "" no bar
        const QString resources = QUrl::fromLocalFile(sessionFolder().path() + "/resources/").toString();
        QTest::newRow("https external") << "https://127.0.0.1:9/a" << true << "https://127.0.0.1:9/a" << "";
        QTest::newRow("https inside") << "https://127.0.0.1:9/a" << false << "" << "https://127.0.0.1:9/a";
        QTest::newRow("mnemo page") << "mnemo:page" << true << "" << resources + "page.qml";
        QTest::newRow("mnemo html") << "mnemo:recipes.html" << false << "" << resources + "recipes.html";
        QTest::newRow("mnemo up") << "mnemo:../x" << false << "" << "";
        QTest::newRow("mnemo absolute") << "mnemo:/etc/x" << false << "" << "";
        QTest::newRow("mnemo missing") << "mnemo:none" << false << "" << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << "" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "" << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << true << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }
    void dashboard()
    {
        QFETCH(QString, url);
        QFETCH(bool, external);
        QFETCH(QString, handled);
        QFETCH(QString, page);
        QDir folder(sessionFolder().path() + "/resources");
        QVERIFY(folder.mkpath("."));
        for (const QString name : {"page.qml", "recipes.html"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.endsWith("qml") ? "import QtQuick 2.15\nItem { objectName: \"archivePage\" }\n"
                                            : "<html><body>Recipes</body></html>\n");
        }
        m_options->setUseExternalBrowser(external);
        QJsonObject attributes{{"title", "Coffee recipes"}};
        if (!url.isEmpty())
            attributes.insert("url", url);
        Generic generic(E::Dashboard, attributes);
        auto *control = qobject_cast<Controls::DashboardControl *>(generic.control.get());
        QVERIFY(control);
        generic.control->updateConfigState(true, 999);
        if (page.isEmpty() && handled.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Dashboard 42 opens nothing"));
        control->tap('S');
        QPointer<QQuickItem> opened = bar("DashboardBar");
        QCOMPARE(m_urls.urls, handled.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(handled)});
        if (page.isEmpty()) {
            QVERIFY(!opened);
            return;
        }
        QVERIFY(opened);
        QCOMPARE(opened->property("header").toString(), QString("Coffee recipes"));
        QCOMPARE(QUrl(opened->property("url").toString()), QUrl(page));
        if (page.endsWith(".qml")) {
            auto *loader = opened->findChild<QObject *>("page");
            QVERIFY(loader);
            QTRY_VERIFY(loader->property("item").value<QObject *>());
            QCOMPARE(loader->property("item").value<QObject *>()->objectName(), QString("archivePage"));
        }
        delete opened;
    }

    // A file a dashboard's page offers is saved only once the user agrees:
    // until the question is answered nothing lies in the downloads folder,
    // agreeing saves it whole and says where, refusing leaves no file in
    // either folder.
    void dashboardDownload_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agreed") << true;
        QTest::newRow("refused") << false;
    }
    void dashboardDownload()
    {
        QFETCH(bool, agree);
        // The questions of an earlier row are gone first.
        QTRY_VERIFY(!bar("confirmModalBar"));
        const QByteArray content = "date;kWh\n2026-12-01;42\n";
        TestSupport::HttpStub server;
        server.setHandler([&content](const TestSupport::HttpStub::Request &) {
            TestSupport::HttpStub::Response response;
            response.contentType = "text/csv";
            response.headers = {{"Content-Disposition", "attachment; filename=\"report.csv\""}};
            response.body = content;
            return response;
        });
        QVERIFY(server.start());
        QTemporaryDir downloads;
        QVERIFY(downloads.isValid());
        const auto saved = [&downloads] { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); };

        Generic generic(E::Dashboard, QJsonObject{{"title", "Reports"}, {"url", server.origin() + "/report.csv"}});
        generic.control->updateConfigState(true, 999);
        qobject_cast<Controls::DashboardControl *>(generic.control.get())->tap('S');
        QPointer<QQuickItem> opened = bar("DashboardBar");
        QVERIFY(opened);
        QObject *view = opened->findChild<QObject *>("webView");
        QVERIFY(view);
        QObject *profile = view->property("profile").value<QObject *>();
        QVERIFY(profile);
        profile->setProperty("downloadPath", downloads.path());
        // The bar's private folder, where the file waits for the answer.
        auto *staging = opened->property("downloads").value<QObject *>();
        QVERIFY(staging);
        QString folder;
        QMetaObject::invokeMethod(staging, "folder", Q_RETURN_ARG(QString, folder));
        QVERIFY(!folder.isEmpty());
        const auto held = [folder] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };

        QQuickItem *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = bar("confirmModalBar")) != nullptr, 30000);
        QVERIFY(question->property("text").toString().contains("report.csv"));
        QTest::qWait(1000);
        QCOMPARE(saved(), QStringList());

        QPointer<QQuickItem> asked = question;
        QMetaObject::invokeMethod(question, agree ? "accepted" : "rejected");
        QMetaObject::invokeMethod(question, "close");
        QTRY_VERIFY(!asked || asked != bar("confirmModalBar"));
        if (agree) {
            QTRY_COMPARE_WITH_TIMEOUT(saved(), QStringList{"report.csv"}, 30000);
            QFile file(QDir(downloads.path()).filePath("report.csv"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
            QCOMPARE(held(), QStringList());
            QQuickItem *told = nullptr;
            QTRY_VERIFY((told = bar("confirmModalBar")) != nullptr && told != asked);
            QVERIFY(told->property("text").toString().contains(QDir(downloads.path()).filePath("report.csv")));
            delete told;
        } else {
            QTest::qWait(1500);
            QCOMPARE(saved(), QStringList());
            QCOMPARE(held(), QStringList());
            QVERIFY(!bar("confirmModalBar") || bar("confirmModalBar") == asked);
        }
        QCOMPARE(server.requests().size(), 1);
        delete opened;
    }

    // Without the web engine the bar offers the system's browser, which gets
    // the page's address through the URL handler.
    void dashboardOpensInBrowserWithoutWebView()
    {
        MissingWebView interceptor;
        // The engine keeps the web view's component once made.
        m_view->clearComponentCache();
        m_view->setUrlInterceptor(&interceptor);
        auto restore = qScopeGuard([this] {
            m_view->setUrlInterceptor(nullptr);
            m_view->clearComponentCache();
        });
        Generic generic(E::Dashboard, QJsonObject{{"title", "Reports"}, {"url", "https://127.0.0.1:9/board"}});
        generic.control->updateConfigState(true, 999);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DBWebEngineView"));
        qobject_cast<Controls::DashboardControl *>(generic.control.get())->tap('S');
        QPointer<QQuickItem> opened = bar("DashboardBar");
        QVERIFY(opened);
        QTRY_VERIFY(opened->property("fallback").toBool());
        auto *offer = opened->findChild<QQuickItem *>("openInBrowser");
        QVERIFY(offer && offer->isVisible());
        QVERIFY(m_urls.urls.isEmpty());
        QMetaObject::invokeMethod(opened, "openInBrowser");
        QCOMPARE(m_urls.urls, QList<QUrl>{QUrl("https://127.0.0.1:9/board")});
        delete opened;
    }

    // A portal without URL moves the scene within the project; with the
    // project's URL it asks the session at once; a reported URL is
    // confirmed first.
    void portal()
    {
        SceneFixture::Scene scene;
        m_root->setProject(scene.project(), SceneFixture::Hall);
        QCOMPARE(m_root->currentLocId(), int(SceneFixture::Hall));
        QSignalSpy jumps(m_view->session(), &Logic::LKiroUISession::gotoProject);
        {
            Generic known(E::Portal, QJsonObject{{"locationID", int(SceneFixture::Room)}});
            known.control->updateConfigState(true, 999);
            known.control->tap('S');
            QCOMPARE(m_root->currentLocId(), int(SceneFixture::Room));
            Generic unknown(E::Portal, QJsonObject{{"locationID", 77}});
            unknown.control->tap('S');
            QCOMPARE(m_root->currentLocId(), int(SceneFixture::Room));
        }
        // URLs the session's rule ignores, so that nothing is loaded.
        const QUrl target("https://127.0.0.1:9/project");
        Generic project(E::Portal, QJsonObject{{"locationID", 5}, {"url", target.toString()}});
        project.control->tap('S');
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.at(0).at(0).toUrl(), target);
        QCOMPARE(jumps.at(0).at(1).toInt(), 5);
        QCOMPARE(jumps.at(0).at(2).toInt(), int(SceneFixture::Room));

        const QUrl reported("https://user:secret@127.0.0.1:9/other");
        project.state<QUrl>(C::Portal_Url, reported);
        project.control->tap('S');
        QCOMPARE(jumps.count(), 1);
        QQuickItem *confirm = bar("confirmModalBar");
        QVERIFY(confirm);
        const QString message = confirm->property("message").toString();
        QVERIFY2(message.contains("127.0.0.1") && !message.contains("secret"), qPrintable(message));
        QMetaObject::invokeMethod(confirm, "accepted");
        QCOMPARE(jumps.count(), 2);
        QCOMPARE(jumps.at(1).at(0).toUrl(), reported);
        delete confirm;
        m_root->setProject(nullptr, -1);
        QTest::qWait(0);
    }

    // Every editor tap writes the banner form under "Banner1".
    void editorWritesBanner()
    {
        Generic generic(E::Editor);
        generic.control->updateConfigState(true, 999);
        generic.control->tap('S');
        QCOMPARE(generic.as<Entities::EditorObject>()->target(), QString("Banner1"));
        QCOMPARE(traffic(generic.manager),
                 QStringList{QString("set %1/Banner1 {\"action\":\"Banner Changed\",\"banner\":true,"
                                     "\"comment\":\"Banner!!!!\"}")
                                 .arg(C::Editor_Forms)});
        // The indicator's tap only logs.
        Generic indicator(E::Indicator);
        QTest::ignoreMessage(QtDebugMsg, "Generic/IndicatorControl is clicked");
        indicator.control->tap('S');
        QVERIFY(indicator.manager.sent.isEmpty());
    }

    // The text labels: when they show and what they say.
    void selectorLabel()
    {
        Generic generic(E::Selector, officeModes);
        auto label = showLabel<SelectorLabelControl>(generic);
        QVERIFY(!label->item());
        state(Bam::SubgineryType::Generics)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QVERIFY(label->item());
        QCOMPARE(itemText(*label, "value"), QString("id:%1").arg(genericId));
        QCOMPARE(itemText(*label, "optional"), QString());
        generic.state<QString>(C::Selector_Mode, QStringLiteral("nothing"));
        QCOMPARE(itemText(*label, "optional"), QString());
        generic.state<QString>(C::Selector_Mode, QStringLiteral("meeting"));
        QCOMPARE(itemText(*label, "optional"), QString("meeting"));
        QCOMPARE(label->item()->property("optionalColor").value<QColor>(), genericsColour());
        generic.state<QString>(C::Selector_Mode, QStringLiteral("work"));
        QCOMPARE(itemText(*label, "optional"), QString("Work"));
        QCOMPARE(label->item()->property("optionalColor").value<QColor>(), QColor("#1e88e5"));
        // Text from the controller is escaped.
        generic.state<QString>(C::Selector_Title, QStringLiteral("<b>Mode</b>"));
        label->updateContent();
        QCOMPARE(itemText(*label, "value"), QString("&lt;b&gt;Mode&lt;/b&gt;"));
    }

    void buttonLabel()
    {
        Generic generic(E::Button, QJsonObject{{"on", QJsonObject{{"title", ""}}}});
        state(Bam::SubgineryType::Generics)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        auto label = showLabel<ButtonLabelControl>(generic);
        QVERIFY(label->item());
        QCOMPARE(itemText(*label, "value"), QString());
        generic.state<bool>(C::Button_On, true);
        QCOMPARE(itemText(*label, "optional"), Langpack::textOf("genericsEngineryButtonOn"));
        generic.state<bool>(C::Button_On, false);
        QCOMPARE(itemText(*label, "optional"), Langpack::textOf("genericsEngineryButtonOff"));
    }

    // Shown while the subginery is alone, else exactly in full-screen mode;
    // never with hideLabel; never under Unknown.
    void labelVisibility_data()
    {
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("shown");
        const QJsonObject hidden{{"hideLabel", true}};
        QTest::newRow("alone") << QJsonObject() << true << false << true;
        QTest::newRow("not alone") << QJsonObject() << false << false << false;
        QTest::newRow("not alone, full screen") << QJsonObject() << false << true << true;
        QTest::newRow("hidden, alone, full screen") << hidden << true << true << false;
        QTest::newRow("unknown subginery") << QJsonObject{{"subgineryType", "Unknown"}} << true << true << false;
        QTest::newRow("climate alone") << QJsonObject{{"subgineryType", "Climate"}} << true << false << true;
    }
    void labelVisibility()
    {
        QFETCH(QJsonObject, attributes);
        QFETCH(bool, alone);
        QFETCH(bool, fullScreen);
        QFETCH(bool, shown);
        Generic generic(E::Regulator, attributes);
        const unsigned group = unsigned(generic.control->group());
        if (group < 16)
            state(Bam::SubgineryType::Enum(group))->setStateAndVisible(alone ? SubgineryState::MONOPOLY
                                                                             : SubgineryState::EXPANDED,
                                                                       true);
        if (group >= 16)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no subginery state"));
        auto label = showLabel<RegulatorLabelControl>(generic);
        generic.generics()->setFullScreenMode(fullScreen);
        QCOMPARE(bool(label->item()), shown);
        if (shown && !alone) {
            generic.generics()->setFullScreenMode(false);
            QVERIFY(!label->item());
        }
        if (shown && attributes.contains("subgineryType")) {
            generic.state<double>(C::Regulator_Level, 21.5);
            QCOMPARE(itemText(*label, "optional"), QString("21.5"));
            QCOMPARE(label->item()->property("optionalColor").value<QColor>(),
                     skin().getColorBySubginery(int(Bam::SubgineryType::Climate)));
        }
    }

    // The indicator's rows: labelable metrics, numbers with two decimals,
    // names for untitled metrics, the symbol's colour; ignoreLabelable
    // refreshes; a surfaces report recolours.
    void indicatorLabel()
    {
        Generic generic(E::Indicator, powerMonitor);
        state(Bam::SubgineryType::Generics)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        auto label = showLabel<IndicatorLabelControl>(generic);
        QVERIFY(label->item());
        const auto metric = [&](const QString &name, const QJsonValue &value) {
            deliver(generic.manager, valueItem<QJsonValue>(Zenkot::Action::state, genericId, C::Indicator_Metrics,
                                                           value, name));
        };
        metric("power", 3);
        metric("energy", 12.345);
        metric("state", QStringLiteral("Normal"));
        const auto rows = [&] {
            QStringList list;
            for (const QJsonValue row : label->properties()) {
                const QJsonObject o = row.toObject();
                list << QStringLiteral("%1=%2 %3 %4")
                            .arg(o.value("title").toString(), o.value("value").toVariant().toString(),
                                 o.value("units").toString(),
                                 QColor(o.value("color").toString()).name(QColor::HexArgb));
            }
            return list;
        };
        const QString symbol = generic.fill('S').name(QColor::HexArgb);
        QCOMPARE(rows(), (QStringList{"Power=3.00 W " + symbol, "state=Normal  #ff00ff00"}));
        QCOMPARE(label->caption(), QString("Power monitor"));
        m_options->setIgnoreLabelable(true);
        QCOMPARE(rows().size(), 3);
        QCOMPARE(rows().at(1), "Energy=12.35 kWh " + symbol);
        generic.report(C::Indicator_Surfaces, 'S', new QColor("#ff0000ff"));
        QCOMPARE(label->color(), QColor("#ff0000ff"));
        QCOMPARE(rows().at(0), QString("Power=3.00 W #ff0000ff"));
    }

    // A tap on the indicator's label opens its charts; no assistants, nothing.
    void indicatorCharts()
    {
        QCOMPARE(IndicatorLabelControl::chartParameter("Temperature", QString::fromUtf8("°C")),
                 QString::fromUtf8("Temperature, °C"));
        QCOMPARE(IndicatorLabelControl::chartParameter("", QString::fromUtf8("°C")), QString::fromUtf8("°C"));
        QCOMPARE(IndicatorLabelControl::chartParameter("Power", ""), QString("Power"));
        QCOMPARE(IndicatorLabelControl::chartParameter("", ""), QString());
        state(Bam::SubgineryType::Generics)->setStateAndVisible(SubgineryState::MONOPOLY, true);
        {
            QJsonObject untrended = powerMonitor;
            untrended.insert("metrics", QJsonArray{QJsonObject{{"name", "power"}}});
            Generic generic(E::Indicator, untrended);
            auto label = showLabel<IndicatorLabelControl>(generic);
            QMetaObject::invokeMethod(label->item(), "clicked");
            QVERIFY(!bar("dynamicGraphsModalBar"));
        }
        Generic generic(E::Indicator, powerMonitor);
        auto label = showLabel<IndicatorLabelControl>(generic);
        QVERIFY(label->item());
        QMetaObject::invokeMethod(label->item(), "clicked");
        QQuickItem *graphs = bar("dynamicGraphsModalBar");
        QVERIFY(graphs);
        QCOMPARE(graphs->property("captionPrefix").toString(), generic.object->name());
        QVariant owners = graphs->property("chartDSOwners");
        if (owners.userType() == qMetaTypeId<QJSValue>())
            owners = owners.value<QJSValue>().toVariant();
        QCOMPARE(owners.toList().size(), 1);
        delete graphs;
    }
};

int main(int argc, char **argv)
{
    TestSupport::keepOffSoundServers();
    // The dashboard bar's web view: a shared GL context, no sandbox (the
    // tests may run as root).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestGenericsScene test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_genericsscene.moc"
