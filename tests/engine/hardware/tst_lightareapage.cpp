// The lighting-area page's control over the program's live area object and a
// recording session: what load asks for, saving by difference in one bundle
// (scenes, buttons and profiles by their own rules), the profile and
// discovery commands, the buttons' names and presets, and the luminosity
// chart on a clock of the test's own (its window while following and while
// browsing, the value axis, the twelve-hour cap); then a save on the
// embedded demo's area answered by its couple in process.
#include "pagetesting.h"

#include "bam/root.h"
#include "engine/controls/hardware/lightareaeqctrl.h"
#include "engine/langpack.h"
#include "engine/qmltypes.h"
#include "engine/shellresources.h"
#include "engine/storedchannelview.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/lighting/lightingareaobject.h"
#include "logic/entities/project.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/units/jifrlsetter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

using namespace HardwareTesting;
using namespace Quor::Ferlo::Logic::HardwareControls;
using Quor::Ferlo::Engine::StoredChannelView;
using Quor::Ferlo::Logic::Entities::LightingAreaObject;
using Quor::Ferlo::Logic::Entities::Project;
using C = Quor::Ferlo::Zenkot::ClassId;

namespace {

constexpr int areaId = 206;
constexpr int wallButtonId = 106;
// Named by the area's recipe, but not among its providers.
constexpr int strayButtonId = 107;
// 2026-03-01 10:00:00 UTC.
constexpr qint64 startMs = 1772359200000;
constexpr qint64 spanMs = LightAreaEqCtrl::chartSpanMs;

QJsonObject ingredientJson(int provider, const char *type, int index)
{
    return QJsonObject{{"id", provider}, {"type", type}, {"index", index}};
}

// The area's enginery record: its push buttons 0 and 1 in the recipe.
QExplicitlySharedDataPointer<Bam::Enginery> areaRecord(const QString &type = QStringLiteral("LightingArea"))
{
    QJsonObject json = entityJson(areaId, type, QStringLiteral("Hall area"));
    json.insert("recipe", QJsonObject{{"type", "Piecemeal"},
                                      {"ingredients", QJsonArray{ingredientJson(wallButtonId, "Button", 0),
                                                                 ingredientJson(strayButtonId, "Button", 1)}}});
    return record<Bam::Enginery>(json);
}

// A lighting area (or an enginery of type) with its wall button's device, on
// the recording session.
struct Area
{
    explicit Area(const QString &type = QStringLiteral("LightingArea"))
        : record(areaRecord(type)), buttonRecord(providerRecord(wallButtonId, P::DaliPushButton))
    {
        button.reset(makeObject(QStringLiteral("JointDali2BtnObject"), *buttonRecord, &session));
        ProviderList providers{button};
        if (type == QLatin1String("LightingArea"))
            object.reset(EntityCreators::global().lightingArea(record.data(), providers, &session, {areaId}, {}));
        else
            object.reset(EntityCreators::global().engineries.value(QStringLiteral("DimmingLightObject"))(
                record.data(), providers, &session));
        session.reset();
    }
    ~Area()
    {
        object.reset();
        button.reset();
        QMutexLocker lock(session.variableManager()->mutex());
        session.variableManager()->clear();
    }
    LightingAreaObject *area() const { return qobject_cast<LightingAreaObject *>(object.data()); }

    PageTesting::BundleRecorder session;
    QExplicitlySharedDataPointer<Bam::Enginery> record;
    QExplicitlySharedDataPointer<Bam::Provider> buttonRecord;
    QSharedPointer<ProviderObject> button;
    QSharedPointer<EngineryShell> object;
};

// The page as LightArea.qml holds it: an editor per name (left out names
// have none), the chart's axes and series, the page's plain properties; its
// clock is the test's.
class AreaPage : public LightAreaEqCtrl
{
public:
    explicit AreaPage(const QStringList &without = {})
    {
        for (const char *name : names()) {
            if (without.contains(QLatin1String(name)))
                continue;
            auto *view = new StoredChannelView;
            view->setObjectName(QLatin1String(name));
            editors.emplace_back(view);
            setProperty(name, QVariant::fromValue<QObject *>(view));
        }
        yAxis.setRange(-0.5, 12.5);
        const std::pair<const char *, QObject *> chart[] = {{"xAxis", &xAxis}, {"yAxis", &yAxis},
                                                             {"lineSeries", &line}, {"validSeries", &valid},
                                                             {"invalidSeries", &invalid}, {"presenceSeries", &presence}};
        for (const auto &[name, object] : chart)
            setProperty(name, QVariant::fromValue(object));
        setClock([this] { return clockMs; });
    }

