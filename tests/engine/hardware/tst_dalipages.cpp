// The DALI device pages' controls over the program's live objects and a
// recording session: which editors each kind binds, what load asks for,
// the rows of the bus address and of the assistants, the discovery mode,
// and saving only what the editors changed in one bundle.
#include "pagetesting.h"
#include "engine/demoids.h"

#include "engine/controls/hardware/daliassistantes.h"
#include "engine/controls/hardware/dali2instancectrl.h"
#include "engine/controls/hardware/dalicombisensctrl.h"
#include "engine/controls/hardware/dalilightingctrl.h"
#include "engine/idxvalchannelview.h"
#include "engine/langpack.h"
#include "engine/qmltypes.h"
#include "engine/shellresources.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/hardwareobjects.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/address.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/flagsdata.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/nvaldata.h"
#include "zenkot/units/jifrldali.h"


#include <QJsonArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace HardwareTesting;
using namespace Quor::Ferlo::Logic::HardwareControls;
using Quor::Ferlo::Engine::IdxValChannelView;
using Quor::Ferlo::Engine::StoredChannelView;
using PageTesting::BundleRecorder;

namespace {

// A page over control: one editor per name the control binds (an indexed
// one for scene and group lists), held in properties of the control as a
// QML page holds them; left out names have none.
template<typename Ctrl>
class TestPage : public Ctrl
{
public:
    // Editors are created from the names the control itself lists, so a name added there gets an
    // editor here without further work. A name passed in without is skipped, which leaves its
    // property without an editor.
    explicit TestPage(const QStringList &without = {})
    {
        for (const char *name : Ctrl::names()) {
            const QString key = QString::fromLatin1(name);
            if (without.contains(key))
                continue;
            // These three names hold lists of index and value pairs, so they need the indexed
            // view. A new list property has to be added here and in the same test in
            // pagesHoldTheEditors.
            const bool indexed = key == "scenes" || key == "groups" || key == "groupsGrid";
            StoredChannelView *view = indexed ? new IdxValChannelView : new StoredChannelView;
            view->setObjectName(key);
            // The vector owns the view while the property set below carries a bare pointer, so an
            // editor must not be deleted through the property.
            editors.emplace_back(view);
            this->setProperty(name, QVariant::fromValue<QObject *>(view));
        }
    }

    // The page completed for provider, as the inspector's loader completes it.
    void open(const QSharedPointer<ProviderObject> &provider, bool initialGet = false)
    {
        // The provider and the initial-get flag are set before componentComplete, since completion
        // is where the page binds its editors and, with initialGet true, sends its first query.
        // Set later, they would come too late for both.
        this->m_provider = provider;
        this->setInitialGet(initialGet);
        this->classBegin();
        this->componentComplete();
    }
    // These three forward to members of the control so that a test can trigger them directly,
    // without a click or a save. The qualified call runs the load of EntityCtrl itself, with no
    // virtual dispatch to an override.
    void loadAgain() { this->EntityCtrl::load(); }
    void setNow() { this->set(); }
    void cancelNow() { this->doCancel(); }

    // Gives null for a name that was left out, because the empty property converts to a null
    // object and the cast passes that on. Tests that dereference the result rely on the editor
    // having been created.
    StoredChannelView *editor(const char *name) const
    {
        return qobject_cast<StoredChannelView *>(this->property(name).template value<QObject *>());
    }
    // Also null when the editor exists but is a plain view, so a test that gets a pointer knows
    // that the list kind was created.
    IdxValChannelView *indexed(const char *name) const { return qobject_cast<IdxValChannelView *>(editor(name)); }
    // Counts the editors the control accepted for the opened provider, not those the page holds: a
    // gear page creates an editor for each name, yet a dimmer binds 11. The loop relies on the
    // View values running from 0 to ViewCount without gaps.
    int boundCount() const
    {
        int count = 0;
        for (int i = 0; i < int(Ctrl::ViewCount); ++i)
            count += this->boundView(typename Ctrl::View(i)) ? 1 : 0;
        return count;
    }
    // The row's value by caption; undefined without the row.
    QJsonValue row(const QString &caption) const
    {
        // Returns the first entry whose key equals the caption. Captions are compared as shown
        // text, so the tests depend on the English captions.
        for (const QJsonValue &entry : this->info()) {
            if (entry.toObject().value("key").toString() == caption)
                return entry.toObject().value("val");
        }
        // Undefined is kept apart from an empty string: the broadcast row exists with the value
        // "", while a row that was not added gives Undefined.
        return QJsonValue(QJsonValue::Undefined);
    }
    // Keeps the order of the info array, so comparing this list also checks how the rows are
    // sorted.
    QStringList captions() const
    {
        QStringList list;
        for (const QJsonValue &entry : this->info())
            list << entry.toObject().value("key").toString();
        return list;
    }

    // As a member of the derived class this is destroyed before the control's own part, so the
    // editors go while the control still exists.
    std::vector<std::unique_ptr<StoredChannelView>> editors;
};

// A provider of the program's class for type, on the recording session.
struct Device
{
    // The object is built in the body because it needs both the finished record and the session it
    // will send through. The id matters only where a test looks at it, hence the default.
    Device(P::Enum type, const char *className, const QJsonObject &attributes, int id = 77)
        : record(providerRecord(id, type, attributes))
    {
        object.reset(makeObject(QString::fromLatin1(className), *record, &session));
    }
    // The object is released first, while the session it was made with is still whole, and the
    // variable manager is emptied after that.
    ~Device()
    {
        object.reset();
        // The locker is a local, so it unlocks at the end of this body, before the members are
        // destroyed. The mutex belongs to the session's manager and must be free and alive at that
        // moment.
        QMutexLocker lock(session.variableManager()->mutex());
        session.variableManager()->clear();
    }
    template<typename I>
    I *as() const
    {
        // A cast across to an interface that the concrete class implements beside ProviderObject.
        // It gives null if the class lacks that interface, so the className passed to the
        // constructor has to fit what a test asks for.
        return dynamic_cast<I *>(object.data());
    }

