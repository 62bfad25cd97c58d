// The lobby's camera away for two minutes while its gadget and its viewer
// show it, in the real main window at 1366 x 768 over the demo loaded as a
// site's project file whose cameras stream from the test's RTSP server,
// which answers "not found" while away and counts the tries: each stream
// keeps one schedule, 3 s doubling to 30 s and then on the 30 s beats, so
// they come in rounds of two (the gadget's stream and the viewer's). Every
// grab of the
// window, 0.3 s apart, names the cause on both until their picture moves
// again, which is within one try after the server is back; the gadget's
// cause reads at least as tall as its caption. The last grab of the outage
// is kept beside the test as camera_outage.png.
#include "engine/ffmpeg/stream.h"
#include "engine/gadgets.h"
#include "engine/modalbar.h"
#include "engine/rootuicontrol.h"
#include "engine/widgetsarea.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"

#include "engine/demoids.h"
#include "engine/demosite.h"
#include "engine/media/cameratesting.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/textreader.h"
#include "support/windowprobes.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using FFmpeg::Stream;
using TestSupport::TextReader;

namespace {

constexpr qint64 outageMs = 120000;
constexpr int grabEveryMs = 300;
// Tries of the two streams closer than this belong to one round (two
// rounds are 6 s apart at least).
constexpr qint64 roundSpreadMs = 4000;

// What a grab showed of one camera: a key of its picture's noise corner, a
// key of the part where its cause stands, and the cause's text and
// visibility at that moment.
struct CameraShown
{
    QByteArray noise;
    QByteArray said;
    QString text;
    bool visible = false;
};

struct Grab
{
    qint64 atMs;
    CameraShown gadget;
    CameraShown viewer;
};

QByteArray keyOf(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    return hash.result() + QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height());
}

// Where a text's lines are painted (centred in its item), with a margin.
QRect textArea(const QQuickItem *text)
{
    const qreal width = text->property("paintedWidth").toReal();
    const qreal height = text->property("paintedHeight").toReal();
    return text->mapRectToScene(QRectF((text->width() - width) / 2, (text->height() - height) / 2, width, height))
        .toAlignedRect()
        .adjusted(-4, -4, 4, 4);
}

// The words of a text as a reading should find them: lower case, no
// punctuation, three letters or more.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    for (const QString &word : text.toLower().split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts)) {
        if (word.size() >= 3)
            words << word;
    }
    return words;
}

// Whether a reading has at least half of a text's words (two at least).
bool readsAs(const QVector<TextReader::Word> &read, const QString &text)
{
    const QStringList wanted = wordsOf(text);
    QStringList found;
    for (const TextReader::Word &word : read)
        found += wordsOf(word.text);
    const int hits = int(std::count_if(wanted.begin(), wanted.end(), [&](const QString &w) { return found.contains(w); }));
    return wanted.size() >= 2 && hits * 2 >= wanted.size();
}

// The first grab from which a camera's picture moves: its noise differs
// from the grab before, and again within the two grabs after (a single
// change is a text coming or going over a picture that stands); -1 when
// it never does.
int firstMoving(const QVector<Grab> &grabs, CameraShown Grab::*camera)
{
    const auto changed = [&](int i) { return (grabs[i].*camera).noise != (grabs[i - 1].*camera).noise; };
    for (int i = 1; i + 2 < grabs.size(); ++i) {
        if (changed(i) && (changed(i + 1) || changed(i + 2)))
            return i;
    }
    return -1;
}

// Tries closer together than roundSpreadMs, as rounds: the time of each
// round's first try and its number of tries.
QVector<QPair<qint64, int>> roundsOf(const QVector<RtspServer::Try> &tries)
{
    QVector<QPair<qint64, int>> rounds;
    for (const RtspServer::Try &found : tries) {
        if (!rounds.isEmpty() && found.atMs - rounds.last().first < roundSpreadMs)
            ++rounds.last().second;
        else
            rounds.append({found.atMs, 1});
    }
    return rounds;
}

QString roundsText(const QVector<QPair<qint64, int>> &rounds, qint64 from)
{
    QStringList texts;
    for (const auto &round : rounds)
        texts << QStringLiteral("%1 tries at %2 s").arg(round.second).arg((round.first - from) / 1000.0, 0, 'f', 1);
    return texts.join(QStringLiteral(", "));
}

} // namespace

