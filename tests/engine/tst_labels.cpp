// Labels over the scene: the label item, the label components per engine,
// the labels area over the fixture building (which equipment gets a label,
// when its item exists, where it goes, what it costs its equipment) and the
// text, list and params kind bases with label kinds of the test's own, in
// the real QML components; then the balloons drawn over the fixture on the
// Xvfb display.
#include "scenefixture.h"

#include "engine/ferloui.h"
#include "engine/mnemo/labelcomponents.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelkinds.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/mnemoprivate.h"
#include "engine/qmltypes.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/skin.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include <QQmlContext>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::Arrangement;
using TestSupport::MessageCapture;

namespace {

// Sends the coworking label's file nowhere: the kind whose component fails.
class MissingCoworkingLabel : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("CoworkingResLabel.qml")))
            return QUrl(QStringLiteral("qrc:/Classic/Nowhere/CoworkingResLabel.qml"));
        return url;
    }
};

// A label kind of the test: subscribes its equipment and follows its state
// while the item exists, and counts what the framework asks of it.
template<typename Base>
class TestLabel : public Base
{
public:
    TestLabel(QObject *parent, MnemoControl *control)
        : TestLabel(parent, control, control ? unsigned(control->group()) : 16u)
    {
    }
    TestLabel(QObject *parent, MnemoControl *control, unsigned subginery)
        : Base(parent, control, subginery)
        , equipment(control ? control->equipment() : nullptr)
    {
    }

    void rebind() override
    {
        ++rebinds;
        if (this->item() && !subscribed && equipment) {
            equipment->subscribe();
            subscribed = true;
            connection = QObject::connect(equipment, &EngineryShell::stateChanged, [this] { fill(); });
            fill();
        } else if (!this->item() && subscribed) {
            QObject::disconnect(connection);
            if (equipment)
                equipment->unsubscribe();
            subscribed = false;
        }
    }
    bool wantsLabel() override { return want; }
    void updateContent() override
    {
        ++contents;
        fill();
    }
    virtual void fill() = 0;

    QPointer<EngineryShell> equipment;
    QMetaObject::Connection connection;
    bool subscribed = false;
    bool want = true;
    int rebinds = 0;
    int contents = 0;
};

// The equipment's name (outside text) over a temperature.
class TestTextLabel : public TestLabel<MnemoTextLabelControl>
{
public:
    using TestLabel::TestLabel;
    void fill() override { setValueAndOptional(escaped(line), temperatureMarkup(celsius)); }
    QString line = QStringLiteral("Name");
    double celsius = 21.5;
};

struct Row
{
    QString name, value, state;
};

class TestListLabel : public TestLabel<MnemoListLabelControl>
{
public:
    using TestLabel::TestLabel;
    void fill() override
    {
        clearRows();
        for (const Row &row : rows)
            addRow(row.name, row.value, row.state);
        commit();
    }
    QVector<Row> rows{{"Temperature", "21.5", "good"}, {"Humidity", "40", "bad"}, {"Mode", "<b>x</b>", ""}};
};

class TestParamsLabel : public TestLabel<MnemoParamsLabelControl>
{
public:
    using TestLabel::TestLabel;
    void fill() override
    {
        clearRows();
        addRow("Position", 40, "%", Qt::green);
        addRow("Angle", QStringLiteral("<i>15</i>"), "deg", QColor(255, 0, 0));
        commit();
    }
};

// Every label class of the table as a test kind: text, except the climate
// label (list) and the shading label (params).
MnemoLabelControlCreators labelCreators()
{
    MnemoLabelControlCreators creators;
    for (int type = -1; type <= 71; ++type) {
        const QString name = mnemoLabelControlClass(Bam::EngineryType::Enum(type));
        if (!name.isEmpty())
            creators.labels.insert(name, MnemoLabelControlCreators::label<TestTextLabel>());
    }
    creators.labels.insert("ClimateLabelControl", MnemoLabelControlCreators::label<TestListLabel>());
    creators.labels.insert("ShadingLabelControl", MnemoLabelControlCreators::label<TestParamsLabel>());
    return creators;
}

QQuickItem *child(QObject *root, const char *name)
{
    return root ? root->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

// The delegates of a label's repeater, top to bottom.
QList<QQuickItem *> rowsOf(QQuickItem *label)
{
    QList<QQuickItem *> rows;
    QList<QQuickItem *> pending{label};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QLatin1String("row"))
            rows.append(item);
        pending += item->childItems();
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return rows;
}

// Text.StyledText; Text.PlainText is Qt::PlainText.
constexpr int styledText = 4;

