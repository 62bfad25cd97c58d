// Meeting rooms and workplaces on the building scene: the colour of the
// booking at the current time and the mark of an invalid resource, read
// back without GL from the factory's controls; when the mark shows; the
// booking bars in the program's QML driven as the user would (booking,
// details, freeing, a failure named to the user) over a scripted Exchange
// manager; and the room's booking clock label.
#include "logic/entities/coworking/coworkingtesting.h"
#include "engine/scenefixture.h"

#include "engine/controls/coworking/coworkingcontrols.h"
#include "engine/controls/coworking/coworkinglabelcontrol.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/coworking/coworkingrooms.h"
#include "logic/skin.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QLocale>
#include <QNetworkReply>
#include <QJSValue>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimeZone>
#include <QtTest>

#include <map>

#include <memory>

using namespace Quor::Ferlo::Engine;
using namespace CoworkingTesting;

namespace {

struct Booking
{
    int startMin; // from now
    int endMin;
    QString status;
    bool cancelled = false;
    bool withResourceData = true;
};

QString isoOf(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Scene layers of the test's own.
class CoworkingLayers : public QObject, public ISubgineryLayers
{
public:
    bool subgineryLayer(int kind, Layer *layer) const override
    {
        const auto found = layers.find(kind);
        if (found == layers.end())
            return false;
        *layer = found->second;
        return true;
    }
    std::map<int, Layer> layers;
};

// A meeting room on the scripted site with its control from the factory.
struct Room
{
    explicit Room(Site &site) : object(site.resource<MeetingRoomObject>())
    {
        control.reset(createMnemoControl(object.get()));
        if (!control)
            return;
        Bam::EnginerySurface surface;
        surface.Signature = 'S';
        control->loadParts({&surface});
        control->bindEquipment();
    }
    std::unique_ptr<MeetingRoomObject> object;
    std::unique_ptr<MnemoControl> control;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Booking>)

class TestCoworkingScene : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Mnemo> m_mnemo;
    QQuickItem *m_bars = nullptr;
    MnemoLabelsArea *m_area = nullptr;

    static const Logic::Skin &skin() { return *currentSkin(); }
    SubgineryState *coworkingState() const { return m_root->subgStates()[Bam::SubgineryType::Coworking]; }
    ModalBar *shownBar(const QString &name) const { return TestSupport::openBars(m_bars, name).value(0); }
    static QQuickItem *inBar(ModalBar *bar, const QString &name)
    {
        return bar ? TestSupport::findItem(bar, name) : nullptr;
    }
    // Closes every bar and waits until they are gone.
    void closeBars()
    {
        QList<QPointer<QQuickItem>> open;
        for (QQuickItem *item : m_bars->childItems()) {
            if (auto *bar = qobject_cast<ModalBar *>(item)) {
                open << bar;
                if (bar->isVisible())
                    bar->close();
            }
        }
        for (const QPointer<QQuickItem> &bar : qAsConst(open))
            QTRY_VERIFY(!bar);
    }
    // A meeting of the room now, polled in.
    static void bookedNow(Site &site, const QString &uid = QStringLiteral("now"))
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        site.poll(true, {}, {{uid, isoOf(now.addSecs(-600)), isoOf(now.addSecs(600))}});
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_options->setLanguage("en");
        m_view = std::make_unique<QuorView>();
        m_root = std::make_unique<RootUIControl>();
        QVERIFY(currentSkin());
        m_options->setLabelsOnAllLevels(true);
        m_mnemo = SceneFixture::makeSceneItem(QSizeF(800, 600), m_root.get());
        m_bars = new QQuickItem(m_mnemo.get());
        m_view->rootContext()->setContextProperty("dynBarsContainer", m_bars);
        m_view->rootContext()->setContextProperty("rootUI", m_root.get());
        m_area = new MnemoLabelsArea(m_mnemo.get());
        m_area->setSize(m_mnemo->size());
        QQmlEngine::setContextForObject(m_area, m_view->rootContext());
        static_cast<QQmlParserStatus *>(m_area)->classBegin();
        static_cast<QQmlParserStatus *>(m_area)->componentComplete();
    }
    void cleanup()
    {
        closeBars();
        for (SubgineryState *each : m_root->subgStates())
            each->reset();
    }
    void cleanupTestCase()
    {
        m_mnemo.reset();
        m_root.reset();
        m_view.reset();
    }

