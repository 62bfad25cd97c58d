// The real program, started twice as a user would: its run folders, the log
// banner, the link on the command line and the URL scheme registration.
#include "support/tempenvironment.h"

#include <QtTest>

#include <sys/prctl.h>
#include <unistd.h>

// Runs the built binary as a separate process and judges it from outside, by its log files, the
// files it leaves and the processes it starts. Each test function first sets up a temporary
// environment, whose variables must be in place before the start because the child inherits them.
// Polling the log tells a test when the program has got far enough, after which it is terminated,
// or killed if it does not end in time. The two starts of the first test share one environment, so
// the second finds what the first registered; the data-driven tests take a fresh one for each row.
class TestStartupProcess : public QObject
{
    Q_OBJECT

private:
    static QString program()
    {
        return qEnvironmentVariable("PAVIK_BINARY_DIR") + "/sources/main/pavik";
    }

    // There is one file of this name per run, in a folder of its own, so the size of the list also
    // tells how many runs have begun logging.
    static QStringList logFiles(const QString &dataHome)
    {
        QStringList files;
        QDirIterator it(dataHome, {"message_0.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // A file that cannot be opened reads as empty, which a polling caller takes as "not there yet"
    // and tries again.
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
        // Ends on the line, after 30 seconds, or as soon as the program exits by itself, so a
        // crash at start does not cost the full wait.
        while (!seen && timer.elapsed() < 30000 && process.state() == QProcess::Running) {
            QTest::qWait(100);
            const QStringList files = logFiles(dataHome);
            // The file count matters on a second start: the first run's log already holds the line
            // waited for, so nothing may match before the second log exists.
            for (const QString &file : files)
                seen = seen || (files.size() == runs && readLog(file).contains(line));
        }
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        // Collects the process after a kill; when it has already finished this returns at once.
        process.waitForFinished(5000);
        return seen;
    }

    // The processes whose parent is pid, as /proc shows them (zombies too).
    static QStringList childrenOf(qint64 pid)
    {
        QStringList children;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &entry : entries) {
            // The listing also holds folders that are no process, and a process may end before its
            // file is opened; both are skipped.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold blanks and parentheses.
            const QByteArray line = stat.readAll();
            const int nameEnd = line.lastIndexOf(')');
            // For "42 (a) b) S 17 ..." the last parenthesis ends the name, two characters on
            // begins "S 17 ...", and field 1 is the parent, 17.
            const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
            // The listing includes ".", whose stat file holds the system-wide counters and no
            // parenthesis: nameEnd is then -1 and the entry is dropped.
            if (nameEnd > 0 && fields.size() > 1 && fields.at(1).toLongLong() == pid)
                children << entry + ' ' + QString::fromLocal8Bit(line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1));
        }
        return children;
    }

private slots:
    void secondStartLeavesTheSchemeAlone()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        TestSupport::TempEnvironment environment;
        environment.set("PAVIK_LOG_PORT", "0");
        // Keeps the machine's own system-wide settings out of the search, so a handler registered
        // there cannot change the outcome.
        environment.set("XDG_CONFIG_DIRS", environment.root().toLocal8Bit() + "/etc");
        const QString link = "pavik://loadproject?cloudCode=123456789012";

        QVERIFY(runUntil({link}, environment.dataHome(), "(II) project source: cloud", 1));
        const QStringList first = logFiles(environment.dataHome());
        QCOMPARE(first.size(), 1);
        const QString log = readLog(first.first());
        // The version is spelled out here, so this text has to change along with the program's.
        QVERIFY2(log.contains("QFerlo pavik-4.21.0.5656-"), qPrintable(log.left(300)));
        QVERIFY(log.contains("(II) support ssl: "));

