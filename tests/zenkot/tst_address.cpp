/*
 * Checks how an Address is read from JSON, written back, copied, and turned into a text key and
 * back again. Each data-driven slot gets its rows from the slot of the same name ending in _data,
 * which Qt Test calls first. The read rows compare the logged reports as well as the values, while
 * parsing a key must log nothing. Together the rows fix which members are optional, what a bad one
 * reads as, and what a failed parse leaves in its output arguments.
 */
#include "support/messagecapture.h"
#include "zenkot/address.h"
#include "zenkot/classid.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using TestSupport::MessageCapture;
using TestSupport::quoted;

class TestAddress : public QObject
{
    Q_OBJECT

private:
    // Malformed text is not reported: it gives an empty object, so a typo in a row shows up as
    // missing members. The slot parse() shares the name and is told apart by taking no argument.
    static QJsonObject parse(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }
    // QJsonObject keeps its keys sorted, so expected texts must list class, id, path and tag in
    // that order, whatever the order in the input.
    static QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
    // Unwraps the shared entries into plain numbers, because comparing the shared pointers would
    // compare addresses and not values.
    static QVector<qint32> pathOf(const Address &a)
    {
        QVector<qint32> out;
        for (const auto &e : a.path)
            out << e->value;
        return out;
    }

private slots:
    void readAndSave_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QVector<qint32>>("path");
        QTest::addColumn<QStringList>("criticals");
        QTest::newRow("path read, not written") << QByteArray(R"({"id": 5, "class": 1010201, "path": [3, 1]})")
                                                << QByteArray(R"({"class":1010201,"id":5})") << QVector<qint32>{3, 1} << QStringList{};
        QTest::newRow("tag") << QByteArray(R"({"id": 5, "class": 1010201, "tag": "s1"})")
                             << QByteArray(R"({"class":1010201,"id":5,"tag":"s1"})") << QVector<qint32>{} << QStringList{};
        // An empty tag is written as "", while a tag that was absent is left out, so reading must
        // keep empty and null apart.
        QTest::newRow("empty tag kept") << QByteArray(R"({"id": 5, "class": 1, "tag": ""})")
                                        << QByteArray(R"({"class":1,"id":5,"tag":""})") << QVector<qint32>{} << QStringList{};
        QTest::newRow("missing id") << QByteArray(R"({"class": 3000002})") << QByteArray(R"({"class":3000002,"id":0})")
                                    << QVector<qint32>{} << QStringList{quoted("not exists")};
        // Two reports, one for id and one for class; tag and path are optional and may be missing
        // silently.
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray(R"({"class":0,"id":0})") << QVector<qint32>{}
                                      << QStringList{quoted("not exists"), quoted("not exists")};
        // A null path counts as absent and is not reported, unlike the path of a wrong type in the
        // next row.
        QTest::newRow("null path") << QByteArray(R"({"id": 1, "class": 2, "path": null})") << QByteArray(R"({"class":2,"id":1})")
                                   << QVector<qint32>{} << QStringList{};
        QTest::newRow("path not an array") << QByteArray(R"({"id": 1, "class": 2, "path": "x"})") << QByteArray(R"({"class":2,"id":1})")
                                           << QVector<qint32>{} << QStringList{quoted("invalid type of QJsonArray")};
        // The text "7" is not converted to a number: id becomes 0 with one report, and class is
        // still read.
        QTest::newRow("id mistyped") << QByteArray(R"({"id": "7", "class": 2})") << QByteArray(R"({"class":2,"id":0})")
                                     << QVector<qint32>{} << QStringList{quoted("invalid type of qint32")};
        // A mistyped tag stays null instead of becoming empty, which is why it is missing from the
        // output.
        QTest::newRow("tag mistyped") << QByteArray(R"({"id": 1, "class": 2, "tag": 5})") << QByteArray(R"({"class":2,"id":1})")
                                      << QVector<qint32>{} << QStringList{quoted("invalid type of QString")};
    }
    void readAndSave()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, saved);
        QFETCH(QVector<qint32>, path);
        QFETCH(QStringList, criticals);
        // Must exist before fill() runs to catch its messages. It is compared last, so a critical
        // message from save() would fail the row too.
        MessageCapture capture;
        Address a;
        a.fill(parse(input));
        QCOMPARE(pathOf(a), path);
        // Reading a path does not switch on writing it, so the first row's path [3, 1] is read but
        // missing from its output.
        QVERIFY(!a.withPath);
        QCOMPARE(compact(a.save()), saved);
        QCOMPARE(capture.texts(QtCriticalMsg), criticals);
    }

    void pathWrittenForRequests()
    {
        Address a(12, ClassId::DimmingLight_On);
        a.withPath = true;
        a.path << QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(7))
               << QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(2));
        QCOMPARE(compact(a.save()), QByteArray(R"({"class":1010201,"id":12,"path":[7,2]})"));
        // Entries already present stay in front of what fill reads.
        a.fill(parse(R"({"id": 12, "class": 1010201, "path": [9]})"));
        // An Address that is used again needs its path cleared first if only the new entries are
        // wanted. The parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(pathOf(a), (QVector<qint32>{7, 2, 9}));
    }

    void copiesShareThePath()
    {
        QSharedDataPointer<Address> original(new Address(1, 2));
        original->path << QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(4));
        QSharedDataPointer<Address> copy = original;
        copy->tag = "t"; // detaches
        QVERIFY(original->tag.isNull());
        QCOMPARE(copy->tag, QString("t"));
        // Detaching copied the Address but not its path entries, so both lists still point to the
        // same one. constData() matters, as non-const access to a shared entry would detach it and
        // the addresses would differ.
        QCOMPARE(copy->path.first().constData(), original->path.first().constData());
        QScopedPointer<QClonable> cloned(original->clone());
        QCOMPARE(static_cast<Address *>(cloned.data())->id, 1);
    }

    void keys_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        QTest::newRow("null tag") << 12 << int(ClassId::DimmingLight_On) << QString() << "12:DimmingLight/On";
        QTest::newRow("tag") << 12 << int(ClassId::DimmingLight_On) << "s1" << "12:DimmingLight/On/s1";
        // An empty tag keeps its slash where a null tag adds nothing, so the key can be parsed
        // back to an empty tag.
        QTest::newRow("empty tag") << 12 << int(ClassId::DimmingLight_On) << "" << "12:DimmingLight/On/";
        // With no enumeration key for the number, the class part is empty and just the id and its
        // colon remain.
        QTest::newRow("no key") << 12 << 1010299 << QString() << "12:";
        // Without a function there is no slash, and a key of that form cannot be parsed back, as
        // "12:Lighting" shows in parse_data().
        QTest::newRow("class without function") << 3 << int(ClassId::Dali) << QString() << "3:Dali";
        QTest::newRow("negative id") << -4 << int(ClassId::Lighting_On) << QString() << "-4:Lighting/On";
        QTest::newRow("shared value") << 1 << int(ClassId::AppServer_Hash) << QString() << "1:AppServer/Hash";
    }
    void keys()
    {
        QFETCH(int, id);
        QFETCH(int, classId);
        QFETCH(QString, tag);
        QFETCH(QString, key);
        Address a(id, classId);
        a.tag = tag;
        QCOMPARE(addressKey(a), key);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QString>("tag");
        // The tag's value before the call. It is expected back wherever the text brings no tag, on
        // success as well as on failure.
        const QString keep = "kept";
        QTest::newRow("plain") << "12:DimmingLight/On" << true << 12 << 1010201 << keep;
        QTest::newRow("tag") << "12:DimmingLight/On/s1" << true << 12 << 1010201 << "s1";
        QTest::newRow("empty tag") << "12:DimmingLight/On/" << true << 12 << 1010201 << "";
        QTest::newRow("subginery") << "12:Lighting/On" << true << 12 << 1010001 << keep;
        // A failed parse still leaves what it had got to: id is already 12 here, while classId
        // keeps its 99.
        QTest::newRow("no slash") << "12:Lighting" << false << 12 << 99 << keep;
        QTest::newRow("id not a number") << "x:DimmingLight/On" << false << 0 << 99 << keep;
        QTest::newRow("unknown class") << "12:Dimming/On" << false << 12 << -1 << keep;
        // The wrong number of colons fails before anything is written, so both numbers keep their
        // 99.
        QTest::newRow("three parts at colons") << "1:2:3" << false << 99 << 99 << keep;
        QTest::newRow("four parts at slashes") << "12:DimmingLight/On/a/b" << false << 12 << 99 << keep;
        QTest::newRow("case differs") << "12:dimmingLight/On" << false << 12 << -1 << keep;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, id);
        QFETCH(int, classId);
        QFETCH(QString, tag);
        // Starting values that no good row expects for the numbers, so an argument the call did
        // not touch can be recognised.
        qint32 gotId = 99, gotClass = 99;
        QString gotTag = "kept";
        MessageCapture capture;
        QCOMPARE(parseAddressKey(text, gotId, gotClass, gotTag), ok);
        QCOMPARE(gotId, id);
        QCOMPARE(gotClass, classId);
        QCOMPARE(gotTag, tag);
        QCOMPARE(capture.messages().size(), 0);
    }

    void everyKeyRoundTrips()
    {
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        for (int i = 0; i < meta.keyCount(); ++i) {
            const QByteArray key = meta.key(i);
            // Keys without an underscore have no slash in their text form and would not parse;
            // those starting with "Tolvex" are left out as well.
            if (!key.contains('_') || key.startsWith("Tolvex"))
                continue;
            Address a(42, meta.value(i));
            a.tag = "t";
            qint32 id = 0, cls = 0;
            QString tag;
            QVERIFY2(parseAddressKey(addressKey(a), id, cls, tag), key.constData());
            // Compares numbers and not names, so keys that share a value pass whichever of their
            // names was written.
            QCOMPARE(cls, meta.value(i));
            QCOMPARE(tag, QString("t"));
        }
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestAddress)
#include "tst_address.moc"
