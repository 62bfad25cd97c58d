// The project document: a fixture project read section by section, the
// root's failure paths and accessors, entity, location, user, custom-value and
// model records, the bounds checks of archive geometry, and the index.
#include "../zenkot/payloadtesting.h"
#include "fixturetesting.h"
#include "bam/attributes/exchangeattributes.h"
#include "bam/projectindex.h"
#include "bam/attributes/fieldtable.h"
#include "bam/surfacegeometry.h"
#include "json/jsonerror.h"
#include "json/jsonmembers.h"
#include "support/kpzentries.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// Names are relative to the fixtures' project folder, so callers pass just the file name.
QByteArray fixture(const QString &name)
{
    return FixtureTesting::fixture(QStringLiteral("project/") + name);
}

// Builds the root in loading order: the header, one JSON section per bit from recordSectionBits(),
// then the two binary blocks. Each section's fixture file has to bear the name that sectionEntry()
// gives for its bit, otherwise it is not found under that name.
QSharedDataPointer<Root> fixtureRoot()
{
    QSharedDataPointer<Root> root(new Root);
    root->loadHeader(fixture("header.json"));
    for (unsigned int bit : recordSectionBits())
        root->loadSection(fixture(QString::fromLatin1(sectionEntry(bit))), bit);
    // The blocks need named variables because setBinarySection exchanges its argument with the
    // root's own block. On a new root both variables are empty afterwards, as sectionFailures
    // checks.
    QByteArray vertices = fixture("vertices.Default");
    QByteArray indices = fixture("indices.Default");
    root->setBinarySection(vertices, EntityType::Vertex);
    root->setBinarySection(indices, EntityType::Index);
    return root;
}

// Reads one record by itself, without a Root, so a test sees just the messages of that record. The
// shared pointer takes over the object that T::create makes.
template<typename T>
QSharedDataPointer<T> record(const QString &json)
{
    return QSharedDataPointer<T>(T::create(parse(json)));
}

// The firmware type goes into the text unescaped, so it must hold no quotes or backslashes. The
// rest is fixed: an empty title and pin, and root location 1.
QByteArray projectHeader(const char *firmwareType)
{
    return QByteArray(R"({"header":{"version":"QF08","project":{"id":1,"cloudCode":"1","name":"P","title":"","rootLocationID":1,"pin":""},)"
                      R"("firmware":{"type":")")
           + firmwareType + R"(","key":"{00000000-0000-4000-8000-000000000001}","date":"2026-01-01T00:00:00.000","build":1,"builder":"b","user":"u"}}})";
}

// A four-byte little-endian count followed by records of 48 zero bytes. The count and the number
// of records are separate arguments so that a row can make the header disagree with the data:
// vertexBuffer(4, 4) is an honest block of 4 + 4 * 48 = 196 bytes.
QByteArray vertexBuffer(quint32 count, int records)
{
    QByteArray out(4, 0);
    qToLittleEndian(count, out.data());
    out.append(QByteArray(records * 48, 0));
    return out;
}

// The count is written as given and not taken from values, again so that it may disagree with
// them. An honest example is indexBuffer(3, {0, 1, 2}), which gives 4 + 2 * 3 = 10 bytes.
QByteArray indexBuffer(quint32 count, const QVector<quint16> &values)
{
    QByteArray out(4 + 2 * values.size(), 0);
    qToLittleEndian(count, out.data());
    // Index i lies at byte 4 + 2 * i, after the header, so the third one starts at byte 8. The
    // byte order is fixed as little-endian and does not depend on the machine running the test.
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian(values.at(i), out.data() + 4 + 2 * i);
    return out;
}

