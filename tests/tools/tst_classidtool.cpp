/*
 * Starts the classid program once per table row and compares its standard output, error output and
 * exit code with what the row expects. The data function declares four columns and the test
 * function fetches them by the same names, so both have to change together. In these rows exit
 * code 0 goes with a value that has a key, 1 with a value or key that is not known, and 2 with a
 * missing argument. Standard output is compared whole, so a changed wording or line order fails
 * here.
 */
#include <QtTest>

// Runs the classid tool and checks what it prints and how it exits.
class TestClassIdTool : public QObject
{
    Q_OBJECT

private slots:
    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errors");
        // The structure line splits the number into decimal pairs from the right: 1010201 gives 1,
        // 01, 02, 01. The last chain entry has the function pair cleared, 1010200.
        QTest::newRow("key") << QStringList{"DimmingLight_On"} << 0
                             << "key: DimmingLight_On\n"
                                "value: 1010201\n"
                                "structure: root 1, group 1, kind 2, function 1\n"
                                "chain: Equipment/DimmingLight [1000000, 1010200]\n"
                                "tolvex chain: Equipment/DimmingLight [1000000, 1010200]\n"
                                "default data: {\"value\":false}\n"
                             << "";
        QTest::newRow("number") << QStringList{"32090129"} << 0
                                << "key: DaliDimmer_FadeTime\n"
                                   "value: 32090129\n"
                                   "structure: root 32, group 9, kind 1, function 29\n"
                                   "chain: Hardware/AppServer/Dali/DaliDimmer [30000000, 32000000, 32090000, 32090100]\n"
                                   "tolvex chain: Hardware/Dali/DaliDimmer [30000000, 32090000, 32090100]\n"
                                   "default data: {\"value\":\"ft0\"}\n"
                                << "";
        // Kind 0 ends the chain at the group, 1010000. The tolvex chain starts from another root
        // here, 2000000 instead of 1000000.
        QTest::newRow("subginery function") << QStringList{"Lighting_On"} << 0
                                            << "key: Lighting_On\n"
                                               "value: 1010001\n"
                                               "structure: root 1, group 1, kind 0, function 1\n"
                                               "chain: Equipment/Lighting [1000000, 1010000]\n"
                                               "tolvex chain: Location/Lighting [2000000, 1010000]\n"
                                               "default data: {\"value\":false}\n"
                                            << "";
        // Two keys have the value 32000000. Asking for the second still prints the first as the
        // key, and only the plain chain lists 32000000 twice.
        QTest::newRow("shared value") << QStringList{"Tolvex"} << 0
                                      << "key: AppServer (also Tolvex)\n"
                                         "value: 32000000\n"
                                         "structure: root 32, group 0, kind 0, function 0\n"
                                         "chain: Hardware/AppServer/AppServer [30000000, 32000000, 32000000]\n"
                                         "tolvex chain: Hardware/AppServer [30000000, 32000000]\n"
                                         "default data: null\n"
                                      << "";
        // A number without a key still gets the full report on standard output, with nothing on
        // the error output; only the exit code marks it.
        QTest::newRow("number without key") << QStringList{"1234567"} << 1
                                            << "key: (none)\n"
                                               "value: 1234567\n"
                                               "structure: root 1, group 23, kind 45, function 67\n"
                                               "chain: Equipment [1000000] (cannot be built)\n"
                                               "tolvex chain: Equipment [1000000] (cannot be built)\n"
                                               "default data: null\n"
                                            << "";
        QTest::newRow("unknown key") << QStringList{"Dimming_On"} << 1 << ""
                                     << "classid: no class id has the key \"Dimming_On\"\n";
        QTest::newRow("no argument") << QStringList{} << 2 << "" << "usage: classid KEY|NUMBER\n";
    }
    void run()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, errors);
        QProcess tool;
        tool.start(QStringLiteral(CLASSID_TOOL), arguments);
        // A program that cannot be started also makes the wait return false, and the failure then
        // shows the process's own error text.
        QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), output);
        // The usage text goes on; its first line is enough.
        const QString written = QString::fromUtf8(tool.readAllStandardError());
        // Every text starts with the empty string, so a row that expects no errors needs a
        // comparison for equality.
        if (errors.isEmpty())
            QCOMPARE(written, QString());
        else
            QVERIFY2(written.startsWith(errors), qPrintable(written));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestClassIdTool)
#include "tst_classidtool.moc"