    void statusColour_data()
    {
        QTest::addColumn<QVector<Booking>>("bookings");
        QTest::addColumn<QString>("colour");
        QTest::newRow("none") << QVector<Booking>{} << "meetingRoomFree";
        QTest::newRow("past and future") << QVector<Booking>{{-60, -1, "Busy"}, {1, 60, "Busy"}} << "meetingRoomFree";
        QTest::newRow("starts now") << QVector<Booking>{{0, 30, "Busy"}} << "meetingRoomBusy";
        QTest::newRow("ends now") << QVector<Booking>{{-30, 0, "Tentative"}} << "meetingRoomTentative";
        QTest::newRow("cancelled skipped")
            << QVector<Booking>{{-30, 30, "Busy", true}, {-10, 10, "Tentative"}} << "meetingRoomTentative";
        QTest::newRow("first decides") << QVector<Booking>{{-30, 30, "Free"}, {-10, 10, "Busy"}} << "meetingRoomFree";
        QTest::newRow("oof") << QVector<Booking>{{-30, 30, "OOF"}} << "meetingRoomBusy";
        QTest::newRow("working elsewhere") << QVector<Booking>{{-30, 30, "WorkingElsewhere"}} << "meetingRoomBusy";
        QTest::newRow("no data") << QVector<Booking>{{-30, 30, "NoData"}} << "meetingRoomNoData";
        QTest::newRow("unknown text") << QVector<Booking>{{-30, 30, "Away"}} << "meetingRoomUnknown";
        QTest::newRow("another unknown text") << QVector<Booking>{{-30, 30, "Gone"}} << "meetingRoomUnknown";
        QTest::newRow("without room data") << QVector<Booking>{{-30, 30, "Busy", false, false}}
                                           << "meetingRoomNoData";
    }
    void statusColour()
    {
        QFETCH(QVector<Booking>, bookings);
        QFETCH(QString, colour);
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        std::vector<std::unique_ptr<CoworkingEvent>> owned;
        std::vector<CoworkingEvent *> events;
        for (const Booking &booking : bookings) {
            CoworkingEventData data;
            data.start = now.addSecs(booking.startMin * 60);
            data.end = now.addSecs(booking.endMin * 60);
            data.legacyFreeBusyStatus = booking.status;
            data.isCancelled = booking.cancelled;
            owned.push_back(std::make_unique<CoworkingEvent>(QString::number(owned.size()),
                                                             booking.withResourceData ? nullptr : &data,
                                                             booking.withResourceData ? &data : nullptr, nullptr));
            events.push_back(owned.back().get());
        }
        const auto &palette = skin().coworking;
        const QMetaObject &meta = Logic::CoworkingSubgineryColors::staticMetaObject;
        const QMetaProperty named = meta.property(meta.indexOfProperty(qPrintable(colour)));
        // Recoloured at every tick: a key no status knows is logged once.
        TestSupport::MessageCapture messages;
        const QColor expected = named.readOnGadget(&palette).value<QColor>();
        for (int tick = 0; tick < 3; ++tick)
            QCOMPARE(Controls::coworkingStatusColor(events, now, palette), expected);
        const QStringList critical = messages.texts(QtCriticalMsg);
        if (colour == "meetingRoomUnknown") {
            QCOMPARE(critical.size(), 1);
            QVERIFY2(critical.first().startsWith("Unknown free/busy status"), qPrintable(critical.first()));
        } else {
            QCOMPARE(critical, QStringList());
        }
    }

    void paletteColoursDiffer()
    {
        const auto &p = skin().coworking;
        const QSet<QRgb> distinct{p.meetingRoomFree.rgba(), p.meetingRoomTentative.rgba(), p.meetingRoomBusy.rgba(),
                                  p.meetingRoomNoData.rgba(), p.meetingRoomUnknown.rgba()};
        QCOMPARE(distinct.size(), 5);
    }

