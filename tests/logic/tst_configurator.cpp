// The DALI configurator on a project loaded by the UI session from a fake
// controller over TCP: the managers list, the selection modes, group taps
// that reach the controller and the pin that unlocks the mode.
#include "uisessiontesting.h"

#include "logic/bamconfigurator.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/modeltesting.h"
#include "synchronizer/fakecontroller.h"
#include "zenkot/classid.h"
#include "zenkot/scanresult.h"

#include "../zenkot/dalitesting.h"
#include "support/messagecapture.h"

#include <QtTest>

using namespace UiSessionTesting;
using TestSupport::MessageCapture;

namespace {

// Checks BamConfigurator on a project that a UI session loads over TCP from a fake controller. One
// controller and one session serve all tests: initTestCase() registers the creators, prepares the
// archive and waits until the project is active. Tests that choose a manager give it up with
// setManagerIdx(-1), which clears selection and mode for the next one. Taps are checked by
// counting the items the controller has received. pin() has to stay last because it unloads the
// project.
constexpr int configuratorLongWait = 30000;
// Used as the class of the groups unit and as the class in the address of its messages. The state
// message in groupTaps() spells the number out, so the two have to change together.
constexpr int groupsClass = 32090128; // DaliDimmer Groups

// A DALI gear provider of the live model with a real groups unit; device 3
// is bound to a group (its address byte is the group's).
class DaliGear : public Entities::ProviderObjTemplate<Bam::Attributes>,
                 public DaliTesting::GearObject,
                 public Zenkot::JIFRLDaliDevice
{
public:
    DaliGear(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : ProviderObjTemplate(record, session)
    {
        // The unit gets its class before it is registered, so it is never found without one.
        // Messages reach it by the provider's id and this class, such as 101 and 32090128.
        groups()->setClassId(groupsClass);
        // Held over the registration and released at the end of the constructor.
        QMutexLocker lock(variableMutex());
        registerFUnit(groups());
    }
    int classId() const override { return 32090100; }
    Zenkot::BusAddress busAddress() const override
    {
        // The address is the id less 100: provider 101 gets address 1. Provider 103 gets address
        // byte 3 as well, but as a group binding. Ids have to lie between 100 and 355 for the
        // result to fit into quint8.
        const int device = id() - 100;
        return Zenkot::BusAddress(device == 3 ? Bam::BusBinding::Group : Bam::BusBinding::Device, quint8(device));
    }
};

// Builds a manager entry as it stands in managers.json. The key is new on each call, so managers
// with equal names still differ in id and key.
QJsonObject manager(int id, const QString &type, const QString &name)
{
    return {{"id", id}, {"key", QUuid::createUuid().toString()}, {"name", name}, {"serverID", 11}, {"type", type},
            {"attributes", QJsonObject{}}};
}

// Gathers the items of all sync packets received since the controller started, in order of
// arrival. A packet may hold several items, and one without a JSON object adds none. Since the log
// is not cleared, callers compare the size with an earlier one.
QVector<QJsonObject> configuratorSyncItems(const FakeKiro::Controller &controller)
{
    QVector<QJsonObject> items;
    for (const FakeKiro::Received &packet : controller.ofType(FakeKiro::ZENKOT_SYN)) {
        for (const QJsonValue &item : QJsonDocument::fromJson(packet.data).object().value("items").toArray())
            items << item.toObject();
    }
    return items;
}

} // namespace

// The test functions run in the order of their declaration and share the loaded project. The scan
// data that managerList() adds, for example, stays for the tests after it.
class TestConfigurator : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKiro::Controller> m_controller;
    std::unique_ptr<SessionFixture> m_fixture;

