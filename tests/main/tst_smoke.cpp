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
#include "bam/root.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/sgmnemoframe.h"
#include "logic/entities/arrangement.h"
#include "synchronizer/kpzdataloader.h"

#include "demoplan.h"
#include "support/tempenvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Quor::Ferlo;

namespace {

// The main page's header above the scene (main.qml).
constexpr int headerHeight = 48;

struct Word
{
    QString text;
    QRect box;
    QPoint centre() const { return box.center(); }
};

// k times the colour, as the scene's light gives a face of normal n.
QColor lit(const QColor &colour, const QVector3D &normal)
{
    const double k = qMax(double(qAbs(QVector3D::dotProduct(normal, Engine::SGMnemoFrame3D::lightFrom()))), 0.2);
    return QColor::fromRgbF(k * colour.redF(), k * colour.greenF(), k * colour.blueF(), colour.alphaF());
}

int colourDistance(const QColor &a, const QColor &b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// Runs a helper program; its standard output, empty when it failed.
QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    // tesseract's OpenMP threads spin against each other on a loaded
    // machine (a page took 50 s instead of 1 s); one thread reads it in time.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OMP_THREAD_LIMIT", "1");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << "failed:" << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

} // namespace

class TestSmoke : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    QProcess m_pavik;
    QByteArray m_output;
    QString m_window;
    QRect m_geometry;
    QSharedDataPointer<Bam::Root> m_demo;
    QTemporaryDir m_shots;