// Darkness of a pixel, 0..765.
int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The item and the components.
    void labelLayout();
    void contentItemWrites();
    void componentsPerEngine();
    // The area.
    void labelClasses_data();
    void labelClasses();
    void labelControlsBuilt();
    void wanted_data();
    void wanted();
    void positions();
    void edges_data();
    void edges();
    void subscriptionsBalance();
    void languageRefillsShownOnly();
    void failingComponent();
    // The kind bases.
    void textLabel_data();
    void textLabel();
    void listLabel();
    void paramsLabel();
    // On screen.
    void balloonsDrawn();

private:
    std::unique_ptr<Mnemo> makeScene(const QSizeF &size = QSizeF(800, 600));
    MnemoLabelsArea *addArea(Mnemo *scene, QQmlEngine *engine = nullptr);
    // In a window when asked: positioners lay out only there.
    void showFixture(bool inWindow = false);
    // Lets the window lay its items out.
    void settle();
    // The fixture moved to the room, its labels in sight.
    void showRoom();
    MnemoLabelControl *labelOf(int devId) const;
    template<typename T>
    T *labelAs(int devId) const
    {
        return dynamic_cast<T *>(labelOf(devId));
    }
    QVector<int> shown() const;

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<FerloUI> m_ui;
    std::unique_ptr<Logic::Skin> m_skin;
    MissingCoworkingLabel m_missingCoworkingLabel;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Mnemo> m_mnemo;
    MnemoLabelsArea *m_area = nullptr;
};

void TestLabels::initTestCase()
{
    Engine::linkQmlModule();
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_session = std::make_unique<System::SessionSettings>();
    m_root = std::make_unique<RootUIControl>();
    m_ui = std::make_unique<FerloUI>();
    m_skin = std::make_unique<Logic::Skin>();
    m_skin->setProperty("settingsMain", QColor(Qt::white));
    m_skin->setProperty("goodState", QColor("#00AE06"));
    m_skin->setProperty("badState", QColor("#FF0009"));
    m_ui->calculate(1280, 800);
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->setUrlInterceptor(&m_missingCoworkingLabel);
    m_engine->rootContext()->setContextProperty("ui", m_ui.get());
    m_engine->rootContext()->setContextProperty("Skin", m_skin.get());
    MessageCapture quiet;
    m_scene = std::make_unique<Scene>();
    const QSharedDataPointer<Bam::Root> fixture = projectRoot();
    MnemoPrivate::setDocumentSource([fixture](const Logic::Entities::Project *) { return fixture; });
}

void TestLabels::init()
{
    m_options->setMnemoAnimated(false);
    m_options->setBaloonScale(100);
    m_options->setLabelsOnAllLevels(false);
    // Numbers follow the default locale: the tests fix it.
    QLocale::setDefault(QLocale::c());
}

void TestLabels::cleanup()
{
    m_area = nullptr;
    m_mnemo.reset();
    m_window.reset();
    m_root->setProject(nullptr, -1);
    for (SubgineryState *state : m_root->subgStates())
        state->reset();
    QLocale::setDefault(QLocale::c());
}

void TestLabels::cleanupTestCase()
{
    MnemoPrivate::setDocumentSource(nullptr);
    m_mnemo.reset();
    m_engine.reset();
    m_root.reset();
    m_scene.reset();
}

std::unique_ptr<Mnemo> TestLabels::makeScene(const QSizeF &size)
{
    return SceneFixture::makeSceneItem(size, m_root.get());
}

// As main.qml declares it: inside the scene, filling it.
MnemoLabelsArea *TestLabels::addArea(Mnemo *scene, QQmlEngine *engine)
{
    auto *area = new MnemoLabelsArea(scene);
    area->setLabelCreators(labelCreators());
    area->setSize(scene->size());
    QQmlEngine::setContextForObject(area, (engine ? engine : m_engine.get())->rootContext());
    static_cast<QQmlParserStatus *>(area)->classBegin();
    static_cast<QQmlParserStatus *>(area)->componentComplete();
    return area;
}

void TestLabels::showFixture(bool inWindow)
{
    MessageCapture quiet;
    m_mnemo = makeScene();
    m_mnemo->setInnerBounds(QVector4D(0, 0, 800, 0));
    if (inWindow) {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        m_mnemo->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    m_area = addArea(m_mnemo.get());
    m_root->setProject(m_scene->project(), Hall);
    QTRY_COMPARE(m_mnemo->models().size(), size_t(2));
    QTRY_VERIFY(m_mnemo->currentLocationId() == Hall && !m_mnemo->animator()->running());
    m_mnemo->calcLVis();
}

void TestLabels::settle()
{
    if (m_window)
        m_window->grabWindow();
}

void TestLabels::showRoom()
{
    m_root->setCurrentLocId(Room);
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));
    m_mnemo->findControl(Temperature)->model()->setVisibility(1.0f);
    m_mnemo->calcLVis();
    QVERIFY(labelOf(Temperature)->item() && labelOf(Temperature)->item()->isVisible());
    QVERIFY(labelOf(Blind)->item() && labelOf(Blind)->item()->isVisible());
}

