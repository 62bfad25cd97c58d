// Section document readers over fixture files.
#include "json/jsondocument.h"
#include "samplerecords.h"
#include "support/messagecapture.h"

#include <QtTest>

using namespace Quor::Ferlo;
using TestSupport::MessageCapture;
using TestSupport::quoted;

namespace {

// Finds the file through PAVIK_SOURCE_DIR, which must name the source root. A file that cannot be
// opened or parsed ends the whole run through qFatal, so broken test data is not taken for a
// reader's result.
QJsonDocument fixture(const QString &name)
{
    const QString root = qEnvironmentVariable("PAVIK_SOURCE_DIR");
    QFile file(root + "/tests/json/fixtures/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(file.fileName()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("fixture %s: %s", qPrintable(name), qPrintable(error.errorString()));
    return document;
}

} // namespace

// Separates the two ways a section can fail: a missing one throws JsonError, while one of the
// wrong kind is only logged.
class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void readsSectionInOrder()
    {
        JsonRecordList<Sample::Dish> dishes;
        MessageCapture capture;
        readJsonDocumentList(dishes, fixture("dishes.json"), "dishes");
        QCOMPARE(capture.messages().size(), 0);
        QCOMPARE(dishes.size(), 3);
        QCOMPARE(dishes.at(0).constData()->name, QString("soup"));
        QCOMPARE(int(dishes.at(0).constData()->tastes), int(Sample::Taste::Salty));
        // The second entry is a null pointer but still counts, which keeps the third at index 2.
        // Code walking such a list must test the pointer before using it.
        QVERIFY(!dishes.at(1).constData());
        // The largest quint32, which a signed 32-bit read would lose.
        QCOMPARE(dishes.at(2).constData()->limit, 4294967295u);
    }

    void readsOnlyTheKeyAskedFor()
    {
        JsonRecordList<Sample::Note> notes;
        readJsonDocumentList(notes, fixture("dishes.json"), "notes");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).constData()->text, QString("read only under its own key"));
    }

    void missingSectionThrows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("misspelt key") << "misspelt-key.json";
        QTest::newRow("top-level array") << "top-level-array.json";
    }
    void missingSectionThrows()
    {
        QFETCH(QString, file);
        JsonRecordList<Sample::Dish> dishes;
        // One entry is put in beforehand, so the size check after the throw shows that the list
        // was not cleared first.
        dishes.append(QSharedDataPointer<Sample::Dish>());
        MessageCapture capture;
        QString message;
        // If nothing is thrown, message stays empty and the comparison below fails.
        try {
            readJsonDocumentList(dishes, fixture(file), "dishes");
        } catch (const JsonError &error) {
            message = error.message();
        }
        QCOMPARE(message, QString("not exists"));
        QCOMPARE(dishes.size(), 1); // untouched
        // The error travels only in the exception; it is not logged as well.
        QCOMPARE(capture.messages().size(), 0);
    }

    // A section that is present but empty is valid: no exception and no message, unlike a missing
    // one.
    void emptySection()
    {
        JsonRecordList<Sample::Dish> dishes;
        MessageCapture capture;
        readJsonDocumentList(dishes, fixture("empty-section.json"), "dishes");
        QVERIFY(dishes.isEmpty());
        QCOMPARE(capture.messages().size(), 0);
    }

    // The key exists, so nothing is thrown; the wrong kind gives one critical message and an empty
    // list.
    void sectionNotAnArray()
    {
        JsonRecordList<Sample::Dish> dishes;
        MessageCapture capture;
        readJsonDocumentList(dishes, fixture("section-not-array.json"), "dishes");
        QVERIFY(dishes.isEmpty());
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{quoted("invalid type of QJsonArray")});
    }

    void mistypedRecordsStillAppended()
    {
        JsonRecordList<Sample::Dish> dishes;
        MessageCapture capture;
        readJsonDocumentList(dishes, fixture("mistyped-records.json"), "dishes");
        QCOMPARE(dishes.size(), 2);
        QVERIFY(dishes.at(0).constData()->name.isNull());
        QCOMPARE(dishes.at(0).constData()->id, 0);
        QVERIFY(dishes.at(1).constData());
        // The order follows the reading. The first record has a mistyped name and id. The second
        // entry is not an object, which is reported once, and then its required name and id are
        // missing, giving "not exists" twice.
        QCOMPARE(capture.texts(QtCriticalMsg),
                 (QStringList{quoted("invalid type of QString"), quoted("invalid type of qint32"),
                              quoted("invalid type of QJsonObject"), quoted("not exists"), quoted("not exists")}));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
