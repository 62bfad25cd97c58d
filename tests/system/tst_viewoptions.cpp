/*
 * Checks the number, JSON, random and date helpers, then the settings file and the file chooser of
 * ViewOptions. The helpers are tested mostly through tables of edge values. Tests that touch files
 * first create a TempEnvironment and take their paths from it. Those for the chooser arm
 * answerDialog() before calling chooseFile(), because that call blocks until the dialog closes.
 */
#include "system/conversions.h"
#include "system/viewoptions.h"

#include "support/tempenvironment.h"

#include <QFileDialog>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace Quor::Ferlo::System;
using TestSupport::TempEnvironment;

class TestViewOptions : public QObject
{
    Q_OBJECT

private:
    // Answers the next modal file dialog: accept picks file (when not empty), otherwise cancels.
    void answerDialog(const QString &file, QString *seenDirectory)
    {
        // The zero timer fires from the dialog's own event loop, once chooseFile() is blocking.
        // seenDirectory is written at that point, so it must outlive the call.
        QTimer::singleShot(0, this, [this, file, seenDirectory] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                answerDialog(file, seenDirectory); // not shown yet
                return;
            }
            *seenDirectory = dialog->directory().absolutePath();
            if (file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(file);
                // accept() is protected in QFileDialog; invoking the slot by name gets around
                // that.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
    }

private slots:
    void doubleConversions_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("tenths 2.99") << "truncateToTenths" << 2.99 << 2.9;
        // Truncation goes towards zero: -2.99 gives -2.9, where rounding down would give -3.0.
        QTest::newRow("tenths -2.99") << "truncateToTenths" << -2.99 << -2.9;
        QTest::newRow("tenths 0.05") << "truncateToTenths" << 0.05 << 0.0;
        QTest::newRow("onoff 49.99") << "snapToOnOff" << 49.99 << 0.0;
        QTest::newRow("onoff 50") << "snapToOnOff" << 50.0 << 100.0;
        QTest::newRow("onoff -1") << "snapToOnOff" << -1.0 << 0.0;
        // NaN counts as on, because every ordered comparison with it is false, including a test
        // for being below 50.
        QTest::newRow("onoff NaN") << "snapToOnOff" << std::nan("") << 100.0;
        QTest::newRow("kelvin 20") << "celsiusToKelvin" << 20.0 << 293.15;
        QTest::newRow("kelvin hundredths 29315") << "kelvinHundredthsToCelsius" << 29315.0 << 20.0;
        QTest::newRow("from hundredths max") << "fromHundredths" << 4294967295.0 << 42949672.95;
        QTest::newRow("from hundredths signed") << "fromHundredthsSigned" << -250.0 << -2.5;
    }
    void doubleConversions()
    {
        QFETCH(QString, function);
        QFETCH(double, input);
        QFETCH(double, expected);
        double actual = 0;
        // The last else takes any remaining name as fromHundredthsSigned, so a new function needs
        // its own branch.
        if (function == "truncateToTenths")
            actual = truncateToTenths(input);
        else if (function == "snapToOnOff")
            actual = snapToOnOff(input);
        else if (function == "celsiusToKelvin")
            actual = celsiusToKelvin(input);
        else if (function == "kelvinHundredthsToCelsius")
            actual = kelvinHundredthsToCelsius(unsigned(input));
        else if (function == "fromHundredths")
            actual = fromHundredths(unsigned(input));
        else
            actual = fromHundredthsSigned(int(input));
        // An absolute tolerance is used because some rows expect 0.0, where the relative
        // comparison of QCOMPARE is of little use.
        QVERIFY2(qAbs(actual - expected) < 1e-9, qPrintable(QString::number(actual, 'g', 17)));
    }

