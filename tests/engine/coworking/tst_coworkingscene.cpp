// Meeting rooms and workplaces on the building scene: the colour of the
// booking at the current time and the mark of an invalid resource, read
// back without GL from the factory's controls.
#include "logic/entities/coworking/coworkingtesting.h"

#include "engine/controls/coworking/coworkingcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/coworking/coworkingrooms.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QLocale>
#include <QtTest>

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

} // namespace

Q_DECLARE_METATYPE(QVector<Booking>)

class TestCoworkingScene : public QObject
{
    Q_OBJECT

    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<QuorView> m_view;
    std::unique_ptr<RootUIControl> m_root;

    static const Logic::Skin &skin() { return *currentSkin(); }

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
    }
    void cleanupTestCase()
    {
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
        QTest::newRow("without room data") << QVector<Booking>{{-30, 30, "Busy", false, false}}
                                           << "meetingRoomUnknown";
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
        if (colour == "meetingRoomUnknown")
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Unknown free/busy status"));
        const auto &palette = skin().coworking;
        const QColor got = Controls::coworkingStatusColor(events, now, palette);
        const QMetaObject &meta = Logic::CoworkingSubgineryColors::staticMetaObject;
        const QMetaProperty named = meta.property(meta.indexOfProperty(qPrintable(colour)));
        QCOMPARE(got, named.readOnGadget(&palette).value<QColor>());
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
};

QTEST_MAIN(TestCoworkingScene)
#include "tst_coworkingscene.moc"
