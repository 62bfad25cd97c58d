// The project object, its locations and models, and the camera
// arrangements: names, the location tree, transitions, placements, view
// rotations and interpolation, presets and the user's subtree.
#include "modeltesting.h"

#include "bam/location.h"
#include "bam/projectindex.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"

#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace ModelTesting;

namespace {

// The form in which positions and centres are stored in the arrangement records below.
QJsonObject vector3(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

// The path lists location ids from the top down to the location itself, so a room in floor 2 of
// building 1 has {1, 2, 3}. The key is a new UUID on each call, so two locations do not share one.
QJsonObject location(int id, const QString &name, const QVector<int> &path, const QJsonArray &models = {})
{
    QJsonArray navigations;
    for (int step : path)
        navigations.append(step);
    return {{"id", id}, {"key", QUuid::createUuid().toString()}, {"name", name}, {"navigations", navigations},
            {"models", models}};
}

// A transition pairs a target location with its sameLevel flag: true leads to a neighbour and
// false to a child.
QJsonObject model(int id, const QVector<QPair<int, bool>> &transitions, const QJsonArray &controls = {})
{
    QJsonArray list;
    for (const auto &transition : transitions)
        list.append(QJsonObject{{"locationID", transition.first}, {"sameLevel", transition.second}});
    return {{"id", id}, {"transitions", list}, {"controls", controls}};
}

// Fills a single bam record straight from JSON, so a test can check one location or arrangement
// without building a whole project.
template<typename T>
QSharedDataPointer<T> read(const QJsonObject &object)
{
    QSharedDataPointer<T> record(new T);
    record->fill(object);
    return record;
}

} // namespace

class TestLocations : public QObject
{
    Q_OBJECT

    RecordingManager manager;

private slots:
    // Runs after each test function and data row. The variables are cleared under the manager's
    // own mutex, so that nothing registered by one test is found by the next.
    void cleanup()
    {
        QMutexLocker lock(manager.variableManager()->mutex());
        manager.variableManager()->clear();
    }

    void scheduledNames_data()
    {
        // One trailing star marks the name and is cut off. A second star belongs to the name, so
        // "Hall**" gives "Hall*", and a star inside the name has no effect.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sheduled");
        QTest::newRow("one star") << "Hall*" << "Hall" << true;
        QTest::newRow("two stars") << "Hall**" << "Hall*" << true;
        QTest::newRow("only a star") << "*" << "" << true;
        QTest::newRow("plain") << "Hall" << "Hall" << false;
        QTest::newRow("inner star") << "Ha*ll" << "Ha*ll" << false;
    }

    void scheduledNames()
    {
        QFETCH(QString, record);
        QFETCH(QString, name);
        QFETCH(bool, sheduled);
        const auto loc = read<Bam::Location>(location(1, record, {1}));
        ILocation live(nullptr, *loc, -1);
        // The stripped name has to appear both as the object name and as the name property.
        QCOMPARE(live.objectName(), name);
        QCOMPARE(live.property("name").toString(), name);
        QCOMPARE(live.sheduled(), sheduled);
    }

    void transitionsAndModels()
    {
        // Enginery 7 is listed twice with opposite flags. The model keeps one entry for it, which
        // stays clickable, so two controls remain out of three.
        const QJsonArray controls{QJsonObject{{"engineryID", 7}, {"clickable", true}},
                                  QJsonObject{{"engineryID", 7}, {"clickable", false}},
                                  QJsonObject{{"engineryID", 8}, {"clickable", false}}};
        const auto loc = read<Bam::Location>(location(
            1, "Hall", {1},
            {model(100, {{2, true}, {3, false}}, controls), model(101, {{2, true}, {3, false}}), model(100, {})}));
        ILocation live(nullptr, *loc, 9);
        QCOMPARE(live.parentId(), 9);
        // Two models lead to location 2, but neighbours are a set and hold it once. Children are a
        // plain list with one entry per transition, so location 3 appears twice.
        QCOMPARE(live.neighbours(), QSet<qint32>{2});
        QCOMPARE(live.childrenLocations(), (std::vector<qint32>{3, 3}));
        QVERIFY(!live.isLeaf());
        QCOMPARE(live.iModels().size(), size_t(3));
        // The first and the third model share id 100. Both are kept in the list, and the lookup by
        // id returns the first.
        QCOMPARE(live.model(100), live.iModels().front());
        QVERIFY(!live.model(5));
        const IModel *first = live.model(100);
        QCOMPARE(first->parent(), &live);
        QVERIFY(first->isClickable(7));
        QVERIFY(!first->isClickable(8));
        QVERIFY(!first->isClickable(9));
        QCOMPARE(first->controls().size(), size_t(2));
        QCOMPARE(first->childrenLocations(), std::set<int>{3});

        // Neighbours only: still a leaf.
        const auto side = read<Bam::Location>(location(2, "Side", {1, 2}, {model(102, {{1, true}})}));
        QVERIFY(ILocation(nullptr, *side, 1).isLeaf());
    }