    static QString program() { return qEnvironmentVariable("PAVIK_BINARY_DIR") + "/sources/main/pavik"; }
    QString keep(const QString &name) const { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

    // The program's output so far (its log lines).
    QByteArray output()
    {
        m_output += m_pavik.readAll();
        return m_output;
    }
    bool waitForOutput(const QByteArray &text, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return output().contains(text); }, timeoutMs);
    }

    // The whole screen now; saved under name beside the test when given.
    // Read from the X server's root window over the test's own connection:
    // a start of ImageMagick's import per look took most of a second on a
    // loaded machine, longer than the slider's window for being seen.
    QImage screen(const QString &name = QString())
    {
        QScreen *display = QGuiApplication::primaryScreen();
        const QImage image = display ? display->grabWindow(0).toImage() : QImage();
        if (!name.isEmpty())
            image.save(keep(name));
        return image.convertToFormat(QImage::Format_RGB32);
    }
    // The screen once three looks 400 ms apart differ in at most 0.2 % of
    // the scene's pixels (the camera and the fades have settled; a program
    // kept from drawing for a moment on a loaded machine is not yet settled).
    QImage settled(int timeoutMs = 15000)
    {
        QImage previous = screen();
        QElapsedTimer timer;
        timer.start();
        int still = 0;
        while (timer.elapsed() < timeoutMs) {
            QTest::qWait(400);
            QImage next = screen();
            int changed = 0;
            for (int y = m_geometry.top() + headerHeight; y < m_geometry.bottom(); y += 2)
                for (int x = m_geometry.left(); x < m_geometry.right(); x += 2)
                    changed += next.pixel(x, y) != previous.pixel(x, y) ? 1 : 0;
            still = changed * 4 * 500 < m_geometry.width() * (m_geometry.height() - headerHeight) ? still + 1 : 0;
            if (still == 2)
                return next;
            previous = next;
        }
        qWarning() << "the screen did not settle";
        return previous;
    }

    // The words on the screen, read twice (grey, and the brightest channel)
    // so that coloured texts on coloured ground are read too; the second
    // reading, as long as the first, is left out when the first has every
    // wanted text already.
    QVector<Word> words(const QImage &image, const QStringList &wanted = {})
    {
        QVector<Word> found;
        const QString source = m_shots.filePath("ocr.png");
        image.save(source);
        const QList<QStringList> passes{{"-colorspace", "Gray"},
                                        {"-channel", "RGB", "-separate", "-evaluate-sequence", "max"}};
        for (const QStringList &pass : passes) {
            if (!wanted.isEmpty() && !found.isEmpty()
                && std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString &text) { return wordOf(found, text); }))
                break;
            const QString prepared = m_shots.filePath("ocr-prepared.png");
            run("convert", QStringList{source} + pass + QStringList{"-resize", "200%", prepared});
            const QList<QByteArray> lines = run("tesseract", {prepared, "-", "--psm", "11", "tsv"}).split('\n');
            for (const QByteArray &line : lines) {
                const QList<QByteArray> fields = line.split('\t');
                if (fields.size() < 12 || fields.at(10).toDouble() < 50 || fields.at(11).trimmed().isEmpty())
                    continue;
                found.append({QString::fromUtf8(fields.at(11).trimmed()),
                              QRect(fields.at(6).toInt() / 2, fields.at(7).toInt() / 2, fields.at(8).toInt() / 2,
                                    fields.at(9).toInt() / 2)});
            }
        }
        return found;
    }
    static const Word *wordOf(const QVector<Word> &found, const QString &text)
    {
        for (const Word &word : found)
            if (word.text == text)
                return &word;
        return nullptr;
    }
    static QString textOf(const QVector<Word> &found)
    {
        QStringList texts;
        for (const Word &word : found)
            texts << word.text;
        return texts.join(' ');
    }
    // Looks until every text is on the screen; the words of the last look.
    QVector<Word> waitForWords(const QStringList &texts, int timeoutMs)
    {
        QVector<Word> found;
        QImage read;
        QElapsedTimer timer;
        timer.start();
        do {
            // A screen as it was at the last look reads the same: it is not
            // read again (a reading takes seconds of both cores).
            const QImage image = screen("smoke_last_read.png");
            if (image.isNull() || image != read) {
                found = words(image, texts);
                read = image;
            }
            if (std::all_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return wordOf(found, text); }))
                return found;
            QTest::qWait(500);
        } while (timer.elapsed() < timeoutMs);
        qWarning().noquote() << "not shown:" << texts.join(", ") << "; the screen reads:" << textOf(found);
        return found;
    }

    void click(const QPoint &at) { run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}); }
    // Holds the button at the point until the screen shows what is looked
    // for (or the time is up), then lets go; false when it never showed.
    // Looking rather than counting: a loaded machine may be slow to show it.
    bool holdUntil(const QPoint &at, const std::function<bool(const QImage &)> &shown, int timeoutMs)
    {
        run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
        QElapsedTimer timer;
        timer.start();
        bool seen = false;
        while (!seen && timer.elapsed() < timeoutMs)
            seen = shown(screen());
        run("xdotool", {"mouseup", "1"});
        return seen;
    }
    // A centred bar's workspace (the skin's grey) fills the middle of the screen.
    bool barShown(const QImage &image) const
    {
        const QColor workspace(0xA0, 0xA0, 0xA0);
        int matching = 0;
        const QPoint centre = m_geometry.center();
        for (int dy = -40; dy <= 40; dy += 8)
            for (int dx = -200; dx <= 200; dx += 8)
                matching += colourDistance(image.pixelColor(centre + QPoint(dx, dy)), workspace) <= 4 ? 1 : 0;
        return matching > 100;
    }

    // The centre of the bar's inspector button (a disc in the skin's
    // lighting colour) inside area; null when it does not show.
    static QPoint inspectorButton(const QImage &image, const QRect &area)
    {
        const QColor button(0xA8, 0x21, 0xB6);
        const QRect inside = area.intersected(image.rect());
        QPoint sum;
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (colourDistance(image.pixelColor(x, y), button) <= 10) {
                    sum += QPoint(x, y);
                    ++count;
                }
            }
        }
        return count > 200 ? sum / count : QPoint();
    }

    // The first camera view of a location, as the archive gives it.
    Logic::Entities::Arrangement arrangementOf(int location) const
    {
        for (const auto &record : m_demo->locations) {
            if (record && record->id == location && !record->arrangements.isEmpty())
                return Logic::Entities::Arrangement(record->arrangements.first().constData());
        }
        return Logic::Entities::Arrangement();
    }
    // Where a point of a floor model shows on the screen while the location
    // is shown (the camera settled on its first view); null when it is off
    // the scene.
    QPoint screenPoint(int location, int model, const QVector3D &point) const
    {
        const Logic::Entities::Arrangement view = arrangementOf(location);
        const auto placed = view.models.find(model);
        if (placed == view.models.end())
            return {};
        const QVector3D world = point + QVector3D(placed->second.x, placed->second.y, placed->second.z);
        const QSizeF size(m_geometry.width(), m_geometry.height() - headerHeight);
        const QMatrix4x4 camera = Engine::Mnemo::projectionFor(size, QVector4D(0, 0, float(size.width()), 0))
                                  * Engine::Mnemo::cameraFor(view.viewBox);
        const QVector4D clip = camera * QVector4D(world, 1);
        const QPointF ndc(clip.x() / clip.w(), clip.y() / clip.w());
        if (clip.w() <= 0 || qAbs(ndc.x()) > 0.95 || qAbs(ndc.y()) > 0.95)
            return {};
        return QPoint(m_geometry.left() + int(size.width() * (ndc.x() + 1) / 2),
                      m_geometry.top() + headerHeight + int(size.height() * (1 - ndc.y()) / 2));
    }
    // The screen shows the colour at the point: the pixel and at least seven
    // of its eight neighbours within a small tolerance.
    static bool shows(const QImage &image, const QPoint &at, const QColor &expected, QString *report)
    {
        int matching = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                matching += colourDistance(image.pixelColor(at.x() + dx, at.y() + dy), expected) <= 6 ? 1 : 0;
        *report = QStringLiteral("pixel (%1, %2) is %3, expected %4")
                      .arg(at.x())
                      .arg(at.y())
                      .arg(describe(image.pixelColor(at)), describe(expected));
        return matching >= 8;
    }
    static QColor average(const QImage &image, const QPoint &at, int radius)
    {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const QColor c = image.pixelColor(at.x() + dx, at.y() + dy);
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
        return QColor(int(r / n), int(g / n), int(b / n));
    }
    // The number of pixels that differ between two looks around a point.
    static int changedAround(const QImage &a, const QImage &b, const QPoint &at, int radius)
    {
        int changed = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                changed += colourDistance(a.pixelColor(at.x() + dx, at.y() + dy), b.pixelColor(at.x() + dx, at.y() + dy)) > 40;
        return changed;
    }

    // The top of a lamp's marker, as the plan places the lamp.
    static QVector3D lampTop(int device)
    {
        for (const DemoProject::Device &d : DemoProject::devices())
            if (d.id == device)
                return QVector3D(float(d.x), float(d.y), float(DemoProject::lampMarkerTop));
        return {};
    }
    static QVector3D roomFloor(int room)
    {
        const DemoProject::Room *r = DemoProject::roomOf(room);
        return r ? QVector3D(r->rect.center()) : QVector3D();
    }