class TestCameraOutage : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_siteFolder;
    RtspServer m_server;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    TextReader m_reader;

    QQuickWindow *window() const { return m_shell->window(); }
    RootUIControl *root() const { return m_shell->root(); }
    QList<ModalBar *> bars(const char *name) const
    {
        return TestSupport::openBars(m_shell->container(), name, TestSupport::ClosingBars::LeftOut);
    }
    Logic::Gadjets::CameraWidget *cameraGadget() const
    {
        auto *area = qobject_cast<WidgetsArea *>(m_shell->item("widgetsArea"));
        for (const auto &widget : area ? area->widgets() : std::vector<QSharedPointer<Widget>>()) {
            if (auto *found = qobject_cast<Logic::Gadjets::CameraWidget *>(widget.data()); found && found->item())
                return found;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (!TextReader::missingTool().isEmpty())
            QSKIP(qPrintable(TextReader::missingTool() + " is missing: the window cannot be read"));
        PAVIK_START_RTSP_SERVER(m_server);
        Logic::Entities::LbkEntities::install();
        const QString site = m_siteFolder.filePath("site.kpz");
        const QString written = TestSupport::writeDemoSite(site, m_server.port());
        QVERIFY2(written.isEmpty(), qPrintable(written));
        m_shell = std::make_unique<TestSupport::ShellWindow>(TestSupport::demoSiteSettings(site));
        QVERIFY(window());
        window()->resize(1366, 768);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(m_shell->waitForProject());
    }

    void cleanupTestCase()
    {
        if (!m_shell)
            return;
        TestSupport::closeShownBars(m_shell->container());
        m_shell->view()->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!root()->project(), 30000);
        m_shell.reset();
    }

    void gadgetAndViewerThroughTwoMinutesAway()
    {
        root()->setCurrentLocId(Demo::lobby);
        Logic::Gadjets::CameraWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = cameraGadget()) != nullptr);
        QQuickItem *gadgetVideo = TestSupport::findItem(gadget->item(), "cameraWidgetVideo");
        QQuickItem *gadgetCause = TestSupport::findItem(gadget->item(), "cameraWidgetCause");
        QQuickItem *caption = TestSupport::findItem(gadget->item(), "cameraWidgetCaption");
        QVERIFY(gadgetVideo && gadgetCause && caption);
        m_shell->click(gadget->item());
        QTRY_COMPARE(bars("CameraViewerModalBar").size(), 1);
        ModalBar *viewer = bars("CameraViewerModalBar").first();
        QVERIFY(TestSupport::waitOpened(viewer));
        QQuickItem *viewerVideo = TestSupport::findItem(TestSupport::findItem(viewer, "cameraPage0"), "cameraVideo");
        QVERIFY(viewerVideo);
        QQuickItem *viewerStatus = TestSupport::findItem(viewerVideo, "videoStatus");
        QVERIFY(viewerStatus);

        QHash<QByteArray, QImage> saidParts;
        const auto shown = [&saidParts](const QImage &image, const QQuickItem *video, const QQuickItem *text) {
            CameraShown camera;
            camera.noise = keyOf(TestSupport::patternNoise(image, TestSupport::drawnPicture(video)));
            camera.text = text->property("text").toString();
            camera.visible = text->isVisible();
            if (camera.visible && !camera.text.isEmpty()) {
                const QImage said = image.copy(textArea(text).intersected(image.rect()));
                camera.said = keyOf(said);
                saidParts.insert(camera.said, said);
            }
            return camera;
        };
        QElapsedTimer clock;
        clock.start();
        const auto grab = [&] {
            const QImage image = window()->grabWindow();
            return Grab{clock.elapsed(), shown(image, gadgetVideo, gadgetCause), shown(image, viewerVideo, viewerStatus)};
        };
        // Both pictures play before the camera goes.
        QVector<Grab> grabs;
        while (firstMoving(grabs, &Grab::gadget) < 0 || firstMoving(grabs, &Grab::viewer) < 0) {
            QVERIFY2(clock.elapsed() < 60000, "the pictures did not play");
            grabs.append(grab());
            QTest::qWait(grabEveryMs);
        }

        qint64 awayAt = 0;
        QVERIFY2(m_server.setAway(true, &awayAt), qPrintable(m_server.error()));
        const qint64 awayLocal = clock.elapsed();
        // From the moment both say why, every grab must say it until the picture moves.
        QTRY_VERIFY_WITH_TIMEOUT(!gadgetCause->property("text").toString().isEmpty()
                                     && viewerStatus->property("text").toString().startsWith(QStringLiteral("No video: ")),
                                 20000);
        grabs.clear();
        qint64 backAt = 0;
        qint64 backLocal = -1;
        QImage lastAway;
        QRect lastCause;
        QRect lastCaption;
        for (;;) {
            grabs.append(grab());
            if (backLocal < 0 && clock.elapsed() - awayLocal >= outageMs) {
                lastAway = window()->grabWindow();
                lastCause = textArea(gadgetCause);
                lastCaption = TestSupport::sceneRect(caption).adjusted(-4, -4, 4, 4);
                QVERIFY2(m_server.setAway(false, &backAt), qPrintable(m_server.error()));
                backLocal = clock.elapsed();
            }
            if (backLocal >= 0
                && ((firstMoving(grabs, &Grab::gadget) >= 0 && firstMoving(grabs, &Grab::viewer) >= 0)
                    || clock.elapsed() - backLocal > Stream::maxReopenDelayMs + 30000))
                break;
            QTest::qWait(grabEveryMs);
        }
        lastAway.save(QDir(QCoreApplication::applicationDirPath()).filePath("camera_outage.png"));

        // One schedule per stream, as the server saw it: rounds of two
        // tries, 3 s after the loss, then twice the last wait up to 30 s;
        // after the first wait of 30 s the rounds fall on the 30 s beats of
        // the monotonic clock (the server's clock too): the first at least
        // 30 s after the round before, then one every beat. Five rounds or
        // six in the two minutes, as the beats fall, and one more once it
        // is back.
        const QVector<RtspServer::Try> all = m_server.tries(QStringLiteral("/entrance"));
        QVector<RtspServer::Try> tries;
        std::copy_if(all.begin(), all.end(), std::back_inserter(tries),
                     [awayAt](const RtspServer::Try &t) { return t.atMs >= awayAt; });
        const QVector<QPair<qint64, int>> rounds = roundsOf(tries);
        const QString seen = roundsText(rounds, awayAt);
        const int away = int(std::count_if(rounds.begin(), rounds.end(), [backAt](const auto &r) { return r.first < backAt; }));
        QVERIFY2((away == 5 || away == 6) && rounds.size() == away + 1, qPrintable(seen));
        constexpr int plainRounds = 5;
        qint64 before = awayAt;
        for (int i = 0; i < rounds.size(); ++i) {
            const qint64 delay = Stream::reopenDelay(i);
            const qint64 gap = rounds[i].first - before;
            const qint64 offBeat = rounds[i].first % Stream::maxReopenDelayMs;
            const qint64 longest = i == plainRounds ? 2 * delay : delay;
            const bool onBeat = gap <= longest + 5000 && (i < plainRounds || offBeat <= 2000);
            QVERIFY2(rounds[i].second == 2 && gap >= delay - 100 && onBeat,
                     qPrintable(QStringLiteral("round %1 of %2").arg(i + 1).arg(seen)));
            before = rounds[i].first;
        }

        // Every grab named the cause on both until their picture moved
        // again, which it did within one try after the server came back.
        for (CameraShown Grab::*camera : {&Grab::gadget, &Grab::viewer}) {
            const char *which = camera == &Grab::gadget ? "gadget" : "viewer";
            const int moving = firstMoving(grabs, camera);
            QVERIFY2(moving >= 0, qPrintable(QStringLiteral("the %1's picture did not come back").arg(which)));
            QVERIFY2(grabs[moving].atMs - backLocal <= Stream::maxReopenDelayMs + 5000,
                     qPrintable(QStringLiteral("the %1's picture came back %2 ms after the server")
                                    .arg(which).arg(grabs[moving].atMs - backLocal)));
            QHash<QByteArray, bool> readings;
            for (int i = 0; i < moving; ++i) {
                const CameraShown &said = grabs[i].*camera;
                const QString at = QStringLiteral("the %1 at %2 s of the outage (\"%3\")")
                                       .arg(which).arg((grabs[i].atMs - awayLocal) / 1000.0, 0, 'f', 1).arg(said.text);
                QVERIFY2(said.visible && !said.text.isEmpty(), qPrintable(at + " said nothing"));
                if (camera == &Grab::viewer)
                    QVERIFY2(said.text.startsWith(QStringLiteral("No video: ")), qPrintable(at));
                if (!readings.contains(said.said + said.text.toUtf8())) {
                    const QImage part = saidParts.value(said.said);
                    readings.insert(said.said + said.text.toUtf8(),
                                    readsAs(m_reader.wordsIn(part, part.rect(), wordsOf(said.text), true), said.text));
                }
                QVERIFY2(readings.value(said.said + said.text.toUtf8()), qPrintable(at + " could not be read"));
            }
        }

        // At 1366 x 768 the gadget's cause is as tall as its caption.
        const QRect gadgetArea = TestSupport::sceneRect(gadget->item());
        const QVector<TextReader::Word> read = m_reader.wordsIn(lastAway, gadgetArea, {}, true);
        // Each pass of the reading boxes the words anew, and a box may take
        // in a bar of the picture behind: the tightest box of the caption
        // where it stands is its height.
        const QString name = caption->property("text").toString();
        int captionHeight = 0;
        int tallest = 0;
        for (const TextReader::Word &word : read) {
            if (word.text == name && lastCaption.contains(word.box.center()))
                captionHeight = captionHeight ? std::min(captionHeight, word.box.height()) : word.box.height();
            if (lastCause.contains(word.box.center()))
                tallest = std::max(tallest, word.box.height());
        }
        QVERIFY2(captionHeight > 0, qPrintable(TextReader::textOf(read)));
        QVERIFY2(tallest >= captionHeight - 1, qPrintable(QStringLiteral("cause %1 px, caption %2 px: %3")
                                                              .arg(tallest).arg(captionHeight)
                                                              .arg(TextReader::textOf(read))));
        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestCameraOutage)
#include "tst_cameraoutage.moc"
