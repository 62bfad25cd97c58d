/*
 * Tests the file log and the container of critical messages by sending messages through Qt and
 * reading back what reached the disk. The log lives in a temporary environment made before the
 * first test. Around each test init() restores both size limits and starts the log, and cleanup()
 * stops it, so a test begins with the banner alone in file 0. The container tests build a
 * LogContainer of their own, except handlerFeedsProcessContainer(), which uses the process-wide
 * one. Several rotation tests lower the limits to force a change of file with little output.
 */
#include "app/filelog.h"
#include "app/logcontainer.h"

#include "support/quietstdout.h"
#include "support/tempenvironment.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

#include <memory>
#include <thread>

using namespace Quor::Ferlo;
using TestSupport::QuietStdout;

namespace {

// A file that cannot be opened reads as empty, so tests that depend on a file being there check
// its existence or its content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asks for the session folder on each call, so the path follows the log that is running now.
QString logFile(int number)
{
    return sessionFolder().filePath(QStringLiteral("message_%1.log").arg(number));
}

// Blank lines at the end are skipped: "a\nb\n" splits into "a", "b" and "", and the result is "b".
// Content without any text gives an empty array.
QByteArray lastLine(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QByteArray() : lines.last();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot it is named after, and init() and cleanup() run around each row.
class TestFileLog : public QObject
{
    Q_OBJECT

private slots:
    // Has to exist before init() first starts the log, because the run folder is expected below
    // this environment's data home.
    void initTestCase() { m_env = std::make_unique<TestSupport::TempEnvironment>(); }
    void init()
    {
        // Both limits are process-wide and some tests lower them, so they go back to their
        // defaults before the next log starts.
        setLogFileLimit(logFileLimit);
        setWarningFileLimit(warningFileLimit);
        startFileLog();
    }
    void cleanup() { stopFileLog(); }
    void cleanupTestCase() { m_env.reset(); }

    void runFolderAndBanner()
    {
        const QDir folder = sessionFolder();
        QCOMPARE(QFileInfo(folder.path()).absolutePath(), logRootFolder().absolutePath());
        QVERIFY(logRootFolder().absolutePath().startsWith(m_env->dataHome()));
        // The run folder is named by a UUID in braces with lowercase hex digits.
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                    .match(folder.dirName())
                    .hasMatch());
        QVERIFY(folder.exists());

        const QString banner = QString::fromLatin1(readFile(logFile(0)));
        const QStringList lines = banner.split(QLatin1Char('\n'));
        // The banner opens with a newline, so the first piece of the split is empty and the text
        // starts at index 1.
        QCOMPARE(lines.value(0), QString());
        QVERIFY(lines.value(1).startsWith(QLatin1String("QFerlo ")));
        QVERIFY(lines.value(2).startsWith(QLatin1String("Built on ")));
        QCOMPARE(lines.value(3), QStringLiteral("Based on Qt %1.").arg(QLatin1String(qVersion())));
        QVERIFY(lines.value(4).startsWith(QLatin1String("See also ")));
        QCOMPARE(lines.value(5), QString());
        QCOMPARE(lines.mid(6, 6), QStringList({"Markers:", "(DD) debug,", "(WW) warning,", "(CC) critical,",
                                               "(FF) fatal,", "(II) info."}));
        QVERIFY(lines.value(12).startsWith(QLatin1String("Current Operating System: ")));
        QVERIFY(QRegularExpression(QStringLiteral("^Runned at \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\.$"))
                    .match(lines.value(13))
                    .hasMatch());
        // Two empty pieces at indexes 14 and 15 mean the banner ends in a blank line. Sixteen
        // pieces also mean 15 newlines, the number that rotatesAfterOneMebibyte() subtracts.
        QCOMPARE(lines.mid(14), QStringList({"", ""}));
    }

    void restartEmptiesOldFiles()
    {
        qDebug("before restart");
        // Stands for a file left by an earlier, longer log in the same folder; starting again must
        // remove it although the new log has not rotated that far.
        QFile stray(sessionFolder().filePath(QStringLiteral("message_7.log")));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        stopFileLog();
        startFileLog();
        QVERIFY(!stray.exists());
        QVERIFY(!readFile(logFile(0)).contains("before restart"));
    }

    void prefixes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("debug") << int(QtDebugMsg) << "text" << QByteArray("(DD) text");
        QTest::newRow("warning") << int(QtWarningMsg) << "text" << QByteArray("(WW) text");
        QTest::newRow("critical") << int(QtCriticalMsg) << "text" << QByteArray("(CC) text");
        // The info marker is written without a blank after it, unlike the other three, so the
        // message has to bring its own.
        QTest::newRow("info brings its blank") << int(QtInfoMsg) << " text" << QByteArray("(II) text");
        QTest::newRow("info without blank") << int(QtInfoMsg) << "text" << QByteArray("(II)text");
    }
    void prefixes()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QByteArray, line);
        QMessageLogContext context;
        // Qt hands out the current handler only as the return value of installing another, so it
        // is swapped out and put straight back. Calling it directly lets the row choose the
        // message type.
        QtMessageHandler handler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(handler);
        QVERIFY(handler == &logMessageHandler);
        handler(QtMsgType(type), context, message);
        QCOMPARE(lastLine(readFile(logFile(0))), line);
    }

    void windows1251()
    {
        qDebug("%s", "Журнал");
        // The file holds one byte per Cyrillic letter: this word takes six bytes, where UTF-8
        // would take twelve.
        const QByteArray expected = "(DD) " + QTextCodec::codecForName("Windows-1251")->fromUnicode(QStringLiteral("Журнал"));
        QCOMPARE(lastLine(readFile(logFile(0))), expected);
    }

    void containerKeepsCriticalAndFatalOnly()
    {
        LogContainer container;
        QSignalSpy changedSpy(&container, &LogContainer::chChanged);
        QSignalSpy emptySpy(&container, &LogContainer::emptyChanged);

        QMessageLogContext context("src/x.cpp", 42, "void f()", "default");
        // Messages below critical leave no trace at all: no record, no changed flag and no signal.
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg})
            container.append(type, context, QStringLiteral("ignored"));
        QVERIFY(container.isEmpty());
        QVERIFY(!container.hasChanged());
        QCOMPARE(changedSpy.count(), 0);

        container.append(QtCriticalMsg, context, QStringLiteral("broken"));
        container.append(QtFatalMsg, QMessageLogContext(), QStringLiteral("dead"));
        QCOMPARE(changedSpy.count(), 2);
        // emptyChanged comes with each kept record, also with the second one, when the container
        // was no longer empty.
        QCOMPARE(emptySpy.count(), 2);
        QVERIFY(!container.isEmpty());
        QVERIFY(container.hasChanged());

        // Reading the records clears the changed flag and so emits chChanged once more, the third
        // time here. The records themselves stay, which is why emptyChanged is not emitted again.
        const QJsonArray records = container.errors();
        QVERIFY(!container.hasChanged());
        QVERIFY(!container.isEmpty());
        QCOMPARE(changedSpy.count(), 3);
        QCOMPARE(emptySpy.count(), 2);
        QCOMPARE(records.size(), 2);

        const QJsonObject first = records.at(0).toObject();
        QCOMPARE(first.keys(), QStringList({"context", "dt", "message", "type"}));
        // The type is saved as Qt's own number, 2 for critical and 3 for fatal. The default of -1
        // keeps a missing key from passing as debug, which is 0.
        QCOMPARE(first.value("type").toInt(-1), 2);
        QCOMPARE(first.value("message").toString(), QStringLiteral("broken"));
        QCOMPARE(first.value("context").toString(), QStringLiteral("in file src/x.cpp, function void f(), line 42"));
        const QDateTime dt = QDateTime::fromString(first.value("dt").toString(), Qt::TextDate);
        QVERIFY(dt.isValid());
        // The text form of the date has whole seconds only, so the test allows a margin instead of
        // comparing exactly.
        QVERIFY(qAbs(dt.secsTo(QDateTime::currentDateTime())) < 60);

        const QJsonObject second = records.at(1).toObject();
        QCOMPARE(second.value("type").toInt(-1), 3);
        QCOMPARE(second.value("context").toString(), QStringLiteral("in file , function , line 0"));

        container.append(QtCriticalMsg, context, QStringLiteral("again"));
        QVERIFY(container.hasChanged());
    }

    // A flood of critical messages keeps the newest records only, the
    // dropped ones counted in a first record; the saved file says so too.
    void containerKeepsTheNewestRecords()
    {
        LogContainer container;
        // The surplus of 250 is what must be dropped: messages 0 to 249 go, and number 250 becomes
        // the oldest one kept.
        const int total = LogContainer::maxRecords + 250;
        for (int i = 0; i < total; ++i)
            container.append(QtCriticalMsg, QMessageLogContext(), QStringLiteral("flood %1").arg(i));
        QCOMPARE(container.dropped(), quint64(250));
        const QJsonArray records = container.errors();
        // The extra record is the summary of the dropped messages. It comes on top of maxRecords
        // and takes no place from a kept message.
        QCOMPARE(records.size(), LogContainer::maxRecords + 1);
        QCOMPARE(records.first().toObject().value("type").toInt(-1), int(QtWarningMsg));
        QCOMPARE(records.first().toObject().value("message").toString(), QStringLiteral("250 earlier messages dropped"));
        QCOMPARE(records.at(1).toObject().value("message").toString(), QStringLiteral("flood 250"));
        QCOMPARE(records.last().toObject().value("message").toString(), QStringLiteral("flood %1").arg(total - 1));

        QTemporaryDir dir;
        QVERIFY(container.saveToFile(dir.filePath("errors")));
        const QList<QByteArray> lines = readFile(dir.filePath("errors.txt")).split('\n');
        // The summary has no context, so the blank that separates message and context is the last
        // character before the line end.
        QCOMPARE(lines.first(), QByteArray("QtWarningMsg: 250 earlier messages dropped \r"));
        QCOMPARE(lines.size(), LogContainer::maxRecords + 2); // and the empty rest after the last line
    }

    // A record kept on another thread is announced on the container's thread.
    void containerSignalsOnItsOwnThread()
    {
        LogContainer container;
        QThread *signalledOn = nullptr;
        // A direct connection runs the lambda on whichever thread emits. An automatic one would
        // move the call to the container's thread and hide an emission from the wrong one.
        connect(&container, &LogContainer::chChanged, &container, [&] { signalledOn = QThread::currentThread(); },
                Qt::DirectConnection);
        std::thread worker([&] { container.append(QtCriticalMsg, QMessageLogContext(), QStringLiteral("far")); });
        worker.join();
        // The flag is set as soon as append() returns, while the signal still waits for the event
        // loop that the next line runs.
        QVERIFY(container.hasChanged());
        QTRY_COMPARE(signalledOn, QThread::currentThread());
    }

    // Criticals from another thread before the loop runs wait as one queued
    // announcement, not one event each; what the container shows stays exact.
    void containerFloodFromAnotherThreadQueuesOneCall()
    {
        LogContainer container;
        QSignalSpy changedSpy(&container, &LogContainer::chChanged);
        // Fills the container five times over with 7 to spare, so the records wrap repeatedly
        // before the main thread handles an event.
        const int total = 5 * LogContainer::maxRecords + 7;
        std::thread flood([&] {
            for (int i = 0; i < total; ++i)
                container.append(QtCriticalMsg, QMessageLogContext(), QStringLiteral("far %1").arg(i));
        });
        flood.join();
        QCOMPARE(changedSpy.count(), 0);
        // Delivers just the queued calls addressed to the container, without running the rest of
        // the event loop.
        QCoreApplication::sendPostedEvents(&container, QEvent::MetaCall);
        QCOMPARE(changedSpy.count(), 1);
        QCOMPARE(container.dropped(), quint64(total - LogContainer::maxRecords));
        const QJsonArray records = container.errors();
        QCOMPARE(records.size(), LogContainer::maxRecords + 1);
        QCOMPARE(records.first().toObject().value("message").toString(),
                 QStringLiteral("%1 earlier messages dropped").arg(total - LogContainer::maxRecords));
        // The oldest survivor has the number of dropped messages as its index, here 4 * maxRecords
        // + 7.
        QCOMPARE(records.at(1).toObject().value("message").toString(),
                 QStringLiteral("far %1").arg(total - LogContainer::maxRecords));
        QCOMPARE(records.last().toObject().value("message").toString(), QStringLiteral("far %1").arg(total - 1));

        // Once drained, the next record is announced again.
        std::thread later([&] { container.append(QtCriticalMsg, QMessageLogContext(), QStringLiteral("later")); });
        later.join();
        QVERIFY(container.hasChanged());
        QTRY_COMPARE(changedSpy.count(), 3); // errors() above emitted one
    }

    void handlerFeedsProcessContainer()
    {
        LogContainer *container = LogContainer::instance();
        QVERIFY(container);
        // The process-wide container keeps records from earlier tests, such as the critical row of
        // prefixes(), so the test counts from what is already there. Exactly one more record is
        // right only while the container is below maxRecords.
        const int before = container->errors().size();
        qWarning("only a warning");
        QCOMPARE(container->errors().size(), before);
        qCritical("a critical one");
        const QJsonArray records = container->errors();
        QCOMPARE(records.size(), before + 1);
        QCOMPARE(records.last().toObject().value("message").toString(), QStringLiteral("a critical one"));
        QCOMPARE(lastLine(readFile(logFile(0))), QByteArray("(CC) a critical one"));
    }

    void saveToFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "errors" << "errors.txt";
        QTest::newRow("already .txt") << "errors.txt" << "errors.txt";
        // Any ending other than .txt is kept as part of the name and .txt is added after it.
        QTest::newRow("other extension") << "errors.log" << "errors.log.txt";
    }
    void saveToFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        LogContainer container;
        container.append(QtCriticalMsg, QMessageLogContext("a.cpp", 7, "g()", "default"), QStringLiteral("first"));
        container.append(QtFatalMsg, QMessageLogContext(), QStringLiteral("second"));
        QTemporaryDir dir;
        QVERIFY(container.saveToFile(dir.filePath(chosen)));
        // Only the completed name may appear in the folder; the chosen name must not be created
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({written}));
        QCOMPARE(readFile(dir.filePath(written)),
                 QByteArray("QtCriticalMsg: first in file a.cpp, function g(), line 7\r\n"
                            "QtFatalMsg: second in file , function , line 0\r\n"));
    }

    void rotatesAfterOneMebibyte()
    {
        QuietStdout quiet;
        const QString chunk(1023, QLatin1Char('x')); // 1029 bytes a line with prefix and newline
        // 1100 lines of 1029 bytes are 1,131,900 bytes, more than one mebibyte (1,048,576) and
        // less than two, so one rotation is expected.
        for (int i = 0; i < 1100; ++i)
            qDebug("%s", qPrintable(chunk));

        const QByteArray first = readFile(logFile(0));
        QVERIFY(first.startsWith("\nQFerlo "));
        QVERIFY(first.contains("\nMarkers:\n"));
        // The size is checked after a line is written, so the line that crosses the limit stays
        // whole in the old file. The file can exceed the limit by one line at most.
        QVERIFY(first.size() > logFileLimit);
        QVERIFY(first.size() <= logFileLimit + 1029);

        const QByteArray second = readFile(logFile(1));
        QVERIFY(!second.isEmpty());
        // The banner belongs to the start of the log; a file opened by rotation begins directly
        // with the next message.
        QVERIFY(!second.contains("Markers:"));
        QVERIFY(second.startsWith("(DD) xxx"));
        QCOMPARE(first.size() + second.size(), qint64(QFileInfo(logFile(0)).size() + QFileInfo(logFile(1)).size()));
        // Takes the banner's 15 newlines away from the first file; the rest must add up to one per
        // message, so none was lost or split at the change of file.
        QCOMPARE(int(first.count('\n') - 15 + second.count('\n')), 1100);
        QVERIFY(!QFileInfo::exists(logFile(2)));
    }

    void rotationBoundary()
    {
        QuietStdout quiet;
        const qint64 limit = 4096;
        setLogFileLimit(limit);
        // Measured at run time, since the banner contains version and system texts whose length
        // varies.
        const qint64 bannerSize = QFileInfo(logFile(0)).size();
        // "(DD) " + text + "\n" ends exactly at the limit: the file stays.
        qDebug("%s", qPrintable(QString(int(limit - bannerSize - 6), QLatin1Char('a'))));
        QCOMPARE(QFileInfo(logFile(0)).size(), limit);
        QVERIFY(!QFileInfo::exists(logFile(1)));
        // One byte more moves on after this line.
        qDebug("b");
        // The line "(DD) b" with its newline is 7 bytes, so the file ends at 4096 + 7 = 4103. The
        // next file is opened at once, still empty, and does not wait for another message.
        QCOMPARE(QFileInfo(logFile(0)).size(), limit + 7);
        QVERIFY(QFileInfo::exists(logFile(1)));
        QCOMPARE(QFileInfo(logFile(1)).size(), 0);
    }

    void sixteenRotationsWrapToFileZero()
    {
        QuietStdout quiet;
        // Each message below is longer than this limit on its own, so every one of them causes a
        // rotation.
        setLogFileLimit(256);
        const QString big(300, QLatin1Char('z'));
        for (int i = 0; i < logFileCount; ++i)
            qDebug("%d %s", i, qPrintable(big));
        // Sixteen rotations: files 1..15 were opened, then 0 again, emptied.
        for (int n = 1; n < logFileCount; ++n)
            QVERIFY2(readFile(logFile(n)).startsWith(QStringLiteral("(DD) %1 ").arg(n).toLatin1()), qPrintable(logFile(n)));
        QCOMPARE(QFileInfo(logFile(0)).size(), 0);
        QVERIFY(!QFileInfo::exists(logFile(16)));
        qDebug("after the wrap");
        // The wrapped file starts with the message alone: it was emptied and got no second banner.
        QCOMPARE(readFile(logFile(0)), QByteArray("(DD) after the wrap\n"));
    }

    // Warnings and worse also go to a series of their own, with the same
    // banner, rotation and wrap under its own limit and count.
    void warningsFile()
    {
        QuietStdout quiet;
        const QString warningFile = sessionFolder().filePath(QStringLiteral("warning_%1.log"));
        // Right after the start both files end in the same "Runned at" line, so the two series
        // carry one common start time.
        QCOMPARE(lastLine(readFile(warningFile.arg(0))), lastLine(readFile(logFile(0))));
        qDebug("a debug line");
        qInfo("an info line");
        qWarning("a warning");
        qCritical("a critical");
        const QByteArray warnings = readFile(warningFile.arg(0));
        QVERIFY(warnings.startsWith("\nQFerlo "));
        // The two line breaks in front are the end of the banner, which shows that neither the
        // debug nor the info line came between.
        QVERIFY(warnings.endsWith("\n\n(WW) a warning\n(CC) a critical\n"));
        QVERIFY(readFile(logFile(0)).endsWith("(DD) a debug line\n(II)an info line\n(WW) a warning\n(CC) a critical\n"));

        setWarningFileLimit(256);
        const QString big(300, QLatin1Char('w'));
        for (int i = 0; i < warningFileCount; ++i)
            qWarning("%d %s", i, qPrintable(big));
        for (int n = 1; n < warningFileCount; ++n)
            QVERIFY(readFile(warningFile.arg(n)).startsWith(QStringLiteral("(WW) %1 ").arg(n).toLatin1()));
        QCOMPARE(QFileInfo(warningFile.arg(0)).size(), 0);
        QVERIFY(!QFileInfo::exists(warningFile.arg(warningFileCount)));
        // The message files did not move on: their limit is their own.
        QVERIFY(!QFileInfo::exists(logFile(1)));
    }

    void purge_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<bool>("kept");
        QTest::newRow("two midnights") << "{00000000-0000-0000-0000-000000000001}" << 2 << true;
        // Three days is the first age at which a run folder goes; the row above with two days is
        // still kept.
        QTest::newRow("three midnights") << "{00000000-0000-0000-0000-000000000002}" << 3 << false;
        QTest::newRow("same day") << "{anything}" << 0 << true;
        QTest::newRow("not a run folder") << "notes" << 30 << true;
        // A name must have both braces to count as a run folder, so this one stays however old it
        // is.
        QTest::newRow("half braced") << "{notes" << 30 << true;
    }
    void purge()
    {
        QFETCH(QString, name);
        QFETCH(int, daysLater);
        QFETCH(bool, kept);
        QTemporaryDir root;
        // The subfolder and the file below make the folder non-empty, so removing it has to
        // include its contents.
        QDir(root.path()).mkpath(name + QStringLiteral("/media"));
        QFile file(root.filePath(name + QStringLiteral("/message_0.log")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A file system's change time cannot be set back by the test, so the folder stays new and
        // the current time passed to the purge is moved forward instead. It is read after the
        // contents are made, because adding entries changes it.
        const QDateTime changed = QFileInfo(root.filePath(name)).metadataChangeTime();
        purgeLogFolders(QDir(root.path()), changed.addDays(daysLater));
        QCOMPARE(QFileInfo::exists(root.filePath(name)), kept);
    }

private:
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestFileLog)
#include "tst_filelog.moc"