private slots:
    void initTestCase()
    {
        for (const char *tool : {"xdotool", "convert", "tesseract"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
        // tesseract's OpenMP threads crawl on a busy machine (other builds and
        // tests): one thread reads a screenshot in well under its time-out.
        qputenv("OMP_THREAD_LIMIT", "1");
        QVERIFY(m_shots.isValid());
        // The demo archive the program embeds, for the cameras of its locations.
        QFile archive(QStringLiteral(":/Project1"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray bytes = archive.readAll();
        Synchronizer::KpzDataLoader loader(nullptr, &bytes, Synchronizer::FirmwarePartFlags(7), false);
        QVERIFY2(loader.readArchive(), qPrintable(loader.errorText()));
        m_demo = loader.root();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PAVIK_LOG_PORT", "0");
        m_pavik.setProcessEnvironment(environment);
        m_pavik.setProcessChannelMode(QProcess::MergedChannels);
        m_pavik.start(program(), QStringList());
        QVERIFY(m_pavik.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor(
            [this] {
                m_window = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "PAVIK connect"}))
                               .split('\n', Qt::SkipEmptyParts)
                               .value(0);
                return !m_window.isEmpty();
            },
            30000));
        const auto readGeometry = [this] {
            const QByteArray shell = run("xdotool", {"getwindowgeometry", "--shell", m_window});
            QMap<QString, int> values;
            for (const QByteArray &line : shell.split('\n')) {
                const QList<QByteArray> pair = line.split('=');
                if (pair.size() == 2)
                    values.insert(QString::fromLatin1(pair.at(0)), pair.at(1).toInt());
            }
            m_geometry = QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
        };
        // The first start fills the screen. The window is shown before it is
        // resized to the screen, so the size is read until it settles there.
        const QImage whole = screen();
        // QCOMPARE below reports the size it settled at.
        (void)QTest::qWaitFor(
            [&] {
                readGeometry();
                return m_geometry.size() == whole.size();
            },
            10000);
        QCOMPARE(m_geometry.size(), whole.size());
    }

    void cleanupTestCase()
    {
        m_pavik.terminate();
        if (!m_pavik.waitForFinished(10000))
            m_pavik.kill();
        m_pavik.waitForFinished(5000);
    }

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
        image.save(keep("smoke_1_login.png"));
        QVERIFY2(shown, qPrintable(report));
    }

    // Floor 1, the lobby, and a tap on the RGB strip: its marker changes and
    // a set item for it goes out.
    void tapSwitchesTheStrip()
    {
        const DemoProject::Floor &lower = DemoProject::floors().at(0);
        // The lower floor's front, in the building's view, leads to the floor.
        click(screenPoint(DemoProject::buildingId, lower.model,
                          QVector3D(float(lower.outline.center().x()), float(lower.outline.top()), 150)));
        settled();
        const int lobby = 504;
        click(screenPoint(lower.location, lower.model, roomFloor(lobby) + QVector3D(0, 100, 0)));
        const QImage before = settled();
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
        after.save(keep("smoke_2_tap.png"));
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
        held.save(keep("smoke_3_slider.png"));
        settled();

        QVERIFY2(holdUntil(strip, [&](const QImage &image) { return barShown(image); }, 20000), "no bar");
        const QVector<Word> found = waitForWords({"RGB", "strip"}, 30000);
        QVERIFY2(wordOf(found, "strip"), qPrintable(textOf(found)));
        screen("smoke_4_bar.png");
    }

    // The bar's inspector button; the configuration pin; the inspector on the lamp.
    void barOpensTheInspector()
    {
        const QImage image = settled(5000);
        const QVector<Word> titleWords = words(image, {"RGB"});
        const Word *title = wordOf(titleWords, "RGB");
        QVERIFY(title);
        const QRect below(title->box.left() - 20, title->box.bottom(), 320, 400);
        QPoint button = inspectorButton(image, below);
        QVERIFY2(!button.isNull(), "no inspector button under the bar's title");
        // Clicked again while the bar still shows the button: on a loaded
        // machine a look taken while the bar slid in misplaces the click, and
        // the prompt's fade-in was seen to stall for many seconds. A click
        // that lands on a prompt already there falls on its backdrop.
        QVector<Word> pin;
        for (int attempt = 0; attempt < 3 && !wordOf(pin, "Configuration"); ++attempt) {
            if (!button.isNull())
                click(button);
            pin = waitForWords({"Configuration"}, 20000);
            if (!wordOf(pin, "Configuration"))
                button = inspectorButton(settled(5000), below);
        }
        QVERIFY2(wordOf(pin, "Configuration"), qPrintable(textOf(pin)));
        // The pin, typed until the bar takes it (a loaded machine may lose
        // keys the bar gets before it shows).
        QVector<Word> found;
        for (int attempt = 0; attempt < 3 && !wordOf(found, "Info"); ++attempt) {
            settled(5000);
            run("xdotool", {"key", "ctrl+a", "BackSpace"});
            run("xdotool", {"type", "--delay", "50", QString::fromLatin1(DemoProject::demoPin)});
            run("xdotool", {"key", "Return"});
            // The inspector, with the lamp selected: its name and its page's tabs.
            found = waitForWords({"strip", "Info"}, 20000);
        }
        screen("smoke_5_inspector.png");
        if (!wordOf(found, "Info") || !wordOf(found, "strip"))
            qWarning().noquote() << "the program's last lines:" << output().right(4000);
        QVERIFY2(wordOf(found, "Info") && wordOf(found, "strip"), qPrintable(textOf(found)));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
