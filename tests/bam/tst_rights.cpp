// Access rights: the constraints document read, indexed and evaluated over a
// project (the fixture engineries with their own subgineries), and the answer
// of the access holder before and after a document.
#include "../zenkot/payloadtesting.h"
#include "fixturetesting.h"
#include "bam/auth/accessmap.h"
#include "bam/projectindex.h"
#include "json/jsonerror.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Auth;
using FixtureTesting::fixture;
using TestSupport::MessageCapture;

namespace {

// Text that does not parse, or whose top level is no object, turns into an empty QJsonObject here.
// A broken fixture therefore shows up as missing rights further on, not as a parse error.
QSharedDataPointer<Auth::Root> constraintsFrom(const QByteArray &json)
{
    QSharedDataPointer<Auth::Root> root(Auth::Root::create(QJsonDocument::fromJson(json).object()));
    return root;
}

Bam::Root fixtureProject()
{
    Bam::Root project;
    project.loadSection(fixture(QStringLiteral("project/engineries.json")), Bam::EntityType::Enginery);
    project.loadSection(fixture(QStringLiteral("rights/subgineries.json")), Bam::EntityType::Subginery);
    return project;
}

// The tree and the project index are temporaries that end with the return expression, so the
// returned map has to stand on its own. The document goes in beside the tree because the tree
// holds positions of records, as treePositions() shows, not just rights.
AccessMap evaluate(const QSharedDataPointer<Auth::Root> &document, const Bam::Root &project)
{
    return AccessMap(ConstraintTree(document), document, project, Bam::ProjectIndex(project));
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void fixtureRights()
    {
        // The capture has to exist before the document is read, because the unknown key is
        // reported somewhere on the way to the map and counted below.
        MessageCapture capture;
        const auto document = constraintsFrom(fixture(QStringLiteral("rights/constraints.json")));
        const Bam::Root project = fixtureProject();
        const AccessMap map = evaluate(document, project);

        // Location 3: the later constraint wins with its children (the earlier
        // one's Mechanics/Blind right is gone); enginery 10 is decided by the
        // later subginery 31; 11 carries an unknown key at id level.
        AccessMap expected;
        // A key pairs a location ID with an entity ID, so 10 can be LimitedDetails at location 3
        // and Editor at location 5. The None results for {3, 11} and {5, 36} are entered like the
        // others.
        expected.insert({3, 30}, AccessRights::Reviewer);
        expected.insert({3, 10}, AccessRights::LimitedDetails);
        expected.insert({3, 31}, AccessRights::Editor);
        expected.insert({3, 11}, AccessRights::None);
        expected.insert({3, 32}, AccessRights::LimitedDetails);
        expected.insert({5, 34}, AccessRights::Editor);
        expected.insert({5, 10}, AccessRights::Editor);
        expected.insert({5, 36}, AccessRights::None);
        QCOMPARE(map, expected);
        // Either severity and either wording, with or without quotes, is accepted. The four counts
        // are added so that the total still has to be exactly one report.
        QCOMPARE(capture.countContaining(QtCriticalMsg, QStringLiteral("unknown key \"Owner\""))
                     + capture.countContaining(QtWarningMsg, QStringLiteral("unknown key \"Owner\""))
                     + capture.countContaining(QtCriticalMsg, QStringLiteral("unknown key Owner"))
                     + capture.countContaining(QtWarningMsg, QStringLiteral("unknown key Owner")),
                 1);

        // The holder: Editor before any document, the map afterwards.
        AccessHolder holder;
        // The pair {3, 13} has no entry in the map above. It answers Editor while the holder has
        // no document and None once it has one.
        QCOMPARE(holder.accessRights(3, 13), AccessRights::Editor);
        QCOMPARE(holder.accessRights(7, 35), AccessRights::Editor);
        holder.setAccessRights(AccessMap(map));
        QCOMPARE(holder.accessRights(3, 10), AccessRights::LimitedDetails);
        QCOMPARE(holder.accessRights(5, 10), AccessRights::Editor);
        QCOMPARE(holder.accessRights(3, 13), AccessRights::None); // Mechanics has no type constraint now
        QCOMPARE(holder.accessRights(7, 35), AccessRights::None); // unconstrained location
        QCOMPARE(holder.accessRights(5, 13), AccessRights::None); // Shading lists no enginery kinds

        // An empty document afterwards: nothing is granted.
        const auto empty = constraintsFrom("{}");
        // The new map has to replace the former one, not merge with it, and the holder must not
        // fall back to the Editor answer it gave before the first document.
        holder.setAccessRights(evaluate(empty, project));
        QCOMPARE(holder.accessRights(3, 10), AccessRights::None);
        QCOMPARE(holder.accessRights(3, 30), AccessRights::None);
    }

    void treePositions()
    {
        const auto document = constraintsFrom(fixture(QStringLiteral("rights/constraints.json")));
        const ConstraintTree tree(document);
        // Null slots are skipped but keep the positions of the records after them.
        QCOMPARE(tree.locations().keys(), (QList<qint32>{3, 5}));
        // The keys come out sorted by location ID while index follows the document: the record in
        // force for location 3 stands at position 3, the one for location 5 at position 1.
        QCOMPARE(tree.locations().value(3).index, 3);
        const auto &five = tree.locations().value(5);
        QCOMPARE(five.index, 1);
        QCOMPARE(five.subgineryTypes.value(Bam::SubgineryType::Lighting).index, 1);
        QCOMPARE(five.subgineryTypes.value(Bam::SubgineryType::Shading).index, 2);
        const auto &dimming = five.subgineryTypes.value(Bam::SubgineryType::Lighting)
                                  .engineryTypes.value(Bam::EngineryType::DimmingLight);
        QCOMPARE(dimming.engineries.value(10), 1);
        // Mechanics belonged to the earlier constraint of location 3. Its absence shows that the
        // later constraint replaces the whole branch and does not add to it.
        QVERIFY(!tree.locations().value(3).subgineryTypes.contains(Bam::SubgineryType::Mechanics));
    }

    void readingFailures_data()
    {
        // The number columns hold what the record contains after the read. A field that fails
        // stays at 0 while its neighbours are still read: a missing id gives rights 2 and
        // locationID 0.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("locationID");
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing right") << QByteArray(R"({"locationID": 4})") << 0 << 4 << 0 << "not exists";
        QTest::newRow("missing id") << QByteArray(R"({"accessRights": "Reviewer"})") << 2 << 0 << 0 << "not exists";
        QTest::newRow("right not a string") << QByteArray(R"({"accessRights": 3, "locationID": 1})") << 0 << 1 << 0
                                            << "invalid type of AccessRights::Enum";
        QTest::newRow("unknown right") << QByteArray(R"({"accessRights": "Admin", "locationID": 1})") << 0 << 1 << 0
                                       << "unknown key";
        QTest::newRow("constraints not an array")
            << QByteArray(R"({"accessRights": "Editor", "locationID": 1, "constraints": {}})") << 3 << 1 << 0
            << "invalid type of QJsonArray";
        // Both elements keep a slot, hence two children, although neither is an object.
        QTest::newRow("null and non-object children")
            << QByteArray(R"({"accessRights": "Editor", "locationID": 1, "constraints": [null, 5]})") << 3 << 1 << 2
            << "invalid type of QJsonObject";
    }

    void readingFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, rights);
        QFETCH(int, locationID);
        QFETCH(int, children);
        QFETCH(QString, message);