MnemoLabelControl *TestLabels::labelOf(int devId) const
{
    for (MnemoLabelControl *label : m_area->labelControls()) {
        if (label->control() && label->control()->devId() == devId)
            return label;
    }
    return nullptr;
}

QVector<int> TestLabels::shown() const
{
    QVector<int> ids;
    for (MnemoLabelControl *label : m_area->labelControls()) {
        if (label->item())
            ids.append(label->control()->devId());
    }
    return ids;
}

// The content sits c/4 from the left and 3c/8 above the origin; the label
// is c/2 wider than its content and follows its size; a QML binding on the
// width gives way.
void TestLabels::labelLayout()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick 2.15\nimport Ferlo 1.0\n"
                      "MnemoLabel { property real given: 7; width: given\n"
                      "             contentItem: Rectangle { width: 50; height: 20 } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *label = qobject_cast<MnemoLabel *>(object.get());
    QVERIFY(label);
    const qreal c = m_ui->c();
    QVERIFY(c > 0);
    QQuickItem *content = label->contentItem();
    QCOMPARE(content->parent(), label);
    QCOMPARE(content->parentItem(), label);
    QCOMPARE(content->x(), c / 4);
    QCOMPARE(content->y(), -20 - 3 * c / 8);
    content->setSize(QSizeF(80, 30));
    QCOMPARE(label->width(), 80 + c / 2);
    QCOMPARE(content->y(), -30 - 3 * c / 8);
    label->setProperty("given", 9);
    QCOMPARE(label->width(), 80 + c / 2);
}

void TestLabels::contentItemWrites()
{
    MnemoLabel label;
    QSignalSpy changed(&label, &MnemoLabel::contentItemChanged);
    label.setContentItem(nullptr);
    QCOMPARE(changed.count(), 0);
    auto *first = new QQuickItem;
    label.setContentItem(first);
    QCOMPARE(changed.count(), 1);
    label.setContentItem(first);
    QCOMPARE(changed.count(), 1);
    // The old item no longer drives the layout.
    auto *second = new QQuickItem;
    label.setContentItem(second);
    QCOMPARE(changed.count(), 2);
    const qreal width = label.width();
    first->setWidth(500);
    QCOMPARE(label.width(), width);
    label.setContentItem(nullptr);
    QCOMPARE(changed.count(), 3);
    QVERIFY(!label.contentItem());

    QSignalSpy fill(&label, &MnemoLabel::fillColorChanged);
    label.setFillColor(QColor("#80000000"));
    label.setFillColor(QColor("#80000000"));
    QCOMPARE(fill.count(), 1);
}

// Components are per engine and counted by its areas: a second area and
// the end of the first leave the components to the one still there.
void TestLabels::componentsPerEngine()
{
    QQmlEngine other;
    other.rootContext()->setContextProperty("ui", m_ui.get());
    showFixture();
    QCOMPARE(LabelComponents::users(m_engine.get()), 1);
    MnemoLabelsArea *second = addArea(m_mnemo.get());
    MnemoLabelsArea *third = addArea(m_mnemo.get(), &other);
    QCOMPARE(LabelComponents::users(m_engine.get()), 2);
    QCOMPARE(LabelComponents::users(&other), 1);
    delete second;
    delete third;
    QCOMPARE(LabelComponents::users(m_engine.get()), 1);
    QCOMPARE(LabelComponents::users(&other), 0);
    m_area->modelsChanged();
    m_mnemo->setCurrentLocation(Hall);
    QCOMPARE(shown(), (QVector<int>{Light1, Light2, Indicator}));
    MnemoLabel *made = LabelComponents::create(m_engine.get(), int(LabelKind::Text));
    QVERIFY(made);
    LabelComponents::release(int(LabelKind::Text), made);
    QVERIFY(!LabelComponents::create(&other, int(LabelKind::Text)));
    QVERIFY(!LabelComponents::create(m_engine.get(), 4));
    m_mnemo.reset();
    QCOMPARE(LabelComponents::users(m_engine.get()), 0);
}