    // This and the accessors built on it may be used only between initTestCase() and
    // cleanupTestCase(), while the fixture exists.
    LKiroUISession *session() const { return m_fixture->session.get(); }
    BamConfigurator *cfg() const { return session()->bamCfg(); }
    Entities::EngineryShell *enginery(int id) const { return session()->entities()->findEnginery(id); }
    // The position in the session's full list of managers, which is what setManagerIdx() expects.
    // A manager that is not found gives -1, and passing that on would deselect instead of failing.
    int positionOf(int managerId) const
    {
        const auto &managers = session()->entities()->managers();
        for (int i = 0; i < managers.size(); ++i) {
            // Empty entries are skipped but still counted, so the positions after them stay right.
            if (managers.at(i) && managers.at(i)->id() == managerId)
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        // The creators are global and are set before the session starts, so that loading the
        // project already builds DaliGear objects.
        Entities::EntityCreators::editGlobal([](Entities::EntityCreators &creators) {
            // The whole set is assigned first and the DALI gear inserted afterwards; the other way
            // round the assignment would discard it.
            creators = ModelTesting::allTestCreators();
            creators.providers.insert("JointDaliDmRlObject", [](const Bam::Provider *record,
                                                                Synchronizer::IKiroManager *session)
                                                                -> Entities::ProviderObject * {
                return new DaliGear(record, session);
            });
        });
        // The demo's managers and three more: a namesake, an unnamed one, a first by name.
        QJsonArray managers =
            QJsonDocument::fromJson(entryOf(demoArchive(), "managers.json")).object().value("managers").toArray();
        // Guards the demo data: an unreadable entry would give an empty array and fail here. With
        // the three extras the project has ten managers.
        QCOMPARE(managers.size(), 7);
        // Manager 27 has the same name as the demo's 21, 28 has none, and 29 comes first in
        // alphabetical order.
        for (const QJsonObject &extra : {manager(27, "Dali", "DALI line 1"), manager(28, "OstrelDali", ""),
                                         manager(29, "Dali", "A-line")})
            managers.append(extra);
        m_controller = std::make_unique<FakeKiro::Controller>();
        // The archive has to be complete before the session connects, because the project is
        // loaded from it. The list of users is emptied; the managers are replaced by the extended
        // list.
        m_controller->archive =
            withEntries(demoArchive(), {{"users.json", section("users", {})}, {"managers.json", section("managers", managers)}});
        m_controller->archiveHash = 9;
        QVERIFY(!m_controller->archive.isEmpty());
        m_fixture = std::make_unique<SessionFixture>();
        // The port is asked of the running controller, which therefore has to exist before the
        // fixture starts.
        m_fixture->start({{"type", "server"}, {"ip", "127.0.0.1"}, {"port", m_controller->port()}});
        // Loading runs through the event loop, so both states are waited for: first the project,
        // then the readiness of the session.
        QTRY_COMPARE_WITH_TIMEOUT(session()->projectStatus(), ProjectStatus::Active, configuratorLongWait);
        QTRY_VERIFY(session()->session().isReady());
        QCOMPARE(BamConfigurator::instance(), cfg());
    }

    void cleanupTestCase()
    {
        // The session goes first, while the controller it is connected to still exists.
        m_fixture.reset();
        m_controller.reset();
    }

    // DALI kinds only, by name; equal names later manager first; positions
    // count every manager; an unnamed one shows its id.
    void managerList()
    {
        // The shared pointer in the scan data takes ownership; the raw pointer is kept only to
        // compare with save() below. Manager 21 alone gets a scan.
        auto *scan = new Zenkot::DefaultDaliScanData;
        session()->scan()->data.insert(21, QSharedDataPointer<Zenkot::ScanDataBase>(scan));
        const QJsonArray list = cfg()->getManagerInfoList();
        QStringList order;
        // Joining id and shown name checks the order, the choice of managers and the names in one
        // comparison.
        for (const QJsonValue &entry : list)
            order << QStringLiteral("%1 %2").arg(entry["id"].toInt()).arg(entry["name"].toString());
        // Six of the ten managers are DALI kinds. 27 stands before 21 because it comes later in
        // the full list, and the unnamed one appears under its substitute name.
        QCOMPARE(order, (QStringList{"29 A-line", "27 DALI line 1", "21 DALI line 1", "927 Ostrel DALI line",
                                     "22 Vantoro gateway", "28 id:28"}));
        const QJsonObject dali = list.at(2).toObject();
        QCOMPARE(dali["type"].toInt(), int(Bam::ManagerType::Dali));
        // idx is the position among all managers, not the row here: manager 21 is in row 2 of this
        // list. It can be handed to setManagerIdx() as it is.
        QCOMPARE(dali["idx"].toInt(), positionOf(21));
        QCOMPARE(list.at(1)["idx"].toInt(), positionOf(27));
        // The icon depends on the kind of manager; this and the next two checks cover one entry of
        // each kind.
        QCOMPARE(dali["icon"].toString(),
                 QStringLiteral("image://ferlo/Classic/Images/Bam/ManagerDali.svg?iconSystem1=application.system1"));
        QCOMPARE(list.at(4)["icon"].toString(),
                 QStringLiteral("image://ferlo/Classic/Images/Bam/ManagerVantoro.svg?iconSystem1=application.system1"));
        QCOMPARE(list.at(3)["icon"].toString(),
                 QStringLiteral("image://ferlo/Classic/Images/Bam/ManagerOstrelDali.svg?iconSystem1=application.system1"));
        QCOMPARE(dali["scanData"].toObject(), scan->save());
        // A manager without a scan has an empty object here, not a missing or null value.
        QCOMPARE(list.at(1)["scanData"].toObject(), QJsonObject());
        QCOMPARE(cfg()->managerScanById(21), scan->save());
        QCOMPARE(cfg()->managerIdAt(positionOf(27)), 27);
        // Positions before the start and past the end both give -1 as the id.
        QCOMPARE(cfg()->managerIdAt(-1), -1);
        QCOMPARE(cfg()->managerIdAt(1000), -1);
    }

    // A new position starts UNDEFINED; -1 reports the manager that was
    // current, then forgets every selection and mode.
    void positionsAndModes()
    {
        QSignalSpy state(cfg(), &BamConfigurator::engineriesStateChanged);
        cfg()->setManagerIdx(positionOf(22));
        // takeFirst() also removes the signal from the spy. The count of 2 below therefore covers
        // only the mode and the group.
        QCOMPARE(state.takeFirst().at(0).toInt(), 22);
        QCOMPARE(cfg()->configType(), BamConfigurator::UNDEFINED);
        cfg()->setConfigType(BamConfigurator::GROUP);
        cfg()->setSelectedGroup(5);
        QCOMPARE(state.count(), 2);
        cfg()->setManagerIdx(-1);
        // The signal still names manager 22, so a listener knows whose display to refresh although
        // no manager is current any more.
        QCOMPARE(state.last().at(0).toInt(), 22);
        cfg()->setManagerIdx(positionOf(22));
        QCOMPARE(cfg()->configType(), BamConfigurator::UNDEFINED);
        // The GROUP mode and group 5 chosen above are gone, although the same manager was selected
        // again.
        QCOMPARE(cfg()->selectedGroup(), 0);
        cfg()->setManagerIdx(-1);
    }

    // CHANNEL: the device whose short address is selected; a group-bound
    // device is never selected, whatever its address byte.
    void channelSelection()
    {
        cfg()->setManagerIdx(positionOf(21));
        QVERIFY(!cfg()->isSelected(0, enginery(201))); // no mode chosen
        cfg()->setConfigType(BamConfigurator::CHANNEL);
        // Enginery 201 works with gear 101, whose address is 101 - 100 = 1.
        cfg()->setSelectedAddress(1);
        QVERIFY(cfg()->isSelected(0, enginery(201)));
        QVERIFY(!cfg()->isSelected(0, enginery(202)));
        // The first argument has to match too: the same enginery is not selected under 1.
        QVERIFY(!cfg()->isSelected(1, enginery(201)));
        QVERIFY(!cfg()->isSelected(0, enginery(231))); // no DALI gear
        // Gear 103 has address byte 3, yet its binding is a group, so enginery 203 must not match
        // the selected device address 3.
        cfg()->setSelectedAddress(3);
        QVERIFY(!cfg()->isSelected(0, enginery(203)));
        cfg()->setManagerIdx(-1);
    }

    // GROUP: a tap toggles the selected group; the controller's answer
    // decides the next tap.
    void groupTaps()
    {
        // The controller's log may already hold items, so the checks below count from here.
        const int before = configuratorSyncItems(*m_controller).size();
        cfg()->setManagerIdx(positionOf(21));
        cfg()->applyToEnginery(0, enginery(201)); // no mode: nothing
        cfg()->setConfigType(BamConfigurator::GROUP);
        cfg()->setSelectedGroup(4);
        // The gear does not belong to group 4 yet, so the tap that follows has to ask for
        // membership.
        QVERIFY(!cfg()->isSelected(0, enginery(201)));
        cfg()->applyToEnginery(0, enginery(201));
        // The item travels over TCP, so last() may be read only after the count has grown.
        QTRY_COMPARE_WITH_TIMEOUT(configuratorSyncItems(*m_controller).size(), before + 1, configuratorLongWait);
        QJsonObject sent = configuratorSyncItems(*m_controller).last();
        QCOMPARE(sent["address"].toObject()["id"].toInt(), 101);
        QCOMPARE(sent["address"].toObject()["class"].toInt(), groupsClass);
        QCOMPARE(sent["action"].toString(), QStringLiteral("set"));
        // Only the tapped group is sent, with its new state, not the whole set of groups.
        QCOMPARE(sent["data"].toObject()["value"].toArray(), (QJsonArray{QJsonObject{{"index", 4}, {"value", true}}}));

        // The controller's confirmation, addressed to the groups unit of gear 101. Only this makes
        // the gear count as a member of group 4.
        const QByteArray state = R"({"address":{"id":101,"class":32090128},"action":"state",)"
                                 R"("timestamp":"2026-03-01T10:00:00.000","data":{"value":[{"index":4,"value":true}]}})";
        m_controller->send(FakeKiro::Frame(m_controller->nextSeq(), FakeKiro::ZENKOT_ITEM).bytes(state));
        // This wait has to come before the second tap: the tap sends the opposite of the known
        // state, so without the confirmation it would send true again.
        QTRY_VERIFY_WITH_TIMEOUT(cfg()->isSelected(0, enginery(201)), configuratorLongWait);
        cfg()->applyToEnginery(0, enginery(201));
        QTRY_COMPARE_WITH_TIMEOUT(configuratorSyncItems(*m_controller).size(), before + 2, configuratorLongWait);
        sent = configuratorSyncItems(*m_controller).last();
        QCOMPARE(sent["data"].toObject()["value"].toArray(), (QJsonArray{QJsonObject{{"index", 4}, {"value", false}}}));
        cfg()->setManagerIdx(-1);
    }

    // The pin unlocks; after three wrong pins a try must wait; QML cannot
    // write the flag; an unloaded project locks.
    void pin()
    {
        QVERIFY(!cfg()->metaObject()->property(cfg()->metaObject()->indexOfProperty("logged")).isWritable());
        const QString pin = session()->root()->projectPin();
        QVERIFY(!pin.isEmpty());
        QSignalSpy logged(cfg(), &BamConfigurator::loggedChanged);
        // With a character added, the pin is wrong whatever the project's pin is. Three refusals
        // start the waiting time.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!cfg()->unlock(pin + "x"));
        // Started after the wrong tries, so it counts only the warning for the right pin that
        // comes too early.
        MessageCapture capture;
        QVERIFY(!cfg()->unlock(pin));
        QCOMPARE(capture.countContaining(QtWarningMsg, "configuration pin refused: next try in"), 1);
        QVERIFY(!cfg()->logged());
        // The macro calls unlock() again at each poll until it succeeds. The early tries must
        // therefore not extend the waiting time beyond these 10 seconds, and loggedChanged still
        // has to come only once.
        QTRY_VERIFY_WITH_TIMEOUT(cfg()->unlock(pin), 10000);
        QVERIFY(cfg()->logged());
        QCOMPARE(logged.count(), 1);

        // Switching to an empty source unloads the project. No test that needs the project may
        // follow.
        m_fixture->sources.set({{"type", "empty"}});
        QTRY_COMPARE(session()->projectStatus(), ProjectStatus::Empty);
        QVERIFY(!cfg()->logged());
        QCOMPARE(cfg()->getManagerInfoList(), QJsonArray());
        // Without a project there is no pin to match, so even the one that worked before is
        // refused.
        QVERIFY(!cfg()->unlock(pin));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestConfigurator)
#include "tst_configurator.moc"