    void markFollowsTheResource()
    {
        Site site;
        auto room = site.resource<MeetingRoomObject>();
        std::unique_ptr<MnemoControl> control(createMnemoControl(room.get()));
        QVERIFY(control);
        QVERIFY(qobject_cast<Controls::CoworkingResControl *>(control.get()));
        Bam::EnginerySurface surface;
        surface.Signature = 'S';
        control->loadParts({&surface});
        control->bindEquipment();
        MnemoSurface *mark = control->part('S');
        QVERIFY(mark && !mark->lit);

        // Invalid: the edge fades in over every 1.5 s.
        const auto &lighting = skin().lighting;
        for (const qint64 clock : {0, 750, 1200}) {
            sceneClockMs = 3000 + clock;
            control->updateColors();
            QVERIFY(control->isChanged());
            QCOMPARE(mark->edge.rgb(), lighting.lightInvalid.rgb());
            QVERIFY(qAbs(mark->edge.alphaF() - clock / 1500.0) < 0.01);
            QCOMPARE(mark->fill, lighting.dimmingLightInvisible);
        }

        // A meeting now in the room's calendar: busy, and changed by the poll.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto iso = [](const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); };
        control->updateColors();
        site.poll(true, {}, {{"now", iso(now.addSecs(-600)), iso(now.addSecs(600))}});
        QVERIFY(control->isChanged());
        control->updateColors();
        QVERIFY(!control->isChanged());
        QCOMPARE(mark->fill, skin().coworking.meetingRoomBusy);
        QCOMPARE(mark->edge, skin().coworking.meetingRoomBusy);
        site.poll(true, {}, {});
        control->updateColors();
        QCOMPARE(mark->fill, skin().coworking.meetingRoomFree);
        control->unbindEquipment();
    }

    // The mark shows only while coworking is shown alone: none of it
    // collapsed or expanded, fading in on the way to alone, times the
    // layer's opacity.
    void visibleOnlyWhenAlone_data()
    {
        QTest::addColumn<float>("stateValue");
        QTest::addColumn<float>("layerOpacity");
        QTest::addColumn<float>("opacity");
        QTest::newRow("collapsed") << 0.0f << 1.0f << 0.0f;
        QTest::newRow("on the way to expanded") << 0.5f << 1.0f << 0.0f;
        QTest::newRow("expanded") << 1.0f << 1.0f << 0.0f;
        QTest::newRow("on the way to alone") << 1.5f << 1.0f << 0.5f;
        QTest::newRow("alone") << 2.0f << 1.0f << 1.0f;
        QTest::newRow("alone, layer half") << 2.0f << 0.5f << 0.5f;
    }
    void visibleOnlyWhenAlone()
    {
        QFETCH(float, stateValue);
        QFETCH(float, layerOpacity);
        QFETCH(float, opacity);
        Site site;
        Room room(site);
        QVERIFY(room.control);
        CoworkingLayers scene;
        QObject model(&scene);
        room.control->setParent(&model);
        // The test owns the control, not the model.
        const auto unparent = qScopeGuard([&room] { room.control->setParent(nullptr); });
        scene.layers[int(Bam::SubgineryType::Coworking)] = {stateValue, layerOpacity};
        room.control->updateOpacity();
        QCOMPARE(room.control->opacity(), opacity);
    }

    // A tap on an invalid room opens nothing; on a valid one the booking
    // bar with the room's name and bookings; the bar closes when the room
    // turns invalid.
    void tapOpensTheBookingBar()
    {
        Site site;
        Room room(site);
        room.control->tap('S');
        QVERIFY(m_bars->childItems().isEmpty());
        bookedNow(site);
        QVERIFY(room.object->isValid());
        room.control->tap('S');
        ModalBar *bar = shownBar("coworkingResModalBar");
        QVERIFY(bar);
        QCOMPARE(bar->property("object").value<QObject *>(), static_cast<QObject *>(room.object.get()));
        QCOMPARE(inBar(bar, "caption")->property("text").toString(), QStringLiteral("Blue room"));
        QCOMPARE(inBar(bar, "timeZone")->property("text").toString(), QStringLiteral("W. Europe Standard Time"));
        QQuickItem *booking = inBar(bar, "booking_now");
        QVERIFY(booking && booking->isVisible());
        QVERIFY(booking->height() > 0);
        // Taken now: no booking from now.
        QVERIFY(!inBar(bar, "bookNowButton")->isEnabled());
        QPointer<ModalBar> guard(bar);
        site.poll(false, {}, {});
        QTRY_VERIFY(!guard);
    }