void TestLabels::labelClasses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");
    QTest::newRow("switching light") << 0 << "LightingLabelControl";
    QTest::newRow("emergency unit") << 9 << "LightingLabelControl";
    QTest::newRow("dynamic light") << 5 << "";
    QTest::newRow("presence sensor") << 7 << "SensorLabelControl";
    QTest::newRow("lighting area") << 8 << "LightAreaLabelControl";
    QTest::newRow("door") << 10 << "";
    QTest::newRow("pool") << 14 << "";
    QTest::newRow("waste water meter") << 17 << "WaterLabelControl";
    QTest::newRow("temperature sensor") << 18 << "ClimateLabelControl";
    QTest::newRow("thermoregulator") << 19 << "";
    QTest::newRow("motion sensor") << 31 << "";
    QTest::newRow("blind") << 34 << "ShadingLabelControl";
    QTest::newRow("screen") << 35 << "";
    QTest::newRow("meeting room") << 36 << "CoworkingLabelControl";
    QTest::newRow("workplace") << 37 << "";
    QTest::newRow("ventilation unit") << 38 << "VentilationUnitLabelControl";
    QTest::newRow("electric air heater") << 39 << "AirLabelControl";
    QTest::newRow("capillary thermostat") << 61 << "AirLabelControl";
    QTest::newRow("inflow air pipe") << 62 << "";
    QTest::newRow("outflow air pipe") << 63 << "";
    QTest::newRow("dashboard") << 64 << "DashboardLabelControl";
    QTest::newRow("indicator") << 68 << "IndicatorLabelControl";
    QTest::newRow("regulator") << 69 << "RegulatorLabelControl";
    QTest::newRow("editor") << 70 << "";
    QTest::newRow("unknown") << -1 << "";
    QTest::newRow("past the table") << 71 << "";
}

void TestLabels::labelClasses()
{
    QFETCH(int, type);
    QFETCH(QString, className);
    QCOMPARE(mnemoLabelControlClass(Bam::EngineryType::Enum(type)), className);
}

// One label control per anchored control whose type has a label class, in
// model and control order: not the lighting area (no anchor) nor the fire
// sensor (no class). A new set yields no items until the location is
// entered again.
void TestLabels::labelControlsBuilt()
{
    showFixture();
    QVector<int> ids;
    for (MnemoLabelControl *label : m_area->labelControls()) {
        QCOMPARE(label->parent(), m_area);
        ids.append(label->control()->devId());
    }
    QCOMPARE(ids, (QVector<int>{Light1, Light2, Indicator, Temperature, Blind}));
    QCOMPARE(labelOf(Light1)->kind(), int(LabelKind::Text));
    QCOMPARE(labelOf(Temperature)->kind(), int(LabelKind::List));
    QCOMPARE(labelOf(Blind)->kind(), int(LabelKind::Params));
    QCOMPARE(labelOf(Light1)->subginery(), unsigned(Bam::SubgineryType::Lighting));
    // The hall's labels are shown; the room's are not placed.
    QCOMPARE(shown(), (QVector<int>{Light1, Light2, Indicator}));
    MnemoLabel *item = labelOf(Light1)->item();
    QCOMPARE(item->parentItem(), m_area);
    QVERIFY(!item->parent());

    m_area->modelsChanged();
    QCOMPARE(m_area->labelControls().size(), size_t(5));
    QVERIFY(shown().isEmpty());
    for (MnemoLabelControl *label : m_area->labelControls())
        QVERIFY(!label->presented());
    m_options->setLabelsOnAllLevels(true); // a trigger, yet nothing is presented
    QVERIFY(shown().isEmpty());
    QVERIFY(m_area->childItems().isEmpty());
    m_mnemo->setCurrentLocation(Hall);
    QCOMPARE(shown(), (QVector<int>{Light1, Light2, Indicator}));

    // The room shows its own.
    m_root->setCurrentLocId(Room);
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));
    QCOMPARE(shown(), (QVector<int>{Temperature, Blind}));
}

void TestLabels::wanted_data()
{
    QTest::addColumn<QVector<int>>("highlight");
    QTest::addColumn<bool>("allLevels");
    QTest::addColumn<bool>("lightInactive");
    QTest::addColumn<bool>("lightDeclines");
    QTest::addColumn<QVector<int>>("expected");
    const QVector<int> all{Light1, Light2, Indicator};
    QTest::newRow("plain") << QVector<int>{} << false << false << false << all;
    QTest::newRow("highlight one") << QVector<int>{Light2} << false << false << false << QVector<int>{Light2};
    QTest::newRow("highlight another device") << QVector<int>{Fire} << false << false << false << QVector<int>{};
    QTest::newRow("inactive") << QVector<int>{} << false << true << false << QVector<int>{Light2, Indicator};
    QTest::newRow("inactive, all levels") << QVector<int>{} << true << true << false << all;
    QTest::newRow("class declines") << QVector<int>{} << true << false << true << QVector<int>{Light2, Indicator};
}