        MessageCapture capture;
        LocationIDConstraint record;
        record.fill(QJsonDocument::fromJson(json).object());
        QCOMPARE(int(record.accessRights), rights);
        QCOMPARE(record.locationID, locationID);
        QCOMPARE(record.constraints.size(), children);
        QVERIFY2(capture.countContaining(QtCriticalMsg, message) + capture.countContaining(QtWarningMsg, message) > 0,
                 qPrintable(capture.texts(QtCriticalMsg).join('|') + capture.texts(QtWarningMsg).join('|')));
        // The one row with two children is the list [null, 5]. The null leaves an empty pointer,
        // while the 5 is reported and still gets a record.
        if (children == 2) {
            QVERIFY(!record.constraints.at(0));
            QVERIFY(record.constraints.at(1));
        }
    }

    void readOnlyAndShared()
    {
        const auto document = constraintsFrom(fixture(QStringLiteral("rights/constraints.json")));
        // The pointer is const, so the arrow picks the overload that does not detach, and the
        // calls reach the very record that was read.
        QVERIFY_EXCEPTION_THROWN(document->save(), JsonError);
        QVERIFY_EXCEPTION_THROWN(document->constraints.at(0)->save(), JsonError);
        // A copy shares its child records.
        QSharedDataPointer<Auth::Root> copy(document);
        // Two pointers hold the root, so detach() clones it. The clone copies the list of child
        // pointers and not the children, which is why the addresses at position 1 must still
        // match.
        copy.detach();
        QVERIFY(copy.constData() != document.constData());
        QCOMPARE(copy->constraints.at(1).constData(), document->constraints.at(1).constData());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
