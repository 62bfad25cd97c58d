// The demo's Blue room in the real main window over the running embedded
// demo and its demo Exchange manager, with coworking shown alone: a tap on
// the room's mark opens its booking bar with the demo's meetings on a time
// line of the scheduler's clock; booking from now through the bar turns the
// mark busy on screen within 6 s and draws the booking on the room's clock
// label; freeing it turns the mark free again. A desk of the coworking area
// opens its own bar. Screenshots of the bar with the demo's meetings and of
// the booked room are kept beside the test.
#include "engine/controls/coworking/coworkingcontrols.h"
#include "engine/controls/coworking/coworkinglabelcontrol.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemosurface.h"
#include "engine/modalbar.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/coworking/coworkingrooms.h"
#include "logic/entities/lbkentities.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimeZone>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {


} // namespace

class TestCoworkingWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QQuickWindow *window() const { return m_shell->window(); }
    Mnemo *scene() const { return m_shell->scene(); }
    MnemoControl *control(int devId = Demo::blueRoomTable) const { return scene()->findControl(devId); }
    Logic::Entities::MeetingRoomObject *room() const
    {
        MnemoControl *found = control();
        return found ? qobject_cast<Logic::Entities::MeetingRoomObject *>(found->equipment()) : nullptr;
    }
    ModalBar *shownBar(const QString &name) const
    {
        return TestSupport::openBars(m_shell->container(), name, TestSupport::ClosingBars::LeftOut).value(0);
    }
    static QQuickItem *inBar(ModalBar *bar, const QString &name)
    {
        return bar ? TestSupport::findItem(bar, name) : nullptr;
    }
    QColor markFill() const { return control()->part('S') ? control()->part('S')->fill : QColor(); }
    // How many pixels of the window around at show colour (a square of 13 by 13).
    int pixelsNear(const QPoint &at, const QColor &colour) const
    {
        const QImage image = window()->grabWindow();
        const qreal ratio = image.devicePixelRatio();
        int found = 0;
        for (int dy = -6; dy <= 6; ++dy) {
            for (int dx = -6; dx <= 6; ++dx) {
                const QColor c = image.pixelColor(int((at.x() + dx) * ratio), int((at.y() + dy) * ratio));
                const int distance = qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
                                     + qAbs(c.blue() - colour.blue());
                found += distance < 60 ? 1 : 0;
            }
        }
        return found;
    }
    // Most of the square around the mark's point shows colour.
    bool markShows(const QColor &colour) const { return pixelsNear(pointOfMark(), colour) > 13 * 13 / 2; }
    // Where the bar's time line puts a moment: hours on the scheduler's clock
    // from the midnight before now, times the bar's hour height.
    static double lineY(ModalBar *bar, const QDateTime &moment, const QTimeZone &zone)
    {
        const QDate today = bar->property("now").toDateTime().toTimeZone(zone).date();
        const QDateTime there = moment.toTimeZone(zone);
        const double hours = today.daysTo(there.date()) * 24.0 + there.time().msecsSinceStartOfDay() / 3600000.0;
        return hours * bar->property("hourHeight").toDouble();
    }
    CoworkingLabelControl *label() const
    {
        auto *labels = window()->findChild<MnemoLabelsArea *>("LabelsArea");
        if (!labels)
            return nullptr;
        for (MnemoLabelControl *each : labels->labelControls()) {
            if (each->control() && each->control()->devId() == Demo::blueRoomTable)
                return dynamic_cast<CoworkingLabelControl *>(each);
        }
        return nullptr;
    }
    int arcCount() const
    {
        CoworkingLabelControl *clock = label();
        if (!clock || !clock->item())
            return -1;
        QVariant arcs;
        if (!QMetaObject::invokeMethod(clock->item(), "arcs", Q_RETURN_ARG(QVariant, arcs)))
            return -1;
        return arcs.value<QJSValue>().property("length").toInt();
    }

    // The window point of a resource's mark, once the scene picks it there.
    QPoint pointOfMark(int devId = Demo::blueRoomTable) const
    {
        MnemoControl *mark = control(devId);
        const auto *input = scene()->findChild<MnemoInputArea *>();
        QPoint point;
        const bool picked = QTest::qWaitFor(
            [&] {
                const MnemoSurface *part = mark->part('S');
                const QVector3D world = mark->model()->position() + part->centroid() + mark->offset();
                const QVector4D clip = scene()->projectionMatrix() * scene()->viewMatrix() * QVector4D(world, 1.0f);
                const QPointF local((clip.x() / clip.w() + 1) / 2 * scene()->width(),
                                    (1 - (clip.y() / clip.w() + 1) / 2) * scene()->height());
                point = scene()->mapToScene(local).toPoint();
                return !input || input->pick(input->mapFromScene(point).toPoint()).control == mark;
            },
            20000);
        if (!picked)
            qWarning() << "the scene does not pick the Blue room at" << point;
        return point;
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setMnemoAnimated(true);
            options.setShowLabels(true);
        });
        QVERIFY(window());
        window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(m_shell->waitForProject());
        m_shell->sessionSettings.setOperReportMode(false);
        QTRY_VERIFY(scene() && control() && room());
        QTRY_VERIFY(TestSupport::openBars(m_shell->container(), "loadingModalBar").isEmpty());
        m_shell->root()->setCurrentLocId(Demo::blueRoom);
        m_shell->root()->subgStates()[Bam::SubgineryType::Coworking]->changeState(SubgineryState::MONOPOLY);
        QTRY_VERIFY(scene()->currentLocationId() == Demo::blueRoom && !scene()->animator()->running());
    }
    void cleanupTestCase()
    {
        if (!m_shell)
            return;
        m_shell->session()->releaseProject();
        QTRY_VERIFY(!m_shell->root()->project());
        m_shell.reset();
    }

    void bookFromTheBar()
    {
        Logic::Entities::MeetingRoomObject *blue = room();
        // The demo manager's first poll makes the room valid, with its meetings.
        QTRY_VERIFY(blue->isValid());
        QTRY_VERIFY(!blue->events().empty());
        const auto &palette = currentSkin()->coworking;
        QTRY_COMPARE(markFill(), palette.meetingRoomFree);
        QTRY_VERIFY(label() && label()->item());
        QTRY_VERIFY(label()->item()->property("contentVisible").toBool());
        QTRY_VERIFY(control()->opacity() > 0.99f);
        QTRY_VERIFY(markShows(palette.meetingRoomFree));

        // A tap on the mark: the room's bar with its meetings, on a time
        // line of the scheduler's clock with the zone named above it.
        QTest::mouseClick(window(), Qt::LeftButton, {}, pointOfMark());
        QTRY_VERIFY(shownBar("coworkingResModalBar"));
        ModalBar *bar = shownBar("coworkingResModalBar");
        QCOMPARE(inBar(bar, "caption")->property("text").toString(), QStringLiteral("Blue room"));
        QVERIFY(blue->scheduler());
        const QTimeZone zone = blue->scheduler()->timeZone();
        QCOMPARE(inBar(bar, "timeZone")->property("text").toString(), QString::fromLatin1(blue->timeZoneWindowsId()));
        const QDateTime now = bar->property("now").toDateTime();
        QVERIFY(qAbs(now.secsTo(blue->currentLocalDateTime())) < 60);
        QVERIFY(qAbs(inBar(bar, "nowMarker")->y() - lineY(bar, now, zone)) < 0.5);
        const std::vector<Logic::Entities::CoworkingEvent *> meetings = blue->events();
        for (const Logic::Entities::CoworkingEvent *meeting : meetings) {
            QQuickItem *booking = inBar(bar, "booking_" + meeting->uid());
            QVERIFY2(booking, qPrintable(meeting->subject()));
            QVERIFY(qAbs(booking->y() - lineY(bar, meeting->start(), zone)) < 0.5);
            const QString period = meeting->start().toTimeZone(zone).toString("hh:mm") + QChar(0x2013)
                                   + meeting->end().toTimeZone(zone).toString("hh:mm");
            QCOMPARE(TestSupport::findItem(booking, "bookingText")->property("text").toString(), period + "  " + meeting->subject());
        }
        QVERIFY(TestSupport::waitOpened(bar));
        QVERIFY(m_shell->saveScreenshot("coworking.png"));

        // Book now: the proposal from now, then "Book"; the user closes the
        // room's bar while Exchange works.
        const int arcsBefore = arcCount();
        QTRY_VERIFY(inBar(bar, "bookNowButton")->isEnabled());
        m_shell->click(inBar(bar, "bookNowButton"));
        QTRY_VERIFY(shownBar("addInfoModalBar"));
        ModalBar *add = shownBar("addInfoModalBar");
        QVERIFY(TestSupport::waitOpened(add));
        inBar(add, "subjectInput")->setProperty("text", "Walk-in");
        QElapsedTimer sinceBooked;
        sinceBooked.start();
        m_shell->click(inBar(add, "bookButton"));
        QTRY_VERIFY(blue->busy());
        QTRY_VERIFY(!shownBar("addInfoModalBar"));
        QPointer<ModalBar> closing(bar);
        bar->close();
        QTRY_VERIFY(!closing);
        // Read back from Exchange 5 s later: the mark shows busy on screen.
        const bool shownBusy =
            QTest::qWaitFor([&] { return markShows(palette.meetingRoomBusy); }, qMax<qint64>(0, 6000 - sinceBooked.elapsed()));
        QVERIFY2(shownBusy, qPrintable(QStringLiteral("not busy on screen %1 ms after booking").arg(sinceBooked.elapsed())));
        QCOMPARE(markFill(), palette.meetingRoomBusy);
        QVERIFY(!blue->busy());
        QTRY_VERIFY(arcCount() > arcsBefore);
        QVERIFY(m_shell->saveScreenshot("coworking_booked.png"));

        // The bar again, with the booking, which takes the time now.
        QTest::mouseClick(window(), Qt::LeftButton, {}, pointOfMark());
        QTRY_VERIFY(shownBar("coworkingResModalBar"));
        bar = shownBar("coworkingResModalBar");
        QVERIFY(TestSupport::waitOpened(bar));
        QVERIFY(!inBar(bar, "bookNowButton")->isEnabled());

        // Freed through its details: free again.
        Logic::Entities::CoworkingEvent *booked = nullptr;
        for (Logic::Entities::CoworkingEvent *meeting : blue->events()) {
            if (meeting->subject() == QLatin1String("Walk-in"))
                booked = meeting;
        }
        QVERIFY(booked);
        QQuickItem *booking = nullptr;
        QTRY_VERIFY((booking = inBar(bar, "booking_" + booked->uid())) && booking->height() > 0);
        // A tap while the bar still slides in may miss: tapped again, as a user would.
        QTRY_VERIFY_WITH_TIMEOUT(shownBar("showInfoModalBar") || (m_shell->click(booking), QTest::qWait(500), false),
                                 15000);
        ModalBar *details = shownBar("showInfoModalBar");
        QVERIFY(TestSupport::waitOpened(details));
        QTRY_VERIFY(inBar(details, "freeButton")->isVisible() && inBar(details, "freeButton")->isEnabled());
        m_shell->click(inBar(details, "freeButton"));
        QTRY_VERIFY(shownBar("confirmFreeMeetingModalBar"));
        QVERIFY(TestSupport::waitOpened(shownBar("confirmFreeMeetingModalBar")));
        m_shell->click(inBar(shownBar("confirmFreeMeetingModalBar"), "freeButton"));
        QTRY_COMPARE(markFill(), palette.meetingRoomFree);
        QTRY_VERIFY(!shownBar("showInfoModalBar"));
        QPointer<ModalBar> guard(bar);
        bar->close();
        QTRY_VERIFY(!guard);
        QTRY_VERIFY(markShows(palette.meetingRoomFree));
    }

    // A workplace of the coworking area: free, and its own bar on a tap.
    void workplaceOpensItsBar()
    {
        m_shell->root()->setCurrentLocId(Demo::coworking);
        QTRY_VERIFY(scene()->currentLocationId() == Demo::coworking && !scene()->animator()->running());
        MnemoControl *desk = control(Demo::desk1);
        QVERIFY(desk);
        auto *workplace = qobject_cast<Logic::Entities::WorkplaceObject *>(desk->equipment());
        QVERIFY(workplace);
        QTRY_VERIFY(workplace->isValid());
        QTRY_COMPARE(desk->part('S')->fill, currentSkin()->coworking.meetingRoomFree);
        QTest::mouseClick(window(), Qt::LeftButton, {}, pointOfMark(Demo::desk1));
        QTRY_VERIFY(shownBar("coworkingResModalBar"));
        ModalBar *bar = shownBar("coworkingResModalBar");
        QCOMPARE(bar->property("object").value<QObject *>(), static_cast<QObject *>(workplace));
        QCOMPARE(inBar(bar, "caption")->property("text").toString(), QStringLiteral("Desk 1"));
        QPointer<ModalBar> guard(bar);
        bar->close();
        QTRY_VERIFY(!guard);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestCoworkingWindow)
#include "tst_coworkingwindow.moc"