// Highlighted devices only, active controls unless labels show on all
// levels, and the class's own condition.
void TestLabels::wanted()
{
    QFETCH(QVector<int>, highlight);
    QFETCH(bool, allLevels);
    QFETCH(bool, lightInactive);
    QFETCH(bool, lightDeclines);
    QFETCH(QVector<int>, expected);
    showFixture();
    if (lightInactive)
        m_mnemo->findControl(Light1)->setActive(false);
    labelAs<TestTextLabel>(Light1)->want = !lightDeclines;
    m_options->setLabelsOnAllLevels(allLevels);
    m_mnemo->setHighlightControls(QSet<qint32>(highlight.begin(), highlight.end()));
    for (MnemoLabelControl *label : m_area->labelControls())
        label->updateLabel();
    QCOMPARE(shown(), expected);
    // And back.
    labelAs<TestTextLabel>(Light1)->want = true;
    m_mnemo->findControl(Light1)->setActive(true);
    m_mnemo->setHighlightControls({});
    m_options->setLabelsOnAllLevels(!allLevels);
    QCOMPARE(shown(), (QVector<int>{Light1, Light2, Indicator}));
}

// Each shown label sits on its anchor's projection, nearer ones above, at
// the balloon scale; labels of a model not fully visible and labels the
// walls hide are hidden.
void TestLabels::positions()
{
    showFixture();
    MnemoLabel *item = labelOf(Light1)->item();
    const QVector3D screen = m_mnemo->labelToScreen(GroundFloor, Light1);
    QVERIFY(item->isVisible());
    QCOMPARE(float(item->x()), screen.x());
    QCOMPARE(float(item->y()), screen.y());
    QCOMPARE(float(item->z()), 1 - screen.z());
    QCOMPARE(item->scale(), 1.0);

    m_options->setBaloonScale(150);
    for (MnemoLabelControl *label : m_area->labelControls()) {
        if (label->item())
            QCOMPARE(label->item()->scale(), 1.5);
    }

    // The camera moves: the labels follow.
    Arrangement moved = m_mnemo->currentArrangement();
    moved.viewBox.position += QVector3D(100, 0, 0);
    moved.viewBox.center += QVector3D(100, 0, 0);
    m_mnemo->applyArrangement(moved);
    const QVector3D after = m_mnemo->labelToScreen(GroundFloor, Light1);
    QVERIFY(qAbs(after.x() - screen.x()) > 10);
    QCOMPARE(float(item->x()), after.x());

    MnemoModel *model = m_mnemo->findControl(Light1)->model();
    model->setVisibility(0.5f);
    m_area->updatePositions();
    QVERIFY(!item->isVisible());
    QVERIFY(!labelOf(Indicator)->item()->isVisible());
    model->setVisibility(1.0f);
    m_area->updatePositions();
    QVERIFY(item->isVisible());

    m_mnemo->findControl(Light1)->setAnchorUnobstructed(false);
    m_area->updatePositions();
    QVERIFY(!item->isVisible());
    QVERIFY(labelOf(Light2)->item()->isVisible());

    // Behind the eye, where the projection mirrors it into the picture.
    MnemoControl *control = m_mnemo->findControl(Light2);
    const QVector3D eye = m_mnemo->currentArrangement().viewBox.position;
    const QVector3D ahead = control->anchor().position - eye;
    control->setAnchor(eye - ahead);
    control->setAnchorUnobstructed(true); // no wall to hide it
    const QVector4D clip = m_mnemo->projectionMatrix() * m_mnemo->viewMatrix() * QVector4D(control->anchor().position, 1);
    QVERIFY(clip.w() < 0);
    const QVector3D mirrored = clip.toVector3D() / clip.w();
    QVERIFY(qAbs(mirrored.x()) < 1 && qAbs(mirrored.y()) < 1);
    m_area->updatePositions();
    QVERIFY(!labelOf(Light2)->item()->isVisible());
}

void TestLabels::edges_data()
{
    QTest::addColumn<QPointF>("ndc");
    QTest::addColumn<bool>("visible");
    QTest::newRow("inside") << QPointF(0.2, -0.3) << true;
    QTest::newRow("left edge") << QPointF(-1.0001, 0) << false;
    QTest::newRow("inside left") << QPointF(-0.999, 0) << true;
    QTest::newRow("right edge") << QPointF(1.0001, 0) << false;
    QTest::newRow("inside right") << QPointF(0.999, 0) << true;
    QTest::newRow("bottom edge") << QPointF(0, -1.0001) << false;
    QTest::newRow("inside bottom") << QPointF(0, -0.999) << true;
    QTest::newRow("top edge") << QPointF(0, 1.0001) << false;
}

