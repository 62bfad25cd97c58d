// The first minute of a user, on the built program itself: pavik started with
// a fresh home on the test's display, worked with the mouse and keyboard
// through xdotool, looked at through screenshots of the X screen and read
// with OCR (tesseract) where a text says what is shown.
//
// The guest logs in; the building shows its lit walls where the demo's plan
// puts them; a tap on the lobby's RGB strip changes its marker and sends a
// set item; 300 ms on the strip open its level slider, 2 s its bar; the
// bar's inspector button, after the demo's pin, opens the inspector on the
// lamp. Screenshots are kept beside the test (smoke_*.png).
//
// The machine is a new user's without a sound server (nor a sound card): the
// demo's unaccepted alarm stays on screen a minute without adding a line to
// the warnings log, which says once that the alarm sound cannot play.
#include "programscreen.h"

#include <algorithm>
#include <memory>

using namespace Quor::Ferlo;

class TestSmoke : public QObject, private ProgramScreen
{
    Q_OBJECT

public:
    TestSmoke()
        : ProgramScreen(QStringLiteral("smoke_"), false)
    {
    }

private slots:
    void initTestCase()
    {
        QString failure;
        QVERIFY2(start(&failure), qPrintable(failure));
    }

    void cleanupTestCase() { stop(); }

    // The demo's user list; the guest picked and OK: the building, its walls lit.
    void guestSeesTheBuilding()
    {
        QVector<Word> found = waitForWords({"guest", "operator", "OK"}, 90000);
        const Word *guest = wordOf(found, "guest");
        const Word *ok = wordOf(found, "OK");
        QVERIFY2(guest && ok, qPrintable(textOf(found)));
        click(guest->centre());
        click(ok->centre());
        QVERIFY2(waitForOutput("project active: Demo building", 60000), output().right(2000).constData());

        // The south fronts of both floors, stacked, in the building's view
        // (looked for until the scene has drawn them).
        const QVector3D south(0, -1, 0);
        const QColor wall = lit(DemoProject::wallColor, south);
        QString report;
        const auto frontsShown = [&](const QImage &image) {
            for (const DemoProject::Floor &floor : DemoProject::floors()) {
                const QVector3D front(float(floor.outline.center().x() - 300),
                                      float(floor.outline.top() - DemoProject::wallThickness / 2), 150);
                const QPoint at = screenPoint(DemoProject::buildingId, floor.model, front);
                QString seen = QStringLiteral("off the screen");
                if (at.isNull() || !shows(image, at, wall, &seen)) {
                    report = floor.name + ": " + seen;
                    return false;
                }
            }
            return true;
        };
        QImage image;
        const bool shown = QTest::qWaitFor([&] { return frontsShown(image = settled()); }, 60000);
        image.save(keep("1_login.png"));
        QVERIFY2(shown, qPrintable(report));
    }

    // Floor 1, the lobby, and a tap on the RGB strip: its marker changes and
    // a set item for it goes out.
    void tapSwitchesTheStrip()
    {
        const DemoProject::Floor &lower = DemoProject::floors().at(0);
        // The lower floor's front, in the building's view, leads to the floor.
        clickSettled(screenPoint(DemoProject::buildingId, lower.model,
                                 QVector3D(float(lower.outline.center().x()), float(lower.outline.top()), 150)));
        const int lobby = 504;
        const QImage before = clickSettled(screenPoint(lower.location, lower.model, roomFloor(lobby) + QVector3D(0, 100, 0)));
        const QPoint strip = screenPoint(lobby, lower.model, lampTop(211));
        QVERIFY(!strip.isNull());
        const QColor was = average(before, strip, 2);
        const int sent = output().count("\"id\":211");
        click(strip);
        QImage after;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         after = screen();
                         return colourDistance(average(after, strip, 2), was) > 30;
                     },
                     10000),
                 qPrintable(describe(was) + " stays " + describe(average(after, strip, 2))));
        after.save(keep("2_tap.png"));
        const QRegularExpression setItem(QStringLiteral("\"action\":\"set\",\"address\":\\{\"class\":\\d+,\"id\":211\\b"));
        QVERIFY2(QTest::qWaitFor([&] { return QString::fromUtf8(output()).contains(setItem); }, 5000),
                 "no set item for the strip in the log");
        QVERIFY(output().count("\"id\":211") > sent);
    }

    // 300 ms on the strip (a dimmable lamp of no lighting area, whose hold
    // would open the area's bar) open its level slider, 2 s its bar.
    void holdOpensSliderAndBar()
    {
        const DemoProject::Floor &lower = DemoProject::floors().at(0);
        const int lobby = 504;
        const QImage before = settled();
        const QPoint strip = screenPoint(lobby, lower.model, lampTop(211));
        QVERIFY(!strip.isNull());

        // The slider stands where the finger is: many pixels around it change.
        QImage held;
        QVERIFY2(holdUntil(
                     strip,
                     [&](const QImage &image) {
                         held = image;
                         return changedAround(before, image, strip, 60) > 400 && !barShown(image);
                     },
                     1800),
                 "no slider under the finger");
        held.save(keep("3_slider.png"));
        settled();

        QVERIFY2(holdUntil(strip, [&](const QImage &image) { return barShown(image); }, 20000), "no bar");
        const QVector<Word> found = waitForWords({"RGB", "strip"}, 30000);
        QVERIFY2(wordOf(found, "strip"), qPrintable(textOf(found)));
        screen("4_bar.png");
    }

    // The bar's inspector button; the configuration pin; the inspector on the lamp.
    void barOpensTheInspector()
    {
        QString report;
        QVERIFY2(openInspector("RGB", "strip", "5_inspector.png", &report), qPrintable(report));
    }

    // A minute of the demo's first alarm, unaccepted, with no sound output.
    void silentAlarmLogsOnce()
    {
        // Said once, in our words (the cause is the sound library's, and
        // varies with the sinks installed), however often it is tried again.
        const auto alarmLines = [](const QList<QByteArray> &lines) {
            return std::count_if(lines.cbegin(), lines.cend(), [](const QByteArray &line) {
                return line.startsWith("(WW) The alarm sound cannot play: ");
            });
        };
        // The inspector and the bar closed, the alarm bar shows whole.
        for (int i = 0; i < 2; ++i)
            keySettled("Escape");
        const QVector<Word> shown = waitForWords({"Overload"}, 30000);
        const Word *overload = wordOf(shown, "Overload");
        QVERIFY2(overload, "the alarm is not shown");
        // Looked at again around where it stands (a later alarm may push it
        // down a row): a reading of that part takes a fraction of one of
        // the whole screen.
        const QRect alarms = overload->box.adjusted(-40, -40, 400, 160);
        // The minute counts from the first try's line (the output's check
        // may take its time on a loaded machine); a line added within it
        // ends the wait at once.
        (void)QTest::qWaitFor([&] { return alarmLines(warningLines()) > 0; }, 30000);
        const QList<QByteArray> before = warningLines();
        QElapsedTimer minute;
        minute.start();
        while (minute.elapsed() < 60000 && warningLines().size() == before.size())
            QTest::qWait(1000);
        screen("6_alarm.png");
        QVERIFY2(wordOf(waitForWords({"Overload"}, 30000, alarms), "Overload"), "the alarm is not shown a minute on");
        const QList<QByteArray> after = warningLines();
        QVERIFY2(after.size() == before.size(),
                 qPrintable(QString("%1 warning lines in a minute, the first: %2")
                                .arg(after.size() - before.size())
                                .arg(QString::fromUtf8(after.value(before.size())))));
        QCOMPARE(alarmLines(after), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
