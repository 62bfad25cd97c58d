/*
 * Checks when UrlSchemeRegistrar writes a handler for the scheme and when it keeps its hands off.
 * Each test prepares a temporary environment first, then builds the registrar, asks hasHandler(),
 * calls registerIfMissing() and reads the files back. With no handler, an entry must appear; with
 * one, even of another program, nothing may change.
 */
#include "app/urlschemeregistrar.h"
#include "support/tempenvironment.h"

#include <QtTest>

using Quor::Ferlo::UrlSchemeRegistrar;

class TestUrlScheme : public QObject
{
    Q_OBJECT

private:
    static QString mimeapps(const TestSupport::TempEnvironment &env) { return env.configHome() + "/mimeapps.list"; }
    // A missing file reads as empty, so the checks for its content fail by themselves.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void firstStartRegisters_data()
    {
        QTest::addColumn<bool>("withXdgMime");
        QTest::newRow("direct edit") << false;
        // The second row exists only where the tool is installed.
        if (!QStandardPaths::findExecutable("xdg-mime").isEmpty())
            QTest::newRow("xdg-mime") << true;
    }
    void firstStartRegisters()
    {
        QFETCH(bool, withXdgMime);
        TestSupport::TempEnvironment env;
        // With no programs to be found in PATH, xdg-mime is out of reach and the file has to be
        // edited directly.
        if (!withXdgMime)
            env.set("PATH", "/nonexistent");
        env.set("XDG_CONFIG_DIRS", env.root().toLocal8Bit() + "/etc");
        env.set("XDG_DATA_DIRS", env.root().toLocal8Bit() + "/share");
        // The upper-case name and the blank in the path are deliberate input: the entry must have
        // the scheme in lower case and the path in quotes.
        UrlSchemeRegistrar registrar("PAVIK", "/opt/pavik dir/pavik");
        QVERIFY(!registrar.hasHandler());
        registrar.registerIfMissing();
        QVERIFY(registrar.hasHandler());
        const QString entry = QString::fromUtf8(read(registrar.desktopFilePath()));
        QVERIFY2(entry.contains("MimeType=x-scheme-handler/pavik;"), qPrintable(entry));
        QVERIFY(entry.contains("Exec=\"/opt/pavik dir/pavik\" %u"));
        QVERIFY(read(mimeapps(env)).contains("x-scheme-handler/pavik=pavik-url-handler.desktop"));
    }

    void secondStartChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::newRow("our own entry") << QByteArray("[Default Applications]\nx-scheme-handler/pavik=pavik-url-handler.desktop;\n");
        // The handler must be found in the second section of the file and in spite of its
        // different case.
        QTest::newRow("another handler, other case") << QByteArray("[Added Associations]\nfoo=bar\n[Default Applications]\nX-Scheme-Handler/PAVIK=other.desktop\n");
    }
    void secondStartChangesNothing()
    {
        QFETCH(QByteArray, existing);
        TestSupport::TempEnvironment env;
        env.set("XDG_CONFIG_DIRS", env.root().toLocal8Bit() + "/etc");
        QFile f(mimeapps(env));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(existing);
        f.close();
        UrlSchemeRegistrar registrar("pavik", "/usr/bin/pavik");
        QVERIFY(registrar.hasHandler());
        registrar.registerIfMissing();
        QCOMPARE(read(mimeapps(env)), existing);
        // No desktop file either: registration has to stop before it writes anything.
        QVERIFY(!QFile::exists(registrar.desktopFilePath()));
    }

    void handlerOnlyUnderDefaults()
    {
        TestSupport::TempEnvironment env;
        env.set("PATH", "/nonexistent");
        env.set("XDG_CONFIG_DIRS", env.root().toLocal8Bit() + "/etc");
        QFile f(mimeapps(env));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A mention under the removed associations is not a handler, so registration must still go
        // ahead.
        f.write("[Removed Associations]\nx-scheme-handler/pavik=old.desktop\n");
        f.close();
        UrlSchemeRegistrar registrar("pavik", "/usr/bin/pavik");
        QVERIFY(!registrar.hasHandler());
        registrar.registerIfMissing();
        QVERIFY(registrar.hasHandler());
        // The old text must stay as it was at the top, with the new section following it.
        QVERIFY(read(mimeapps(env)).startsWith("[Removed Associations]\nx-scheme-handler/pavik=old.desktop\n[Default Applications]\n"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestUrlScheme)
#include "tst_urlscheme.moc"
