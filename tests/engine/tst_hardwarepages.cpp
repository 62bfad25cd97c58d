// The hardware pages of the entity inspector in the real main window over
// the running embedded demo: the project's header, a device without pages of
// its own, the Nesk server with the description its couple gives, the KNX
// motor, the Obrik dimmer and the lighting area. The windows are kept beside
// the test as hardware_*.png.
#include "engine/controls/hardware/entitybases.h"
#include "engine/controls/hardware/lightareaeqctrl.h"
#include "engine/controls/hardware/writeback.h"
#include "engine/entityinspector.h"
#include "engine/storedchannelview.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "engine/langpack.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/zlxclient.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"
#include "zenkot/units/jifrllighting.h"
#include "zenkot/units/jilbklighting.h"
#include "zenkot/units/lbkfunitbase.h"
#include "system/coreoptions.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/units/jifrldali.h"

#include "engine/shelltesting.h"
#include "support/tempenvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJSValue>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtCharts/QXYSeries>
#include <QtTest>

#include <memory>
#include <utility>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// The demo's records (tools/demoproject).
constexpr int neskServerId = 12;
constexpr int knxMotorId = 123;
constexpr int obrikDimmerId = 131;
constexpr int mercuryMeterId = 151;
constexpr int knxRelayId = 122;
constexpr int daliDimmerId = 101;
constexpr int lightingAreaId = 206;

// The rows of a page as [caption, value] pairs, in their order.
QList<QPair<QString, QJsonValue>> rowList(const QObject *page)
{
    QList<QPair<QString, QJsonValue>> rows;
    for (const QJsonValue &row : page->property("info").toJsonArray())
        rows.append({row["key"].toString(), row["val"]});
    return rows;
}

// A script value of a page as JSON (a QML `var` holds a JSON object as a
// script object).
QJsonObject pageObject(const QObject *page, const char *name)
{
    const QVariant value = page->property(name);
    return QJsonValue::fromVariant(value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant() : value)
        .toObject();
}

QStringList captionsOf(const QObject *page)
{
    QStringList captions;
    for (const auto &row : rowList(page))
        captions << row.first;
    return captions;
}