    void arrangements()
    {
        // Model 5 is placed twice. The later placement wins with position (2, 2, 2) and visibility
        // 0, which leaves two models.
        const QJsonObject record{{"title", "Top"}, {"position", vector3(1, 2, 3)}, {"center", vector3(4, 5, 6)},
                                 {"models", QJsonArray{QJsonObject{{"id", 5}, {"visibility", true}, {"position", vector3(1, 1, 1)}},
                                                       QJsonObject{{"id", 5}, {"visibility", false}, {"position", vector3(2, 2, 2)}},
                                                       QJsonObject{{"id", 6}, {"visibility", true}, {"position", vector3(0, 0, 0)}}}},
                                 {"widget", QJsonArray{QJsonObject{{"title", "A"}}, QJsonObject{{"title", "B"}}}}};
        TestSupport::MessageCapture quiet; // the records lack keys the test does not need
        const auto bam = read<Bam::Arrangement>(record);
        const Arrangement arrangement(bam.constData());
        QCOMPARE(arrangement.viewBox, ViewBox(QVector3D(1, 2, 3), QVector3D(4, 5, 6)));
        QCOMPARE(arrangement.models.size(), size_t(2));
        const ModelPlacement five = arrangement.models.at(5);
        QCOMPARE(QVector3D(five.x, five.y, five.z), QVector3D(2, 2, 2));
        QCOMPARE(five.visibility, 0.0f);
        QVERIFY(!arrangement.isModelVisible(5));
        QVERIFY(arrangement.isModelVisible(6));
        // A model the arrangement does not mention counts as hidden, just like one with its
        // visibility off.
        QVERIFY(!arrangement.isModelVisible(7));
        QCOMPARE(arrangement.widgets.size(), size_t(2));
        QCOMPARE(arrangement.widgets.at(1)->title, QStringLiteral("B"));

        // A null record is allowed and gives the default view with no models and no widgets; the
        // interpolation test starts from such arrangements.
        const Arrangement empty(nullptr);
        QCOMPARE(empty.viewBox, ViewBox());
        QVERIFY(empty.models.empty());
        QVERIFY(empty.widgets.empty());
    }

    void viewBoxes()
    {
        ViewBox a(QVector3D(1, 2, 3), QVector3D(4, 5, 6));
        ViewBox b = a;
        QVERIFY(a == b);
        b.center.setZ(6.5f);
        QVERIFY(a != b);
        ViewBox nan = a;
        // NaN is unequal even to itself, so a view box holding one differs from itself, and both
        // operators have to agree on that.
        nan.position.setX(std::numeric_limits<float>::quiet_NaN());
        QVERIFY(nan != nan);
        QVERIFY(!(nan == nan));
    }

    void rotations_data()
    {
        QTest::addColumn<QVector3D>("center");
        QTest::addColumn<float>("angle");
        QTest::addColumn<bool>("turns");
        // The camera at (0, -10, 10) looks at the origin: 135 degrees from +Z.
        QTest::newRow("within") << QVector3D(0, 0, 0) << 10.0f << true;
        QTest::newRow("past 170") << QVector3D(0, 0, 0) << -40.0f << false;
        QTest::newRow("past 90") << QVector3D(0, 0, 0) << 50.0f << false;
        // This camera looks along -Z, 180 degrees from +Z, and has to keep its view unchanged.
        QTest::newRow("straight down") << QVector3D(0, -10, 0) << 0.0f << false;
    }

