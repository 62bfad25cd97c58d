#pragma once

// The built program on the test's display, as the tests of a user's session
// drive it: pavik started with a fresh home, worked with the mouse and
// keyboard through xdotool, looked at through screenshots of the X screen
// and read with OCR (tesseract) where a text says what is shown. Screenshots
// are kept beside the test under the prefix given.
#include "bam/root.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/sgmnemoframe.h"
#include "logic/entities/arrangement.h"
#include "synchronizer/kpzdataloader.h"

#include "demoplan.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"
#include "support/textreader.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <vector>

class ProgramScreen : public TestSupport::TextReader
{
public:
    // The main page's header above the scene (main.qml).
    static constexpr int headerHeight = 48;

    // With soundServer false the program runs as on a new user's machine
    // without one (a console PC whose audio is off, a remote session): no
    // pulse server answers and ALSA has no device.
    explicit ProgramScreen(const QString &prefix, bool soundServer = true)
        : m_prefix(prefix)
        , m_soundServer(soundServer)
    {
    }

    // k times the colour, as the scene's light gives a face of normal n.
    static QColor lit(const QColor &colour, const QVector3D &normal)
    {
        using Quor::Ferlo::Engine::SGMnemoFrame3D;
        const double k = qMax(double(qAbs(QVector3D::dotProduct(normal, SGMnemoFrame3D::lightFrom()))), 0.2);
        return QColor::fromRgbF(k * colour.redF(), k * colour.greenF(), k * colour.blueF(), colour.alphaF());
    }
    static int colourDistance(const QColor &a, const QColor &b)
    {
        return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
    }
    static QString describe(const QColor &colour)
    {
        return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    }