    // The time line keeps the scheduler's clock, not the program's: with
    // the scheduler 14 hours ahead of UTC, the marker of now and a booking
    // sit at the scheduler's hours and the booking reads its times there;
    // a tap on free time proposes the scheduler's half hour, and the new
    // booking's bar shows it on that clock too.
    void timeLineOnTheSchedulersClock()
    {
        Site site;
        site.scheduler->zone = QTimeZone(QByteArrayLiteral("Pacific/Kiritimati"));
        const QTimeZone zone = site.scheduler->zone;
        Room room(site);
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
        const QDateTime end = start.addSecs(3600);
        site.poll(true, {}, {{"later", isoOf(start), isoOf(end)}});
        room.control->tap('S');
        ModalBar *bar = shownBar("coworkingResModalBar");
        QVERIFY(bar);
        const double hour = bar->property("hourHeight").toDouble();
        const QDateTime now = bar->property("now").toDateTime().toTimeZone(zone);
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60);
        const QDateTime midnight(now.date(), QTime(0, 0), zone);
        const auto yOf = [&](const QDateTime &t) { return midnight.msecsTo(t) / 3600000.0 * hour; };
        QVERIFY(qAbs(inBar(bar, "nowMarker")->y() - yOf(now)) < 0.5);
        QQuickItem *booking = inBar(bar, "booking_later");
        QVERIFY(booking);
        QVERIFY(qAbs(booking->y() - yOf(start)) < 0.5);
        QVERIFY(qAbs(booking->height() - hour) < 0.5);
        const QString period = start.toTimeZone(zone).toString("hh:mm") + QChar(0x2013)
                               + end.toTimeZone(zone).toString("hh:mm");
        QCOMPARE(TestSupport::findItem(booking, "bookingText")->property("text").toString(), period + "  Planning");

        // Half an hour and ten minutes before the booking: its half hour.
        const QDateTime tapped = start.addSecs(-40 * 60);
        QVariant proposed;
        QVERIFY(QMetaObject::invokeMethod(bar, "halfHourAt", Q_RETURN_ARG(QVariant, proposed),
                                          Q_ARG(QVariant, yOf(tapped))));
        const QDateTime half = proposed.toDateTime().toTimeZone(zone);
        const QTime on = tapped.toTimeZone(zone).time();
        QCOMPARE(half.time(), QTime(on.hour(), on.minute() < 30 ? 0 : 30));
        QCOMPARE(half.date(), tapped.toTimeZone(zone).date());