    void open(const QSharedPointer<EngineryShell> &enginery, bool initialGet = false)
    {
        m_enginery = enginery;
        setInitialGet(initialGet);
        classBegin();
        componentComplete();
    }
    void loadAgain() { EntityCtrl::load(); }
    void setNow() { set(); }
    void cancelNow() { doCancel(); }
    // One sample of the 500 ms timer, that much later.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clockMs += sampleIntervalMs;
            QTimerEvent event(0);
            timerEvent(&event);
        }
    }
    StoredChannelView *editor(const char *name) const
    {
        return qobject_cast<StoredChannelView *>(property(name).value<QObject *>());
    }
    int boundCount() const
    {
        int count = 0;
        for (int i = 0; i < ViewCount; ++i)
            count += boundView(View(i)) ? 1 : 0;
        return count;
    }
    qint64 windowStart() const { return xAxis.min().toMSecsSinceEpoch(); }
    qint64 windowEnd() const { return xAxis.max().toMSecsSinceEpoch(); }
    qint64 first() const { return qint64(line.at(0).x()); }
    qint64 last() const { return qint64(line.at(line.count() - 1).x()); }

    Project *presetsProject() const override { return project; }

    std::vector<std::unique_ptr<StoredChannelView>> editors;
    QtCharts::QDateTimeAxis xAxis;
    QtCharts::QValueAxis yAxis;
    QtCharts::QLineSeries line;
    QtCharts::QScatterSeries valid;
    QtCharts::QScatterSeries invalid;
    QtCharts::QScatterSeries presence;
    qint64 clockMs = startMs;
    Project *project = nullptr;
};

} // namespace

class TestLightAreaPage : public QObject
{
    Q_OBJECT