    void rotations()
    {
        QFETCH(QVector3D, center);
        QFETCH(float, angle);
        QFETCH(bool, turns);
        ViewBox view(QVector3D(0, -10, 10), center);
        const ViewBox before = view;
        view.rotate(QVector3D(0, 0, 0), QVector3D(1, 0, 0), angle);
        // A refused rotation leaves the whole view as it was, with no partial turn up to the
        // limit.
        QCOMPARE(view != before, turns);
        if (turns) {
            // Rotated about the pivot, looking the same way relative to it.
            QCOMPARE(qRound(view.position.length() * 1000), qRound(before.position.length() * 1000));
            QVERIFY(qAbs(view.center.length()) < 1e-4f);
        }
    }

    void interpolation()
    {
        Arrangement a(nullptr);
        Arrangement b(nullptr);
        a.viewBox = ViewBox(QVector3D(0, 0, 0), QVector3D(1, 1, 1));
        b.viewBox = ViewBox(QVector3D(2, 4, 6), QVector3D(3, 3, 3));
        QCOMPARE(lerpViewBox(a, b, 0), a.viewBox);
        QCOMPARE(lerpViewBox(a, b, 1), b.viewBox);
        // The factor is not limited to the range from 0 to 1. At 2 the position runs on from (0,
        // 0, 0) past (2, 4, 6) to (4, 8, 12), and the centre goes from 1 past 3 to 5.
        QCOMPARE(lerpViewBox(a, b, 2), ViewBox(QVector3D(4, 8, 12), QVector3D(5, 5, 5)));
        QCOMPARE(lerpViewBox(a, b, 0.5f).position, QVector3D(1, 2, 3));
        // Below 0 it runs backwards: 1 + (3 - 1) * -1 = -1.
        QCOMPARE(lerpVector(QVector3D(1, 1, 1), QVector3D(3, 3, 3), -1), QVector3D(-1, -1, -1));
    }

    void presets()
    {
        ProjectJson json;
        Project project(nullptr, *json.root());
        QSignalSpy changed(&project, &Project::presetsChanged);
        // The 7 is the project's own id, and the last part of the topic becomes the preset's key.
        const QString topic = QStringLiteral("Project/7/Local/Preset/ButtonPreset/");
        project.readTopic(topic + "3", R"({"name":"Night"})", 0);
        QCOMPARE(project.presets(), (QVariantMap{{"3", "Night"}}));
        // An empty payload removes the preset and counts as a change, so the signal has now come
        // twice.
        project.readTopic(topic + "3", QByteArray(), 0);
        QVERIFY(project.presets().isEmpty());
        QCOMPARE(changed.count(), 2);
        // Ignored: no number, no JSON, no object.
        project.readTopic("Project/7/Local/Preset/ButtonPreset", R"({"name":"x"})", 0);
        project.readTopic(topic + "4", "not json", 0);
        project.readTopic(topic + "4", "[1]", 0);
        QCOMPARE(changed.count(), 2);
        project.readTopic(topic + "2", R"({"name":"Two"})", 0);
        project.readTopic(topic + "10", R"({"isToggle":true})", 0);
        // The keys are strings and sort as text, which puts "10" before "2".
        QCOMPARE(project.presets().keys(), (QStringList{"10", "2"}));
        // A preset without a name is still kept, with an empty string in place of the name.
        QCOMPARE(project.presets().value("10").toString(), QString());
    }

    void presetSubscription()
    {
        auto topics = QSharedPointer<RecordingTopics>::create();
        // The topics are put in place before the entities and the project, so that the
        // subscription made below goes to this object.
        manager.topics = topics;
        ProjectJson json;
        json.id = 12;
        const auto entities = QSharedPointer<FRLEntities>::create(&manager, nullptr, nullptr, 12, EntityCreators());
        {
            Project project(nullptr, *json.root());
            project.subscribePresets(entities);
            QCOMPARE(project.sharedEntities(), entities);
            QSignalSpy changed(&project, &Project::presetsChanged);
            {
                // Dispatching is done with the topics' mutex held. The inner block releases it
                // before the result is checked.
                QMutexLocker lock(topics->mutex());
                topics->dispatch("Project/12/Local/Preset/ButtonPreset/1", R"({"name":"Morning"})");
            }
            QCOMPARE(changed.count(), 1);
        }
        // Gone with the project: a later message finds no reader.
        QMutexLocker lock(topics->mutex());
        // There is nothing to compare here: the message just has to pass without reaching the
        // destroyed project.
        topics->dispatch("Project/12/Local/Preset/ButtonPreset/1", R"({"name":"Late"})");
        // The manager lets go of the topics, but the local pointer keeps them, and the mutex still
        // locked, alive until the function ends.
        manager.topics.reset();
    }