    static QString program() { return qEnvironmentVariable("PAVIK_BINARY_DIR") + "/sources/main/pavik"; }
    // Where a screenshot of that stop is kept: beside the test, prefixed.
    QString keep(const QString &name) const
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(m_prefix + name);
    }

    // Starts the program with its log on its output; true once its window
    // fills the screen. The demo archive it embeds is read for the cameras
    // of its locations.
    bool start(QString *failure)
    {
        for (const char *tool : {"xdotool", "convert", "tesseract"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                *failure = QString("no %1").arg(tool);
                return false;
            }
        }
        // tesseract's OpenMP threads crawl on a busy machine (other builds and
        // tests): one thread reads a screenshot in well under its time-out.
        qputenv("OMP_THREAD_LIMIT", "1");
        QFile archive(QStringLiteral(":/Project1"));
        if (!m_shots.isValid() || !archive.open(QIODevice::ReadOnly)) {
            *failure = "no demo archive";
            return false;
        }
        const QByteArray bytes = archive.readAll();
        Quor::Ferlo::Synchronizer::KpzDataLoader loader(nullptr, &bytes, Quor::Ferlo::Synchronizer::FirmwarePartFlags(7),
                                                        false);
        if (!loader.readArchive()) {
            *failure = loader.errorText();
            return false;
        }
        m_demo = loader.root();
        // The sounds play into a null sink, or find no output at all.
        const QString pulse = m_soundServer ? m_pulse.start() : QString();
        if (!pulse.isEmpty()) {
            *failure = pulse;
            return false;
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!m_soundServer) {
            // A named server is never started on demand.
            environment.insert("PULSE_SERVER", "unix:" + m_shots.filePath("no-sound-server"));
            QFile noDevices(m_shots.filePath("asound.conf"));
            if (!noDevices.open(QIODevice::WriteOnly)) {
                *failure = "no ALSA configuration";
                return false;
            }
            environment.insert("ALSA_CONFIG_PATH", noDevices.fileName());
        }
        environment.insert("PAVIK_LOG_PORT", "0");
        m_pavik.setProcessEnvironment(environment);
        m_pavik.setProcessChannelMode(QProcess::MergedChannels);
        // An end before stop() is said where it happens: the steps after it
        // only find an empty screen.
        QObject::connect(&m_pavik, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                         [this](int code, QProcess::ExitStatus status) {
                             if (!m_stopping)
                                 qWarning().noquote() << "the program ended:" << endedText(code, status);
                         });
        m_pavik.start(program(), QStringList());
        if (!m_pavik.waitForStarted(10000)) {
            *failure = "the program did not start";
            return false;
        }
        if (!QTest::qWaitFor(
                [this] {
                    m_window = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "PAVIK connect"}))
                                   .split('\n', Qt::SkipEmptyParts)
                                   .value(0);
                    return !m_window.isEmpty();
                },
                30000)) {
            *failure = "no window";
            return false;
        }
        // The first start fills the screen. The window is shown before it is
        // resized to the screen, so the size is read until it settles there.
        const QImage whole = screen();
        (void)QTest::qWaitFor(
            [&] {
                readGeometry();
                return m_geometry.size() == whole.size();
            },
            10000);
        if (m_geometry.size() != whole.size()) {
            *failure = QString("the window is %1 x %2").arg(m_geometry.width()).arg(m_geometry.height());
            return false;
        }
        return true;
    }
    void stop()
    {
        m_stopping = true;
        m_pavik.terminate();
        if (!m_pavik.waitForFinished(10000))
            m_pavik.kill();
        m_pavik.waitForFinished(5000);
    }

    // How the program ended, when it did before stop(); empty while it runs.
    QString ended() const
    {
        return m_pavik.state() == QProcess::NotRunning ? endedText(m_pavik.exitCode(), m_pavik.exitStatus()) : QString();
    }
    static QString endedText(int code, QProcess::ExitStatus status)
    {
        // Qt gives the signal as the code of a crash.
        return (status == QProcess::CrashExit ? QStringLiteral("signal %1") : QStringLiteral("exit code %1")).arg(code);
    }

    // The lines of the program's warnings log, as it has written them so far.
    QList<QByteArray> warningLines() const
    {
        QStringList files;
        QDirIterator found(m_environment.dataHome(), {"warning_*.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            files << found.next();
        files.sort();
        QList<QByteArray> lines;
        for (const QString &name : qAsConst(files)) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray &line : file.readAll().split('\n'))
                    if (line.startsWith("(WW)") || line.startsWith("(CC)") || line.startsWith("(FF)"))
                        lines << line.trimmed();
        }
        return lines;
    }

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
            still = sceneDiffers(previous, next) ? 0 : still + 1;
            if (still == 2)
                return next;
            previous = next;
        }
        qWarning() << "the screen did not settle";
        return previous;
    }
    // Two looks differ in more than 0.2 % of the scene's pixels.
    bool sceneDiffers(const QImage &a, const QImage &b) const
    {
        int changed = 0;
        for (int y = m_geometry.top() + headerHeight; y < m_geometry.bottom(); y += 2)
            for (int x = m_geometry.left(); x < m_geometry.right(); x += 2)
                changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return changed * 4 * 500 >= m_geometry.width() * (m_geometry.height() - headerHeight);
    }
    // The screen settled after what a key or a click did to the look
    // before it: first changed from that look, so that a program slow to
    // take the input is not taken as settled already. Settled all the same
    // when nothing changed within the time (a click that landed nowhere).
    QImage settledAfter(const QImage &before, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!sceneDiffers(before, screen()) && timer.elapsed() < timeoutMs)
            QTest::qWait(100);
        return settled(timeoutMs);
    }

    // Looks until every text is on the screen, or in its area when one is
    // given; the words of the last look.
    QVector<Word> waitForWords(const QStringList &texts, int timeoutMs, const QRect &area = QRect())
    {
        QVector<Word> found;
        QImage read;
        QElapsedTimer timer;
        timer.start();
        do {
            // What was read at the last look reads the same: it is not read
            // again (a reading of the whole screen takes seconds of both
            // cores, and a camera's noise alone changes the screen).
            const QImage image = screen("last_read.png");
            const QImage part = area.isNull() ? image : image.copy(area);
            if (part.isNull() || part != read) {
                found = area.isNull() ? words(image, texts) : wordsIn(image, area, texts);
                read = part;
            }
            if (std::all_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return wordOf(found, text); }))
                return found;
            QTest::qWait(500);
        } while (timer.elapsed() < timeoutMs);
        qWarning().noquote() << "not shown:" << texts.join(", ") << "; the screen reads:" << textOf(found);
        return found;
    }

    void click(const QPoint &at)
    {
        run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    void key(const QString &name) { run("xdotool", {"key", name}); }
    // A click or a key, and the screen settled after what it did.
    QImage clickSettled(const QPoint &at, int timeoutMs = 15000)
    {
        const QImage before = screen();
        click(at);
        return settledAfter(before, timeoutMs);
    }
    QImage keySettled(const QString &name, int timeoutMs = 15000)
    {
        const QImage before = screen();
        key(name);
        return settledAfter(before, timeoutMs);
    }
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
    // The bars' workspace grey (the skin's #A0A0A0), give or take what
    // blending leaves of it. The shaded scene has greys near it too: a bar
    // is told by a field of it, and the tighter the tolerance, the fewer
    // the scene's pixels that pass.
    static bool onWorkspace(const QColor &colour, int tolerance = 2)
    {
        return colourDistance(colour, QColor(0xA0, 0xA0, 0xA0)) <= tolerance;
    }
    // A centred bar's workspace fills the middle of the screen.
    bool barShown(const QImage &image) const
    {
        int matching = 0;
        const QPoint centre = m_geometry.center();
        for (int dy = -40; dy <= 40; dy += 8)
            for (int dx = -200; dx <= 200; dx += 8)
                matching += onWorkspace(image.pixelColor(centre + QPoint(dx, dy)), 4) ? 1 : 0;
        return matching > 100;
    }

    // The centre of a lamp bar's inspector button (a disc in the skin's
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

    // From an open lamp bar titled with titleWord: its inspector button, the
    // configuration pin, and the inspector on the lamp (its name's word and
    // its page's tabs), kept as shot; false with what was read when not.
    bool openInspector(const QString &titleWord, const QString &nameWord, const QString &shot, QString *report)
    {
        const QImage image = settled(5000);
        const QVector<Word> titleWords = words(image, {titleWord});
        const Word *title = wordOf(titleWords, titleWord);
        if (!title) {
            *report = "no bar titled " + titleWord + ": " + textOf(titleWords);
            return false;
        }
        const QRect below(title->box.left() - 20, title->box.bottom(), 320, 400);
        QPoint button = inspectorButton(image, below);
        if (button.isNull()) {
            *report = "no inspector button under the bar's title";
            return false;
        }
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
        if (!wordOf(pin, "Configuration")) {
            *report = "no pin prompt: " + textOf(pin);
            return false;
        }
        // The pin, typed until the bar takes it (a loaded machine may lose
        // keys the bar gets before it shows).
        QVector<Word> found;
        for (int attempt = 0; attempt < 3 && !wordOf(found, "Info"); ++attempt) {
            settled(5000);
            run("xdotool", {"key", "ctrl+a", "BackSpace"});
            run("xdotool", {"type", "--delay", "50", QString::fromLatin1(DemoProject::demoPin)});
            run("xdotool", {"key", "Return"});
            found = waitForWords({nameWord, "Info"}, 20000);
        }
        screen(shot);
        if (!wordOf(found, "Info") || !wordOf(found, nameWord)) {
            *report = "no inspector: " + textOf(found) + "\nthe program's last lines: " + QString::fromUtf8(output().right(4000));
            return false;
        }
        return true;
    }

    // The first camera view of a location, as the archive gives it.
    Quor::Ferlo::Logic::Entities::Arrangement arrangementOf(int location) const
    {
        for (const auto &record : m_demo->locations) {
            if (record && record->id == location && !record->arrangements.isEmpty())
                return Quor::Ferlo::Logic::Entities::Arrangement(record->arrangements.first().constData());
        }
        return Quor::Ferlo::Logic::Entities::Arrangement();
    }
    // Where a point of a floor model shows on the screen while the location
    // is shown (the camera settled on its first view); null when it is off
    // the scene.
    QPoint screenPoint(int location, int model, const QVector3D &point) const
    {
        using Quor::Ferlo::Engine::Mnemo;
        const Quor::Ferlo::Logic::Entities::Arrangement view = arrangementOf(location);
        const auto placed = view.models.find(model);
        if (placed == view.models.end())
            return {};
        const QVector3D world = point + QVector3D(placed->second.x, placed->second.y, placed->second.z);
        const QSizeF size(m_geometry.width(), m_geometry.height() - headerHeight);
        const QMatrix4x4 camera = Mnemo::projectionFor(size, QVector4D(0, 0, float(size.width()), 0))
                                  * Mnemo::cameraFor(view.viewBox);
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

    const QRect &geometry() const { return m_geometry; }

protected:
    void readGeometry()
    {
        const QByteArray shell = run("xdotool", {"getwindowgeometry", "--shell", m_window});
        QMap<QString, int> values;
        for (const QByteArray &line : shell.split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() == 2)
                values.insert(QString::fromLatin1(pair.at(0)), pair.at(1).toInt());
        }
        m_geometry = QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
    }

    QString m_prefix;
    bool m_soundServer;
    TestSupport::TempEnvironment m_environment;
    QProcess m_pavik;
    bool m_stopping = false;
    QByteArray m_output;
    QString m_window;
    QRect m_geometry;
    QSharedDataPointer<Quor::Ferlo::Bam::Root> m_demo;
    QTemporaryDir m_shots;
    TestSupport::PrivatePulse m_pulse;
};