    PageTesting::EnglishCaptions m_captions;

private slots:
    // The page holds an editor under every name the control binds, the
    // chart's axes and series as the control takes them, its tabs and the
    // two actions; without an area it shows no rows and cannot identify.
    void pageHoldsTheEditors()
    {
        Engine::linkQmlModule();
        Engine::initShellResources();
        QQmlComponent component(&m_captions.engine,
                                QUrl(QStringLiteral("qrc:/Classic/Common/Bars/EntityInspector/Controls/LightArea.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> page(component.createWithInitialProperties({{"entityId", 5}, {"initialGet", true}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        QVERIFY(qobject_cast<LightAreaEqCtrl *>(page.get()));
        for (const char *name : LightAreaEqCtrl::names())
            QVERIFY2(qobject_cast<StoredChannelView *>(page->property(name).value<QObject *>()), name);
        const auto *time = qobject_cast<QtCharts::QDateTimeAxis *>(page->property("xAxis").value<QObject *>());
        QVERIFY(time);
        QCOMPARE(time->format(), QStringLiteral("hh:mm:ss"));
        QCOMPARE(time->tickCount(), 3);
        const auto *values = qobject_cast<QtCharts::QValueAxis *>(page->property("yAxis").value<QObject *>());
        QVERIFY(values);
        QCOMPARE(values->min(), -0.5);
        QCOMPARE(values->max(), 12.5);
        QVERIFY(qobject_cast<QtCharts::QLineSeries *>(page->property("lineSeries").value<QObject *>()));
        for (const char *name : {"validSeries", "invalidSeries", "presenceSeries"})
            QVERIFY2(qobject_cast<QtCharts::QScatterSeries *>(page->property(name).value<QObject *>()), name);
        QCOMPARE(page->property("pages").toStringList(),
                 (QStringList{"Info", "Common", "Profiles", "Buttons", "Chart", "Providers"}));
        QCOMPARE(page->property("info").toJsonArray(), QJsonArray());
        QVERIFY(page->property("followChart").toBool());
        const QVariantList actions = page->property("actions").toList();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).toMap().value("cmd"), QVariant("Get"));
        QCOMPARE(actions.at(1).toMap().value("cmd"), QVariant("Discovery"));
        QCOMPARE(actions.at(1).toMap().value("enabled"), QVariant(false));
    }

    // Opening binds the fourteen editors and shows the three rows; load,
    // initial or not, asks for the same fifteen units in one bundle.
    void loadAsksFifteenUnits()
    {
        Area area;
        AreaPage page;
        page.open(area.object, true);
        QCOMPARE(page.boundCount(), int(LightAreaEqCtrl::ViewCount));
        const QVector<int> expected{C::LightingArea_On,
                                    C::LightingArea_Discovery,
                                    C::LightingArea_TuningType,
                                    C::LightingArea_OccupancyLevel,
                                    C::LightingArea_VacancyLevel,
                                    C::LightingArea_TargetLuminosity,
                                    C::LightingArea_Hysteresis,
                                    C::LightingArea_TuningSpeed,
                                    C::LightingArea_OccupancyAction,
                                    C::LightingArea_OccupancyScene,
                                    C::LightingArea_VacancyAction,
                                    C::LightingArea_VacancyScene,
                                    C::LightingArea_Presence,
                                    C::LightingArea_Luminosity,
                                    C::LightingArea_Profiles};
        QCOMPARE(area.session.bundles, QVector<int>{15});
        QCOMPARE(area.session.classIds(), expected);
        for (const auto &item : area.session.sent) {
            QCOMPARE(item->action, Zenkot::Action::get);
            QCOMPARE(item->address()->id, areaId);
        }
        area.session.reset();
        page.loadAgain();
        QCOMPARE(area.session.classIds(), expected);
        QCOMPARE(page.info().size(), 3);
        QCOMPARE(page.providers().size(), 1);
    }

    // Saving sends only the changed settings, in the page's order, in one
    // bundle; scenes go out as int unless -1 or unchanged; buttons whenever
    // their editor holds an edit, reduced to index and preset numbers.
    void savesByDifference_data()
    {
        QTest::addColumn<QJsonObject>("edits");
        QTest::addColumn<QVector<int>>("classIds");
        QTest::addColumn<QJsonArray>("values");
        QTest::newRow("nothing") << QJsonObject() << QVector<int>() << QJsonArray();
        QTest::newRow("hysteresis") << QJsonObject{{"hysteresis", 60}} << QVector<int>{C::LightingArea_Hysteresis}
                                    << QJsonArray{60};
        QTest::newRow("hysteresis back") << QJsonObject{{"hysteresis", 50}} << QVector<int>() << QJsonArray();
        QTest::newRow("no scene") << QJsonObject{{"occupancyScene", -1}} << QVector<int>() << QJsonArray();
        QTest::newRow("same scene") << QJsonObject{{"occupancyScene", 5}} << QVector<int>() << QJsonArray();
        QTest::newRow("other scene") << QJsonObject{{"occupancyScene", 7}}
                                     << QVector<int>{C::LightingArea_OccupancyScene} << QJsonArray{7};
        QTest::newRow("buttons")
            << QJsonObject{{"buttons", QJsonArray{QJsonObject{{"index", 0}, {"preset", "3"}},
                                                  QJsonObject{{"index", 1}, {"preset", 2}, {"label", "x"}}}}}
            << QVector<int>{C::LightingArea_Buttons}
            << QJsonArray{QJsonArray{QJsonObject{{"index", 0}, {"preset", 3}}, QJsonObject{{"index", 1}, {"preset", 2}}}};
        QTest::newRow("preset no number")
            << QJsonObject{{"buttons", QJsonArray{QJsonObject{{"index", 0}, {"preset", "abc"}},
                                                  QJsonObject{{"preset", 1.5}}}}}
            << QVector<int>{C::LightingArea_Buttons}
            << QJsonArray{QJsonArray{QJsonObject{{"index", 0}, {"preset", 0}}, QJsonObject{{"index", 0}, {"preset", 0}}}};
        // The page's order, whatever the order of the edits.
        QTest::newRow("all in order")
            << QJsonObject{{"profiles", QJsonObject{{"Profile1", QJsonObject{{"HoldTime", 5}}}}},
                           {"tuningSpeed", 1500},
                           {"hysteresis", 20},
                           {"targetLuminosity", 700},
                           {"vacancyScene", 9},
                           {"vacancyLevel", 12.5},
                           {"vacancyAction", int(Zenkot::VacancyAction::Scene)},
                           {"occupancyScene", 3},
                           {"occupancyLevel", 80},
                           {"occupancyAction", int(Zenkot::OccupancyAction::MaxLevel)},
                           {"tuningType", int(Zenkot::TuningType::Luminosity)},
                           {"onoff", true}}
            << QVector<int>{C::LightingArea_On,
                            C::LightingArea_TuningType,
                            C::LightingArea_OccupancyAction,
                            C::LightingArea_OccupancyLevel,
                            C::LightingArea_OccupancyScene,
                            C::LightingArea_VacancyAction,
                            C::LightingArea_VacancyLevel,
                            C::LightingArea_VacancyScene,
                            C::LightingArea_TargetLuminosity,
                            C::LightingArea_Hysteresis,
                            C::LightingArea_TuningSpeed,
                            C::LightingArea_Profiles}
            << QJsonArray{true, "Luminosity", "MaxLevel", 80, 3, "Scene", 12.5, 9, 700, 20, 1500,
                          QJsonObject{{"Profile1", QJsonObject{{"HoldTime", 5}}}}};
    }
    void savesByDifference()
    {
        QFETCH(QJsonObject, edits);
        QFETCH(QVector<int>, classIds);
        QFETCH(QJsonArray, values);
        Area area;
        LightingAreaObject *object = area.area();
        Zenkot::storeLocalValue(*object->hysteresis(), 50);
        Zenkot::storeLocalValue(*object->occupancyScene(), 5);
        Zenkot::storeLocalValue(*object->buttons(),
                                QJsonArray{QJsonObject{{"index", 0}, {"preset", 3}}, QJsonObject{{"index", 1}}});
        AreaPage page;
        page.open(area.object);
        QCOMPARE(area.session.sendCalls, 0);
        for (auto it = edits.begin(); it != edits.end(); ++it) {
            StoredChannelView *editor = page.editor(it.key().toLatin1().constData());
            if (it.value().isArray())
                editor->setValueFromJsonArray(it.value().toArray());
            else if (it.value().isObject())
                editor->setValueFromJson(it.value().toObject());
            else
                editor->setValue(it.value().toVariant());
        }
        page.setNow();
        QCOMPARE(area.session.bundles, classIds.isEmpty() ? QVector<int>() : QVector<int>{classIds.size()});
        QCOMPARE(area.session.classIds(), classIds);
        QCOMPARE(area.session.values(), values);
        for (int i = 0; i < area.session.sent.size(); ++i) {
            const auto &item = area.session.sent.at(i);
            QCOMPARE(item->action, Zenkot::Action::set);
            QCOMPARE(item->address()->id, areaId);
            const Zenkot::SynDataBase *data = item->data();
            switch (item->address()->classId) {
            case C::LightingArea_Hysteresis:
                QVERIFY(dynamic_cast<const Zenkot::AtomData<quint16> *>(data));
                break;
            case C::LightingArea_OccupancyScene:
            case C::LightingArea_VacancyScene:
                QVERIFY(dynamic_cast<const Zenkot::AtomData<int> *>(data));
                break;
            case C::LightingArea_Buttons:
                QVERIFY(dynamic_cast<const Zenkot::AtomData<QJsonArray> *>(data));
                break;
            case C::LightingArea_TuningType:
                QCOMPARE(dynamic_cast<const Zenkot::EnumData<Zenkot::TuningType::Enum> *>(data)->keyPrefix, QString());
                break;
            default:
                break;
            }
        }
        // Nothing is written into the units: the controller's answer does that.
        QCOMPARE(int(object->hysteresis()->stored().value), 50);

        // Cancel puts every editor back.
        page.cancelNow();
        QVERIFY(!page.changed());
        QCOMPARE(page.editor("hysteresis")->value().toInt(), 50);
        area.session.reset();
        page.setNow();
        QCOMPARE(area.session.sendCalls, 0);
    }

    // A page without some editors saves and cancels the others.
    void missingEditorIsSkipped()
    {
        Area area;
        AreaPage page({"hysteresis", "buttons", "occupancyScene"});
        page.open(area.object);
        QCOMPARE(page.boundCount(), int(LightAreaEqCtrl::ViewCount) - 3);
        page.editor("targetLuminosity")->setValue(300);
        page.setNow();
        QCOMPARE(area.session.classIds(), QVector<int>{C::LightingArea_TargetLuminosity});
        page.cancelNow();
        QVERIFY(!page.changed());
    }

    // Making a profile current and switching discovery go out at once, each
    // alone; an unknown profile name is reported and sends nothing. The
    // page shows the profile the controller reports as current.
    void profileAndDiscovery()
    {
        Area area;
        LightingAreaObject *object = area.area();
        Zenkot::storeLocalValue(*object->currentProfile(), Zenkot::Profiles::Profile2);
        AreaPage page;
        page.open(area.object);
        QCOMPARE(page.property("controlCurrentProfile"), QVariant("Profile2"));

        page.editor("hysteresis")->setValue(70);
        page.saveCurrentProfile(QStringLiteral("Profile3"));
        QCOMPARE(area.session.bundles, QVector<int>{1});
        QCOMPARE(area.session.classIds(), QVector<int>{C::LightingArea_CurrentProfile});
        QCOMPARE(area.session.values(), QJsonArray{"Profile3"});
        const auto *profile =
            dynamic_cast<const Zenkot::EnumData<Zenkot::Profiles::Enum> *>(area.session.sent.at(0)->data());
        QVERIFY(profile);
        QCOMPARE(int(profile->value), 2);
        QCOMPARE(area.session.sent.at(0)->action, Zenkot::Action::set);

        area.session.reset();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("unknown key Profile9 of .*Profiles"));
        page.saveCurrentProfile(QStringLiteral("Profile9"));
        QCOMPARE(area.session.sendCalls, 0);

        Zenkot::storeLocalValue(*object->currentProfile(), Zenkot::Profiles::Profile3);
        QCOMPARE(page.property("controlCurrentProfile"), QVariant("Profile3"));

        // Discovery: unknown until the controller reports it.
        QCOMPARE(page.property("discoveryIsValid"), QVariant(false));
        page.setDiscovery(true);
        QCOMPARE(area.session.bundles, QVector<int>{1});
        QCOMPARE(area.session.classIds(), QVector<int>{C::LightingArea_Discovery});
        QVERIFY(dynamic_cast<const Zenkot::AtomData<bool> *>(area.session.sent.at(0)->data()));
        QCOMPARE(area.session.values(), QJsonArray{true});
        Zenkot::storeLocalValue(*object->discovery(), true);
        QCOMPARE(page.property("discoveryIsValid"), QVariant(true));
        QCOMPARE(page.property("discovery"), QVariant(true));
        // A pending change keeps the mode shown.
        object->discovery()->stored().value = false;
        emit object->discovery()->changed(false);
        QCOMPARE(page.property("discovery"), QVariant(true));
        QVERIFY(page.property("askDiscovery").isNull());
    }