// A label at or past an edge of the area is hidden.
void TestLabels::edges()
{
    QFETCH(QPointF, ndc);
    QFETCH(bool, visible);
    showFixture();
    MnemoControl *control = m_mnemo->findControl(Light1);
    const QVector3D depth = (m_mnemo->projectionMatrix() * m_mnemo->viewMatrix()).map(control->anchor().position);
    const QMatrix4x4 inverse = (m_mnemo->projectionMatrix() * m_mnemo->viewMatrix()).inverted();
    control->setAnchor(inverse.map(QVector3D(float(ndc.x()), float(ndc.y()), depth.z())));
    control->setAnchorUnobstructed(true); // no wall to hide it
    m_area->updatePositions();
    QCOMPARE(labelOf(Light1)->item()->isVisible(), visible);
}

// What a shown label subscribes it gives back when it hides, when the models
// are rebuilt, when the area goes and when the scene goes.
void TestLabels::subscriptionsBalance()
{
    showFixture();
    EngineryShell *light = m_scene->enginery(Light1);
    EngineryShell *sensor = m_scene->enginery(Temperature);
    auto *label = labelAs<TestTextLabel>(Light1);
    QVERIFY(label->subscribed);
    const int shownCount = light->useCount();
    const int hiddenCount = sensor->useCount();

    m_mnemo->setHighlightControls({Light2});
    QVERIFY(!label->item());
    QCOMPARE(light->useCount(), shownCount - 1);
    QCOMPARE(label->rebinds, 2);
    m_mnemo->setHighlightControls({});
    QCOMPARE(light->useCount(), shownCount);
    // Rebinding only when the item comes or goes.
    m_options->setLabelsOnAllLevels(true);
    QCOMPARE(label->rebinds, 3);

    m_root->setCurrentLocId(Room);
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));
    QCOMPARE(light->useCount(), shownCount - 1);
    QCOMPARE(sensor->useCount(), hiddenCount + 1);
    // A rebuild releases the shown labels first.
    m_area->modelsChanged();
    QCOMPARE(sensor->useCount(), hiddenCount);
    m_mnemo->setCurrentLocation(Room);
    QCOMPARE(sensor->useCount(), hiddenCount + 1);
    // A new project: the old controls go before the area hears of it.
    {
        MessageCapture quiet;
        m_mnemo->setProject(nullptr);
    }
    QCOMPARE(sensor->useCount(), hiddenCount);
    QVERIFY(m_area->labelControls().empty());
    QVERIFY(m_area->childItems().isEmpty());

    m_root->setProject(nullptr, -1);
    showFixture();
    QCOMPARE(light->useCount(), shownCount);
    delete m_area;
    QCOMPARE(light->useCount(), shownCount - 1);
    m_area = addArea(m_mnemo.get());
    m_area->modelsChanged();
    m_mnemo->setCurrentLocation(Hall);
    QCOMPARE(light->useCount(), shownCount);
    m_mnemo.reset();
    QCOMPARE(light->useCount(), shownCount - 1);
}

void TestLabels::languageRefillsShownOnly()
{
    showFixture();
    auto *shownLabel = labelAs<TestTextLabel>(Light1);
    auto *hiddenLabel = labelAs<TestListLabel>(Temperature);
    const QString before = m_options->language();
    m_options->setLanguage(before == "RU" ? "EN" : "RU");
    QCOMPARE(shownLabel->contents, 1);
    QCOMPARE(hiddenLabel->contents, 0);
    m_options->setLanguage(before);
}

// A kind whose component does not load (the coworking label's file is sent
// nowhere) shows nothing, says so once, and leaves the other labels alone.
void TestLabels::failingComponent()
{
    showFixture();
    // A label control of the coworking kind.
    struct Coworking : MnemoLabelControl
    {
        Coworking(QObject *parent, MnemoControl *control)
            : MnemoLabelControl(parent, control, 0, int(LabelKind::Coworking))
        {
        }
        void rebind() override { ++rebinds; }
        bool wantsLabel() override { return true; }
        void updateContent() override {}
        int rebinds = 0;
    };
    auto *coworking = new Coworking(m_area, m_mnemo->findControl(Light2));
    coworking->setPresented(true);
    MessageCapture capture;
    coworking->updateLabel();
    coworking->updateLabel();
    QVERIFY(!coworking->item());
    QCOMPARE(coworking->rebinds, 0);
    QCOMPARE(capture.countContaining(QtWarningMsg, "CoworkingResLabel.qml"), 1);
    QCOMPARE(shown(), (QVector<int>{Light1, Light2, Indicator}));
    delete coworking;

    // A group outside the sixteen kinds (a generic of group Unknown) is never wanted.
    auto *unknownGroup = new TestTextLabel(m_area, m_mnemo->findControl(Light2), 16);
    QCOMPARE(capture.countContaining(QtWarningMsg, "has no subginery state"), 1);
    unknownGroup->setPresented(true);
    m_options->setLabelsOnAllLevels(true);
    QVERIFY(!unknownGroup->item());
    QCOMPARE(unknownGroup->rebinds, 0);
    delete unknownGroup;
}