    // Declared first and therefore destroyed last, since the record and the object below are used
    // with it.
    BundleRecorder session;
    QExplicitlySharedDataPointer<Bam::Provider> record;
    QSharedPointer<ProviderObject> object;
};

// Picks the class name for makeObject. Types without a case of their own, the Ostrel ones
// included, get the joint DALI class, so a gear type with another class needs its own case here.
const char *gearClass(P::Enum type)
{
    switch (type) {
    case P::VantoroDimmer:
    case P::VantoroRelay:
        return "VantoroDmRlObject";
    default:
        return "JointDaliDmRlObject";
    }
}

// Vantoro gear is addressed by a channel and the rest by a device binding on the bus. Device 3
// gives {"channel": 3} for a Vantoro dimmer, which the page later shows as DALI Address 3.
QJsonObject gearAttributes(P::Enum type, int device = 1)
{
    if (type == P::VantoroDimmer || type == P::VantoroRelay)
        return QJsonObject{{"channel", device}};
    return binding(Bam::BusBinding::Device, device);
}

// Sixteen scenes with rising levels, so that each scene has a value of its own: levels(10) gives
// scene 3 the level 13 and scene 5 the level 15. With first above 240 the last values would wrap
// round in the byte.
QVector<IdxVal<quint8>> levels(quint8 first)
{
    QVector<IdxVal<quint8>> pairs;
    for (int i = 0; i < 16; ++i)
        pairs.append({quint8(i), quint8(first + i)});
    return pairs;
}

// Gives each index an explicit false, so that setting a group to true is a change against a known
// value. The tests use 16 entries for gear and 32 for a DALI-2 device.
QVector<IdxVal<bool>> noGroups(int count)
{
    QVector<IdxVal<bool>> pairs;
    for (int i = 0; i < count; ++i)
        pairs.append({quint8(i), false});
    return pairs;
}

// Builds the JSON form of a pair list, for example {{3, 200}} becomes one object with index 3 and
// value 200. The order is kept as given, so a comparison fails if the control sends its pairs in
// another order.
QJsonArray pairsJson(std::initializer_list<std::pair<int, QJsonValue>> pairs)
{
    QJsonArray array;
    for (const auto &pair : pairs)
        array.append(QJsonObject{{"index", pair.first}, {"value", pair.second}});
    return array;
}

// A DALI-2 instance on device address 10.
QJsonObject instanceOn10(int instance)
{
    // The binding carries the device address, and the instance number is added beside it, because
    // several instances can share one address.
    QJsonObject attributes = binding(Bam::BusBinding::Device, 10);
    attributes.insert("instance", instance);
    return attributes;
}

} // namespace

// Qt Test runs the private slots as test functions and feeds those that have a _data partner once
// per row. The helper saveOnDemoDimmer stands outside the slots, so it runs only when a test calls
// it. The captions member lives for the whole run and also lends its engine to the QML components.
class TestDaliPages : public QObject
{
    Q_OBJECT

    PageTesting::EnglishCaptions m_captions;

    // Opens the page of the demo's DALI dimmer, saves a min level of 100
    // and waits for the couple's answer; then switches its discovery.
    void saveOnDemoDimmer(Synchronizer::LKiroSession &session, DemoSession::ClientModel &model)
    {
        // A failing check in this helper returns from the helper alone and not from the calling
        // test, so a caller should do nothing afterwards that depends on its success.
        QSharedPointer<ProviderObject> dimmer = model.entities->provider(Demo::daliDimmer);
        QVERIFY(dimmer);
        auto *lighting = dynamic_cast<Zenkot::JIFRLDaliLighting *>(dimmer.data());
        QVERIFY(lighting);
        auto page = std::make_unique<TestPage<DaliLightingCtrl>>();
        page->open(dimmer, true);
        // The initial query is answered by the couple.
        QTRY_VERIFY_WITH_TIMEOUT(lighting->minLevelRaw()->stored().isValid(), 20000);
        // The level of 85 comes from the demo and is the starting point for the save below. The
        // editor and the row are polled because they may follow the unit's value a little later.
        QTRY_COMPARE(page->editor("minLevel")->value().toInt(), 85);
        QTRY_COMPARE(page->row("Types"), QJsonValue("6"));

        page->editor("minLevel")->setValue(100);
        QVERIFY(page->changed());
        page->save();
        // Straight after save the answer cannot have been handled yet: the page is locked and the
        // unit still holds 85. The page becomes enabled again once the answer has arrived, and by
        // then the unit holds 100 and the editor no longer counts as changed.
        QVERIFY(!page->isEnabled());
        QCOMPARE(int(lighting->minLevelRaw()->stored().value), 85);
        QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled(), 20000);
        QVERIFY(!page->changed());
        QCOMPARE(int(lighting->minLevelRaw()->stored().value), 100);
        QVERIFY(lighting->minLevelRaw()->stored().isValid());

        QCOMPARE(page->property("discovery"), QVariant(false));
        QVERIFY(page->property("discoveryIsValid").toBool());
        // Setting the mode sends a request, and the property turns only with the answer, which is
        // why both directions are polled. Discovery is switched off again so that the demo is left
        // as it was found.
        page->setDiscovery(true);
        QTRY_VERIFY_WITH_TIMEOUT(page->property("discovery").toBool(), 20000);
        QCOMPARE(page->property("askDiscovery"), QVariant(false));
        page->setDiscovery(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->property("discovery").toBool(), 20000);
        page.reset();
        Q_UNUSED(session)
    }