QJsonValue rowValue(const QObject *page, const QString &caption)
{
    for (const auto &row : rowList(page)) {
        if (row.first == caption)
            return row.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A page with two editors, the demo DALI dimmer's minimum and maximum
// levels, saved by difference through the device.
class GearLevelsCtrl : public Logic::HardwareControls::ProviderCtrl
{
    Q_OBJECT
    Q_PROPERTY(QObject *minLevel MEMBER minLevel)
    Q_PROPERTY(QObject *maxLevel MEMBER maxLevel)

public:
    using ProviderCtrl::ProviderCtrl;
    QObject *minLevel = nullptr;
    QObject *maxLevel = nullptr;

    Zenkot::JIFRLDaliLighting *gear() const { return dynamic_cast<Zenkot::JIFRLDaliLighting *>(provider().data()); }

protected:
    void load(bool) override
    {
        if (Zenkot::JIFRLDaliLighting *device = gear()) {
            const int classes[] = {device->minLevelRaw()->classId(), device->maxLevelRaw()->classId()};
            provider()->requestValues(classes, 2);
        }
    }
    void set() override
    {
        Zenkot::JIFRLDaliLighting *device = gear();
        if (!device)
            return;
        QVector<Zenkot::SynItem *> bundle;
        for (auto [unit, editor] : {std::pair{device->minLevelRaw(), minLevel}, std::pair{device->maxLevelRaw(), maxLevel}})
            Logic::HardwareControls::appendIfChanged<quint8>(unit->stored().value, editor, "value", bundle,
                                                              provider()->address(unit->classId(), false));
        if (!bundle.isEmpty())
            provider()->send(bundle);
    }
    void doCancel() override
    {
        for (StoredChannelView *view : views())
            view->refresh();
    }
};

} // namespace

class TestHardwarePages : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QQuickWindow *window() const { return m_shell->window(); }

    // The demo area's couple in the gateway-side model of this process.
    QSharedPointer<Logic::Entities::EngineryCouple> gatewayArea() const
    {
        auto *client = dynamic_cast<Synchronizer::ZlxClient *>(m_shell->session()->session().client().data());
        Synchronizer::QZlxService *service = client ? client->device() : nullptr;
        auto *model = service ? dynamic_cast<Logic::Entities::LbkEntities *>(service->entities().data()) : nullptr;
        return model ? model->enginery(lightingAreaId) : nullptr;
    }
    // A luminosity the couple takes as its sensors would report it.
    static void writeLuminosity(Logic::Entities::EngineryCouple &couple, quint16 value)
    {
        for (auto *unit : couple.findChildren<Zenkot::LbkFUnitBase *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (unit->classId() != Zenkot::ClassId::LightingArea_Luminosity)
                continue;
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(Zenkot::makeSetItem<quint16>(
                value, new Zenkot::Address(lightingAreaId, Zenkot::ClassId::LightingArea_Luminosity)));
            unit->readSynItem(*item);
        }
    }

    // Another entity in the open inspector; its page once loaded.
    QQuickItem *select(const QString &type, int id, const QString &pageName)
    {
        QObject *inspector = TestSupport::ShellWindow::inspectorIn(m_shell->inspectorBar());
        if (!inspector)
            return nullptr;
        QMetaObject::invokeMethod(inspector, "selectByData", Q_ARG(QString, type), Q_ARG(int, id));
        QQuickItem *page = nullptr;
        QTest::qWaitFor(
            [&] {
                page = m_shell->inspectorPage();
                return page && page->objectName() == pageName && page->property("entityId").toInt() == id;
            },
            30000);
        return page && page->objectName() == pageName ? page : nullptr;
    }

private slots:
    // The window as the program builds it, on the embedded demo.
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        });
        QVERIFY(window());
        window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(m_shell->waitForProject());
    }

    void cleanupTestCase()
    {
        if (!m_shell)
            return;
        if (m_shell->inspectorBar())
            m_shell->inspectorBar()->close();
        m_shell->view()->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_shell->root()->project(), 30000);
        m_shell.reset();
    }

    // Two editors over the demo's gear: a save disables the page until the
    // device has brought both channels to the edited values.
    void saveWaitsForTheDevice()
    {
        qmlRegisterType<GearLevelsCtrl>("HardwarePagesTest", 1, 0, "GearLevelsCtrl");
        QQmlComponent component(QuorView::qmlEngine());
        component.setData("import HardwarePagesTest 1.0\nimport Ferlo 1.0\n"
                          "GearLevelsCtrl { entityId: " + QByteArray::number(daliDimmerId)
                              + "; initialGet: true; minLevel: StoredChannelView {} maxLevel: StoredChannelView {} }",
                          QUrl());
        std::unique_ptr<QObject> created(component.create());
        QVERIFY2(created, qPrintable(component.errorString()));
        auto *control = qobject_cast<GearLevelsCtrl *>(created.get());
        QVERIFY(control && control->gear());
        Zenkot::JIFRLDaliLighting *gear = control->gear();
        // The load's answers come back first: an edit saved before them would
        // meet the old values on their way back.
        const QDateTime asked = QDateTime::currentDateTime();
        QMetaObject::invokeMethod(control, "load");
        const auto answered = [asked](const auto *unit) {
            return !unit->stored().isEmpty() && unit->stored().timestamp() >= asked;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(gear->minLevelRaw()) && answered(gear->maxLevelRaw()), 10000);
        StoredChannelView *low = control->bindChannel("minLevel", gear->minLevelRaw());
        StoredChannelView *high = control->bindChannel("maxLevel", gear->maxLevelRaw());
        QVERIFY(low && high);
        const int min = gear->minLevelRaw()->stored().value;
        const int max = gear->maxLevelRaw()->stored().value;
        QVERIFY2(max - min >= 4, qPrintable(QStringLiteral("%1..%2").arg(min).arg(max)));

        QSignalSpy changed(control, &Logic::HardwareControls::EntityCtrl::changedChanged);
        low->setValue(min + 1);
        high->setValue(max - 1);
        QVERIFY(control->changed());
        control->save();
        QVERIFY(control->busy());
        QVERIFY(!control->isEnabled());
        QTRY_VERIFY(!control->busy());
        QVERIFY(control->isEnabled());
        QVERIFY(!control->changed());
        QCOMPARE(int(gear->minLevelRaw()->stored().value), min + 1);
        QCOMPARE(int(gear->maxLevelRaw()->stored().value), max - 1);
        QCOMPARE(changed.count(), 2);

        // Back as it was, for the pages that follow.
        low->setValue(min);
        high->setValue(max);
        control->save();
        QTRY_VERIFY(!control->busy());
        QCOMPARE(int(gear->minLevelRaw()->stored().value), min);
    }

    // The project entry: the archive's header with fixed captions, in the
    // same order whatever the language.
    void projectHeader()
    {
        QQuickItem *page = m_shell->openInspectorTab(-1, "projectEntity", "Info", "project");
        QVERIFY(page);
        const QStringList captions{"Build", "Builder", "Date", "Id", "Name", "Title", "Type", "Version"};
        QCOMPARE(captionsOf(page), captions);
        QCOMPARE(rowValue(page, "Type").toString(), QStringLiteral("Demo"));
        QCOMPARE(rowValue(page, "Title").toString(), QStringLiteral("Demo building"));
        QCOMPARE(rowValue(page, "Builder").toString(), QStringLiteral("demoproject 1.0"));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                     .match(rowValue(page, "Date").toString())
                     .hasMatch(),
                 qPrintable(rowValue(page, "Date").toString()));
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Servers"}));
        QVERIFY(m_shell->saveScreenshot("hardware_project.png"));

        Langpack *pack = m_shell->view()->langpack();
        const QStringList packs = QDir(QStringLiteral(":/Classic/Language")).entryList({"*.qml"});
        QVERIFY(packs.contains("RU.qml"));
        for (const QString &file : packs) {
            if (file == QLatin1String("Base.qml"))
                continue;
            pack->load(file.chopped(4), false);
            QQmlComponent component(QuorView::qmlEngine(),
                                    QUrl(QLatin1String(EntityInspector::PageBase) + "ProjectEntity.qml"));
            std::unique_ptr<QObject> other(component.createWithInitialProperties({{"entityId", -1}}));
            QVERIFY2(other, qPrintable(component.errorString()));
            QCOMPARE(captionsOf(other.get()), captions);
        }
        pack->load(QStringLiteral("EN"), false);
    }

    // A device without a page of its own: exactly the three rows. The demo's
    // meter has no live object (its kind has no client class), so its page
    // has no rows, and the inspector offers none.
    void defaultProviderRows()
    {
        const QUrl url(QLatin1String(EntityInspector::PageBase) + "DefaultProvider.qml");
        const auto create = [&url](int id) {
            QQmlComponent component(QuorView::qmlEngine(), url);
            std::unique_ptr<QObject> page(component.createWithInitialProperties({{"entityId", id}}));
            if (!page)
                qWarning() << component.errors();
            return page;
        };
        auto relay = create(knxRelayId);
        QVERIFY(relay);
        QCOMPARE(rowList(relay.get()), (QList<QPair<QString, QJsonValue>>{{"Id", knxRelayId},
                                                                          {"Name", "KNX relay"},
                                                                          {"Type", "KnxRelay"}}));
        auto meter = create(mercuryMeterId);
        QVERIFY(meter);
        QCOMPARE(rowList(meter.get()), (QList<QPair<QString, QJsonValue>>{}));
    }

    // The Nesk server's couple answers the page's get with its description.
    void neskServer()
    {
        QQuickItem *page = select("server", neskServerId, "neskSrvEntity");
        QVERIFY(page);
        QCOMPARE(captionsOf(page), (QStringList{"Id", "Name", "Type"}));
        QCOMPARE(rowValue(page, "Type").toString(), QStringLiteral("Nesk"));
        QTRY_VERIFY(pageObject(page, "serverProp").value("kdp").toString() == QLatin1String("1.0"));
        QCOMPARE(pageObject(page, "serverProp").value("server").toObject().value("build").toString(),
                 QStringLiteral("DEMO-0001"));
        QQuickItem *description = nullptr;
        QTRY_VERIFY((description = TestSupport::findItem(page, "serverDescription")) && description->isVisible());
        QVERIFY(description->property("text").toString().contains("DEMO-0001"));
        QVERIFY(m_shell->saveScreenshot("hardware_nesk.png"));
    }

    void knxMotor()
    {
        QQuickItem *page = select("provider", knxMotorId, "knxProvider");
        QVERIFY(page);
        QCOMPARE(rowList(page), (QList<QPair<QString, QJsonValue>>{{"Control Address", "2/0/1"},
                                                                   {"Id", knxMotorId},
                                                                   {"Name", "KNX motor"},
                                                                   {"State Address", "2/1/1"},
                                                                   {"Stop Address", "2/2/1"},
                                                                   {"Type", "KnxMotor"}}));
        QVERIFY(m_shell->saveScreenshot("hardware_knx_motor.png"));
    }

    // The dimmer's page: its device rows, the profiles tab and "Get".
    void obrikDimmer()
    {
        QQuickItem *page = select("provider", obrikDimmerId, "obrikDimmer");
        QVERIFY(page);
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Profiles", "Equipment"}));
        QCOMPARE(rowValue(page, "EUI64 Address").toString(), QStringLiteral("70B3D5E75E000131"));
        QCOMPARE(rowValue(page, "Type").toString(), QStringLiteral("ObrikDimmer"));
        QQuickItem *get = nullptr;
        QTRY_VERIFY((get = TestSupport::findItem(m_shell->inspectorBar(), "action_Get")) && get->isVisible());
        QCOMPARE(get->property("text").toString(), QStringLiteral("Get"));
        QVERIFY(get->isEnabled());
        m_shell->click(get);
        QVERIFY(m_shell->saveScreenshot("hardware_obrik_dimmer.png"));
    }

    // The demo's lighting area: the editors filled from the area's couple, a
    // hysteresis saved from the page reaching the couple, a profile made
    // current from its page, and the chart following the luminosity the
    // couple reports.
    void lightingArea()
    {
        auto *area = dynamic_cast<Zenkot::JIFRLLightingArea *>(
            m_shell->root()->project()->entities()->enginery(lightingAreaId).data());
        QVERIFY(area);
        // The page's initial query is answered before anything is saved: an
        // edit saved earlier would meet the old values on their way back.
        const QDateTime before = area->profiles()->stored().timestamp();
        QQuickItem *page = m_shell->inspectorBar() ? select("enginery", lightingAreaId, "lightArea")
                                                   : m_shell->openInspectorTab(lightingAreaId, "lightArea", "Info");
        QVERIFY(page);
        QCOMPARE(page->property("pages").toStringList(),
                 (QStringList{"Info", "Common", "Profiles", "Buttons", "Chart", "Providers"}));
        QCOMPARE(rowValue(page, "Type").toString(), QStringLiteral("LightingArea"));
        const QSharedPointer<Logic::Entities::EngineryCouple> couple = gatewayArea();
        auto *controller = dynamic_cast<Zenkot::JILbkLightingArea *>(couple.data());
        QVERIFY(controller);
        const auto editor = [page](const char *name) { return page->property(name).value<QObject *>(); };

        QTRY_VERIFY(area->profiles()->stored().timestamp() > before);
        m_shell->inspectorBar()->setProperty("selectedCaption", QStringLiteral("Common"));
        QTRY_COMPARE(page->property("currentTab").toString(), QStringLiteral("Common"));
        QTRY_COMPARE(editor("hysteresis")->property("value").toInt(), int(controller->hysteresis()));
        QTRY_COMPARE(editor("tuningSpeed")->property("value").toInt(), int(controller->tuningSpeed()));
        QTRY_VERIFY(page->property("discoveryIsValid").toBool());
        QVERIFY(m_shell->saveScreenshot("hardware_light_area.png"));

        // A hysteresis saved from the page: enabled again once the couple
        // has answered, with the couple's new value shown.
        const int hysteresis = controller->hysteresis();
        editor("hysteresis")->setProperty("value", hysteresis + 15);
        QTRY_VERIFY(page->property("changed").toBool());
        QMetaObject::invokeMethod(page, "save");
        QVERIFY(!page->isEnabled());
        QTRY_VERIFY(page->isEnabled());
        QCOMPARE(int(controller->hysteresis()), hysteresis + 15);
        QCOMPARE(editor("hysteresis")->property("current").toInt(), hysteresis + 15);
        QVERIFY(!page->property("changed").toBool());

        // A profile made current from its page.
        m_shell->inspectorBar()->setProperty("selectedCaption", QStringLiteral("Profiles"));
        QTRY_COMPARE(page->property("currentTab").toString(), QStringLiteral("Profiles"));
        QQuickItem *third = TestSupport::findItem(page, "profileTab_Profile3");
        QVERIFY(third);
        m_shell->click(third);
        QTRY_COMPARE(page->property("shownProfile").toString(), QStringLiteral("Profile3"));
        QQuickItem *makeCurrent = TestSupport::findItem(page, "makeCurrentButton");
        QTRY_VERIFY(makeCurrent && makeCurrent->isVisible() && makeCurrent->isEnabled());
        m_shell->click(makeCurrent);
        QTRY_COMPARE(controller->currentProfile(), Zenkot::Profiles::Profile3);
        QTRY_COMPARE(page->property("controlCurrentProfile").toString(), QStringLiteral("Profile3"));
        QVERIFY(m_shell->saveScreenshot("hardware_light_area_profiles.png"));

        // The chart: luminosity written to the couple shows as a valid point
        // and in the line, and the window follows the newest sample.
        m_shell->inspectorBar()->setProperty("selectedCaption", QStringLiteral("Chart"));
        QTRY_COMPARE(page->property("currentTab").toString(), QStringLiteral("Chart"));
        writeLuminosity(*couple, 420);
        QTRY_COMPARE(page->property("curLuminocity").toInt(), 420);
        auto *line = qobject_cast<QtCharts::QXYSeries *>(editor("lineSeries"));
        auto *valid = qobject_cast<QtCharts::QXYSeries *>(editor("validSeries"));
        QVERIFY(line && valid);
        QTRY_VERIFY(valid->count() > 0 && valid->at(valid->count() - 1).y() == 420);
        QTRY_VERIFY(line->count() > 2 && line->at(line->count() - 1).y() == 420);
        auto *control = qobject_cast<Logic::HardwareControls::LightAreaEqCtrl *>(page);
        QVERIFY(control && control->followChart());
        const qint64 last = qint64(line->at(line->count() - 1).x());
        const qint64 shownEnd = editor("xAxis")->property("max").toDateTime().toMSecsSinceEpoch();
        QVERIFY2(shownEnd >= last && shownEnd - last <= Logic::HardwareControls::LightAreaEqCtrl::chartSpanMs,
                 qPrintable(QStringLiteral("%1 %2").arg(shownEnd).arg(last)));
        QCOMPARE(editor("yAxis")->property("max").toDouble(), 420.0);
        QVERIFY(m_shell->saveScreenshot("hardware_light_area_chart.png"));

        // Back as it was, for whoever runs next.
        editor("hysteresis")->setProperty("value", hysteresis);
        QMetaObject::invokeMethod(page, "save");
        QTRY_VERIFY(page->isEnabled());
        QCOMPARE(int(controller->hysteresis()), hysteresis);
    }
};

QTEST_MAIN(TestHardwarePages)
#include "tst_hardwarepages.moc"