    // Buttons are named from the recipe's providers; presets follow the
    // project. The names are built on opening and on cancel only.
    void buttonNamesAndPresets()
    {
        Area area;
        Zenkot::storeLocalValue(*area.area()->buttons(),
                                QJsonArray{QJsonObject{{"index", 0}, {"preset", 1}}, QJsonObject{{"index", 1}},
                                           QJsonObject{{"index", 4}}});
        auto root = std::make_unique<Bam::Root>();
        Project project(nullptr, *root);
        project.readTopic("Project/1/Local/Preset/ButtonPreset/3", R"({"name":"Night"})", 0);
        AreaPage page;
        page.project = &project;
        page.open(area.object);
        const QStringList names{area.button->name(), "Unknown", "Unknown"};
        QCOMPARE(page.property("buttonsNames").toStringList(), names);
        QCOMPARE(page.property("daliButtonsPresets").toMap(), (QVariantMap{{"3", "Night"}}));
        project.readTopic("Project/1/Local/Preset/ButtonPreset/4", R"({"name":"Day"})", 0);
        QCOMPARE(page.property("daliButtonsPresets").toMap(), (QVariantMap{{"3", "Night"}, {"4", "Day"}}));

        Zenkot::storeLocalValue(*area.area()->buttons(), QJsonArray{QJsonObject{{"index", 1}}});
        QCOMPARE(page.property("buttonsNames").toStringList(), names);
        page.cancelNow();
        QCOMPARE(page.property("buttonsNames").toStringList(), QStringList{"Unknown"});
    }

