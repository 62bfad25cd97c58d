// The hardware pages of the entity inspector in the real main window over
// the running embedded demo: the project's header, devices without pages of
// their own (the Mercury meter, which has no live object, among them), the
// subscriptions pages give back, the Nesk server with the description its
// couple gives, the KNX motor, the Obrik dimmer and the lighting area. The
// windows are kept beside the test as hardware_*.png.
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
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/project.h"
#include "logic/entities/ieventsscheduler.h"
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
#include "engine/demoids.h"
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

// Every item named name below root, depth first.
QList<QQuickItem *> namedItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root ? root->childItems() : QList<QQuickItem *>()) {
        if (child->objectName() == name)
            found << child;
        found << namedItems(child, name);
    }
    return found;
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

    // The demo area's couple in the gateway-side model of this process.
    QSharedPointer<Logic::Entities::EngineryCouple> gatewayArea() const
    {
        auto *client = dynamic_cast<Synchronizer::ZlxClient *>(m_shell->session()->session().client().data());
        Synchronizer::QZlxService *service = client ? client->device() : nullptr;
        auto *model = service ? dynamic_cast<Logic::Entities::LbkEntities *>(service->entities().data()) : nullptr;
        return model ? model->enginery(Demo::openSpaceArea) : nullptr;
    }
    // A luminosity the couple takes as its sensors would report it.
    static void writeLuminosity(Logic::Entities::EngineryCouple &couple, quint16 value)
    {
        for (auto *unit : couple.findChildren<Zenkot::LbkFUnitBase *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (unit->classId() != Zenkot::ClassId::LightingArea_Luminosity)
                continue;
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(Zenkot::makeSetItem<quint16>(
                value, new Zenkot::Address(Demo::openSpaceArea, Zenkot::ClassId::LightingArea_Luminosity)));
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
        (void)QTest::qWaitFor(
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
        QVERIFY(TestSupport::startWindow(m_shell));
    }

    void cleanupTestCase()
    {
        if (!m_shell)
            return;
        if (m_shell->inspectorBar())
            m_shell->inspectorBar()->close();
        QVERIFY(TestSupport::closeWindow(m_shell));
    }

    // Two editors over the demo's gear: a save disables the page until the
    // device has brought both channels to the edited values.
    void saveWaitsForTheDevice()
    {
        qmlRegisterType<GearLevelsCtrl>("HardwarePagesTest", 1, 0, "GearLevelsCtrl");
        QQmlComponent component(QuorView::qmlEngine());
        component.setData("import HardwarePagesTest 1.0\nimport Ferlo 1.0\n"
                          "GearLevelsCtrl { entityId: " + QByteArray::number(Demo::daliDimmer)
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
    // meter and its line have no live object (their kinds have no client
    // class): their rows come from the project's records, with nothing
    // subscribed. An id the project lacks has no rows.
    void defaultPageRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("KNX relay") << "DefaultProvider.qml" << Demo::knxRelay << "KNX relay" << "KnxRelay";
        QTest::newRow("Mercury meter") << "DefaultProvider.qml" << Demo::mercuryMeter << "Main meter"
                                       << "MercuryElectricMeter";
        QTest::newRow("Mercury line") << "DefaultManager.qml" << Demo::mercuryLine << "Energy meters" << "Mercury";
        QTest::newRow("unknown provider") << "DefaultProvider.qml" << 9999 << "" << "";
        QTest::newRow("unknown manager") << "DefaultManager.qml" << 9999 << "" << "";
    }
    void defaultPageRows()
    {
        QFETCH(QString, file);
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QQmlComponent component(QuorView::qmlEngine(), QUrl(QLatin1String(EntityInspector::PageBase) + file));
        std::unique_ptr<QObject> page(component.createWithInitialProperties({{"entityId", id}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        const QList<QPair<QString, QJsonValue>> rows = rowList(page.get());
        if (type.isEmpty())
            QCOMPARE(rows, (QList<QPair<QString, QJsonValue>>{}));
        else
            QCOMPARE(rows, (QList<QPair<QString, QJsonValue>>{{"Id", id}, {"Name", name}, {"Type", type}}));
    }

    // Opening and closing a provider's page twice leaves it subscribed as
    // often as before.
    void pagesGiveTheirSubscriptionBack()
    {
        const auto entities = m_shell->session()->entities();
        QVERIFY(entities);
        const auto relay = entities->provider(Demo::knxRelay);
        QVERIFY(relay);
        const int before = relay->useCount();
        const QUrl url(QLatin1String(EntityInspector::PageBase) + "DefaultProvider.qml");
        for (int round = 0; round < 2; ++round) {
            QQmlComponent component(QuorView::qmlEngine(), url);
            std::unique_ptr<QObject> page(component.createWithInitialProperties({{"entityId", Demo::knxRelay}}));
            QVERIFY2(page, qPrintable(component.errorString()));
            QCOMPARE(relay->useCount(), before + 1);
        }
        QCOMPARE(relay->useCount(), before);
        // Through the inspector: selected, then left for another page, twice.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(select("provider", Demo::knxRelay, "knxProvider"));
            QCOMPARE(relay->useCount(), before + 1);
            QVERIFY(select("provider", Demo::obrikDimmer, "obrikDimmer"));
            QTRY_COMPARE(relay->useCount(), before);
        }
    }

    // The Nesk server's couple answers the page's get with its description.
    void neskServer()
    {
        QQuickItem *page = select("server", Demo::neskServer, "neskSrvEntity");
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

    // The demo line holds gear of each binding, each page with the row of its own.
    void daliBindings_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("device") << Demo::daliDimmer << "DALI Address" << QJsonValue(1);
        QTest::newRow("group") << Demo::daliGroupGear << "DALI Group" << QJsonValue(1);
        QTest::newRow("broadcast") << Demo::daliBroadcastGear << "DALI Broadcast" << QJsonValue(QString());
    }
    void daliBindings()
    {
        QFETCH(int, id);
        QFETCH(QString, caption);
        QFETCH(QJsonValue, value);
        QQuickItem *page = select("provider", id, "daliLighting");
        QVERIFY(page);
        QTRY_COMPARE(rowValue(page, caption), value);
        const QStringList others = QStringList{"DALI Address", "DALI Group", "DALI Broadcast"}.filter(
            QRegularExpression("^(?!" + QRegularExpression::escape(caption) + "$)"));
        for (const QString &other : others)
            QVERIFY2(!captionsOf(page).contains(other), qPrintable(other));
        if (id == Demo::daliGroupGear)
            QVERIFY(m_shell->saveScreenshot("hardware_dali_group.png"));
    }

    void knxMotor()
    {
        QQuickItem *page = select("provider", Demo::knxMotor, "knxProvider");
        QVERIFY(page);
        QCOMPARE(rowList(page), (QList<QPair<QString, QJsonValue>>{{"Control Address", "2/0/1"},
                                                                   {"Id", Demo::knxMotor},
                                                                   {"Name", "KNX motor"},
                                                                   {"State Address", "2/1/1"},
                                                                   {"Stop Address", "2/2/1"},
                                                                   {"Type", "KnxMotor"}}));
        QVERIFY(m_shell->saveScreenshot("hardware_knx_motor.png"));
    }

    // The dimmer's page: its device rows, the profiles tab and "Get".
    void obrikDimmer()
    {
        QQuickItem *page = select("provider", Demo::obrikDimmer, "obrikDimmer");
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
            m_shell->root()->project()->entities()->enginery(Demo::openSpaceArea).data());
        QVERIFY(area);
        // The page's initial query is answered before anything is saved: an
        // edit saved earlier would meet the old values on their way back.
        const QDateTime before = area->profiles()->stored().timestamp();
        QQuickItem *page = m_shell->inspectorBar()
                               ? select("enginery", Demo::openSpaceArea, "lightArea")
                               : m_shell->openInspectorTab(Demo::openSpaceArea, "lightArea", "Info");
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

    // The demo's Exchange manager and the Blue room's mailbox, once its first
    // poll has resolved the room: the resolved name in its tab, the alias
    // and the manager's rows.
    void exchangePages()
    {
        const auto *entities = m_shell->root()->project()->entities();
        const auto mailbox = entities->provider(Demo::blueRoomMailbox);
        const auto *solver = dynamic_cast<const Logic::Entities::INameSolver *>(mailbox.data());
        QVERIFY(solver);
        QTRY_COMPARE(solver->count(), 1);

        QQuickItem *page = select("provider", Demo::blueRoomMailbox, "ewsProvider");
        QVERIFY(page);
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Resolved names", "Equipment"}));
        QCOMPARE(rowValue(page, "Alias").toString(), QStringLiteral("Blue Room"));
        const QVariant held = page->property("resolvedNames");
        const QJsonArray names =
            QJsonValue::fromVariant(held.canConvert<QJSValue>() ? held.value<QJSValue>().toVariant() : held).toArray();
        QCOMPARE(names.size(), 1);
        const QJsonObject box = names[0]["MailBox"].toObject();
        QCOMPARE(box.value("Name").toString(), QStringLiteral("Blue Room"));
        QCOMPARE(box.value("EmailAddress").toString(), QStringLiteral("Blue.Room@demo.local"));
        QCOMPARE(box.value("RoutingType").toString(), QStringLiteral("SMTP"));
        QCOMPARE(box.value("MailboxType").toString(), QStringLiteral("Mailbox"));
        QCOMPARE(names[0]["Contact"]["ContactSource"].toString(), QStringLiteral("ActiveDirectory"));
        QVERIFY(QRegularExpression(QStringLiteral("^<GUID=[0-9a-f-]{36}>$"))
                    .match(names[0]["Contact"]["DirectoryId"].toString())
                    .hasMatch());
        QVERIFY(m_shell->pickInspectorTab("Resolved names"));
        QList<QQuickItem *> lines;
        QTRY_VERIFY((lines = namedItems(page, "boxLine")).size() == 6);
        QCOMPARE(lines[1]->property("text").toString(), QStringLiteral("Email: Blue.Room@demo.local"));
        QCOMPARE(lines[1]->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(lines[1]->isVisible());
        QVERIFY(m_shell->saveScreenshot("hardware_ews_mailbox.png"));

        page = select("manager", Demo::exchangeManager, "ewsMgrEntity");
        QVERIFY(page);
        QCOMPARE(captionsOf(page), (QStringList{"Distribution Group", "Domain", "Id", "Login", "Name", "Poll Rate",
                                                "Time Zone", "Type"}));
        QVERIFY(rowValue(page, "Poll Rate").isDouble());
        QCOMPARE(rowValue(page, "Poll Rate").toInt(), 30000);
        QCOMPARE(rowValue(page, "Login").toString(), QStringLiteral("demo.booking"));
        QCOMPARE(rowValue(page, "Domain").toString(), QStringLiteral("DEMO"));
        QVERIFY(!rowValue(page, "Time Zone").toString().isEmpty());
        QCOMPARE(page->property("pages").toStringList(), (QStringList{"Info", "Distribution Group", "Providers"}));
        QVERIFY(m_shell->saveScreenshot("hardware_ews_manager.png"));

        // The Exchange manager and server the demo completion adds for the
        // Green room go by names in the tree, not by "Id:<id>".
        QObject *inspector = TestSupport::ShellWindow::inspectorIn(m_shell->inspectorBar());
        QVERIFY(inspector);
        const auto describe = [inspector](const QString &type, int id) {
            QJsonObject description;
            QMetaObject::invokeMethod(inspector, "describe", Q_RETURN_ARG(QJsonObject, description),
                                      Q_ARG(QString, type), Q_ARG(int, id));
            return description;
        };
        int completionServer = -1;
        for (const QJsonValue server : describe("project", 0).value("members").toArray()) {
            QVERIFY2(!server["name"].toString().startsWith("Id:"), qPrintable(server["name"].toString()));
            if (server["name"].toString() == QLatin1String("Demo Exchange server"))
                completionServer = server["id"].toInt();
        }
        QVERIFY(completionServer >= 0);
        const QJsonArray managers = describe("server", completionServer).value("members").toArray();
        QCOMPARE(managers.size(), 1);
        QCOMPARE(managers[0]["name"].toString(), QStringLiteral("Demo Exchange"));
        QCOMPARE(managers[0]["kind"].toString(), QStringLiteral("Ews"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestHardwarePages)
#include "tst_hardwarepages.moc"
