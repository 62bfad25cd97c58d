// The real program, started twice as a user would: its run folders, the log
// banner, the link on the command line and the URL scheme registration.
#include "support/tempenvironment.h"

#include <QtTest>

// Both runs share one temporary data home. Each run is expected to leave one message_0.log, so the
// number of these files tells how many runs have got as far as logging.
class TestStartupProcess : public QObject
{
    Q_OBJECT

private:
    // With the variable unset, the path begins at /sources, and the check at the start of the test
    // reports it as not found.
    static QString program()
    {
        return qEnvironmentVariable("PAVIK_BINARY_DIR") + "/sources/app/startup/pavik";
    }

    static QStringList logFiles(const QString &dataHome)
    {
        QStringList files;
        QDirIterator it(dataHome, {"message_0.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // The log is decoded from Windows-1251. A file that cannot be opened gives an empty string,
    // which simply does not contain the line, so runUntil() tries again.
    static QString readLog(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QTextCodec::codecForName("Windows-1251")->toUnicode(f.readAll());
    }

    // Starts the program, waits for its run folder to show the line, stops it.
    static bool runUntil(const QStringList &arguments, const QString &dataHome, const QString &line, int runs)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program(), arguments);
        if (!process.waitForStarted(10000))
            return false;
        QElapsedTimer timer;
        timer.start();
        bool seen = false;
        // Also ends early when the program exits by itself, instead of waiting out the 30 s.
        while (!seen && timer.elapsed() < 30000 && process.state() == QProcess::Running) {
            QTest::qWait(100);
            const QStringList files = logFiles(dataHome);
            // The number of files must equal runs. The first log already holds the line the second
            // run is waited on for, and would otherwise match before the new run had a log at all.
            for (const QString &file : files)
                seen = seen || (files.size() == runs && readLog(file).contains(line));
        }
        // Asks the program to quit and kills it after 5 s. The result tells only whether the line
        // was seen, not how the program ended.
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
        return seen;
    }

private slots:
    void secondStartLeavesTheSchemeAlone()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        TestSupport::TempEnvironment environment;
        environment.set("PAVIK_LOG_PORT", "0");
        // Points the system-wide configuration into the temporary folder, so that a handler set up
        // on the machine does not count.
        environment.set("XDG_CONFIG_DIRS", environment.root().toLocal8Bit() + "/etc");
        const QString link = "pavik://loadproject?cloudCode=123456789012";

        QVERIFY(runUntil({link}, environment.dataHome(), "(II) project source: cloud", 1));
        const QStringList first = logFiles(environment.dataHome());
        QCOMPARE(first.size(), 1);
        const QString log = readLog(first.first());
        QVERIFY2(log.contains("QFerlo pavik-4.21.0.5656-"), qPrintable(log.left(300)));
        QVERIFY(log.contains("(II) support ssl: "));

        const QString desktop = environment.dataHome() + "/applications/pavik-url-handler.desktop";
        const QString mimeapps = environment.configHome() + "/mimeapps.list";
        QVERIFY(QFile::exists(desktop));
        QVERIFY(QFile::exists(mimeapps));
        // The time of one file and the content of the other are kept from the first run, to be
        // compared after the second.
        const QDateTime desktopTime = QFileInfo(desktop).lastModified();
        QFile m(mimeapps);
        QVERIFY(m.open(QIODevice::ReadOnly));
        const QByteArray mimeBefore = m.readAll();
        m.close();
        QVERIFY(mimeBefore.contains("x-scheme-handler/pavik="));

        QTest::qWait(1100); // so a rewrite would show in the modification times
        // Started without a link this time, so the wait is for a line that does not depend on one.
        QVERIFY(runUntil({}, environment.dataHome(), "(II) support ssl: ", 2));
        QCOMPARE(QFileInfo(desktop).lastModified(), desktopTime);
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(m.readAll(), mimeBefore);
    }
};

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startupprocess.moc"