// A JSON text of value in which every object's members are shuffled, and at
// random dropped, given twice, replaced by an odd value or joined by unknown
// keys (one of them not ASCII).
QByteArray variantText(const QJsonValue &value, QRandomGenerator &random)
{
    // One value of each JSON type, with a whole and a negative fractional number, so that a member
    // of whatever type can be given something it does not expect.
    const QJsonValue odd[] = {QJsonValue(), QJsonValue(7), QJsonValue(-1.5), QJsonValue(QStringLiteral("x")),
                              QJsonValue(true), QJsonArray{1, QStringLiteral("y")}, QJsonObject{{"a", 1}}};
    // QJsonDocument writes arrays and objects but no bare values, so the value is wrapped in an
    // array and the brackets are cut off again: [7] becomes 7.
    const auto oddText = [&] {
        return QJsonDocument(QJsonArray{odd[random.bounded(int(std::size(odd)))]}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    // Keys take the same way through an array, which gives them their quotes and escapes.
    const auto keyText = [](const QString &key) {
        return QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    };
    // Arrays keep their items and the order of these; the variation happens in the objects inside
    // them.
    if (value.isArray()) {
        QByteArrayList items;
        for (const QJsonValue &item : value.toArray())
            items << variantText(item, random);
        return '[' + items.join(',') + ']';
    }
    if (!value.isObject())
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    const QJsonObject object = value.toObject();
    // The members are collected as text because a QJsonObject holds one value per key and could
    // not carry a key twice or in shuffled order.
    QByteArrayList members;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One throw decides the member's fate: 0 drops it, 1 replaces its value, 2 adds a second
        // member of the same key, and 3 to 11 keep it. So about a quarter of the members are
        // disturbed directly, while those kept may still vary further down.
        const int dice = random.bounded(12);
        if (dice == 0)
            continue;
        members << keyText(it.key()) + ':' + (dice == 1 ? oddText() : variantText(it.value(), random));
        if (dice == 2)
            members << keyText(it.key()) + ':' + oddText();
    }
    // About one object in four gets an unknown key, and one in sixteen the key with a letter
    // outside ASCII. Both draws are separate, so an object can have both.
    if (random.bounded(4) == 0)
        members << keyText(QStringLiteral("unknownKey")) + ':' + oddText();
    if (random.bounded(16) == 0)
        members << keyText(QStringLiteral("caf\u00e9")) + ':' + oddText();
    // After the shuffle, either member of a doubled key may come last, so both orders of a good
    // and an odd value are tried.
    std::shuffle(members.begin(), members.end(), random);
    return '{' + members.join(',') + '}';
}

// The records of a list, each as its table shows it.
template<typename T>
QByteArray shownRecords(const JsonRecordList<T> &list)
{
    QJsonArray out;
    for (const QSharedDataPointer<T> &record : list)
        out.append(Bam::detail::recordView(record));
    // Compact JSON turns the comparison of two readings into a plain comparison of bytes.
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Sections without a case give an empty text, and two empty texts compare equal. A bit added to
// the lists in the comparison tests therefore needs a case here, or its records go unchecked.
QByteArray shownSection(const Root &root, unsigned int bit)
{
    switch (bit) {
    case EntityType::Server: return shownRecords(root.servers);
    case EntityType::Manager: return shownRecords(root.managers);
    case EntityType::Provider: return shownRecords(root.providers);
    case EntityType::Enginery: return shownRecords(root.engineries);
    case EntityType::Subginery: return shownRecords(root.subgineries);
    case EntityType::Model: return shownRecords(root.models);
    case EntityType::Location: return shownRecords(root.locations);
    default: return QByteArray();
    }
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot named before it. A failed check returns from the slot at once. The tests build
// their own roots, but the switch between one-pass reading and lookup is shared by the whole
// program, so a test that changes it has to set it back.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void fixtureProject()
    {
        // The capture starts before the load, otherwise messages raised while the sections are
        // read would be missed. The fixture has to load without a single critical message or
        // warning.
        MessageCapture capture;
        auto root = fixtureRoot();
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList());
        QCOMPARE(capture.texts(QtWarningMsg), QStringList());

        QCOMPARE(root->projectTitle(), QString("Head office"));
        QCOMPARE(root->projectPin(), QString("4321"));
        QCOMPARE(root->cloudCode(), QString("123456789012"));
        QCOMPARE(root->projectId(), 77);
        QCOMPARE(root->rootLocationId(), 1);
        QCOMPARE(root->firmwareType(), FirmwareType::Commercial);
        QCOMPARE(root->header->firmware->build, 512u);
        // The whole pin has to match: the first three of its four digits are refused.
        QVERIFY(root->checkPin("4321"));
        QVERIFY(!root->checkPin("432"));

        QCOMPARE(root->servers.size(), 1);
        QCOMPARE(root->managers.at(0)->serverID, 1);
        QCOMPARE(root->providers.size(), 2);
        QVERIFY(!root->providers.at(0)->attributes()); // no "attributes" key
        QVERIFY(!root->providers.at(1)->attributes()); // a kind without attributes
        QCOMPARE(root->engineries.size(), 4);
        QCOMPARE(root->engineries.at(0)->recipe->ingredients.at(0)->id, 7);
        // A name of this form is the fallback made from the record's id, which displayNames checks
        // by kind.
        QCOMPARE(root->engineries.at(1)->displayName(), QString("Id:11"));
        QCOMPARE(root->subgineries.at(0)->engineries.size(), 1);
        QCOMPARE(root->subgineries.at(1)->engineries.size(), 0);
        // The root holds the binary blocks as raw bytes, so these two are byte counts and not
        // numbers of vertices or indices.
        QCOMPARE(root->vertices.size(), 12);
        QCOMPARE(root->indices.size(), 6);

        const Location &room = *root->locations.at(2);
        QCOMPARE(room.title, QString("Office 101"));
        QCOMPARE(room.statusBar.at(0)->value, 11);
        QVERIFY(room.models.at(0)->controls.at(0)->controlArrangement);
        QVERIFY(room.models.at(0)->controls.at(0)->controlArrangement->models.isEmpty());
        const Widget &widget = *root->locations.at(0)->arrangements.at(0)->widget.at(0);
        QCOMPARE(widget.anchor, CornerAnchor::LeftDown);
        QCOMPARE(widget.subginery_type, SubgineryType::Climate);

        QCOMPARE(root->userRootLocationId(1), 1);
        QCOMPARE(root->userHomeLocationId(1), 3);
        QCOMPARE(root->userHomeLocationId(2), 2); // no "homeLocationID": the root location
        // An id that matches no user gets the project's root location from the header, which is 1
        // here, and not an error value. Callers cannot tell this from a real answer.
        QCOMPARE(root->userRootLocationId(9), 1);
        QCOMPARE(root->userRootLocationId(-1), 1);
        QVERIFY(root->users.at(0)->checkPassword("secret"));
        QVERIFY(root->users.at(1)->checkPassword("secret"));
        QVERIFY(!root->users.at(1)->checkPassword("Secret")); // a different digest

        const Model &model = *root->models.at(0);
        QCOMPARE(model.constructionSurfaces.at(0)->color, QColor::fromRgbF(1, 0.5, 0, 1));
        QCOMPARE(model.enginerySurfaces.at(0)->Signature, 'S');
        QCOMPARE(model.labels.at(0)->pos, QVector3D(1, 2, 3));
        SurfaceMesh mesh;
        // The return value counts the subsurfaces taken. The lists of the mesh hold indices and
        // not shapes, so the sizes below mean one triangle (3 indices) and one edge segment (2
        // indices).
        QCOMPARE(appendSurface(*model.constructionSurfaces.at(0), mesh), 1);
        QCOMPARE(mesh.vertices.size(), 3);
        QCOMPARE(mesh.triangles.size(), 3);
        QCOMPARE(mesh.edges.size(), 2);
        QCOMPARE(mesh.vertices.at(1).position, QVector3D(1, 0, 0));

        // Building a ProjectIndex adds records to a demo project, as demoCompletion shows. The
        // fixture's firmware is Commercial, so the temporary index leaves this root as it was
        // loaded.
        QCOMPARE(customTypeIdOf(10, *root, ProjectIndex(root, QString())), 1);
    }

    // The one-pass reading of the entity, model and location records gives
    // the records and the messages (texts and order) of one lookup per member,
    // on variants of the fixture project's sections with members dropped,
    // given twice, mistyped, unknown or shuffled at every level.
    void onePassMatchesLookup()
    {
        // The fixed seed makes the sequence of variants repeat from run to run, so a failing
        // variant comes up again.
        QRandomGenerator random(54);
        // These are the sections that shownSection can print; for others the comparison would
        // cover messages alone.
        const unsigned int bits[] = {EntityType::Server, EntityType::Manager, EntityType::Provider, EntityType::Enginery,
                                     EntityType::Subginery, EntityType::Model, EntityType::Location};
        int variants = 0;
        int reported = 0;
        for (unsigned int bit : bits) {
            const QJsonValue section = QJsonDocument::fromJson(fixture(QString::fromLatin1(sectionEntry(bit)))).object();
            QVERIFY(section.isObject());
            // Seven sections of 1500 rounds give 10500 variants, which is what the lower limit of
            // 10000 at the end rests on. Fewer rounds or sections need that limit changed too.
            for (int round = 0; round < 1500; ++round) {
                const QByteArray text = variantText(section, random);
                QByteArray readings[2];
                for (int onePass = 0; onePass < 2; ++onePass) {
                    // Pass 0 reads with one lookup per member and gives the reference; pass 1
                    // reads the same text in one go.
                    setJsonOnePassReading(onePass == 1);
                    // A new root for each reading keeps records of the other pass out of the
                    // result.
                    Root root;
                    MessageCapture capture;
                    // A variant may have lost the section's own key, and loadSection then throws.
                    // The error text becomes part of the reading, so both ways must throw alike as
                    // well. Records read before the throw are still compared.
                    try {
                        root.loadSection(text, bit);
                    } catch (const JsonError &error) {
                        readings[onePass] += error.message().toUtf8() + '\n';
                    }
                    // Each message is written with its type number and in the order it arrived, so
                    // a changed severity or a changed order fails the test just as a changed text
                    // does.
                    for (const auto &message : capture.messages())
                        readings[onePass] += QByteArray::number(int(message.type)) + message.text.toUtf8() + '\n';
                    readings[onePass] += shownSection(root, bit);
                }
                // One-pass reading is the state the other tests run in. It is set before the check
                // because a failing QVERIFY2 leaves the function at once.
                setJsonOnePassReading(true);
                // The variant itself is the failure message, so the text that reads differently
                // can be tried by itself.
                QVERIFY2(readings[0] == readings[1], text.constData());
                // Counts variants, not messages: one with several missing members adds 1.
                reported += readings[1].contains("not exists") ? 1 : 0;
                ++variants;
            }
        }
        QVERIFY(variants >= 10000);
        // These two limits guard the generator. If no variant reported a missing member the
        // variation would have no effect, and if all of them did, no undisturbed reading would
        // have been compared.
        QVERIFY(reported > 0);
        QVERIFY(reported < variants);
    }

    // The demo project, as the program embeds it, reads alike both ways.
    void demoArchiveReadsAlike()
    {
        // The leading colon makes this a path into the Qt resources built into the test program,
        // not a file on disk.
        QFile file(QStringLiteral("://Project1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVector<Kpz::Entry> entries;
        QVERIFY(TestSupport::readEntries(file.readAll(), entries));
        const unsigned int bits[] = {EntityType::Server, EntityType::Manager, EntityType::Provider, EntityType::Enginery,
                                     EntityType::Subginery, EntityType::Model, EntityType::Location};
        for (unsigned int bit : bits) {
            const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                            [bit](const Kpz::Entry &e) { return e.name == sectionEntry(bit); });
            // On failure the message is the name of the entry that was not found in the archive.
            QVERIFY2(entry != entries.cend(), sectionEntry(bit));
            QByteArray readings[2];
            for (int onePass = 0; onePass < 2; ++onePass) {
                setJsonOnePassReading(onePass == 1);
                Root root;
                MessageCapture capture;
                // There is no catch here, unlike in onePassMatchesLookup: the sections of the demo
                // project are expected to read without a JsonError.
                root.loadSection(entry->bytes, bit);
                for (const auto &message : capture.messages())
                    readings[onePass] += QByteArray::number(int(message.type)) + message.text.toUtf8() + '\n';
                readings[onePass] += shownSection(root, bit);
            }
            setJsonOnePassReading(true);
            // Guards against two readings that are equal because both are empty. A section without
            // records shows as [], which is just 2 bytes.
            QVERIFY(readings[1].size() > 100);
            QCOMPARE(readings[0], readings[1]);
        }
    }

    // The models section is read one item at a time; the records, the
    // messages and the exception are those of reading its whole document,
    // for texts the item scan takes and for texts it leaves to the document.
    void itemReadingMatchesDocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A complete record with one label. The rows put it beside odd or broken neighbours, so
        // that a reading which loses or misplaces good items shows up.
        const QByteArray model = R"({"id":1,"key":"{00000000-0000-4000-8000-000000000001}","labels":[{"id":2,"lId":0,"pos":{"x":1,"y":2,"z":3}}]})";
        QTest::newRow("fixture") << fixture("models.json");
        QTest::newRow("odd items") << R"({"models":[null,5,"x",[],{},)" + model + "]}";
        // A second models key follows after another member, so the item reading cannot settle for
        // the first list it meets. It has to end with the same records as the document, whichever
        // list that takes.
        QTest::newRow("key given twice") << R"({"models":[{"id":9}],"other":[1],"models":[)" + model + "]}";
        QTest::newRow("escaped key") << R"({"models":[)" + model + "]}";
        QTest::newRow("not an array") << QByteArray(R"({"models":{"id":1}})");
        QTest::newRow("no key") << QByteArray(R"({"other":[]})");
        QTest::newRow("top-level array") << "[" + model + "]";
        // The item list is whole, but the text ends inside a later member. The document does not
        // parse and gives no records, so the items already read must not stay in the root either.
        QTest::newRow("broken after the items") << R"({"models":[)" + model + R"(],"x":{)";
        // The first item is whole and the second lacks a value. As in the row before, the good
        // item must not survive the failure.
        QTest::newRow("broken item") << QByteArray(R"({"models":[{"id":1},{"id":]})");
        // The exponent is beyond the range of a double, so the item scan has to treat a number it
        // cannot hold just as the document parser does.
        QTest::newRow("huge exponent") << R"({"models":[)" + model + R"(,{"id":1e400}]})";
        // The byte 0xff cannot occur in valid UTF-8. It sits in the first item, ahead of a good
        // one.
        QTest::newRow("bad UTF-8 text") << QByteArray("{\"models\":[{\"id\":1,\"key\":\"\xff\"},") + model + "]}";
        // The three bytes of the mark come before the opening brace, so the item scan cannot count
        // on the brace being the first byte.
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf") + R"({"models":[)" + model + "]}";
        QTest::newRow("empty") << QByteArray(R"({"models":[]})");
    }
    void itemReadingMatchesDocument()
    {
        QFETCH(QByteArray, text);
        // Holds text by reference on purpose: the loop of variants below assigns to it, and each
        // call then reads the current variant. A copy would compare the first text over and over.
        const auto reading = [&text](bool items) {
            QByteArray out;
            Root root;
            MessageCapture capture;
            try {
                if (items) {
                    root.loadSection(text, EntityType::Model);
                } else {
                    // The reference way: parse the whole text first and hand the document to
                    // readSection. If parsing fails nothing is read, and the root stays empty.
                    const QJsonDocument document = QJsonDocument::fromJson(text);
                    if (document.isNull())
                        out += "not parsed\n";
                    else
                        root.readSection(document, EntityType::Model);
                }
            } catch (const JsonError &error) {
                out += error.message().toUtf8() + '\n';
            }
            // loadSection reports a parse failure as a message, while the reference way has no
            // message for it. Both are reduced to the same line so that the results can be equal.
            for (const auto &message : capture.messages()) {
                // The text of the parse failure itself is sectionFailures' concern.
                if (message.text.startsWith(QStringLiteral("error loading entry type")))
                    out += "not parsed\n";
                else
                    out += QByteArray::number(int(message.type)) + message.text.toUtf8() + '\n';
            }
            return out + shownSection(root, EntityType::Model);
        };
        QCOMPARE(reading(true), reading(false));
        // Variants of the text, for the texts that are JSON.
        QRandomGenerator random(54);
        const QJsonDocument document = QJsonDocument::fromJson(text);
        // Texts that are not JSON objects skip the loop, as there are no members to vary; for them
        // the comparison above is the whole test.
        for (int round = 0; document.isObject() && round < 100; ++round) {
            text = variantText(document.object(), random);
            QCOMPARE(reading(true), reading(false));
        }
    }

    void sectionFailures()
    {
        Root root;
        {
            // Each block has a capture of its own, so the counts start again at zero while the
            // root is carried on from block to block.
            MessageCapture capture;
            // The text has 9 characters, which is the input length the message must end with.
            root.loadSection("{not json", EntityType::Location);
            QCOMPARE(capture.count(QtCriticalMsg), 1);
            const QString line = capture.texts(QtCriticalMsg).at(0);
            QVERIFY2(line.startsWith(QStringLiteral("error loading entry type: \"Location\" parse error: \"")), qPrintable(line));
            QVERIFY(line.endsWith(QStringLiteral("input len: 9")));
            QVERIFY(root.locations.isEmpty());
        }
        {
            MessageCapture capture;
            // A value of the wrong type under the right key is reported and leaves the list empty,
            // whereas a missing key throws, as the User section below shows.
            root.loadSection(R"({"servers": 5})", EntityType::Server);
            QCOMPARE(capturedReports(capture), expectedReports({"C:invalid type of QJsonArray"}));
            QVERIFY(root.servers.isEmpty());
        }
        {
            MessageCapture capture;
            // A null entry keeps its place as a null pointer, so the list has two entries and the
            // positions match those in the text. Code that walks the list has to check each record
            // before using it.
            root.loadSection(R"({"servers": [null, {"id": 3, "key": "{00000000-0000-4000-8000-000000000003}", "type": "Tolvex", "attributes": {}}]})",
                             EntityType::Server);
            QCOMPARE(capturedReports(capture), QStringList());
            QCOMPARE(root.servers.size(), 2);
            QVERIFY(!root.servers.at(0));
            QVERIFY(!root.servers.at(1)->attributes());
        }
        QVERIFY_EXCEPTION_THROWN(root.loadSection(R"({"other": []})", EntityType::User), JsonError);
        // The bit decides what is read, not the keys in the text: with these bits the list of
        // servers stays empty although the text holds a valid one.
        for (unsigned int bit : {0u, 1024u, 2048u}) {
            Root untouched;
            untouched.loadSection(R"({"servers": [{"id": 1}]})", bit);
            QVERIFY(untouched.servers.isEmpty());
        }

        // The first call takes the 12 bytes and hands back the root's empty block. The second
        // hands those 12 bytes back in exchange for its own, so a caller can recover the earlier
        // block.
        QByteArray bytes(12, 'v');
        root.setBinarySection(bytes, EntityType::Vertex);
        QVERIFY(bytes.isEmpty());
        QCOMPARE(root.vertices.size(), 12);
        QByteArray second("x");
        root.setBinarySection(second, EntityType::Vertex);
        QCOMPARE(second, QByteArray(12, 'v'));
        QByteArray other("y");
        // A type that is neither vertex nor index data leaves the argument as it was, so a
        // caller's bytes are not lost.
        root.setBinarySection(other, EntityType::User);
        QCOMPARE(other, QByteArray("y"));
    }

    void header()
    {
        // The accessors have to work before any header is read: texts are empty, ids are 0, the
        // firmware counts as Commercial and the pin tried here is refused.
        Root empty;
        QCOMPARE(empty.projectTitle(), QString());
        QCOMPARE(empty.projectPin(), QString());
        QCOMPARE(empty.projectId(), 0);
        QCOMPARE(empty.rootLocationId(), 0);
        QCOMPARE(empty.userHomeLocationId(3), 0);
        QCOMPARE(empty.firmwareType(), FirmwareType::Commercial);
        QVERIFY(!empty.checkPin("1"));

        MessageCapture capture;
        Root root;
        // Neither text yields a header, and the root stays usable, so a good header can still be
        // loaded below.
        root.loadHeader("not json");
        root.loadHeader(R"({"header": null})");
        QVERIFY(!root.header);
        // A header without firmware is accepted. The type then falls back to Commercial, and since
        // the title is empty the project is shown by its name.
        root.loadHeader(R"({"header":{"version":"QF08","project":{"id":1,"cloudCode":"","name":"Office","title":"","rootLocationID":4,"pin":""}}})");
        QCOMPARE(capturedReports(capture), QStringList());
        QVERIFY(!root.header->firmware);
        QCOMPARE(root.projectTitle(), QString("Office"));
        QCOMPARE(root.firmwareType(), FirmwareType::Commercial);
        // The list holds a null entry and two users of the same id. The lookup must step over the
        // null and take the first match, so user 5 gives 7 and not 8.
        root.loadSection(R"({"users":[null,{"id":5,"login":"a","passwordEncoding":"None","password":"","rootLocationID":7},)"
                         R"({"id":5,"login":"b","passwordEncoding":"None","password":"","rootLocationID":8}]})",
                         EntityType::User);
        QCOMPARE(root.userRootLocationId(5), 7);
        // No user has the id 6, so the answer is the header's root location, 4.
        QCOMPARE(root.userRootLocationId(6), 4);

        // A header may be loaded again on the same root; the new one takes the place of the old.
        root.loadHeader(projectHeader("Demo"));
        QCOMPARE(root.firmwareType(), FirmwareType::Demo);
    }

    void entities()
    {
        MessageCapture capture;
        // The type decides which attributes class is made, and the casts below rely on it: with
        // another class dynamic_cast gives null.
        auto provider = record<Provider>(R"({"id":7,"key":"{00000000-0000-4000-8000-000000000007}","type":"EwsRoom","managerID":3,"attributes":{"alias":"Room A"}})");
        QCOMPARE(capturedReports(capture), QStringList());
        QCOMPARE(provider->managerID, 3);
        QCOMPARE(dynamic_cast<const EwsMailboxAttributes *>(provider->attributes().constData())->alias, QString("Room A"));

        auto copy = provider;
        // Both pointers share one record up to here. Calling data() separates the record, and
        // mutableAttributes() must separate the attributes in it as well. If these stayed shared,
        // the original's alias would also change to Room B.
        static_cast<EwsMailboxAttributes *>(copy.data()->mutableAttributes())->alias = QStringLiteral("Room B");
        QCOMPARE(dynamic_cast<const EwsMailboxAttributes *>(provider->attributes().constData())->alias, QString("Room A"));
        QCOMPARE(dynamic_cast<const EwsMailboxAttributes *>(copy->attributes().constData())->alias, QString("Room B"));

        auto untyped = record<Enginery>(R"({"id":42,"key":"{00000000-0000-4000-8000-000000000042}","attributes":5})");
        // The missing type is reported twice: first as a missing member, then as an unknown key.
        // The key in the second text is empty, which is why two spaces stand before "of".
        QCOMPARE(capturedReports(capture),
                 expectedReports({"C:not exists", "C:unknown key  of Quor::Ferlo::Bam::EngineryType", "W:attributes is not object"}));
        // A kind that was not recognised is held as -1, outside the named values. It is compared
        // as an int for that reason, and subgineryType() answers Unknown for it.
        QCOMPARE(int(untyped->type), -1);
        QCOMPARE(untyped->displayName(), QString("Id:42"));
        QCOMPARE(untyped->subgineryType(true), SubgineryType::Unknown);

        // A kind given as a number is read as a string all the same: no key.
        capture.clear();
        auto numbered = record<Subginery>(R"({"id":9,"key":"{00000000-0000-4000-8000-000000000009}","type":4})");
        QCOMPARE(capturedReports(capture),
                 expectedReports({"C:invalid type of QString", "C:unknown key  of Quor::Ferlo::Bam::SubgineryType"}));
        QCOMPARE(int(numbered->type), -1);
        QVERIFY(!numbered->attributes());
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("button titled") << "Button" << "" << "Hall";
        // For this kind the title in the attributes goes before the record's name: Hall is shown
        // and Board is not. The editor rows are the other way round: the title is passed over, and
        // without a name the id is shown.
        QTest::newRow("dashboard titled") << "Dashboard" << "Board" << "Hall";
        QTest::newRow("editor named") << "Editor" << "Form" << "Form";
        QTest::newRow("editor unnamed") << "Editor" << "" << "Id:42";
    }
    void displayNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        MessageCapture capture; // the generic records' own required keys are not the point here
        // An empty name leaves the whole member out, so the unnamed rows test a missing key and
        // not an empty string.
        auto enginery = record<Enginery>(
            QStringLiteral(R"({"id":42,"key":"{00000000-0000-4000-8000-000000000042}","type":"%1",%2"attributes":{"title":"Hall"}})")
                .arg(type, name.isEmpty() ? QString() : QStringLiteral(R"("name":"%1",)").arg(name)));
        // Without attributes there would be no title to prefer or pass over, and the editor rows
        // would pass for the wrong reason.
        QVERIFY(enginery->attributes());
        QCOMPARE(enginery->displayName(), expected);
    }

    void subgineryTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("shading");
        QTest::addColumn<int>("expected");
        // The flag matters for blinds, which count as Shading with it and as Mechanics without.
        // The push sensor row shows that it does not give a group to a kind that has none.
        QTest::newRow("blind, shading") << "Blind" << true << int(SubgineryType::Shading);
        QTest::newRow("blind") << "Blind" << false << int(SubgineryType::Mechanics);
        QTest::newRow("push sensor") << "PushSensor" << true << int(SubgineryType::Unknown);
        QTest::newRow("fire sensor") << "FireSensor" << false << int(SubgineryType::Alarm);
        QTest::newRow("workplace") << "Workplace" << false << int(SubgineryType::Coworking);
        QTest::newRow("generic") << "Editor" << false << int(SubgineryType::Generics);
    }
    void subgineryTypes()
    {
        QFETCH(QString, type);
        QFETCH(bool, shading);
        QFETCH(int, expected);
        // The record has no attributes, so the group has to come from the type and the flag alone.
        auto enginery = record<Enginery>(QStringLiteral(R"({"id":1,"key":"{00000000-0000-4000-8000-000000000001}","type":"%1"})").arg(type));
        QCOMPARE(int(enginery->subgineryType(shading)), expected);
    }

    void locations()
    {
        MessageCapture capture;
        // Navigations given as null and controls not given at all both read as empty lists. The
        // whole record gives a single report.
        auto location = record<Location>(R"({"id":7,"key":"{00000000-0000-4000-8000-000000000007}","navigations":null,"models":[{"id":12}]})");
        QCOMPARE(capturedReports(capture), expectedReports({"C:not exists"}));
        QVERIFY(location->navigations.isEmpty());
        QVERIFY(location->models.at(0)->controls.isEmpty());
        capture.clear();
        // The anchor is read as a text like the other kinds, so the number 2 is refused and not
        // taken as a position in the enumeration. The rest of the widget is still read.
        auto widget = record<Widget>(R"({"title":"","enginery_id":1,"type":"Fan","subginery_type":"Air","anchor":2,"shift_x":0,"shift_y":0,"width":0,"height":0})");
        QCOMPARE(capturedReports(capture), expectedReports({"C:invalid type of QString", "C:unknown key  of Quor::Ferlo::Bam::CornerAnchor"}));
        QCOMPARE(int(widget->anchor), -1);
    }

    void users_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("matches");
        // The digest is computed here, so the rows need no written-out value that could drift from
        // the entered text.
        const QString sha1 = QString::fromLatin1(QCryptographicHash::hash("pw", QCryptographicHash::Sha1).toHex());
        QTest::newRow("plain") << R"("passwordEncoding":"None","password":"pw")" << "pw" << true;
        // Plain passwords are compared without regard to letter case. For digests the case of the
        // entered text does count, since it changes the digest.
        QTest::newRow("plain, other case") << R"("passwordEncoding":"None","password":"pw")" << "pW" << true;
        QTest::newRow("plain wrong") << R"("passwordEncoding":"None","password":"pw")" << "p" << false;
        // The stored hex digits may be upper case; a stored digest in either case has to match.
        QTest::newRow("sha1 upper") << QStringLiteral(R"("passwordEncoding":"Sha1","password":"%1")").arg(sha1.toUpper()) << "pw" << true;
        QTest::newRow("sha1 wrong") << QStringLiteral(R"("passwordEncoding":"Sha1","password":"%1")").arg(sha1) << "px" << false;
        QTest::newRow("unknown encoding is plain") << R"("passwordEncoding":"Rot13","password":"pw")" << "pw" << true;
        QTest::newRow("no password, plain") << R"("passwordEncoding":"None")" << "" << true;
        // The digest of an empty entry is not empty itself, so it cannot equal the missing
        // password. In the plain encoding, the row above, empty equals empty and the entry is
        // accepted.
        QTest::newRow("no password, digest") << R"("passwordEncoding":"Md5")" << "" << false;
    }
    void users()
    {
        QFETCH(QString, json);
        QFETCH(QString, entered);
        QFETCH(bool, matches);
        MessageCapture capture;
        // No homeLocationID is given in any row, so the home location takes the value of the root
        // location, 10.
        auto user = record<User>(QStringLiteral(R"({"id":1,"key":"{00000000-0000-4000-8000-000000000001}","login":"a","rootLocationID":10,%1})").arg(json));
        QCOMPARE(user->homeLocationID, 10);
        QCOMPARE(user->checkPassword(entered), matches);
        // Some rows make the reader complain about the encoding or the password. Those messages
        // must not print the password, neither the stored nor the entered one.
        for (const auto &message : capture.messages())
            QVERIFY2(!message.text.contains(QLatin1String("pw")), qPrintable(message.text));
    }

    void customValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("bool") << R"("type":"Bool","rules":{"whenIsTrue":"Open"})" << "bool" << QStringList();
        // Just some types have rules of their own. For a Double the object is passed over without
        // a message.
        QTest::newRow("double with rules") << R"("type":"Double","rules":{"x":1})" << "none" << QStringList();
        QTest::newRow("rules text") << R"("type":"Bool","rules":"x")" << "none" << QStringList{"W:rules is not object"};
        QTest::newRow("rules null") << R"("type":"Bool","rules":null)" << "none" << QStringList{"W:rules is not object"};
        // The type cannot be read from a number, so there is no kind to make rules for. The type
        // is reported, and the rules, a valid object, are dropped without a message of their own.
        QTest::newRow("type number") << R"("type":5,"rules":{"displayField":"a"})" << "none"
                                     << QStringList{"C:invalid type of JournalValue::Enum"};
        // The null among the token pairs is accepted without a report.
        QTest::newRow("object") << R"("type":"Object","rules":{"displayField":"a"},"tokensPairs":[null,{"equipmentID":1,"unit":"u"}])"
                                << "object" << QStringList();
    }
    void customValues()
    {
        QFETCH(QString, json);
        QFETCH(QString, rules);
        QFETCH(QStringList, reports);
        MessageCapture capture;
        auto value = record<CustomValue>(QStringLiteral(R"({"id":1,"key":"{00000000-0000-4000-8000-000000000001}",%1})").arg(json));
        QCOMPARE(capturedReports(capture), expectedReports(reports));
        const CustomValueRules *held = value->rules().constData();
        // dynamic_cast gives null for a null pointer too, so "none" covers a value without rules
        // as well as rules of a class not named here.
        QCOMPARE(QString(dynamic_cast<const BoolCustomValueRules *>(held) ? "bool"
                         : dynamic_cast<const ObjectCustomValueRules *>(held) ? "object" : "none"),
                 rules);
        if (rules == QLatin1String("bool")) {
            // A rule that was not given is a null string.
            QVERIFY(static_cast<const BoolCustomValueRules *>(held)->whenIsFalse.isNull());
            // As with the attributes in entities, changing the copy must separate its rules from
            // the original, which still says Open afterwards.
            auto copy = value;
            static_cast<BoolCustomValueRules *>(copy.data()->mutableRules())->whenIsTrue = QStringLiteral("Shut");
            QCOMPARE(static_cast<const BoolCustomValueRules *>(value->rules().constData())->whenIsTrue, QString("Open"));
        }
    }

    // Geometry text decodes as Qt's own base64 reader does, from a QString or
    // from ASCII bytes, with line breaks, padding and stray characters skipped;
    // a subsurface read from a document keeps the decoded blocks.
    void base64()
    {
        // Lengths 0 to 63 cover the three cases of padding many times over: two, one or no equals
        // signs.
        for (int length = 0; length < 64; ++length) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (int i = 0; i < length; ++i)
                bytes[i] = char(i * 37 + length);
            const QByteArray text = bytes.toBase64();
            QByteArray wrapped;
            // Breaks after every 5 characters do not line up with the groups of 4, so they fall at
            // different places inside a group.
            for (int i = 0; i < text.size(); i += 5)
                wrapped += text.mid(i, 5) + "\r\n";
            // The third form has a stray character on each side, the last one after the padding.
            for (const QByteArray &form : {text, wrapped, QByteArray(" ") + text + "?"}) {
                QCOMPARE(decodeBase64(QString::fromLatin1(form)), bytes);
                QCOMPARE(decodeBase64(QLatin1String(form)), bytes);
            }
        }
        // In the raw literal the escapes reach the JSON parser unchanged, so the decoder meets a
        // real line break and a letter outside ASCII. With these skipped, AAEC and Aw== give the
        // bytes 00 01 02 and 03, and BAUG gives 04 05 06.
        const QByteArray document = R"({"vertices":"AAEC\nAw==","indices":"BAU\u00e9G","fillCount":0})";
        MessageCapture capture;
        const QScopedPointer<Subsurface> read(Subsurface::create(QJsonDocument::fromJson(document).object()));
        QCOMPARE(read->vertices, QByteArray::fromHex("00010203"));
        QCOMPARE(read->indices, QByteArray::fromHex("040506"));
        QVERIFY(capture.messages().isEmpty());
        // Reported as text members: indices missing, vertices not text (then
        // the missing fillCount).
        const QScopedPointer<Subsurface> wrong(Subsurface::create(QJsonDocument::fromJson(R"({"vertices":5})").object()));
        QVERIFY(wrong->vertices.isEmpty() && wrong->indices.isEmpty());
        // The capture is still the one from above and was empty until now, so position 0 is the
        // first message of this reading. The indices are reported before the vertices although the
        // text mentions just the vertices.
        QCOMPARE(capture.messages().size(), 3);
        QVERIFY(capture.messages().at(0).text.contains("not exists"));
        QVERIFY(capture.messages().at(1).text.contains("invalid type of QString"));
    }

    // Long ASCII text is decoded in blocks of 32 characters where the processor
    // allows it: any byte value at any place of a block (or of the rest after
    // the last whole block) decodes as one character at a time would.
    void base64Blocks()
    {
        // The slow decoder that serves as reference. It takes one character at a time and skips
        // whatever is not in the alphabet. The equals sign is skipped like the rest, so it does
        // not end the text and letters after it still count.
        const auto plain = [](const QByteArray &text) {
            QByteArray bytes;
            quint32 bits = 0;
            int pending = 0;
            for (const char ch : text) {
                const int at = QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").indexOf(ch);
                if (at < 0 || ch == 0)
                    continue;
                // Each character adds 6 bits at the low end, and pending counts those not yet
                // written. After two characters there are 12, so the upper 8 become a byte and 4
                // remain. Older bits may run off the top of the 32, as they have been written by
                // then.
                bits = (bits << 6) | quint32(at);
                pending += 6;
                if (pending >= 8) {
                    pending -= 8;
                    bytes += char((bits >> pending) & 0xff);
                }
            }
            // Fewer than 8 bits left over make no byte and are dropped.
            return bytes;
        };
        // The lengths are chosen around the block size: 24 bytes make 32 characters, exactly one
        // block, 25 and 26 make 36, and 99 make 132, four blocks and 4 characters more.
        for (const int length : {24, 25, 26, 48, 49, 50, 72, 99}) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (int i = 0; i < length; ++i)
                bytes[i] = char(i * 97 + 13);
            const QByteArray text = bytes.toBase64();
            QCOMPARE(decodeBase64(QLatin1String(text)), bytes);
            // Every place takes every byte value in turn. The eight texts have 532 characters
            // together, so this makes 136192 decodings; longer lengths add to the running time
            // quickly.
            for (int place = 0; place < text.size(); ++place) {
                for (int value = 0; value < 256; ++value) {
                    QByteArray changed = text;
                    changed[place] = char(value);
                    // The size is passed along because the changed byte may be zero, which must
                    // not be taken as the end of the text.
                    const QByteArray decoded = decodeBase64(QLatin1String(changed.constData(), changed.size()));
                    // The failure text is built here, after a mismatch, and not for each of the
                    // many decodings. It names the byte and its place in the unchanged text.
                    if (decoded != plain(changed))
                        QFAIL(qPrintable(QStringLiteral("byte %1 at %2 of %3: %4 %5").arg(value).arg(place).arg(QString::fromLatin1(text), QString::fromLatin1(decoded.toHex()), QString::fromLatin1(plain(changed).toHex()))));
                }
            }
        }
    }

    // Subsurfaces of a repeated geometry text share its decoded bytes; texts
    // alike in size, start, middle and end but not elsewhere never mix up.
    void repeatedGeometry()
    {
        // 3000 bytes make 4000 characters. A change at byte 100 touches the group at character 132
        // and one at byte 200 the group at 264, both away from the start, the middle and the end.
        const auto text = [](char fill, int changed) {
            QByteArray bytes(3000, fill);
            bytes[changed] = char(fill + 1);
            return bytes.toBase64();
        };
        // The indices text stands for four zero bytes, which is a header with no indices after it.
        const auto read = [](const QByteArray &vertices) {
            const QByteArray document = "{\"fillCount\":0,\"indices\":\"AAAAAA==\",\"vertices\":\"" + vertices + "\"}";
            return QSharedDataPointer<Subsurface>(Subsurface::create(QJsonDocument::fromJson(document).object()));
        };
        const QByteArray texts[] = {text('a', 100), text('a', 200), text('b', 100)};
        // The texts take turns, so each reading follows one of a different text. Bytes wrongly
        // kept from a lookalike would show in the comparison.
        for (int round = 0; round < 4; ++round) {
            for (const QByteArray &vertices : texts)
                QCOMPARE(read(vertices)->vertices, QByteArray::fromBase64(vertices));
        }
        const auto first = read(texts[2]), second = read(texts[2]), third = read(texts[2]);
        QCOMPARE(third->vertices, QByteArray::fromBase64(texts[2]));
        QCOMPARE(third->vertices.constData(), second->vertices.constData());
    }

    // Counts come from the byte sizes, never from the headers; what does not
    // fit is cut with one warning each, and a bad index drops the subsurface.
    void geometry_data()
    {
        QTest::addColumn<QByteArray>("vertices");
        QTest::addColumn<QByteArray>("indices");
        QTest::addColumn<int>("fillCount");
        QTest::addColumn<int>("triangles"); // indices taken, -1: dropped
        QTest::addColumn<int>("edges");
        QTest::addColumn<QStringList>("reports");
        const QByteArray four = vertexBuffer(4, 4);
        // This prefix repeats the origin that geometry() sets: model 7, surface 2, subsurface 0.
        // The two have to be changed together.
        const QString at = QStringLiteral("model 7 construction surface 2 subsurface 0: ");
        // Of the 14 indices the fill count takes the first 6, which are two triangles, and the 8
        // that follow are the ends of four segments.
        QTest::newRow("two triangles, four segments")
            << four << indexBuffer(14, {0, 1, 2, 1, 2, 3, 0, 1, 1, 2, 2, 3, 3, 0}) << 6 << 6 << 8 << QStringList();
        QTest::newRow("headers not read")
            << vertexBuffer(0xffffffffu, 4) << indexBuffer(1, {0, 1, 2, 3, 0}) << 3 << 3 << 2 << QStringList();
        // Four vertices allow the indices 0 to 3, so 4 is the first value that must be refused.
        QTest::newRow("index at the vertex count") << four << indexBuffer(3, {0, 1, 4}) << 3 << -1 << 0
                                                   << QStringList{"C:" + at + "index 4 at or past the vertex count 4; subsurface dropped"};
        // Edge indices are checked like those of triangles. The triangle 0, 1, 2 is good, but the
        // 9 behind it drops the whole subsurface.
        QTest::newRow("bad edge index") << four << indexBuffer(5, {0, 1, 2, 3, 9}) << 3 << -1 << 0
                                        << QStringList{"C:" + at + "index 9 at or past the vertex count 4; subsurface dropped"};
        QTest::newRow("fill count past the indices")
            << four << indexBuffer(3, {0, 1, 2}) << 6 << 3 << 0 << QStringList{"W:" + at + "fill count 6 past the 3 indices; clamped"};
        // The edges start after the fill count as stated, 4, and not after the 3 that are used. So
        // 3 of the 7 indices are left for edges, one of them has no partner, and 2 remain. The
        // index at position 3 belongs to neither list.
        QTest::newRow("fill count not whole triangles")
            << four << indexBuffer(7, {0, 1, 2, 3, 0, 1, 2}) << 4 << 3 << 2
            << QStringList{"W:" + at + "fill count 4 is not whole triangles; cut to 3", "W:" + at + "odd edge index dropped"};
        // The clamp comes first and brings the count down to the 2 indices there are; these make
        // no whole triangle, so it is then cut to 0. Nothing is left for edges, as both indices
        // lie within the clamped count.
        QTest::newRow("huge fill count") << four << indexBuffer(2, {0, 1}) << int(0x7fffffff) << 0 << 0
                                         << QStringList{"W:" + at + "fill count 2147483647 past the 2 indices; clamped",
                                                        "W:" + at + "fill count 2 is not whole triangles; cut to 0"};
        // The trailing 47 bytes are one short of a vertex. The four whole ones stay in use, so
        // index 3 is still good.
        QTest::newRow("incomplete vertex") << vertexBuffer(4, 4) + QByteArray(47, 1) << indexBuffer(3, {0, 1, 3}) << 3 << 3 << 0
                                           << QStringList{"W:" + at + "incomplete vertex of 47 bytes dropped"};
        QTest::newRow("odd index byte") << four << indexBuffer(3, {0, 1, 2}) + "x" << 3 << 3 << 0
                                        << QStringList{"W:" + at + "odd index byte dropped"};
        // Blocks too short for their header count as empty, which is not a failure: the subsurface
        // is taken with nothing in it. With indices but no vertices, as in the next row, even
        // index 0 is out of range and the subsurface is dropped.
        QTest::newRow("three-byte blocks") << QByteArray("abc") << QByteArray("abc") << 0 << 0 << 0
                                           << QStringList{"W:" + at + "vertex block of 3 bytes has no header; no vertices",
                                                          "W:" + at + "index block of 3 bytes has no header; no indices"};
        QTest::newRow("indices without vertices") << QByteArray("ab") << indexBuffer(3, {0, 0, 0}) << 3 << -1 << 0
                                                  << QStringList{"W:" + at + "vertex block of 2 bytes has no header; no vertices",
                                                                 "C:" + at + "index 0 at or past the vertex count 0; subsurface dropped"};
    }
    void geometry()
    {
        QFETCH(QByteArray, vertices);
        QFETCH(QByteArray, indices);
        QFETCH(int, fillCount);
        QFETCH(int, triangles);
        QFETCH(int, edges);
        QFETCH(QStringList, reports);
        Subsurface subsurface;
        subsurface.vertices = vertices;
        subsurface.indices = indices;
        subsurface.fillCount = quint32(fillCount);
        // The origin serves the messages: it tells which subsurface of which model a report is
        // about.
        GeometryOrigin origin;
        origin.model = 7;
        origin.kind = "construction surface";
        origin.surface = 2;
        origin.subsurface = 0;
        MessageCapture capture;
        SurfaceMesh mesh;
        QCOMPARE(appendSubsurface(subsurface, mesh, origin), triangles >= 0);
        // The full texts are compared in order, so a second warning for the same cut would fail
        // the test.
        QStringList lines;
        for (const auto &message : capture.messages())
            lines << QString(message.type == QtCriticalMsg ? "C:" : "W:") + message.text;
        QCOMPARE(lines, reports);
        QCOMPARE(mesh.triangles.size(), qMax(triangles, 0));
        QCOMPARE(mesh.edges.size(), edges);
        // A dropped subsurface must leave none of its vertices in the mesh.
        if (triangles < 0)
            QVERIFY(mesh.vertices.isEmpty());
    }

    void everySubsurfaceTaken()
    {
        ConstructionSurface surface;
        QSharedDataPointer<Subsurface> piece(new Subsurface);
        piece->vertices = vertexBuffer(3, 3);
        piece->indices = indexBuffer(3, {0, 1, 2});
        piece->fillCount = 3;
        // All 150 entries share one piece, so the count must come from the entries and not from
        // distinct pieces.
        surface.subsurfaces.fill(piece, 150);
        // The null entry stands at position 150, the number that the warning names. It is skipped
        // and not counted.
        surface.subsurfaces.append(QSharedDataPointer<Subsurface>());
        MessageCapture capture;
        SurfaceMesh mesh;
        QCOMPARE(appendSurface(surface, mesh), 150);
        QCOMPARE(capture.texts(QtWarningMsg), QStringList{"surface subsurface 150: null entry skipped"});
        // Each piece brings 3 vertices, so the last one is offset by 149 * 3 = 447, and its index
        // 2 becomes 449.
        QCOMPARE(mesh.triangles.last(), quint32(3 * 150 - 1)); // offset by the vertices before
    }

    void indexNavigation()
    {
        QSharedDataPointer<Root> root(new Root);
        // A location's navigations list the way from the top down to itself. The id 11 on the way
        // to 12 has no record of its own.
        root->loadSection(R"({"locations":[
            {"id":5,"key":"{00000000-0000-4000-8000-000000000005}","name":"Site","navigations":[5],
             "models":[{"id":1,"controls":[{"engineryID":30,"clickable":true}]}]},
            {"id":9,"key":"{00000000-0000-4000-8000-000000000009}","name":"Building","navigations":[5,9]},
            {"id":12,"key":"{00000000-0000-4000-8000-000000000012}","name":"","navigations":[5,9,11,12],
             "models":[{"id":1,"controls":[{"engineryID":30,"clickable":false}]},
                       {"id":2,"controls":[{"engineryID":30,"clickable":true},{"engineryID":31,"clickable":true}]}]}]})",
                          EntityType::Location);
        const ProjectIndex index(root, QString());
        // The parent is the entry before the location's own on its way, and it is given even
        // though no location 11 is loaded.
        QCOMPARE(index.parentLocationId(12), 11); // level 2: 9 and 11 above it
        QCOMPARE(index.parentLocationId(9), 5);
        // A location at the top and an unknown one give the same answer, -1, so it does not tell
        // whether the location exists.
        QCOMPARE(index.parentLocationId(5), -1);
        QCOMPARE(index.parentLocationId(99), -1);
        QList<ProjectIndex::LocationLevel> levels;
        QVERIFY(index.locationLevels(30, levels));
        // Location 12 has two models with a control for 30 but is listed once. The deeper location
        // comes first, although it is the last in the document.
        QCOMPARE(levels, (QList<ProjectIndex::LocationLevel>{{12, 2}, {5, 0}}));
        QVERIFY(index.valueForPair(30, 5, 1));
        QVERIFY(!index.valueForPair(30, 12, 1)); // first control there is not clickable
        QVERIFY(!index.valueForPair(30, 12, 2)); // a later one is not considered
        QVERIFY(index.valueForPair(31, 12, 2));
        // The list holds something beforehand to show that a failed search leaves the caller's
        // list as it was.
        QList<ProjectIndex::LocationLevel> unchanged{{1, 1}};
        QVERIFY(!index.locationLevels(32, unchanged));
        QCOMPARE(unchanged.size(), 1);

        QString name;
        QList<qint32> ids;
        // The name is that of the first location in the list. Number 12 has an empty name, so its
        // id is shown in its place.
        engineryLocations(30, name, ids, *root, index);
        QCOMPARE(name, QString("Id:12"));
        QCOMPARE(ids, (QList<qint32>{12, 5}));
        locationTitle(9, name, ids, *root, index);
        QCOMPARE(name, QString("Building"));
    }

    void demoCompletion_data()
    {
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<bool>("completed");
        QTest::newRow("demo") << QByteArray("Demo") << true;
        QTest::newRow("commercial") << QByteArray("Commercial") << false;
    }
    void demoCompletion()
    {
        QFETCH(QByteArray, firmware);
        QFETCH(bool, completed);
        QSharedDataPointer<Root> root(new Root);
        // The header has to be loaded before the index is built, because the firmware type decides
        // whether the project is completed.
        root->loadHeader(projectHeader(firmware.constData()));
        // The ids 220 and 4 are the highest of their lists, and the records added later are
        // numbered on from them.
        root->loadSection(R"({"providers":[{"id":220,"key":"{00000000-0000-4000-8000-000000000220}","type":"KnxRelay"}]})", EntityType::Provider);
        root->loadSection(R"({"managers":[{"id":4,"key":"{00000000-0000-4000-8000-000000000004}","type":"Knx"}]})", EntityType::Manager);
        // Three cases for the completion: a room without a recipe, a workplace that already has an
        // ingredient, and a room whose recipe is empty.
        root->loadSection(R"({"engineries":[
            {"id":1,"key":"{00000000-0000-4000-8000-000000000001}","type":"MeetingRoom"},
            {"id":2,"key":"{00000000-0000-4000-8000-000000000002}","type":"Workplace","recipe":{"ingredients":[{"id":220}]}},
            {"id":3,"key":"{00000000-0000-4000-8000-000000000003}","type":"MeetingRoom","recipe":{}}]})",
                          EntityType::Enginery);
        // Shares the data with root until the index changes it. Root then gets a separate,
        // completed copy, and this one shows the state before.
        const QSharedDataPointer<Root> before = root;
        MessageCapture capture;
        // The constructor does the completing and changes the caller's root through its argument.
        // The text passed along becomes the password of the added account.
        const ProjectIndex index(root, QStringLiteral("from-settings"));
        QCOMPARE(capture.messages().size(), 0);
        QCOMPARE(before->providers.size(), 1); // the caller's copy is left alone
        // Other firmware leaves the project as loaded: no recipes, providers, managers or servers
        // are added.
        if (!completed) {
            QCOMPARE(root->providers.size(), 1);
            QVERIFY(!root->engineries.at(0)->recipe);
            QCOMPARE(root->managers.size(), 1);
            QVERIFY(root->servers.isEmpty());
            return;
        }
        QCOMPARE(root->providers.size(), 3);
        // The added providers stand at positions 1 and 2, behind the loaded one, with the ids 221
        // and 222. Their manager is the added one, 4 + 1 = 5.
        for (int i : {1, 2}) {
            const Provider &provider = *root->providers.at(i);
            QCOMPARE(provider.id, 220 + i);
            QCOMPARE(provider.type, ProviderType::EwsRoom);
            QCOMPARE(provider.managerID, 5);
            QCOMPARE(dynamic_cast<const EwsMailboxAttributes *>(provider.attributes().constData())->alias,
                     QStringLiteral("EwsRoom %1").arg(220 + i));
            // The index is made over the completed lists, so it finds the added records as well.
            QCOMPARE(index.providerIndex(220 + i), i);
        }
        // The two rooms get one new provider each, in the order of the list: 221 for the first and
        // 222 for the third record. The workplace keeps the one it had.
        QCOMPARE(root->engineries.at(0)->recipe->ingredients.at(0)->id, 221);
        QCOMPARE(root->engineries.at(1)->recipe->ingredients.size(), 1);
        QCOMPARE(root->engineries.at(2)->recipe->ingredients.at(0)->id, 222);
        QCOMPARE(root->managers.size(), 2);
        const Manager &manager = *root->managers.at(1);
        QCOMPARE(manager.type, ManagerType::Ews);
        // The project came without servers, so the added one has the id 0. Here 0 is a real id and
        // not a sign for none.
        QCOMPARE(manager.serverID, 0);
        QCOMPARE(manager.name, QStringLiteral("Demo Exchange"));
        QCOMPARE(root->servers.at(0)->type, ServerType::Tolvex);
        QCOMPARE(root->servers.at(0)->name, QStringLiteral("Demo Exchange server"));
        QVERIFY(root->providers.at(1)->name.isEmpty());
        const auto *account = dynamic_cast<const EwsMgrAttributes *>(manager.attributes().constData());
        QCOMPARE(account->password, QString("from-settings"));
        QCOMPARE(account->timeZoneIndex, quint16(145));
        QCOMPARE(account->pollRate, 30000u);
        QCOMPARE(index.managerIndex(5), 1);
        QCOMPARE(index.serverIndex(0), 0);
    }

    void customDisplay()
    {
        QSharedDataPointer<Root> root(new Root);
        // The pair of equipment 10 and unit On is listed under both values, so the text Open has
        // to come from the Bool one. Mode belongs to the second value alone.
        root->loadSection(R"({"customValues":[
            {"id":1,"key":"{00000000-0000-4000-8000-000000000001}","type":"Bool","tokensPairs":[{"equipmentID":10,"unit":"On"}],"rules":{"whenIsTrue":"Open"}},
            {"id":2,"key":"{00000000-0000-4000-8000-000000000002}","type":"Object","tokensPairs":[{"equipmentID":10,"unit":"On"},{"equipmentID":10,"unit":"Mode"}],"rules":{"displayField":"name"}}]})",
                          EntityType::CustomValue);
        const ProjectIndex index(root, QString());
        const auto display = [&](const QString &unit, const QJsonValue &value) {
            // The text put in beforehand shows whether customValueDisplay wrote to it. Coming back
            // as keep means there was nothing to show and the caller's text was left alone.
            QString out = QStringLiteral("keep");
            customValueDisplay(10, unit, value, out, *root, index);
            return out;
        };
        QCOMPARE(display("On", true), QString("Open"));
        QCOMPARE(display("On", false), QString("keep"));
        // A number is not taken for a truth value: 1 does not count as true.
        QCOMPARE(display("On", 1), QString("keep"));
        QCOMPARE(display("Mode", QJsonObject{{"name", "Eco"}}), QString("Eco"));
        // The display field exists but is not a text, so it is not converted.
        QCOMPARE(display("Mode", QJsonObject{{"name", 3}}), QString("keep"));
        QCOMPARE(display("Off", true), QString("keep"));
    }
};

#include "support/testmain.h"
// The test class is declared in this source file, so its moc file has to be included at the end.
// Without it the meta-object that Qt Test uses to find the slots is undefined.
PAVIK_TEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