        const QString desktop = environment.dataHome() + "/applications/pavik-url-handler.desktop";
        const QString mimeapps = environment.configHome() + "/mimeapps.list";
        QVERIFY(QFile::exists(desktop));
        QVERIFY(QFile::exists(mimeapps));
        // Read only after runUntil has stopped the first run, so that these are the values it left
        // behind.
        const QDateTime desktopTime = QFileInfo(desktop).lastModified();
        QFile m(mimeapps);
        QVERIFY(m.open(QIODevice::ReadOnly));
        const QByteArray mimeBefore = m.readAll();
        m.close();
        QVERIFY(mimeBefore.contains("x-scheme-handler/pavik="));

        QTest::qWait(1100); // so a rewrite would show in the modification times
        QVERIFY(runUntil({}, environment.dataHome(), "(II) support ssl: ", 2));
        // The desktop file is compared by time, which shows even a rewrite with equal content;
        // mimeapps.list is compared by content.
        QCOMPARE(QFileInfo(desktop).lastModified(), desktopTime);
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(m.readAll(), mimeBefore);
    }

    // A link whose code is no cloud code loads nothing and leaves one log
    // line with the code cut short; nothing of it is run.
    void refusedCodeIsLoggedOnce_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QString longCode;
        for (int i = 0; i < 50000; ++i)
            longCode += QStringLiteral("1a");
        // Codes are cut after 24 characters, here twelve times "1a", and the count is of the whole
        // code: 50000 times 2. In the next row the escape counts as one of the 24 though it is
        // shown as six, and the five characters after the cut make 29.
        QTest::newRow("100 KB") << longCode << "\"1a1a1a1a1a1a1a1a1a1a1a1a... (100000 characters)\"";
        // A terminal's escape inside the part shown, a line break past it.
        QTest::newRow("shell metacharacters and controls")
            << "1$(touch pwned);\x1b[2J`id`|&>x\n" << "\"1$(touch pwned);\\u001b[2J`id`... (29 characters)\"";
        // Shorter than the cut, so it is shown whole, with neither dots nor a count.
        QTest::newRow("short") << "12345" << "\"12345\"";
    }
    void refusedCodeIsLoggedOnce()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        TestSupport::TempEnvironment environment;
        environment.set("PAVIK_LOG_PORT", "0");
        environment.set("XDG_CONFIG_DIRS", environment.root().toLocal8Bit() + "/etc");
        // Encoded, the ampersand and line break in a code stay part of its value; a bare ampersand
        // would end the parameter there.
        const QString link = "pavik://loadproject?cloudCode=" + QString::fromLatin1(QUrl::toPercentEncoding(code));
        QProcess process;
        // A shell that ran the "touch pwned" of the second row would create the file in this
        // folder, where the last check looks for it.
        process.setWorkingDirectory(environment.root());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program(), {link});
        QVERIFY(process.waitForStarted(10000));
        QString log;
        const bool seen = QTest::qWaitFor(
            [&] {
                const QStringList files = logFiles(environment.dataHome());
                log = files.isEmpty() ? QString() : readLog(files.first());
                return log.contains("cloud code refused");
            },
            30000);
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
        // Checked only after the process is stopped, since a failing check returns from the
        // function at once.
        QVERIFY2(seen, qPrintable(log.right(2000)));
        const QStringList lines = log.split('\n').filter("cloud code refused");
        QCOMPARE(lines.size(), 1);
        // The line's beginning is left open, but its end must match exactly, so a raw escape or an
        // uncut code fails here. Trimming removes a carriage return left by the split.
        QVERIFY2(lines.first().trimmed().endsWith("(WW) cloud code refused: " + shown), qPrintable(lines.first()));
        QVERIFY(!QFile::exists(environment.root() + "/pwned"));
    }

    // An argument that is not a project link is ignored with one line: the
    // desktop is never asked to open it, so no browser or editor starts.
    void foreignArgumentsStartNothing_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("web address") << "http://example.invalid/x";
        QTest::newRow("file") << "/etc/passwd";
        // An empty code counts as no project link at all, so it takes this path and not that of a
        // refused code.
        QTest::newRow("link without a code") << "pavik://loadproject?cloudCode=";
    }
    void foreignArgumentsStartNothing()
    {
        QFETCH(QString, argument);
        TestSupport::TempEnvironment environment;
        environment.set("PAVIK_LOG_PORT", "0");
        environment.set("XDG_CONFIG_DIRS", environment.root().toLocal8Bit() + "/etc");
        // The scheme is registered already, so the start runs no helper of its own.
        QVERIFY(QDir().mkpath(environment.configHome()));
        QFile mimeapps(environment.configHome() + "/mimeapps.list");
        QVERIFY(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\nx-scheme-handler/pavik=pavik-url-handler.desktop;\n");
        mimeapps.close();

        // Every opener the desktop services might pick records its call instead of running.
        const QString bin = environment.root() + "/bin";
        const QString record = environment.root() + "/opened";
        QVERIFY(QDir().mkpath(bin));
        for (const char *name : {"xdg-open", "gio", "gnome-open", "kde-open5", "kfmclient", "x-www-browser",
                                 "sensible-browser", "google-chrome", "chromium", "firefox", "mozilla", "opera"}) {
            QFile script(bin + '/' + name);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The record file comes into being with the first call, so its mere existence proves
            // that an opener ran.
            script.write("#!/bin/sh\necho \"$0 $*\" >> '" + record.toLocal8Bit() + "'\n");
            script.close();
            // Without the execute permission the search along PATH would pass over the script and
            // find the real program.
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // In front, the scripts hide the real openers; the rest of PATH stays for whatever else
        // the program needs.
        environment.set("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
        environment.set("BROWSER", bin.toLocal8Bit() + "/xdg-open");
        environment.set("DEFAULT_BROWSER", bin.toLocal8Bit() + "/xdg-open");
        // No session bus: the bus library would start one of its own (a child).
        environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + environment.runtimeDir().toLocal8Bit() + "/no-bus");
        // A detached opener is an orphan at once; it comes to this process.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // Undoes the setting on every way out, failing checks included, so later tests do not
        // inherit orphans. Declared before the process, it runs after the process object is
        // destroyed.
        auto notReaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });

        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program(), {argument});
        QVERIFY(process.waitForStarted(10000));
        // Kept now, because QProcess reports 0 once the process has ended.
        const qint64 pid = process.processId();
        QStringList children;
        QString log;
        QElapsedTimer timer;
        timer.start();
        QElapsedTimer sinceLine;
        // Watches for 2 more seconds after the line appears, so that an opener started just after
        // it is still caught; without the line it gives up after 40 seconds.
        while (process.state() == QProcess::Running && timer.elapsed() < 40000
               && !(sinceLine.isValid() && sinceLine.elapsed() > 2000)) {
            QTest::qWait(50);
            children << childrenOf(pid);
            // Orphans handed to this process show up here beside the program itself, which is left
            // out. The blank after the number keeps pid 123 from also matching 1234.
            for (const QString &child : childrenOf(::getpid()))
                if (!child.startsWith(QString::number(pid) + ' '))
                    children << child;
            const QStringList files = logFiles(environment.dataHome());
            log = files.isEmpty() ? QString() : readLog(files.first());
            if (!sinceLine.isValid() && log.contains("start-up argument ignored"))
                sinceLine.start();
        }
        // Ignoring an argument must not end the program: it has to be running still when the watch
        // is over.
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);

        QVERIFY2(sinceLine.isValid(), qPrintable(log.right(2000)));
        QCOMPARE(log.count("(II) start-up argument ignored: only pavik://loadproject?cloudCode=... links are taken"), 1);
        if (!argument.startsWith("pavik:"))
            QVERIFY2(!log.contains(argument), "the argument itself is not logged");
        // A child that lives for a while is noted again at each 50 ms look; one mention is enough
        // for the message.
        children.removeDuplicates();
        QVERIFY2(children.isEmpty(), qPrintable(children.join(", ")));
        QFile opened(record);
        QVERIFY2(!opened.exists(), opened.open(QIODevice::ReadOnly) ? opened.readAll().constData() : "");
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startupprocess.moc"