    // The time axis while following and while browsing; start offsets are
    // from the first sample, a negative one from the last minus the span.
    void chartWindow_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("emitted");
        const qint64 fromLast = -1;
        QTest::newRow("ten minutes") << 1200 << "" << fromLast << true << 0;
        QTest::newRow("one minute") << 120 << "" << qint64(0) << true << 0;
        QTest::newRow("to the left") << 1200 << "left" << qint64(0) << false << 1;
        QTest::newRow("half a window on") << 1200 << "left 0.5" << qint64(90000) << false << 1;
        QTest::newRow("less than a second") << 1200 << "left 0.004" << qint64(0) << false << 1;
        QTest::newRow("back before the first") << 1200 << "left -1.0" << qint64(0) << false << 1;
        QTest::newRow("past the end") << 1200 << "left 5" << fromLast << true << 2;
        QTest::newRow("dragged while following") << 1200 << "0.5" << fromLast << true << 2;
        QTest::newRow("dragged back while following") << 1200 << "-1" << qint64(599500 - 180000 - 180000) << false << 1;
        QTest::newRow("back to the right") << 1200 << "left right" << fromLast << true << 2;
        QTest::newRow("one minute to the right") << 120 << "left right" << qint64(0) << true << 2;
    }
    void chartWindow()
    {
        QFETCH(int, samples);
        QFETCH(QString, moves);
        QFETCH(qint64, start);
        QFETCH(bool, follow);
        QFETCH(int, emitted);
        Area area;
        AreaPage page;
        page.open(area.object);
        QCOMPARE(page.windowStart(), startMs);
        QCOMPARE(page.windowEnd(), startMs + spanMs);
        page.tick(samples);
        QSignalSpy changes(&page, &LightAreaEqCtrl::followChartChanged);
        for (const QString &move : moves.split(' ', Qt::SkipEmptyParts)) {
            if (move == "left") {
                page.chartToLeft();
            } else if (move == "right") {
                page.chartToRight();
            } else {
                page.chartPressed();
                page.chartMoved(move.toDouble());
            }
        }
        QCOMPARE(page.followChart(), follow);
        QCOMPARE(changes.count(), emitted);
        const qint64 expected = start < 0 ? page.last() - spanMs : page.first() + start;
        QCOMPARE(page.windowStart(), expected);
        QCOMPARE(page.windowEnd(), expected + spanMs);
        QVERIFY(page.windowStart() >= page.first());
        // A sample while browsing leaves the window where it is.
        page.tick();
        QCOMPARE(page.windowStart(), follow ? std::max(page.last() - spanMs, page.first()) : expected);
    }

    // Without samples, browsing changes the mode but not the window.
    void emptyChart()
    {
        Area area;
        AreaPage page;
        page.open(area.object);
        QSignalSpy changes(&page, &LightAreaEqCtrl::followChartChanged);
        page.chartPressed();
        page.chartMoved(0.5);
        QVERIFY(page.followChart());
        page.chartToLeft();
        QVERIFY(!page.followChart());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(page.windowStart(), startMs);
        page.chartToRight();
        QVERIFY(page.followChart());
        QCOMPARE(page.windowStart(), startMs);
    }

    // The line takes every sample, reported changes go to the valid or the
    // invalid points, settled presence changes to their own; the value axis
    // only grows.
    void samplesAndValueAxis()
    {
        Area area;
        LightingAreaObject *object = area.area();
        AreaPage page;
        page.open(area.object);
        QCOMPARE(page.yAxis.min(), -0.5);
        QCOMPARE(page.yAxis.max(), 12.5);

        Zenkot::storeLocalValue(*object->luminosity(), 300);
        QCOMPARE(page.property("curLuminocity"), QVariant(300));
        QCOMPARE(page.valid.count(), 1);
        QCOMPARE(page.valid.at(0), QPointF(double(startMs), 300));
        QCOMPARE(page.yAxis.min(), 0.0);
        QCOMPARE(page.yAxis.max(), 300.0);
        page.tick();
        QCOMPARE(page.line.count(), 1);
        QCOMPARE(page.line.at(0), QPointF(double(startMs + 500), 300));

        // A value that is no longer valid goes to the other points.
        object->luminosity()->stored().invalidate();
        object->luminosity()->stored().value = 40;
        emit object->luminosity()->changed(false);
        QCOMPARE(page.invalid.count(), 1);
        QCOMPARE(page.invalid.at(0).y(), 40.0);
        page.tick();
        QCOMPARE(page.line.at(1).y(), 40.0);
        QCOMPARE(page.property("curLuminocity"), QVariant(40));
        QCOMPARE(page.yAxis.min(), 0.0);
        QCOMPARE(page.yAxis.max(), 300.0);

        page.updatePresence(false);
        QCOMPARE(page.presence.count(), 0);
        Zenkot::storeLocalValue(*object->presence(), true);
        QCOMPARE(page.presence.count(), 1);
        QCOMPARE(page.presence.at(0), QPointF(double(page.clockMs), 1));
    }

    // Twelve hours of samples at most: the oldest go, and browsing to the
    // left reaches the oldest kept.
    void chartKeepsTwelveHours()
    {
        Area area;
        AreaPage page;
        page.open(area.object);
        page.tick(LightAreaEqCtrl::maxChartPoints + 3);
        QCOMPARE(page.line.count(), LightAreaEqCtrl::maxChartPoints);
        QCOMPARE(page.first(), startMs + 4 * 500);
        page.chartToLeft();
        QCOMPARE(page.windowStart(), startMs + 4 * 500);
    }

    // Another kind of enginery: the providers only, no rows, nothing bound;
    // load, discovery and profiles still address its units, saving, cancel
    // and the chart do nothing. Without an enginery nothing at all.
    void notAnArea()
    {
        Area other(QStringLiteral("DimmingLight"));
        AreaPage page;
        page.open(other.object, true);
        QCOMPARE(page.boundCount(), 0);
        QCOMPARE(page.info(), QJsonArray());
        QCOMPARE(page.providers().size(), 1);
        // Opening stops short of the initial query; "Get" still asks.
        QCOMPARE(other.session.sendCalls, 0);
        page.loadAgain();
        QCOMPARE(other.session.bundles, QVector<int>{15});
        other.session.reset();
        page.editor("hysteresis")->setValue(3);
        page.setNow();
        page.cancelNow();
        page.tick(3);
        page.chartToLeft();
        QVERIFY(page.followChart());
        QCOMPARE(page.line.count(), 0);
        QCOMPARE(other.session.sendCalls, 0);
        page.setDiscovery(true);
        page.saveCurrentProfile(QStringLiteral("Profile1"));
        QCOMPARE(other.session.classIds(), (QVector<int>{C::LightingArea_Discovery, C::LightingArea_CurrentProfile}));

        AreaPage empty;
        empty.open({}, true);
        empty.setDiscovery(true);
        empty.saveCurrentProfile(QStringLiteral("Profile1"));
        empty.loadAgain();
        QCOMPARE(empty.info(), QJsonArray());
        QCOMPARE(empty.providers(), QJsonArray());
    }

    // The embedded demo's area answered by its couple in process: the page
    // shows the couple's values, waits for its answer to a saved hysteresis
    // and shows the profile made current.
    void demoAreaInProcess()
    {
        PageTesting::InProcessDemo demo;
        QVERIFY(demo.start());
        QSharedPointer<EngineryShell> shell = demo.model.entities->enginery(areaId);
        auto *object = qobject_cast<LightingAreaObject *>(shell.data());
        QVERIFY(object);
        // The answers to the start's own queries are held by the gateway
        // for a while; the page's must be the last to come back, or an
        // edit saved before them would meet the old values on their way.
        QTRY_VERIFY_WITH_TIMEOUT(object->hysteresis()->stored().isValid(), 20000);
        QTest::qWait(2000);
        const QDateTime before = object->profiles()->stored().timestamp();
        auto page = std::make_unique<AreaPage>();
        page->open(shell, true);
        QTRY_VERIFY_WITH_TIMEOUT(object->profiles()->stored().timestamp() > before, 20000);
        QTRY_COMPARE(page->editor("hysteresis")->value().toInt(), 10);
        QCOMPARE(page->editor("profiles")->value().toJsonObject().keys(),
                 (QStringList{"Profile1", "Profile2", "Profile3", "Profile4", "Profile5"}));
        QTRY_VERIFY(page->property("discoveryIsValid").toBool());

        page->editor("hysteresis")->setValue(25);
        QVERIFY(page->changed());
        page->save();
        QVERIFY(!page->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled(), 20000);
        QVERIFY(!page->changed());
        QCOMPARE(int(object->hysteresis()->stored().value), 25);

        page->saveCurrentProfile(QStringLiteral("Profile4"));
        QTRY_COMPARE_WITH_TIMEOUT(page->property("controlCurrentProfile"), QVariant("Profile4"), 20000);
        QCOMPARE(object->currentProfile()->stored().value, Zenkot::Profiles::Profile4);
        page.reset();
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLightAreaPage)
#include "tst_lightareapage.moc"
