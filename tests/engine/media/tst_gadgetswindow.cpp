// The gadgets over the scene in the real main window over the running demo,
// loaded as a site's project file whose cameras stream from the test's own
// RTSP server on a free port: the lobby's camera gadget playing the test
// stream (also one that starts after the gadget, which its stream tries
// again until it plays) and opening the camera viewer, whose picture comes
// back after the camera restarts, and the office's temperature gadget
// handing its sensor's history to the temperature chart bar. The windows
// are kept beside the test as gadget_*.png.
#include "bam/location.h"
#include "engine/charts/chartview.h"
#include "engine/ffmpeg/stream.h"
#include "engine/ffmpeg/videoplayer.h"
#include "engine/gadgets.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/rtspserver.h"
#include "engine/widgetsarea.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/media/cameraobject.h"
#include "logic/entities/project.h"
#include "logic/entities/subgineryshell.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"

#include "engine/demosite.h"
#include "engine/media/cameratesting.h"
#include "engine/shelltesting.h"
#include "support/contrast.h"
#include "support/network.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Gadjets::CameraWidget;
using Logic::Gadjets::ChartWidget;
using TestSupport::drawnPicture;
using TestSupport::sceneRect;
using TestSupport::showsColourBars;

namespace {

int redPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += nearColour(image.pixelColor(x, y), Qt::red, 50);
    }
    return n;
}

// The least contrast of a centred text's colour on the ground just around
// its painted lines (two to four pixels out), where a light picture would
// show through.
double groundContrast(const QImage &image, const QQuickItem *text)
{
    const QColor ink = text->property("color").value<QColor>();
    const qreal width = text->property("paintedWidth").toReal();
    const qreal height = text->property("paintedHeight").toReal();
    const QRect painted = text->mapRectToScene(QRectF((text->width() - width) / 2, (text->height() - height) / 2,
                                                      width, height))
                              .toAlignedRect();
    const QRect inner = painted.adjusted(-2, -2, 2, 2);
    const QRect outer = painted.adjusted(-4, -4, 4, 4).intersected(image.rect());
    double least = 21;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!inner.contains(x, y))
                least = std::min(least, TestSupport::contrastRatio(ink, image.pixelColor(x, y)));
        }
    }
    return least;
}

} // namespace

class TestGadgetsWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_siteFolder;
    // The site's cameras stream from this port (the demo's own from 8554,
    // which a running demo's server may hold).
    const quint16 m_cameraPort = freeServicePort();
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QQuickWindow *window() const { return m_shell->window(); }
    RootUIControl *root() const { return m_shell->root(); }
    Logic::Entities::Project *project() const { return root()->project(); }
    WidgetsArea *area() const { return qobject_cast<WidgetsArea *>(m_shell->item("widgetsArea")); }
    QList<ModalBar *> bars(const char *name) const
    {
        return TestSupport::openBars(m_shell->container(), name, TestSupport::ClosingBars::LeftOut);
    }
    // Taps a camera gadget and gives the one viewer it opens; null when none does.
    ModalBar *openViewer(QQuickItem *gadgetItem) const
    {
        m_shell->click(gadgetItem);
        if (!QTest::qWaitFor([this] { return bars("CameraViewerModalBar").size() == 1; }, 5000))
            return nullptr;
        return bars("CameraViewerModalBar").first();
    }
    template<typename Kind>
    Kind *gadget() const
    {
        for (const auto &widget : area() ? area()->widgets() : std::vector<QSharedPointer<Widget>>()) {
            if (auto *found = qobject_cast<Kind *>(widget.data()); found && found->item())
                return found;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        const QString site = m_siteFolder.filePath("site.kpz");
        const QString written = TestSupport::writeDemoSite(site, m_cameraPort);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        m_shell = std::make_unique<TestSupport::ShellWindow>(TestSupport::demoSiteSettings(site));
        QVERIFY(window());
        window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(m_shell->waitForProject());
        QVERIFY(area());
    }

    void cleanupTestCase()
    {
        if (!m_shell)
            return;
        m_shell->view()->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!root()->project(), 30000);
        m_shell.reset();
    }

    // What a failed case left open.
    void cleanup() { QVERIFY(TestSupport::closeShownBars(m_shell->container())); }

    // A gadget shown before its stream exists says why it has no picture,
    // and its stream tries again, waiting longer each time, until the stream
    // comes; then it plays.
    void cameraGadgetLateStream()
    {
        // The camera's server answers; its stream is not there yet.
        RtspServer server(m_cameraPort);
        PAVIK_START_RTSP_SERVER(server);
        QVERIFY(server.setAway(true));
        root()->setCurrentLocId(Demo::office101);
        root()->setCurrentLocId(Demo::lobby);
        CameraWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<CameraWidget>()) != nullptr);
        QQuickItem *item = gadget->item();
        QQuickItem *video = TestSupport::findItem(item, "cameraWidgetVideo");
        QQuickItem *cause = TestSupport::findItem(item, "cameraWidgetCause");
        QVERIFY(video && cause);
        QTRY_COMPARE_WITH_TIMEOUT(video->property("streamState").toInt(), 3, 20000); // could not open
        QTRY_VERIFY(cause->isVisible());
        QVERIFY2(cause->property("text").toString().startsWith(QStringLiteral("The camera cannot be reached: ")),
                 qPrintable(cause->property("text").toString()));
        QVERIFY(!cause->property("text").toString().contains(QStringLiteral("rtsp:")));
        // Tried again after the first delay, then after twice as long, as
        // the server saw it: the stream's schedule and no other.
        QTRY_VERIFY_WITH_TIMEOUT(server.tries("/entrance").size() >= 3, 3 * FFmpeg::Stream::reopenDelayMs + 20000);
        const QVector<RtspServer::Try> tries = server.tries("/entrance");
        const qint64 firstGap = tries[1].atMs - tries[0].atMs;
        const qint64 secondGap = tries[2].atMs - tries[1].atMs;
        QVERIFY2(firstGap >= FFmpeg::Stream::reopenDelayMs - 100 && secondGap >= 2 * FFmpeg::Stream::reopenDelayMs - 100,
                 qPrintable(QStringLiteral("tried again after %1 ms, then after %2 ms").arg(firstGap).arg(secondGap)));
        QVERIFY(m_shell->saveScreenshot("gadget_camera_waiting.png"));
        // The viewer names the cause after "No video"; the gadget, which
        // says it on a line of its own, does not repeat it.
        QQuickItem *gadgetStatus = TestSupport::findItem(item, "videoStatus");
        QVERIFY(gadgetStatus);
        // So it stays between the tries.
        QTRY_COMPARE_WITH_TIMEOUT(gadgetStatus->property("text").toString(), QStringLiteral("No video"), 20000);
        ModalBar *viewer = openViewer(item);
        QVERIFY(viewer);
        QQuickItem *status = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((status = TestSupport::findItem(viewer, "videoStatus"))
                                     && status->property("text").toString().startsWith(
                                         QStringLiteral("No video: The camera cannot be reached: ")),
                                 20000);
        QVERIFY(m_shell->saveScreenshot("viewer_camera_cause.png"));
        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());

        QVERIFY(server.setAway(false));
        QTRY_COMPARE_WITH_TIMEOUT(video->property("streamState").toInt(), 2, FFmpeg::Stream::maxReopenDelayMs + 20000);
        QTRY_VERIFY(!cause->isVisible());
        QTRY_VERIFY(showsColourBars(window()->grabWindow(), drawnPicture(video)));
        QVERIFY(m_shell->saveScreenshot("gadget_camera_late.png"));
        area()->updateContent();
    }

    // The lobby's camera gadget plays the camera's stream in its corner; a
    // tap opens the viewer on that camera; released, it stops first.
    void cameraGadget()
    {
        RtspServer server(m_cameraPort);
        // Where the server cannot run the gadget is checked without a picture.
        const bool streaming = server.start();
        if (!streaming && !server.unavailable())
            QFAIL(qPrintable("RTSP test server did not start: " + server.error()));
        if (!streaming)
            qWarning("no stream to play: %s", qPrintable(server.error()));
        auto *camera = qobject_cast<Logic::Entities::CameraObject *>(project()->engineryById(Demo::entranceCamera));
        QVERIFY(camera);

        root()->setCurrentLocId(Demo::lobby);
        CameraWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<CameraWidget>()) != nullptr);
        QQuickItem *item = gadget->item();
        QCOMPARE(item->property("camName").toString(), QStringLiteral("Entrance"));
        QCOMPARE(gadget->property("url").toString(), camera->path());
        QCOMPARE(item->property("group").toInt(), 7);
        // Its corner: the area's right top, one cell in.
        const QRect shown = sceneRect(item);
        const QRect within = sceneRect(area());
        QVERIFY2(shown.right() < within.right() && shown.right() > within.right() - shown.width()
                     && shown.top() > within.top() && shown.top() < within.top() + shown.height(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        QQuickItem *video = TestSupport::findItem(item, "cameraWidgetVideo");
        QVERIFY(video);
        QTRY_VERIFY(video->property("playing").toBool());
        QCOMPARE(video->property("url").toString(), camera->path());
        if (streaming) {
            QTRY_VERIFY(showsColourBars(window()->grabWindow(), drawnPicture(video)));
            QVERIFY(m_shell->saveScreenshot("gadget_camera.png"));
        }

        ModalBar *viewer = openViewer(item);
        QVERIFY(viewer);
        QCOMPARE(viewer->property("count").toInt(), 1);
        QCOMPARE(viewer->property("current").toInt(), 0);
        QCOMPARE(TestSupport::findItem(viewer, "caption")->property("text").toString(), camera->name());
        QQuickItem *page = TestSupport::findItem(viewer, "cameraPage0");
        QVERIFY(page);
        QTRY_VERIFY(TestSupport::findItem(page, "cameraVideo")->property("playing").toBool());
        // The gadget's own picture goes on.
        QVERIFY(video->property("playing").toBool());
        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());

        // Released: stopped, and a tap reaches the gadget no more.
        gadget->release();
        QVERIFY(!gadget->item());
        QVERIFY(!video->property("playing").toBool());
        m_shell->click(item);
        QTest::qWait(500);
        QVERIFY(bars("CameraViewerModalBar").isEmpty());
        // A fresh set for the next case.
        area()->updateContent();
    }

    // While the viewer opens its page names no cause: every grab from the
    // tap on shows nothing or "Connecting" under the picture's place until
    // the first try fails, and then the cause of that failure (no server
    // listens on the camera's port).
    void viewerNamesNoCauseBeforeItsFirstTry()
    {
        root()->setCurrentLocId(Demo::lobby);
        CameraWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<CameraWidget>()) != nullptr);
        ModalBar *viewer = openViewer(gadget->item());
        QVERIFY(viewer);
        QQuickItem *status = nullptr;
        QTRY_VERIFY((status = TestSupport::findItem(
                         TestSupport::findItem(TestSupport::findItem(viewer, "cameraPage0"), "cameraVideo"),
                         "videoStatus")) != nullptr);
        const QString unreachable = QStringLiteral("No video: The camera cannot be reached: ");
        QStringList shown;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            window()->grabWindow();
            const QString text = status->isVisible() ? status->property("text").toString() : QString();
            if (shown.isEmpty() || shown.last() != text)
                shown << text;
            if (text.startsWith(unreachable) || clock.elapsed() > 30000)
                break;
            QTest::qWait(100);
        }
        const QString seen = shown.join(QStringLiteral(" | "));
        QVERIFY2(shown.last().startsWith(unreachable), qPrintable(seen));
        for (const QString &text : shown.mid(0, shown.size() - 1))
            QVERIFY2(text.isEmpty() || text == QStringLiteral("Connecting"), qPrintable(seen));
        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
    }

    // The camera restarts while the viewer shows it: the viewer says why it
    // has no picture, over the last one and readable there, and keeps saying
    // it while the stream tries again; once the camera's server is back,
    // later than the first reopening, the picture returns by itself.
    void viewerCameraComesBackWithItsServer()
    {
        RtspServer server(m_cameraPort);
        PAVIK_START_RTSP_SERVER(server);
        root()->setCurrentLocId(Demo::lobby);
        CameraWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<CameraWidget>()) != nullptr);
        ModalBar *viewer = openViewer(gadget->item());
        QVERIFY(viewer);
        QVERIFY(TestSupport::waitOpened(viewer));
        QQuickItem *video = TestSupport::findItem(TestSupport::findItem(viewer, "cameraPage0"), "cameraVideo");
        QVERIFY(video);
        QQuickItem *status = TestSupport::findItem(video, "videoStatus");
        QVERIFY(status);
        const auto pictureShown = [this, video] { return showsColourBars(window()->grabWindow(), drawnPicture(video)); };
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 30000);
        QSignalSpy said(status, SIGNAL(textChanged(QString)));

        server.kill();
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible()
                                     && status->property("text").toString().startsWith(
                                         QStringLiteral("No video: The camera cannot be reached: ")),
                                 4 * FFmpeg::Stream::reopenDelayMs + 20000);
        // Over the last picture's light bars the text keeps a dark ground.
        QTRY_VERIFY2(groundContrast(window()->grabWindow(), status) >= 4.5,
                     qPrintable(QString::number(groundContrast(window()->grabWindow(), status))));
        QVERIFY(m_shell->saveScreenshot("viewer_camera_away.png"));

        QVERIFY2(server.start(), qPrintable(server.error()));
        QTRY_VERIFY_WITH_TIMEOUT(!status->isVisible() && pictureShown(), 4 * FFmpeg::Stream::reopenDelayMs + 30000);
        QVERIFY(m_shell->saveScreenshot("viewer_camera_back.png"));
        // Away, it said "No video" and why the whole time, then nothing.
        QStringList texts;
        for (const QList<QVariant> &change : qAsConst(said))
            texts << change.first().toString();
        QVERIFY(texts.size() >= 2);
        QCOMPARE(texts.last(), QString());
        for (const QString &text : texts.mid(0, texts.size() - 1))
            QVERIFY2(text.startsWith(QStringLiteral("No video: ")), qPrintable(texts.join(QStringLiteral(" | "))));
        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
        area()->updateContent();
    }

    // The alarms bar keeps below the lobby's camera gadget in the top right
    // corner, never over it.
    void alertsBelowTheCornerGadget()
    {
        root()->setCurrentLocId(Demo::lobby);
        CameraWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<CameraWidget>()) != nullptr);
        QCOMPARE(gadget->item()->property("corner").toInt(), 2); // top right
        QQuickItem *alarms = m_shell->item("AlarmsBar");
        QVERIFY(alarms);
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(QMetaObject::invokeMethod(alarms, "addRawMessage", Q_ARG(QVariant, QVariant::fromValue<QObject *>(root())),
                                          Q_ARG(QVariant, 0), Q_ARG(QVariant, true), Q_ARG(QVariant, "Intrusion"),
                                          Q_ARG(QVariant, now), Q_ARG(QVariant, now)));
        QTRY_VERIFY(alarms->isVisible());
        QTRY_VERIFY2(!sceneRect(alarms).intersects(sceneRect(gadget->item())),
                     qPrintable(QStringLiteral("alarms at %1,%2, the gadget down to %3")
                                    .arg(sceneRect(alarms).x()).arg(sceneRect(alarms).y())
                                    .arg(sceneRect(gadget->item()).bottom())));
        QVERIFY(m_shell->saveScreenshot("gadget_camera_alarms.png"));
        QVERIFY(QMetaObject::invokeMethod(alarms, "clear"));
        QTRY_VERIFY(!alarms->isVisible());
    }

    // The office's temperature gadget in its corner, titled by its record,
    // charting the sensor's two channels in red; an entity that is no
    // temperature sensor, even one with a chart of its own, leaves the
    // chart empty.
    void temperatureGadgetShown()
    {
        root()->setCurrentLocId(Demo::office101);
        ChartWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<ChartWidget>()) != nullptr);
        QCOMPARE(gadget->item()->property("title").toString(), QStringLiteral("Temperature"));
        QCOMPARE(gadget->item()->property("group").toInt(), 4);
        Charts::Chart *chart = ChartWidget::findChart(gadget->item());
        QVERIFY(chart);
        QCOMPARE(int(chart->assistants().size()), 1);
        QCOMPARE(int(chart->graphs().size()), 2);
        for (int channel : {0, 1}) {
            QCOMPARE(chart->graphs()[size_t(channel)]->channel(), channel);
            QCOMPARE(chart->graphs()[size_t(channel)]->borderColor(), QColor(Qt::red));
        }
        const QRect shown = sceneRect(gadget->item());
        const QRect within = sceneRect(area());
        QVERIFY(shown.left() > within.left() && shown.bottom() < within.bottom());
        // The status bar's buttons stand below the widgets, never over them.
        QQuickItem *status = m_shell->item("statusBar");
        QVERIFY(status);
        QTRY_VERIFY(status->isVisible() && status->width() > 0);
        const auto sceneRectF = [](const QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QTRY_VERIFY2(sceneRectF(area()).bottom() <= sceneRectF(status).top(),
                     qPrintable(QStringLiteral("widgets end at %1, the status bar starts at %2")
                                    .arg(sceneRectF(area()).bottom())
                                    .arg(sceneRectF(status).top())));
        QVERIFY(!sceneRectF(gadget->item()).intersects(sceneRectF(status)));
        QTRY_VERIFY(redPixels(window()->grabWindow(), sceneRect(chart)) > 10);
        QVERIFY(m_shell->saveScreenshot("gadget_temperature.png"));

        Bam::Widget record;
        record.title = QStringLiteral("Not a sensor");
        record.type = Bam::EngineryType::TemperatureSensor;
        for (QObject *entity : {static_cast<QObject *>(project()->engineryById(Demo::entranceCamera)),
                                dynamic_cast<QObject *>(project()->subgineryById(Demo::lobbyLighting))}) {
            QVERIFY(entity);
            ChartWidget other(record);
            other.setObject(entity);
            std::unique_ptr<QQuickItem> item(other.createItem(area()));
            QVERIFY(item);
            QVERIFY(ChartWidget::findChart(item.get())->assistants().empty());
            QVERIFY(ChartWidget::findChart(item.get())->graphs().empty());
            other.release();
        }
    }

    // A tap opens the temperature bar, whose chart shows the sensor's two
    // channels in red once open. With the setting off the gadget's chart is
    // released before the bar comes; with it on it stays. Once the bar is
    // closed the gadget charts again.
    void chartGadgetOpensTheBar_data()
    {
        QTest::addColumn<bool>("internalChart");
        QTest::newRow("own chart released") << false;
        QTest::newRow("own chart kept") << true;
    }
    void chartGadgetOpensTheBar()
    {
        QFETCH(bool, internalChart);
        m_shell->options.setUseInternalChartKey(internalChart);
        root()->setCurrentLocId(Demo::office101);
        ChartWidget *gadget = nullptr;
        QTRY_VERIFY((gadget = this->gadget<ChartWidget>()) != nullptr);
        QQuickItem *item = gadget->item();
        Charts::Chart *own = ChartWidget::findChart(item);
        QCOMPARE(int(own->graphs().size()), 2);
        QPointer<Logic::Entities::ChartAssistant> first = own->assistants().front();
        QVERIFY(first);

        m_shell->click(item);
        if (internalChart) {
            QCOMPARE(int(own->graphs().size()), 2);
            QCOMPARE(own->assistants().front(), first.data());
        } else {
            QVERIFY(own->graphs().empty());
            QVERIFY(own->assistants().empty());
            QVERIFY(!first);
        }
        QTRY_COMPARE(bars("TemperatureGraphModalBar").size(), 1);
        ModalBar *bar = bars("TemperatureGraphModalBar").first();
        Charts::Chart *shown = ChartWidget::findChart(bar);
        QVERIFY(shown);
        QTRY_COMPARE(int(shown->graphs().size()), 2);
        QCOMPARE(shown->graphs()[0]->borderColor(), QColor(Qt::red));
        QCOMPARE(shown->graphs()[1]->channel(), 1);
        QTRY_VERIFY(redPixels(window()->grabWindow(), sceneRect(shown)) > 20);
        QVERIFY(m_shell->saveScreenshot(internalChart ? "gadget_chart_bar_kept.png" : "gadget_chart_bar.png"));

        bar->close();
        QTRY_VERIFY(bars("TemperatureGraphModalBar").isEmpty());
        QTRY_COMPARE(int(own->graphs().size()), 2);
        QCOMPARE(int(own->assistants().size()), 1);
        QVERIFY(own->assistants().front());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestGadgetsWindow)
#include "tst_gadgetswindow.moc"