    void truncateOutOfRange()
    {
        QVERIFY(std::isnan(truncateToTenths(std::nan(""))));
        // Far too large for any integer type, so the value must come back unchanged and not pass
        // through an integer cast.
        QCOMPARE(truncateToTenths(1e300), 1e300);
        QCOMPARE(truncateToTenths(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
    }

    void hundredths_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("signedResult");
        QTest::addColumn<uint>("unsignedResult");
        QTest::newRow("0.125 rounds up") << 0.125 << 13 << 13u;
        // Halves go up, not away from zero: -0.125 scales to -12.5 and becomes -12, where
        // std::round would give -13.
        QTest::newRow("-0.125 rounds up") << -0.125 << -12 << uint(-12);
        QTest::newRow("0.025") << 0.025 << 3 << 3u;
        // The unsigned result wraps modulo 2^32: 4294967296 - 100 = 4294967196.
        QTest::newRow("-1.0") << -1.0 << -100 << 4294967196u;
        QTest::newRow("21.5") << 21.5 << 2150 << 2150u;
    }
    void hundredths()
    {
        QFETCH(double, input);
        QFETCH(int, signedResult);
        QFETCH(uint, unsignedResult);
        QCOMPARE(toHundredthsSigned(input), signedResult);
        QCOMPARE(toHundredths(input), unsignedResult);
    }

    void jsonObjectFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("object") << R"({"a":1,"b":"ü"})" << QJsonObject{{"a", 1}, {"b", "ü"}};
        QTest::newRow("array") << "[1,2]" << QJsonObject();
        QTest::newRow("invalid") << "{a:1" << QJsonObject();
        QTest::newRow("empty") << "" << QJsonObject();
        // Text after a complete object voids the whole input; the leading part is not salvaged.
        // The empty result is the same as for a valid array.
        QTest::newRow("trailing garbage") << R"({"a":1} x)" << QJsonObject();
    }
    void jsonObjectFromString()
    {
        QFETCH(QString, text);
        QFETCH(QJsonObject, expected);
        // Qualified because this slot has the same name and would hide the function.
        QCOMPARE(Quor::Ferlo::System::jsonObjectFromString(text), expected);
    }

    void randomAndDays()
    {
        for (int i = 0; i < 1000; ++i) {
            const int value = randomValue();
            QVERIFY(value >= 0 && value < 32767);
        }
        const QDateTime start = startOfDay(QDate(2024, 3, 31));
        QCOMPARE(start.date(), QDate(2024, 3, 31));
        QCOMPARE(start.timeSpec(), Qt::LocalTime);
        // One millisecond earlier must fall on the day before, which proves that start is the
        // first moment of its day.
        QCOMPARE(start.addMSecs(-1).date(), QDate(2024, 3, 30));
    }

    void viewOptionsCreateNoFile()
    {
        TempEnvironment env;
        {
            // The inner scope destroys options before the check below, since QSettings writes
            // pending changes in its destructor.
            ViewOptions options;
            QCOMPARE(options.fileName(), env.configHome() + "/views.conf");
            QCOMPARE(options.format(), QSettings::IniFormat);
        }
        QVERIFY(!QFileInfo::exists(env.configHome() + "/views.conf"));
    }

    void chooseFileCancelled()
    {
        TempEnvironment env;
        QDir empty(env.root() + "/data"); // exists, holds nothing
        QString seen;
        answerDialog(QString(), &seen);
        QCOMPARE(ViewOptions::chooseFile(&empty, "Projects (*.kpz)"), QString());
        QVERIFY(seen != empty.absolutePath()); // an empty folder is not opened
        QCOMPARE(seen, QDir::homePath());       // the user's, not the working folder
        // Cancelling leaves the caller's directory as it was, although the dialog opened
        // elsewhere.
        QCOMPARE(empty.absolutePath(), QDir(env.root() + "/data").absolutePath());
    }

    void chooseFileAccepted()
    {
        TempEnvironment env;
        QDir projects(env.root() + "/config");
        QFile file(projects.filePath("site.kpz"));
        // The file makes the folder non-empty, so the dialog opens there and not in the home
        // folder, and gives it something to select.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A separate copy, because chooseFile() gets a pointer to it while projects supplies the
        // expected paths.
        QDir start(projects);
        QString seen;
        answerDialog(projects.filePath("site.kpz"), &seen);
        QCOMPARE(ViewOptions::chooseFile(&start, "Projects (*.kpz)"), projects.filePath("site.kpz"));
        QCOMPARE(seen, projects.absolutePath());
        QCOMPARE(start.absolutePath(), projects.absolutePath());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestViewOptions)
#include "tst_viewoptions.moc"