private slots:
    // Each page holds an editor of the right kind under every name its
    // control binds, the discovery properties and the two actions; without
    // a provider it shows no rows and its actions stay disabled.
    void pagesHoldTheEditors_data()
    {
        // The columns are the QML file, the names its control binds and the expected tabs in their
        // order. Since the names come from the control, a name added there without a matching
        // property in the QML page makes the test fail.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("tabs");
        // A generic lambda, so that it accepts whatever container type each control's names()
        // returns.
        const auto list = [](const auto &names) {
            QStringList result;
            for (const char *name : names)
                result << QString::fromLatin1(name);
            return result;
        };
        QTest::newRow("gear") << "DaliLighting.qml" << list(DaliLightingCtrl::names())
                              << QStringList{"Info", "Common", "Levels", "Scenes", "Equipment"};
        QTest::newRow("DALI-2") << "Dali2Instance.qml" << list(Dali2InstanceCtrl::names())
                                << QStringList{"Info", "Common", "Instance", "Equipment"};
        QTest::newRow("combi") << "DaliCombiSens.qml" << list(DaliCombiSensCtrl::names())
                               << QStringList{"Info", "Settings", "Equipment"};
    }
    void pagesHoldTheEditors()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(QStringList, tabs);
        // Both set-up calls come before the component is constructed, because the constructor
        // already loads the qrc address.
        Engine::linkQmlModule();
        Engine::initShellResources();
        QQmlComponent component(&m_captions.engine,
                                QUrl(QStringLiteral("qrc:/Classic/Common/Bars/EntityInspector/Controls/") + file));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Initial properties are in place before the page completes, so it completes with an
        // entity id and a wish for an initial query but no provider behind them. The checks below
        // describe that idle state.
        std::unique_ptr<QObject> page(component.createWithInitialProperties({{"entityId", 5}, {"initialGet", true}}));
        QVERIFY2(page, qPrintable(component.errorString()));
        for (const QString &name : names) {
            auto *view = qobject_cast<StoredChannelView *>(page->property(name.toLatin1()).value<QObject *>());
            QVERIFY2(view, qPrintable(name));
            const bool indexed = name == "scenes" || name == "groups" || name == "groupsGrid";
            // Compares in both directions: a list name must have the indexed view, and another
            // name must not have it.
            QCOMPARE(bool(qobject_cast<IdxValChannelView *>(view)), indexed);
        }
        for (const char *flag : {"discovery", "discoveryIsValid", "askDiscovery"})
            QCOMPARE(page->property(flag), QVariant(false));
        QCOMPARE(page->property("pages").toStringList(), tabs);
        QCOMPARE(page->property("info").toJsonArray(), QJsonArray());
        const QVariantList actions = page->property("actions").toList();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).toMap().value("cmd"), QVariant("Get"));
        QCOMPARE(actions.at(1).toMap().value("cmd"), QVariant("Discovery"));
        QCOMPARE(actions.at(1).toMap().value("enabled"), QVariant(false));
    }

    // Each gear kind binds the common editors and those of its part, and
    // asks for exactly their units; the assistants' requests follow.
    void gearKinds_data()
    {
        // bound is the number of editors the control accepts, kinds the joined names of its kind
        // flags, and bundles the size of each request in sending order. The first size is one
        // above bound in each row, for example 12 against 11 for the dimmer, as the discovery unit
        // is asked for as well and has no editor among those counted.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bound");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QVector<int>>("bundles");
        // Plain DALI gear with a short address: its raw assistant asks for
        // the types and the six texts.
        QTest::newRow("dimmer") << int(P::DaliDimmer) << 11 << "Dm" << QVector<int>{12, 7};
        QTest::newRow("relay") << int(P::DaliRelay) << 11 << "Rl" << QVector<int>{12, 7};
        QTest::newRow("tunable white") << int(P::DaliTunableWhite) << 14 << "TW" << QVector<int>{15, 7};
        QTest::newRow("rgbwaf") << int(P::DaliRgbwaf) << 12 << "RGBWAF" << QVector<int>{13, 7};
        QTest::newRow("emergency") << int(P::DaliEmergency) << 25 << "EL" << QVector<int>{26, 7};
        QTest::newRow("ostrel tunable white") << int(P::OstrelDaliTunableWhite) << 14 << "TW" << QVector<int>{15, 7};
        // Vantoro gear: types and version.
        QTest::newRow("vantoro dimmer") << int(P::VantoroDimmer) << 11 << "Dm" << QVector<int>{12, 2};
        QTest::newRow("vantoro relay") << int(P::VantoroRelay) << 11 << "Rl" << QVector<int>{12, 2};
    }
    void gearKinds()
    {
        QFETCH(int, type);
        QFETCH(int, bound);
        QFETCH(QString, kinds);
        QFETCH(QVector<int>, bundles);
        Device device(P::Enum(type), gearClass(P::Enum(type)), gearAttributes(P::Enum(type)));
        QVERIFY(device.object);
        TestPage<DaliLightingCtrl> page;
        page.open(device.object);
        QCOMPARE(page.boundCount(), bound);
        // Each flag contributes its name in a fixed order, so a page that took itself for two
        // kinds would give a joined text such as "DmTW" and fail the comparison.
        const QStringList flags{page.isELCtrl() ? "EL" : "", page.isDmCtrl() ? "Dm" : "", page.isRlCtrl() ? "Rl" : "",
                                page.isTWCtrl() ? "TW" : "", page.isRGBWAFCtrl() ? "RGBWAF" : ""};
        QCOMPARE(flags.join(QString()), kinds);
        // Opening without the initial query must stay silent; the requests checked next therefore
        // come from loadAgain alone.
        QVERIFY(device.session.sent.isEmpty());

        page.loadAgain();
        QCOMPARE(device.session.bundles, bundles);
        auto *lighting = device.as<Zenkot::JIFRLDaliLighting>();
        // The positions are part of the expectation. Discovery comes first and the scene levels
        // eighth; the units common to gear fill 0 to 11, so the three tunable white units take 12
        // to 14, which makes the bundle of 15.
        QCOMPARE(device.session.classIdOf(0), lighting->discovery()->classId());
        QCOMPARE(device.session.classIdOf(7), lighting->sceneLevelsRaw()->classId());
        if (type == P::DaliTunableWhite) {
            QCOMPARE(device.session.classIdOf(12), lighting->tunableWhite()->temperature()->classId());
            QCOMPARE(device.session.classIdOf(14), lighting->tunableWhite()->coolest()->classId());
        }

        // The initial query asks for the same.
        device.session.reset();
        TestPage<DaliLightingCtrl> queried;
        queried.open(device.object, true);
        QCOMPARE(device.session.bundles, bundles);
    }

    // Saving sends only what changed, in one bundle: scenes and groups as
    // one pair list each, in index order; nothing at all without edits.
    void gearSavesChanges()
    {
        Device device(P::DaliDimmer, "JointDaliDmRlObject", gearAttributes(P::DaliDimmer));
        auto *gear = device.as<Zenkot::JIFRLDaliLighting>();
        // Known values are stored before the page opens, since a change is judged against what the
        // unit holds: scenes 10 to 25, no groups and a min level of 1.
        gear->setSceneLevelsRaw(levels(10));
        gear->setGroups(noGroups(16));
        gear->setMinLevelRaw(1);
        TestPage<DaliLightingCtrl> page;
        page.open(device.object);

        page.setNow();
        QCOMPARE(device.session.sendCalls, 0);

        IdxValChannelView *scenes = page.indexed("scenes");
        QVERIFY(scenes);
        // The stored level of scene 3, which is 10 + 3.
        QCOMPARE(scenes->info(3).toMap().value("cur").toInt(), 13);
        scenes->setEntry(3, 200);
        QVERIFY(page.changed());
        page.setNow();
        QCOMPARE(device.session.bundles, QVector<int>{1});
        QCOMPARE(device.session.classIdOf(0), gear->sceneLevelsRaw()->classId());
        QCOMPARE(device.session.sent.at(0)->action, Zenkot::Action::set);
        // The payload type matters as well as its JSON: one list item is sent with the changed
        // index alone, not all sixteen scenes.
        QVERIFY(dynamic_cast<const Zenkot::IdxValVectorData<quint8> *>(device.session.sent.at(0)->data()));
        QCOMPARE(device.session.valueOf(0).toArray(), pairsJson({{3, 200}}));

        // A scene set to 255 goes out as 255; groups 15 and 0 in index order.
        device.session.reset();
        // Putting scene 3 back to its stored 13 makes the page unchanged again, so a change is a
        // difference from the unit's value and not the fact that something was edited.
        scenes->setEntry(3, 13);
        QVERIFY(!page.changed());
        scenes->setEntry(5, 255);
        IdxValChannelView *groups = page.indexed("groups");
        // Group 15 is set before group 0 on purpose: the pairs must still go out as 0 and then 15.
        groups->setEntry(15, true);
        groups->setEntry(0, true);
        page.editor("minLevel")->setValue(100);
        page.editor("fadeTime")->setValue(3);
        page.setNow();
        QCOMPARE(device.session.bundles, QVector<int>{4});
        // The order is the control's own and not that of the edits: the min level was edited after
        // scenes and groups but is sent first.
        QCOMPARE(device.session.classIds(),
                 (QVector<int>{gear->minLevelRaw()->classId(), gear->sceneLevelsRaw()->classId(),
                               gear->groups()->classId(), gear->fadeTime()->classId()}));
        QCOMPARE(device.session.valueOf(0), QJsonValue(100));
        QCOMPARE(device.session.valueOf(1).toArray(), pairsJson({{5, 255}}));
        QCOMPARE(device.session.valueOf(2).toArray(), pairsJson({{0, true}, {15, true}}));
        // The editor holds a plain 3, but the fade time has to be sent as enumeration data.
        QVERIFY(dynamic_cast<const Zenkot::EnumData<Zenkot::FadeTime::Enum> *>(device.session.sent.at(3)->data()));
        // Nothing is written into the units: the device's answer does that.
        QCOMPARE(int(gear->minLevelRaw()->stored().value), 1);

        // Cancel puts every editor back.
        page.cancelNow();
        QVERIFY(!page.changed());
        QCOMPARE(page.editor("minLevel")->value().toInt(), 1);
        QCOMPARE(scenes->info(5).toMap().value("val").toInt(), 15);
    }

    // Only the three emergency settings are ever written.
    void emergencyWritesThreeSettings()
    {
        Device device(P::DaliEmergency, "JointDaliDmRlObject", gearAttributes(P::DaliEmergency));
        auto *emergency = device.as<Zenkot::JIFRLDaliLighting>()->emergency();
        QVERIFY(emergency);
        TestPage<DaliLightingCtrl> page;
        page.open(device.object);
        // These twelve editors are bound for display. Giving them a new value must not lead to a
        // request, even though they now differ from their units.
        for (const char *name : {"chargeLevel", "emergencyMode", "emergencyMinLevel", "emergencyMaxLevel",
                                 "emergencyStatus", "hardwiredSettings", "failureStatus", "durationTestResult",
                                 "ratedDuration", "untilNextFunctionTest", "untilNextDurationTest", "minPhLevel"}) {
            page.editor(name)->setValue(3);
        }
        page.setNow();
        QCOMPARE(device.session.sendCalls, 0);
        page.editor("emergencyLevel")->setValue(200);
        page.editor("daysBetweenFunctionTest")->setValue(7);
        page.editor("weeksBetweenDurationTest")->setValue(52);
        page.setNow();
        // The twelve edits from above are still in place, so this also shows that they are not
        // carried along once a writable setting is sent.
        QCOMPARE(device.session.classIds(),
                 (QVector<int>{emergency->emergencyLevel()->classId(), emergency->daysBetweenFunctionTest()->classId(),
                               emergency->weeksBetweenDurationTest()->classId()}));
    }

    // A page without one of the editors saves and cancels the others.
    void missingEditorIsSkipped()
    {
        Device device(P::DaliTunableWhite, "JointDaliDmRlObject", gearAttributes(P::DaliTunableWhite));
        TestPage<DaliLightingCtrl> page({"minLevel", "scenes", "curTmp"});
        page.open(device.object);
        // A tunable white page binds 14 editors; without the three left out, 11 remain.
        QCOMPARE(page.boundCount(), 11);
        page.editor("maxLevel")->setValue(200);
        page.editor("coolestTmp")->setValue(6500);
        page.setNow();
        // One changed editor is from the common part and one from the tunable white part, and both
        // go out in the same bundle although their neighbours have no editor.
        QCOMPARE(device.session.bundles, QVector<int>{2});
        page.cancelNow();
        QVERIFY(!page.changed());
    }

    // The bus-address row, and the device texts only for a device with its
    // own short address.
    void busAddressRows_data()
    {
        // texts tells whether the device's own texts are expected, both as rows and as a second
        // request. A broadcast or a group has no single device to ask, so there it is false.
        QTest::addColumn<int>("type");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("texts");
        QTest::newRow("broadcast") << int(P::DaliDimmer) << binding(Bam::BusBinding::Broadcast) << "DALI Broadcast"
                                   << QJsonValue("") << false;
        QTest::newRow("group") << int(P::DaliDimmer) << binding(Bam::BusBinding::Group, 5) << "DALI Group"
                               << QJsonValue(5) << false;
        QTest::newRow("device") << int(P::DaliDimmer) << binding(Bam::BusBinding::Device, 9) << "DALI Address"
                                << QJsonValue(9) << true;
        QTest::newRow("ostrel device") << int(P::OstrelDaliDimmer) << binding(Bam::BusBinding::Device, 1)
                                       << "DALI Address" << QJsonValue(1) << true;
        QTest::newRow("ostrel group") << int(P::OstrelDaliDimmer) << binding(Bam::BusBinding::Group, 2)
                                      << "DALI Group" << QJsonValue(2) << false;
    }
    void busAddressRows()
    {
        QFETCH(int, type);
        QFETCH(QJsonObject, attributes);
        QFETCH(QString, caption);
        QFETCH(QJsonValue, value);
        QFETCH(bool, texts);
        Device device(P::Enum(type), "JointDaliDmRlObject", attributes);
        auto *info = device.as<Zenkot::JIFRLOstrelDaliInfo>();
        // The texts are stored for the group and broadcast cases too, so when their rows are
        // absent the reason is the binding and not an empty unit.
        info->setGtin("4050300000001");
        info->setGtinOem("4050300000002");
        info->setSerial("S1");
        info->setSerialOem("S2");
        info->setFirmwareVersion("2.1");
        info->setHardwareVersion("1.0");
        device.as<Zenkot::JIFRLDaliTypeInfo>()->setTypes({1, 6});
        TestPage<DaliLightingCtrl> page;
        page.open(device.object);
        QCOMPARE(page.row(caption), value);
        // The raw assistant applies in each of these cases, also without a short address. The
        // binding decides what it shows and asks for, not whether it applies.
        QVERIFY(page.rawAssistante()->applicable());
        QVERIFY(!page.vantoroAssistante()->applicable());

        const QStringList textRows{"Firmware Version", "Gtin", "Gtin Oem", "Hardware Version", "Serial",
                                   "Serial Oem", "Types"};
        QStringList expected = QStringList{caption, "Id", "Name", "Type"} + (texts ? textRows : QStringList());
        // The captions of the page are compared in their order, so sorting the expected list
        // demands that the page sorts its rows by caption.
        expected.sort();
        QCOMPARE(page.captions(), expected);
        if (texts) {
            QCOMPARE(page.row("Types"), QJsonValue("1;6"));
            QCOMPARE(page.row("Gtin Oem"), QJsonValue("4050300000002"));
            QCOMPARE(page.row("Hardware Version"), QJsonValue("1.0"));
        }
        page.loadAgain();
        // Without a short address the second bundle, with the types and the six texts, is not sent
        // at all.
        QCOMPARE(device.session.bundles, (texts ? QVector<int>{12, 7} : QVector<int>{12}));
    }

    // Rows follow settled changes only; a Vantoro device shows its types and
    // version from its own assistant.
    void assistantRows()
    {
        Device device(P::VantoroDimmer, "VantoroDmRlObject", gearAttributes(P::VantoroDimmer, 3));
        TestPage<DaliLightingCtrl> page;
        page.open(device.object);
        QVERIFY(page.vantoroAssistante()->applicable());
        QVERIFY(!page.rawAssistante()->applicable());
        // No types have been stored yet, so there is no row. This differs from the end of the
        // test, where a stored empty list gives a row with an empty text.
        QCOMPARE(page.row("Types"), QJsonValue(QJsonValue::Undefined));

        // The spy starts after opening, so it counts the two setters below and nothing from the
        // page's completion.
        QSignalSpy infoChanged(&page, &EntityCtrl::infoChanged);
        device.as<Zenkot::JIFRLDaliTypeInfo>()->setTypes({1, 6});
        device.as<Zenkot::JIFRLVantoroInfo>()->setVersion("20");
        QCOMPARE(page.row("Types"), QJsonValue("1;6"));
        QCOMPARE(page.row("Version"), QJsonValue("20"));
        QCOMPARE(infoChanged.count(), 2);
        QCOMPARE(page.row("DALI Address"), QJsonValue(3));

        auto *version = device.as<Zenkot::JIFRLVantoroInfo>()->version();
        // Changes the value directly and reports it as not settled. The row has to stay at "20"
        // although the unit already holds "21".
        version->stored().value = "21";
        emit version->changed(false);
        QCOMPARE(page.row("Version"), QJsonValue("20"));
        device.as<Zenkot::JIFRLDaliTypeInfo>()->setTypes({});
        QCOMPARE(page.row("Types"), QJsonValue(""));
    }

    // Discovery: a pending change says only that; the switch is one set
    // item of its own.
    void discovery()
    {
        Device device(P::DaliDimmer, "JointDaliDmRlObject", gearAttributes(P::DaliDimmer));
        auto *unit = device.as<Zenkot::JIFRLDaliLighting>()->discovery();
        TestPage<DaliLightingCtrl> page;
        page.open(device.object);
        // Before the unit has a value the page reports discovery as not valid, which keeps an
        // unknown state apart from a known false.
        QCOMPARE(page.property("askDiscovery"), QVariant(false));
        QCOMPARE(page.property("discoveryIsValid"), QVariant(false));

        Zenkot::storeLocalValue(*unit, true);
        QCOMPARE(page.property("discovery"), QVariant(true));
        QCOMPARE(page.property("discoveryIsValid"), QVariant(true));
        // The unit already holds false here, but the change is reported as pending: the page
        // raises askDiscovery and keeps showing true. The settled signal after it clears the flag
        // and takes over the value.
        unit->stored().value = false;
        emit unit->changed(false);
        QCOMPARE(page.property("askDiscovery"), QVariant(true));
        QCOMPARE(page.property("discovery"), QVariant(true));
        emit unit->changed(true);
        QCOMPARE(page.property("askDiscovery"), QVariant(false));
        QCOMPARE(page.property("discovery"), QVariant(false));

        // Discovery is already false at this point and the request is still sent. Unlike saving,
        // the switch does not compare with the stored value first.
        page.setDiscovery(false);
        QCOMPARE(device.session.bundles, QVector<int>{1});
        QCOMPARE(device.session.classIdOf(0), unit->classId());
        QCOMPARE(device.session.sent.at(0)->action, Zenkot::Action::set);
        QCOMPARE(device.session.valueOf(0), QJsonValue(false));
    }

    // Each DALI-2 kind asks for its units in one bundle, then the raw
    // assistant for the six texts (no types: the device has none).
    void dali2Kinds_data()
    {
        // requested is the size of the first bundle and bound the number of editors. More units
        // are asked for than there are editors, for example 20 against 15 for the light sensor.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("bound");
        QTest::newRow("light sensor") << int(P::DaliLightSensor) << "JointDali2LSObject" << 20 << 15;
        QTest::newRow("presence sensor") << int(P::DaliPresenceSensor) << "JointDali2PSObject" << 19 << 14;
        QTest::newRow("push button") << int(P::DaliPushButton) << "JointDali2BtnObject" << 21 << 17;
        QTest::newRow("ostrel light sensor") << int(P::OstrelDaliLightSensor) << "JointDali2LSObject" << 20 << 15;
    }
    void dali2Kinds()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        QFETCH(int, requested);
        QFETCH(int, bound);
        // The temporary byte array lives until the constructor returns, which is long enough
        // because Device turns the name into a QString while it runs.
        Device device(P::Enum(type), className.toLatin1().constData(),
                      instanceOn10(1));
        QVERIFY(device.object);
        device.as<Zenkot::JIFRLOstrelDaliInfo>()->setSerial("S9");
        TestPage<Dali2InstanceCtrl> page;
        page.open(device.object);
        QCOMPARE(page.boundCount(), bound);
        QVERIFY(page.rawAssistante()->applicable());
        page.loadAgain();
        // The second bundle has 6 items where gear has 7, because the types are not asked for. The
        // missing Types row below follows from the same fact.
        QCOMPARE(device.session.bundles, (QVector<int>{requested, 6}));
        QCOMPARE(page.row("Serial"), QJsonValue("S9"));
        QCOMPARE(page.row("Types"), QJsonValue(QJsonValue::Undefined));
        QCOMPARE(page.row("DALI Address"), QJsonValue(10));
    }

    // Checks the two units of a push button with special payloads, the event filter as a flags
    // mask and the device groups as a pair list, each in a bundle of its own. Both are stored
    // first so that the page has something to compare with.
    void dali2Saves()
    {
        Device device(P::DaliPushButton, "JointDali2BtnObject", instanceOn10(2));
        auto *desc = device.as<Zenkot::JIFRLDali2Desc>();
        auto *button = device.as<Zenkot::JIFRLDali2PushButton>();
        desc->setGroups(noGroups(32));
        button->setEventFilter(QFlags<Zenkot::BtnEventFilter::Enum>(1));
        TestPage<Dali2InstanceCtrl> page;
        page.open(device.object);
        page.setNow();
        QCOMPARE(device.session.sendCalls, 0);

        // The filter alone: one flags item with the new mask.
        page.editor("eventFilter")->setValue(1 | 8);
        for (const char *name : {"resolution", "lastEvent", "shortTimeMin", "doubleTimeMin"})
            page.editor(name)->setValue(9);
        page.setNow();
        QCOMPARE(device.session.bundles, QVector<int>{1});
        const auto *flags =
            dynamic_cast<const Zenkot::FlagsData<Zenkot::BtnEventFilter::Enum> *>(device.session.sent.at(0)->data());
        QVERIFY(flags);
        QCOMPARE(int(flags->value), 9);
        QCOMPARE(device.session.classIdOf(0), button->eventFilter()->classId());

        // Device groups 0 and 31 in one item.
        device.session.reset();
        // The filter edit has been sent but not answered, so it is dropped here; the next bundle
        // then holds the groups alone.
        page.cancelNow();
        page.indexed("groupsGrid")->setEntry(31, true);
        page.indexed("groupsGrid")->setEntry(0, true);
        page.setNow();
        QCOMPARE(device.session.bundles, QVector<int>{1});
        QCOMPARE(device.session.classIdOf(0), desc->groups()->classId());
        QCOMPARE(device.session.valueOf(0).toArray(), pairsJson({{0, true}, {31, true}}));
    }

    // A presence sensor writes its times dead, hold, report.
    void presenceTimesInOrder()
    {
        Device device(P::DaliPresenceSensor, "JointDali2PSObject",
                      instanceOn10(1));
        auto *sensor = device.as<Zenkot::JIFRLDali2PresenceSensor>();
        TestPage<Dali2InstanceCtrl> page;
        page.open(device.object);
        // The times are entered in reverse so that the order checked below can only come from the
        // control. The current presence is edited too but is a reading and must not appear among
        // the sent units.
        page.editor("reportTime")->setValue(30);
        page.editor("holdTime")->setValue(20);
        page.editor("deadTime")->setValue(10);
        page.editor("currentPresence")->setValue(true);
        page.editor("enabledCheckBox")->setValue(true);
        page.setNow();
        QCOMPARE(device.session.classIds(),
                 (QVector<int>{device.as<Zenkot::JIFRLDali2Instance>()->enabled()->classId(),
                               sensor->deadTime()->classId(), sensor->holdTime()->classId(),
                               sensor->reportTime()->classId()}));
    }

    // The instance rows follow settled changes of their units.
    void dali2InstanceRows()
    {
        Device device(P::DaliLightSensor, "JointDali2LSObject",
                      instanceOn10(0));
        auto *instance = device.as<Zenkot::JIFRLDali2Instance>();
        // These values are stored before the page opens, so their rows must be there from the
        // start. The number of instances is stored later, and its row appears only then.
        instance->setFeatureTypes({2, 3});
        instance->setInstanceIndex(1);
        TestPage<Dali2InstanceCtrl> page;
        page.open(device.object);
        QCOMPARE(page.row("Feature Types"), QJsonValue("2;3"));
        QCOMPARE(page.row("Instance Index"), QJsonValue(1));
        QCOMPARE(page.row("Instances Number"), QJsonValue(QJsonValue::Undefined));

        instance->instanceIndex()->stored().value = 4;
        // A pending change leaves the row at 1. Only a settled change may alter the rows.
        emit instance->instanceIndex()->changed(false);
        QCOMPARE(page.row("Instance Index"), QJsonValue(1));
        device.as<Zenkot::JIFRLDali2Desc>()->setInstancesNumber(3);
        instance->setInstanceType(4);
        QCOMPARE(page.row("Instances Number"), QJsonValue(3));
        QCOMPARE(page.row("Instance Type"), QJsonValue(4));
    }

    // Combined sensors: the group as a nullable byte, the enumerations with
    // their key prefixes, the measured luminosity never written.
    void combiLight()
    {
        Device device(P::VantoroCombiLight, "VantoroCLObject", QJsonObject{{"channel", 9}});
        auto *sens = device.as<Zenkot::JIFRLDaliCombiSens>();
        auto *light = device.as<Zenkot::JIFRLDaliCombiLight>();
        sens->setTargetGroup(3);
        TestPage<DaliCombiSensCtrl> page;
        page.open(device.object);
        QVERIFY(page.isCLCtrl());
        QVERIFY(!page.isCPCtrl());
        // The target group, the mode, the tuning speed and the two luminosities; the load at the
        // end asks for one unit more than this.
        QCOMPARE(page.boundCount(), 5);
        page.editor("curLuminosity")->setValue(500);
        page.setNow();
        QCOMPARE(device.session.sendCalls, 0);

        page.editor("tarLuminosity")->setValue(700);
        page.editor("tuningSpeed")->setValue(int(Zenkot::CLTuningSpeed::ts1div2Hz));
        page.editor("mode")->setValue(int(Zenkot::CLMode::Constant));
        // For the target group 255 in the editor stands for no group and is sent as null. This
        // differs from a gear scene, where 255 is sent as the number.
        page.editor("tarGroups")->setValue(255);
        page.setNow();
        // The edits were made from the luminosity back to the group, while the control sends from
        // the group to the luminosity.
        QCOMPARE(device.session.classIds(),
                 (QVector<int>{sens->targetGroup()->classId(), light->mode()->classId(),
                               light->tuningSpeed()->classId(), light->targetLuminosity()->classId()}));
        QCOMPARE(device.session.valueOf(0), QJsonValue(QJsonValue::Null));
        QCOMPARE(device.session.valueOf(1), QJsonValue("Constant"));
        // The key of an enumerator drops its prefix: ts1div2Hz is sent as "1div2Hz". Constant has
        // none and is sent unchanged.
        QCOMPARE(device.session.valueOf(2), QJsonValue("1div2Hz"));
        QCOMPARE(device.session.valueOf(3), QJsonValue(700));

        device.session.reset();
        page.loadAgain();
        QCOMPARE(device.session.bundles, (QVector<int>{6, 2}));
        QCOMPARE(device.session.classIdOf(5), light->currentLuminosity()->classId());
        // A light sensor has no brightness test, which the control reports as the class id 0.
        QCOMPARE(page.testTargetClassId(), 0);
    }

    void combiPresence_data()
    {
        // testTarget is the class id the brightness test has to address, which differs between the
        // two makes. The second bundle shows which assistant applies: 2 items for the Vantoro one,
        // 7 for the raw one on a device with a short address.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<int>("testTarget");
        QTest::addColumn<QVector<int>>("bundles");
        QTest::newRow("vantoro") << int(P::VantoroCombiPresence) << "VantoroCPObject" << QJsonObject{{"channel", 10}}
                                 << 31080419 << QVector<int>{6, 2};
        QTest::newRow("ostrel") << int(P::OstrelDaliCombiPresence) << "OstrelDaliCPObject"
                                << binding(Bam::BusBinding::Device, 12) << 31090419 << QVector<int>{6, 7};
    }
    void combiPresence()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        QFETCH(QJsonObject, attributes);
        QFETCH(int, testTarget);
        QFETCH(QVector<int>, bundles);
        Device device(P::Enum(type), className.toLatin1().constData(), attributes);
        QVERIFY(device.object);
        auto *presence = device.as<Zenkot::JIFRLDaliCombiPresence>();
        // A stored delay of 30 seconds makes the later choice of one minute a real change.
        presence->setDelay(Zenkot::CPDelay::d30s);
        TestPage<DaliCombiSensCtrl> page;
        page.open(device.object);
        QVERIFY(page.isCPCtrl());

        page.loadAgain();
        QCOMPARE(device.session.bundles, bundles);
        // The raw target level is asked for just before the converted one, and both close the
        // first bundle.
        QCOMPARE(device.session.classIdOf(4), presence->targetLevelRaw()->classId());
        QCOMPARE(device.session.classIdOf(5), presence->targetLevel()->classId());

        device.session.reset();
        page.editor("delay")->setValue(int(Zenkot::CPDelay::d1m));
        page.setNow();
        QCOMPARE(device.session.bundles, QVector<int>{1});
        QVERIFY(dynamic_cast<const Zenkot::EnumData<Zenkot::CPDelay::Enum> *>(device.session.sent.at(0)->data()));
        QCOMPARE(device.session.valueOf(0), QJsonValue("1m"));

        device.session.reset();
        // The test is a command and not a setting: it goes out at once as a single run item,
        // without any data and without a save.
        page.testBrightnessCP();
        QCOMPARE(device.session.bundles, QVector<int>{1});
        QCOMPARE(device.session.classIdOf(0), testTarget);
        QCOMPARE(device.session.sent.at(0)->action, Zenkot::Action::run);
        QVERIFY(!device.session.sent.at(0)->data());
    }

    // The demo's DALI dimmer answered by its couple in process.
    void demoDimmerInProcess()
    {
        // The demo is declared before the page is made and so outlives it; the helper also gives
        // up its page before it returns.
        PageTesting::InProcessDemo demo;
        QVERIFY(demo.start());
        saveOnDemoDimmer(demo.session, demo.model);
    }

    // Through a private broker speaking the Tolvex protocol: the set item is
    // seen on the broker and the device's state, published back there,
    // ends the save.
    void demoDimmerOverBroker()
    {
        PageTesting::BrokerDemo demo(true);
        // The subscription covers the whole Set branch, as # matches any number of levels, and
        // must stand before the page saves or the set item would be missed.
        QVERIFY(demo.start("Tolvex/Set/#"));
        QSharedPointer<ProviderObject> dimmer = demo.model.entities->provider(101);
        QVERIFY(dimmer);
        auto *lighting = dynamic_cast<Zenkot::JIFRLDaliLighting *>(dimmer.data());
        auto page = std::make_unique<TestPage<DaliLightingCtrl>>();
        page->open(dimmer);

        page->editor("minLevel")->setValue(100);
        page->save();
        QVERIFY(!page->isEnabled());
        // The set item on the broker: its topic with "Set" for "State"
        // is where the device reports.
        QByteArray published;
        // The condition is evaluated again on each poll and appends what has arrived since, so a
        // message that comes in pieces is still found whole. The space and brace in the searched
        // text mark the end of the topic.
        QTRY_VERIFY_WITH_TIMEOUT((published += demo.sub.readAll()).contains("/MinLevelRaw {"), 20000);
        const int at = published.indexOf("/MinLevelRaw {");
        // The subscriber prints one message per line, topic first. The start is the character
        // after the previous line break; on the first line the search gives -1, so the start
        // becomes 0. The topic is then cut out up to the match and its last level is added again.
        const int start = published.lastIndexOf('\n', at) + 1;
        const QString setTopic = QString::fromUtf8(published.mid(start, at - start)) + "/MinLevelRaw";
        QVERIFY2(setTopic.startsWith("Tolvex/Set/"), qPrintable(setTopic));
        QVERIFY2(published.mid(at).contains("\"value\":100"), published.constData());
        QString stateTopic = setTopic;
        stateTopic.replace("Tolvex/Set/", "Tolvex/State/");

        // Published until the page's subscription is in place.
        const QByteArray state = R"({"timestamp":"2026-03-01T10:00:00.000","value":100})";
        QElapsedTimer clock;
        clock.start();
        // A message published before the page has subscribed would be lost, so the state is
        // repeated about every 300 ms for up to 20 seconds. The wait also runs the event loop,
        // without which the page could not receive the answer.
        while (!page->isEnabled() && clock.elapsed() < 20000) {
            QVERIFY(demo.broker.publish({"-t", stateTopic, "-m", state}));
            QTest::qWait(300);
        }
        QVERIFY(page->isEnabled());
        QVERIFY(!page->changed());
        QCOMPARE(int(lighting->minLevelRaw()->stored().value), 100);
        QVERIFY(lighting->minLevelRaw()->stored().isValid());
        page.reset();
    }

    // A provider of another kind, or none: nothing bound, no rows, no load.
    void wrongProvider()
    {
        Device device(P::DaliDimmer, "JointDaliDmRlObject", gearAttributes(P::DaliDimmer));
        TestPage<Dali2InstanceCtrl> instancePage;
        // Opened with the initial query on purpose: a control that cannot use the provider must
        // send nothing even then, which the count of 0 further down confirms.
        instancePage.open(device.object, true);
        TestPage<DaliCombiSensCtrl> combiPage;
        combiPage.open(device.object, true);
        TestPage<DaliLightingCtrl> emptyPage;
        emptyPage.open({}, true);
        QCOMPARE(instancePage.boundCount() + combiPage.boundCount() + emptyPage.boundCount(), 0);
        // Without a fitting provider no assistant is created, so code that uses them on such a
        // page has to check for null.
        QVERIFY(!instancePage.rawAssistante() && !combiPage.rawAssistante() && !emptyPage.rawAssistante());
        // The editor exists but is not bound, so its new value has no unit to go to and saving
        // does nothing.
        instancePage.editor("operationMode")->setValue(4);
        instancePage.setNow();
        combiPage.setNow();
        emptyPage.setNow();
        emptyPage.setDiscovery(true);
        QCOMPARE(device.session.sendCalls, 0);
        QCOMPARE(emptyPage.info(), QJsonArray());
        // A provider of another kind keeps the entity's own rows.
        QCOMPARE(instancePage.captions(), (QStringList{"Id", "Name", "Type"}));
        // The type row comes from the provider itself and shows its real kind, although the page
        // is meant for combined sensors.
        QCOMPARE(combiPage.row("Type"), QJsonValue("DaliDimmer"));
    }
};

#include "support/testmain.h"
// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included at the end, where the class is already known.
PAVIK_TEST_MAIN(TestDaliPages)
#include "tst_dalipages.moc"