void TestLabels::textLabel_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("optional");
    QTest::newRow("markup in a name") << "C" << "<b>Hall & co</b>" << 21.5 << "&lt;b&gt;Hall &amp; co&lt;/b&gt;"
                                      << "<b>+21.5</b>\u00b0C";
    QTest::newRow("line breaks") << "C" << "one\ntwo\r\nthree" << -3.0 << "one<br>two<br>three" << "<b>-3.0</b>\u00b0C";
    QTest::newRow("decimal comma") << "de_DE" << "Ofen" << 1234.56 << "Ofen" << "<b>+1.234,6</b>\u00b0C";
    QTest::newRow("zero") << "C" << "" << 0.0 << "" << "<b>+0.0</b>\u00b0C";
}

// The text kind: outside text escaped, the fixed markup kept, the number in
// the default locale; the item shows the markup as styled text. Setters
// without an item change nothing and are not remembered.
void TestLabels::textLabel()
{
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QFETCH(double, celsius);
    QFETCH(QString, value);
    QFETCH(QString, optional);
    QLocale::setDefault(QLocale(locale));
    showFixture();
    auto *label = labelAs<TestTextLabel>(Light1);
    label->line = line;
    label->celsius = celsius;
    label->fill();
    QCOMPARE(label->item()->property("value").toString(), value);
    QCOMPARE(label->item()->property("optional").toString(), optional);
    QQuickItem *shown = child(label->item(), "value");
    QCOMPARE(shown->property("textFormat").toInt(), styledText);
    QCOMPARE(child(label->item(), "optional")->property("textFormat").toInt(), styledText);
    label->setTextColor(Qt::red);
    QCOMPARE(shown->property("color").value<QColor>(), QColor(Qt::red));
    label->clearText();
    QVERIFY(!child(label->item(), "optional")->isVisible());

    // Without an item.
    m_mnemo->setHighlightControls({Light2});
    QVERIFY(!label->item());
    label->setValue("lost");
    m_mnemo->setHighlightControls({});
    QCOMPARE(label->item()->property("value").toString(), value); // refilled by rebind, not "lost"
}

// The list kind: caption, optional name line, rows coloured by state, all
// plain text; the fixed fields survive clearRows and commit.
void TestLabels::listLabel()
{
    showFixture(true);
    showRoom();
    auto *label = labelAs<TestListLabel>(Temperature);
    QVERIFY(label->item());
    label->setCaption("Room <1>");
    label->setName("Sensor");
    label->setCapColor(Qt::yellow);
    label->fill();
    settle();
    QQuickItem *item = label->item();
    QCOMPARE(child(item, "caption")->property("text").toString(), QString("Room <1>"));
    QCOMPARE(child(item, "caption")->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(child(item, "caption")->property("color").value<QColor>(), QColor(Qt::yellow));
    QVERIFY(child(item, "name")->isVisible());
    QList<QQuickItem *> rows = rowsOf(item);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0]->property("valueText").toString(), QString(" 21.5"));
    QCOMPARE(rows[0]->property("valueColour").value<QColor>(), QColor("#00AE06"));
    QCOMPARE(rows[1]->property("valueColour").value<QColor>(), QColor("#FF0009"));
    QCOMPARE(rows[2]->property("valueColour").value<QColor>(), QColor(Qt::white));
    QCOMPARE(rows[2]->property("valueText").toString(), QString(" <b>x</b>"));
    const qreal nameBottom = child(item, "name")->y() + child(item, "name")->height();
    QCOMPARE(rows[0]->y(), nameBottom);
    // The content is at least as wide as every row needs.
    auto *content = qobject_cast<MnemoLabel *>(item)->contentItem();
    for (QQuickItem *row : rows)
        QVERIFY(content->width() >= row->property("needed").toReal());

    // Without a name the rows start below the caption.
    label->setName(QString());
    label->fill();
    settle();
    rows = rowsOf(item);
    QVERIFY(!child(item, "name")->isVisible());
    QCOMPARE(rows[0]->y(), child(item, "caption")->height());
    // Rows cleared: the caption alone, still "Room <1>".
    label->rows.clear();
    label->fill();
    settle();
    QVERIFY(rowsOf(item).isEmpty());
    QCOMPARE(child(item, "caption")->property("text").toString(), QString("Room <1>"));
    QCOMPARE(label->caption(), QString("Room <1>"));

    // Without an item a commit does nothing; the next item starts from a fill.
    m_mnemo->setHighlightControls({Blind});
    QVERIFY(!label->item());
    label->commit();
    m_mnemo->setHighlightControls({});
    QVERIFY(label->item());
    QCOMPARE(label->item()->property("capColor").value<QColor>(), QColor(Qt::yellow));
}