    // The user is rooted at a floor: only the floor and what is below it is
    // built, and a home outside it becomes the floor.
    void usersSubtree()
    {
        ProjectJson json;
        json.rootLocation = 1;
        json.engineries = {enginery(40, "Fan"), enginery(41, "Scenario")};
        json.subgineries = {subginery(50, "Climate", 3, {40})};
        const QJsonArray clickable{QJsonObject{{"engineryID", 40}, {"clickable", true}}};
        // Building 1 leads to floor 2 and annex 5, floor 2 to room 3, and the annex to attic 4.
        // Room and annex both have a clickable control for enginery 40.
        json.locations = {location(1, "Building", {1}, {model(100, {{2, false}, {5, false}})}),
                          location(2, "Floor", {1, 2}, {model(101, {{3, false}})}),
                          location(3, "Room", {1, 2, 3}, {model(102, {}, clickable)}),
                          location(5, "Annex", {1, 5}, {model(105, {}, clickable)}),
                          location(4, "Attic", {1, 5, 4})};
        const QSharedDataPointer<Bam::Root> root = json.root();
        const Bam::ProjectIndex index(const_cast<QSharedDataPointer<Bam::Root> &>(root), QString());
        const auto entities =
            QSharedPointer<FRLEntities>::create(&manager, nullptr, nullptr, json.id, allTestCreators());
        // The entities are built and given to the project before its locations, which look up
        // their subgineries there.
        entities->build(*root, index);
        Project project(nullptr, *root);
        project.subscribePresets(entities);
        // Home 5 lies outside the user's floor. It is set before the spy exists, so the spy counts
        // just the correction made while building.
        project.setHomeLocId(5);
        project.setUserLocId(2);
        QSignalSpy home(&project, &Project::homeLocIdChanged);
        project.buildLocations(*root, index);
        QCOMPARE(project.locationIds(), (std::vector<qint32>{2, 3}));
        QCOMPARE(project.homeLocId(), 2);
        QCOMPARE(home.count(), 1);
        QCOMPARE(project.location(3)->parentId(), 2);
        QCOMPARE(project.location(3)->parent(), &project);
        QVERIFY(!project.location(5));
        QCOMPARE(project.locationName(3), QStringLiteral("Room"));
        QCOMPARE(project.locationName(9), QString());
        // The annex has the same control but was not built, so the room is the match. Enginery 41
        // has no control, and the result is 0.
        QCOMPARE(project.locationIdWithActiveControl(40), 3);
        QCOMPARE(project.locationIdWithActiveControl(41), 0);
        QCOMPARE(project.engineryById(41), static_cast<EngineryShell *>(entities->findEnginery(41)));
        QVERIFY(!project.engineryById(99));
        QCOMPARE(project.location(3)->subgineries().size(), size_t(1));

        // The location activates its subgineries.
        SubgineryShell *climate = project.location(3)->subgineries().front();
        project.location(3)->activate();
        // The use count goes up on activation and back to 0 on deactivation, so the two calls have
        // to come in pairs.
        QCOMPARE(climate->useCount(), 1);
        project.location(3)->deactivate();
        QCOMPARE(climate->useCount(), 0);

        // A home inside the subtree stays.
        Project second(nullptr, *root);
        second.setHomeLocId(3);
        second.setUserLocId(2);
        // This project was given no entities; the locations and the home are still worked out from
        // the records.
        second.buildLocations(*root, index);
        QCOMPARE(second.homeLocId(), 3);
    }

    void pins()
    {
        ProjectJson json;
        const Project project(nullptr, *json.root());
        QVERIFY(project.checkPin("4321"));
        QVERIFY(!project.checkPin("4322"));
        // The pin has to match as a whole: neither a correct beginning nor an empty entry is
        // enough.
        QVERIFY(!project.checkPin("432"));
        QVERIFY(!project.checkPin(""));
        QCOMPARE(project.id(), 7);
        QCOMPARE(project.rootLocId(), 1);
        QVERIFY(!project.forceInit());
    }
};

#include "support/testmain.h"
// The include after this line brings in the code generated for the Q_OBJECT class declared in this
// source file.
PAVIK_TEST_MAIN(TestLocations)
#include "tst_locations.moc"