        QVERIFY(QMetaObject::invokeMethod(inBar(bar, "bookNowButton"), "clicked"));
        ModalBar *add = shownBar("addInfoModalBar");
        QVERIFY(add);
        const QDateTime from = add->property("start").toDateTime();
        QCOMPARE(inBar(add, "startText")->property("text").toString(), from.toTimeZone(zone).toString("hh:mm"));
    }

    // Booking from the bar: a free slot from now proposed in the new
    // booking's bar, its subject typed, "Book" hands it to the room, which
    // asks Exchange on a later pass; the bars take nothing while it works.
    void bookFromTheBar()
    {
        Site site;
        Room room(site);
        room.object->setFollowUpScale(0.01);
        site.poll(true, {}, {});
        room.control->tap('S');
        ModalBar *bar = shownBar("coworkingResModalBar");
        QVERIFY(bar);
        QQuickItem *bookNow = inBar(bar, "bookNowButton");
        QVERIFY(bookNow->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(bookNow, "clicked"));
        ModalBar *add = shownBar("addInfoModalBar");
        QVERIFY(add);
        const QDateTime start = add->property("start").toDateTime();
        const QDateTime end = add->property("end").toDateTime();
        QVERIFY(qAbs(start.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(start.secsTo(end), 30 * 60);
        QTRY_VERIFY(inBar(add, "organizerText")->property("text").toString().contains("booking@example.test"));
        inBar(add, "subjectInput")->setProperty("text", "Stand-up");
        QVERIFY(QMetaObject::invokeMethod(inBar(add, "bookButton"), "clicked"));
        QTRY_COMPARE(site.scheduler->calls.value(0), QStringLiteral("createMeeting room"));
        QVERIFY(room.object->busy());
        QVERIFY(!bookNow->isEnabled());
        QTRY_VERIFY(!room.object->busy());
        QVERIFY(bookNow->isEnabled());
    }

    // The details of a booking ask Exchange for its people; freeing it
    // asks first, then releases it and the booking leaves the bar.
    void detailsAndFreeing()
    {
        Site site;
        Room room(site);
        bookedNow(site);
        room.control->tap('S');
        ModalBar *bar = shownBar("coworkingResModalBar");
        QVERIFY(bar);
        QQuickItem *booking = inBar(bar, "booking_now");
        QVERIFY(booking);
        QVariantMap options;
        options.insert("object", QVariant::fromValue<QObject *>(room.object.get()));
        options.insert("event", QVariant::fromValue<QObject *>(room.object->events().front()));
        QVariant info;
        QVERIFY(QMetaObject::invokeMethod(bar, "openSub", Q_RETURN_ARG(QVariant, info),
                                          Q_ARG(QVariant, QStringLiteral("ShowInfoModalBar")), Q_ARG(QVariant, options)));
        ModalBar *details = shownBar("showInfoModalBar");
        QVERIFY(details);
        QTRY_VERIFY(site.scheduler->calls.contains("getItemAttendees"));
        // The account organized it: it may edit.
        QVERIFY(details->property("editable").toBool());
        QVERIFY(QMetaObject::invokeMethod(inBar(details, "freeButton"), "clicked"));
        ModalBar *confirm = shownBar("confirmFreeMeetingModalBar");
        QVERIFY(confirm);
        QVERIFY(inBar(confirm, "message")->property("text").toString().contains("Planning"));
        QVERIFY(QMetaObject::invokeMethod(inBar(confirm, "freeButton"), "clicked"));
        QTRY_VERIFY(site.scheduler->calls.contains("cancelCalendarItems"));
        QTRY_VERIFY(room.object->events().empty());
        // The booking went: its details close.
        QTRY_VERIFY(!shownBar("showInfoModalBar"));
        QVERIFY(!inBar(bar, "booking_now") || !inBar(bar, "booking_now")->isVisible());
    }

    // A failed booking names its cause to the user, after the booking bar
    // has gone with the room's validity.
    void failureIsNamed()
    {
        Site site;
        Room room(site);
        site.poll(true, {}, {});
        site.scheduler->errors["createMeeting"] = int(QNetworkReply::ConnectionRefusedError);
        room.control->tap('S');
        QPointer<ModalBar> bar = shownBar("coworkingResModalBar");
        QVERIFY(bar);
        emit room.object->addMeeting("x", QDateTime::currentDateTime(), QDateTime::currentDateTime().addSecs(600),
                                     false, {}, {});
        QTRY_VERIFY(shownBar("confirmModalBar"));
        const QString text = inBar(shownBar("confirmModalBar"), "message")->property("text").toString();
        QCOMPARE(text, Langpack::textOf("coworkingFailedAdd").arg("ConnectionRefusedError"));
        QVERIFY(text.contains("ConnectionRefusedError"));
        QTRY_VERIFY(!bar);
        QVERIFY(!room.object->isValid());
    }

    // The booking clock: only while coworking is shown alone, with the
    // room handed over while it is valid.
    void clockLabel()
    {
        Site site;
        Room room(site);
        auto label = std::make_unique<CoworkingLabelControl>(m_area, room.control.get());
        label->setPresented(true);
        label->updateLabel();
        QVERIFY(!label->item());
        coworkingState()->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QVERIFY(label->item());
        QVERIFY(TestSupport::findItem(label->item(), "bookingClock"));
        QVERIFY(!label->item()->property("contentVisible").toBool());
        QCOMPARE(label->item()->property("cwObject").value<QObject *>(), nullptr);
        bookedNow(site);
        QVERIFY(label->item()->property("contentVisible").toBool());
        QCOMPARE(label->item()->property("cwObject").value<QObject *>(), static_cast<QObject *>(room.object.get()));
        QCOMPARE(label->item()->property("currentDate").toDateTime().date(), QDate::currentDate());
        // The booking now is one arc, from now on.
        QVariant arcs;
        QVERIFY(QMetaObject::invokeMethod(label->item(), "arcs", Q_RETURN_ARG(QVariant, arcs)));
        const QJSValue list = arcs.value<QJSValue>();
        QCOMPARE(list.property("length").toInt(), 1);
        QCOMPARE(list.property(0).property("status").toString(), QStringLiteral("Busy"));
        site.poll(false, {}, {});
        QVERIFY(!label->item()->property("contentVisible").toBool());
        QCOMPARE(label->item()->property("cwObject").value<QObject *>(), nullptr);
        coworkingState()->setStateAndVisible(SubgineryState::EXPANDED, true);
        QVERIFY(!label->item());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestCoworkingScene)
#include "tst_coworkingscene.moc"