// The params kind: rows of title, value, units and colour; with an empty
// caption the first row is at the top.
void TestLabels::paramsLabel()
{
    showFixture(true);
    showRoom();
    auto *label = labelAs<TestParamsLabel>(Blind);
    QVERIFY(label->item());
    QQuickItem *item = label->item();
    label->setCaption("Blind");
    label->setColor(Qt::cyan);
    label->fill();
    settle();
    QCOMPARE(child(item, "caption")->property("text").toString(), QString("Blind"));
    QCOMPARE(child(item, "caption")->property("color").value<QColor>(), QColor(Qt::cyan));
    QList<QQuickItem *> rows = rowsOf(item);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->property("valueText").toString(), QString(" 40"));
    QCOMPARE(rows[0]->property("valueColour").value<QColor>(), QColor(Qt::green));
    QCOMPARE(rows[1]->property("valueText").toString(), QString(" <i>15</i>"));
    QCOMPARE(rows[1]->property("valueColour").value<QColor>(), QColor(Qt::red));
    QCOMPARE(label->properties().at(1).toObject().value("color").toString(), QString("#ff0000"));
    QVERIFY(rows[0]->y() > 0);
    label->setCaption(QString());
    label->fill();
    settle();
    rows = rowsOf(item);
    QCOMPARE(rows[0]->y(), 0.0);
}

// The fixture drawn in a window with its labels: each balloon a translucent
// black body with a contour in the skin's main colour over its anchor, and
// it follows the camera.
void TestLabels::balloonsDrawn()
{
    QQuickWindow window;
    window.resize(800, 600);
    QQmlEngine::setContextForObject(window.contentItem(), m_engine->rootContext());
    MessageCapture quiet;
    m_mnemo = makeScene();
    m_mnemo->setParentItem(window.contentItem());
    m_mnemo->setInnerBounds(QVector4D(0, 0, 800, 0));
    m_area = addArea(m_mnemo.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_root->setProject(m_scene->project(), Hall);
    QTRY_COMPARE(m_mnemo->models().size(), size_t(2));
    QTRY_VERIFY(m_mnemo->currentLocationId() == Hall && !m_mnemo->animator()->running());
    m_mnemo->calcLVis();

    MnemoLabel *item = labelOf(Indicator)->item();
    QVERIFY(item && item->isVisible());
    QQuickItem *balloon = nullptr;
    for (QQuickItem *childItem : item->childItems()) {
        if (childItem != item->contentItem())
            balloon = childItem;
    }
    QVERIFY(balloon);
    QTRY_VERIFY(balloon->height() > 10);
    QTRY_COMPARE(balloon->width(), item->contentItem()->width() + m_ui->c() / 2); // after its animation

    const auto grab = [&] {
        window.update();
        QImage image = window.grabWindow();
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage with = grab();
    const QPointF origin = item->mapToScene(QPointF(0, 0));
    const QPointF topLeft = balloon->mapToScene(QPointF(0, 0));
    // Inside the body, left of the content: half-dark compared with the scene alone.
    const QPoint body(qRound(topLeft.x() + m_ui->c() / 8), qRound(origin.y() - balloon->height() / 2));
    item->setVisible(false);
    const QImage without = grab();
    item->setVisible(true);
    const int bare = brightness(without.pixel(body));
    const int shaded = brightness(with.pixel(body));
    QVERIFY2(shaded < bare * 0.65 && shaded > bare * 0.35,
             qPrintable(QStringLiteral("%1 over %2").arg(shaded).arg(bare)));
    // The contour: the top edge in the skin's main colour (white).
    bool contour = false;
    const int middle = qRound(topLeft.x() + balloon->width() / 2);
    for (int y = qRound(topLeft.y()) - 1; y <= qRound(topLeft.y()) + 1; ++y)
        contour = contour || brightness(with.pixel(middle, y)) > 700;
    QVERIFY(contour);

    // The camera moves: the balloon moves with its anchor.
    Arrangement moved = m_mnemo->currentArrangement();
    moved.viewBox.position += QVector3D(150, 0, 0);
    moved.viewBox.center += QVector3D(150, 0, 0);
    m_mnemo->applyArrangement(moved);
    m_mnemo->calcLVis();
    const QPointF movedOrigin = item->mapToScene(QPointF(0, 0));
    QVERIFY(movedOrigin.x() < origin.x() - 20);
    const QImage after = grab();
    const QPoint movedBody(qRound(body.x() + movedOrigin.x() - origin.x()), qRound(body.y() + movedOrigin.y() - origin.y()));
    QVERIFY(brightness(after.pixel(movedBody)) < 0.65 * brightness(without.pixel(movedBody)) ||
            brightness(after.pixel(movedBody)) < 300);
    m_mnemo->setParentItem(nullptr);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLabels)
#include "tst_labels.moc"
