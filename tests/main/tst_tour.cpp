// A tour of the demo on the built program, as a new user takes it with
// default settings: the guest logs in; every room with a subsystem tab has
// each tab tapped; one bar of each family opens from its equipment (the
// alarm group's with its PIN pad); the lamp bar's inspector opens with the
// demo's pin; the journal shows rows under each of its four filters, the
// alarms map under its default filter; a chart exports its history to a
// file. Every stop is kept as a screenshot beside the test (tour_*.png).
//
// A stop fails when its bar does not open, when a shown text reads as a
// placeholder ("String", "undefined", "NaN", "null", "[object", a language
// key the pack did not translate) or when the journal or the alarms map is
// empty; the tour fails when the program logged a critical line or a
// warning on the way.
#include "programscreen.h"

#include <QRegularExpression>

using namespace Quor::Ferlo;

namespace {

// The bar each family opens from: the equipment touched; or a word of the
// room's view to tap (a widget of the room's arrangement); or, with labels
// shown, the word of the equipment's label. Some markers show only while
// their subsystem is shown alone: its tab, in the location given.
struct BarStop
{
    const char *family;
    int device;
    const char *widget = nullptr;
    const char *alone = nullptr;
    int aloneAt = 0;
    const char *label = nullptr;
};

// The middle of a device's marker, where a touch finds it (the demo's
// models place the marker parts so).
QVector3D touchPoint(const DemoProject::Device &d)
{
    using DemoProject::Marker;
    switch (d.marker) {
    case Marker::Lamp: return QVector3D(float(d.x), float(d.y), float(DemoProject::lampMarkerTop));
    case Marker::Sensor: return QVector3D(float(d.x), float(d.y), 293);
    case Marker::Area: return QVector3D(float(d.x), float(d.y), 4);
    case Marker::Inline:
    case Marker::Riser: return QVector3D(float(d.x), float(d.y), 230);
    case Marker::Ceiling: return QVector3D(float(d.x), float(d.y), 280);
    case Marker::FloorMat: return QVector3D(float(d.x), float(d.y), 3);
    case Marker::Zone: return QVector3D(float(d.x), float(d.y), 3);
    case Marker::Window: return QVector3D(float(d.x), float(d.y + DemoProject::wallThickness / 2 + 3), 150);
    case Marker::NorthWindow: return QVector3D(float(d.x), float(d.y - DemoProject::wallThickness / 2 - 3), 150);
    case Marker::Camera: return QVector3D(float(d.x), float(d.y), 270);
    case Marker::Unit: return QVector3D(float(d.x), float(d.y), 80);
    case Marker::Meter: return QVector3D(float(d.x), float(d.y), 95);
    case Marker::Table: return QVector3D(float(d.x), float(d.y), 60);
    case Marker::Wallbox:
    default: return QVector3D(float(d.x), float(d.y), 148);
    }
}

// The office's temperature widget opens its climate chart; a heated floor
// or a regulator opens no bar (a tap switches, a hold opens a slider), a
// dashboard does.
// A meter opens its charts from its label; a meeting room shows only
// while the building's coworking is shown alone.
// In the order of their rooms, so that a room is shown once.
const BarStop barStops[] = {
    {"lighting", 211},
    {"camera", 216},
    {"doorphone", 217},
    {"climate", 231, "Temperature"},
    {"shading", 235},
    {"generics", 244},
    {"electricity", 263, nullptr, "Electricity", 508, "meter"},
    {"gas", 264, nullptr, "Gas", 508, "meter"},
    {"coworking", 251, nullptr, "Coworking", DemoProject::buildingId},
    {"air", 291},
};

// How long a tap or a key may take to show what it did and settle on a
// loaded machine; a step that shows nothing (a tap that landed nowhere)
// costs that long.
constexpr int stepMs = 10000;

// The tab titles of the subsystems, as the English pack names them.
const QStringList tabTitles = {"Lighting", "Access",   "Multiroom",  "Water",       "Climate", "Handling",
                               "Alarm",    "Mechanics", "Coworking", "Air",         "Shading", "Generics",
                               "Heating",  "Cooling",   "Electricity", "Gas"};

} // namespace

class TestTour : public QObject, private ProgramScreen
{
    Q_OBJECT

public:
    TestTour()
        : ProgramScreen(QStringLiteral("tour_"))
    {
    }

private:
    QSet<QString> m_keys;  // the language keys of the packs
    QStringList m_placeholders; // stop: text, for each placeholder read
    int m_shown = 0;       // where the floor or room shown stands: location id
    int m_stop = 0;
    int m_tabsVisited = 0;
    QString m_lastNotice; // the subsystem the last notice named

    QString stopName(const QString &name) { return QStringLiteral("%1_%2.png").arg(++m_stop, 2, 10, QChar('0')).arg(name); }

    // The band of a bar's title and buttons (the journal's filters, a chart's
    // export), right across the screen.
    QRect buttonBand() const
    {
        const QRect screen = geometry();
        return QRect(screen.left(), screen.top() + headerHeight, screen.width(), screen.height() / 3);
    }
    bool placeholder(const QString &text) const
    {
        static const QRegularExpression marker(QStringLiteral("^String$|undefined|NaN|null|\\[object"));
        return marker.match(text).hasMatch() || m_keys.contains(text);
    }
    // The texts read at a stop, each placeholder among them noted.
    void checkTexts(const QString &stop, const QVector<Word> &found)
    {
        for (const Word &word : found)
            if (placeholder(word.text))
                m_placeholders << stop + ": " + word.text;
    }
    // The shot kept, the whole screen read: the words.
    QVector<Word> look(const QString &stop, const QStringList &wanted = {})
    {
        const QString name = stopName(stop);
        const QImage image = settled(4000);
        image.save(keep(name));
        const QVector<Word> found = words(image, wanted);
        checkTexts(name, found);
        return found;
    }

    // The header's halves: the shown location's name on the left, the
    // journal's and the alarms map's links on the right.
    QRect headerLeft() const { return QRect(geometry().topLeft(), QSize(geometry().width() / 2, headerHeight)); }
    QRect headerRight() const { return headerLeft().translated(geometry().width() / 2, 0); }
    // The centre bar's workspace, where a bar's texts stand.
    QRect workspace() const
    {
        const QRect screen = geometry();
        return QRect(screen.width() / 6, screen.height() / 8, screen.width() * 2 / 3, screen.height() * 3 / 4);
    }
    // The longest run of the bars' workspace grey on a row of the middle
    // of the screen: a bar's frame or title strip is a long even run, which
    // the shaded scene does not make.
    int workspaceRun(const QImage &image) const
    {
        const QRect screen = geometry();
        int longest = 0;
        for (int y = screen.top() + screen.height() / 6; y < screen.bottom() - screen.height() / 6; y += 6) {
            int run = 0;
            for (int x = screen.left() + screen.width() / 8; x < screen.right() - screen.width() / 8; ++x) {
                run = onWorkspace(image.pixelColor(x, y)) ? run + 1 : 0;
                longest = qMax(longest, run);
            }
        }
        return longest;
    }
    // A bar's own field in area: the rows' long runs of the workspace grey
    // (the keys and texts on it cut shorter ones, the shaded scene makes
    // none), empty when there is none.
    QRect workspaceField(const QImage &image, const QRect &area) const
    {
        constexpr int longRun = 120;
        const QRect inside = area.intersected(image.rect());
        QRect field;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            int run = 0;
            for (int x = inside.left(); x <= inside.right() + 1; ++x) {
                if (x <= inside.right() && onWorkspace(image.pixelColor(x, y))) {
                    ++run;
                    continue;
                }
                if (run >= longRun)
                    field |= QRect(x - run, y, run, 1);
                run = 0;
            }
        }
        return field;
    }
    // The pixels of the bars' workspace grey, every fourth of each fourth row.
    int workspacePixels(const QImage &image) const
    {
        const QRect screen = geometry();
        int count = 0;
        for (int y = screen.top() + headerHeight; y < screen.bottom(); y += 4)
            for (int x = screen.left(); x < screen.right(); x += 4)
                count += onWorkspace(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }
    // A bar covers the scene: centred, or at a side (the air-handling
    // unit's), it adds a large even field of the workspace grey, which the
    // shaded scene does not make: a twentieth of the scene or more.
    bool covered(const QImage &before, const QImage &now) const
    {
        const QRect screen = geometry();
        const int sampled = (screen.width() / 4) * ((screen.height() - headerHeight) / 4);
        return barShown(now) || workspacePixels(now) - workspacePixels(before) > sampled / 20
               || workspaceRun(now) >= workspaceRun(before) + 300;
    }

    // The floor or room shown: from the building view, through the floor.
    bool show(int location, QString *report)
    {
        // Each stop closes what it opened: a location shown already stays.
        if (location == m_shown)
            return true;
        const DemoProject::Room *room = DemoProject::roomOf(location);
        const int floorId = room ? room->floor : location;
        const DemoProject::Floor *floor = DemoProject::floorOf(floorId);
        // Up as far as needed (each Escape closes the top bar or goes up a
        // location): from a room to its floor when the target is on it, to
        // the building otherwise; four times from where a failed stop left.
        const DemoProject::Room *shownRoom = DemoProject::roomOf(m_shown);
        int ups = 4;
        if (shownRoom)
            ups = shownRoom->floor == floorId && location != floorId ? 1 : 2;
        else if (DemoProject::floorOf(m_shown))
            ups = 1;
        else if (m_shown == DemoProject::buildingId)
            ups = 0;
        // Each Escape once the one before has taken the view up.
        for (int i = 0; i < ups; ++i)
            keySettled("Escape", stepMs);
        m_shown = shownRoom && ups == 1 ? shownRoom->floor : DemoProject::buildingId;
        if (location == DemoProject::buildingId)
            return true;
        if (!floor)
            return false;
        if (m_shown != floorId) {
            clickSettled(screenPoint(DemoProject::buildingId, floor->model,
                                     QVector3D(float(floor->outline.center().x()), float(floor->outline.top()), 150)),
                         stepMs);
            m_shown = floorId;
        }
        if (!room)
            return true;
        const QPoint at = screenPoint(floorId, floor->model, freeSpot(*room));
        if (at.isNull()) {
            *report = room->name + " is off the floor's view";
            return false;
        }
        // The header names the room once it is shown (a loaded machine may
        // drop the first tap while the floor still moves).
        const QString name = room->name.section(' ', 0, 0);
        QVector<Word> header;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QImage image = clickSettled(at, stepMs);
            header = wordsIn(image, headerLeft(), {name});
            if (wordOf(header, name)) {
                m_shown = location;
                return true;
            }
        }
        *report = "the header does not name " + room->name + ": " + textOf(header);
        m_shown = 0;
        return false;
    }
    // A point of a room's floor away from its equipment, where a tap opens
    // the room and touches nothing.
    static QVector3D freeSpot(const DemoProject::Room &room)
    {
        QPointF best = room.rect.center();
        double bestDistance = -1;
        for (int i = 1; i < 6; ++i) {
            for (int j = 1; j < 6; ++j) {
                const QPointF p(room.rect.left() + room.rect.width() * i / 6, room.rect.top() + room.rect.height() * j / 6);
                double nearest = 1e9;
                for (const DemoProject::Device &d : DemoProject::devices())
                    if (d.room == room.location)
                        nearest = qMin(nearest, QLineF(p, QPointF(d.x, d.y)).length());
                if (nearest > bestDistance) {
                    bestDistance = nearest;
                    best = p;
                }
            }
        }
        return QVector3D(float(best.x()), float(best.y()), 5);
    }

    // A pixel of a tab's face: its dark grey, or its blue while shown alone.
    static bool onFace(const QColor &c)
    {
        return qMax(c.red(), qMax(c.green(), c.blue())) < 110 || (c.blue() > 180 && c.red() < 110);
    }
    // The subsystem tabs at the window's edges (their faces, however narrow),
    // top to bottom, left then right.
    QVector<QPoint> tabs()
    {
        const QImage image = settled(3000);
        const QRect screen = geometry();
        QVector<QPoint> found;
        for (const int x : {screen.left() + 4, screen.right() - 4}) {
            int runStart = -1;
            for (int y = screen.top() + headerHeight + 2; y < screen.bottom() - 150; ++y) {
                const bool face = onFace(image.pixelColor(x, y));
                if (face && runStart < 0)
                    runStart = y;
                if (!face && runStart >= 0) {
                    if (y - runStart >= 20)
                        found << QPoint(x, (runStart + y) / 2);
                    runStart = -1;
                }
            }
        }
        return found;
    }
    // The row of a tab, as wide as a tab shown alone.
    QRect tabColumn(const QPoint &tab) const
    {
        const QRect screen = geometry();
        return QRect(tab.x() < screen.center().x() ? screen.left() : screen.right() - 420, tab.y() - 40, 420, 80);
    }
    // The title of a tab shown alone: the subsystem's name read on its row
    // among the words of its column.
    static QString tabTitle(const QVector<Word> &column, const QPoint &tab)
    {
        for (const Word &word : column)
            if (tabTitles.contains(bare(word.text)) && qAbs(word.centre().y() - tab.y()) < 30)
                return bare(word.text);
        return QString();
    }
    // A word without the marks OCR reads at its ends (the pill's edge as a quote).
    static QString bare(const QString &text)
    {
        static const QRegularExpression ends(QStringLiteral("^\\W+|\\W+$"));
        return QString(text).remove(ends);
    }

    // The subsystem the notice over the status bar names ("Lighting only").
    // A light text on its dark pill.
    QString toastTitle(const QImage &image)
    {
        const QRect screen = geometry();
        const QRect toast(screen.center().x() - 300, screen.bottom() - 160, 600, 130);
        for (const Word &word : inkedIn(image, toast, Ink::Bright))
            if (tabTitles.contains(bare(word.text)))
                return bare(word.text);
        return QString();
    }

    // Taps a tab to show its subsystem alone: the title the notice names
    // (looked for while it shows: it fades out within seconds) or else the
    // tab shown alone, its white title on its blue face (a tab that the
    // alarms panel covers is named by the notice only). The screen settled
    // after it in *shown, the tab's words in *column.
    QString tapTab(const QPoint &at, QImage *shown, QVector<Word> *column)
    {
        const QImage before = screen();
        click(at);
        QString title;
        QElapsedTimer timer;
        timer.start();
        // The notice of the tab before may still be fading out.
        while ((title.isEmpty() || title == m_lastNotice) && timer.elapsed() < 3000)
            title = toastTitle(screen());
        if (title == m_lastNotice)
            title.clear();
        m_lastNotice = title;
        *shown = settledAfter(before, stepMs);
        *column = inkedIn(*shown, tabColumn(at), Ink::Light);
        if (title.isEmpty())
            title = tabTitle(*column, at);
        // Alone, the tab's title is dark on its light blue face.
        if (title.isEmpty())
            title = tabTitle(inkedIn(*shown, tabColumn(at), Ink::Dark), at);
        return title;
    }

    // Taps the shown room's tabs until the one titled so is shown alone; its
    // place in *tab. The others are tapped back.
    bool showAlone(const QString &title, QPoint *tab)
    {
        for (const QPoint &at : tabs()) {
            QImage image;
            QVector<Word> column;
            if (tapTab(at, &image, &column) == title) {
                *tab = at;
                return true;
            }
            clickSettled(at, stepMs);
        }
        return false;
    }

    // The header's switch of the labels, whichever way it stands now.
    bool switchLabels(QString *report)
    {
        const QRect header(geometry().left(), geometry().top(), geometry().width(), headerHeight);
        const QVector<Word> found = wordsIn(settled(3000), header, {"labels"});
        const Word *labels = wordOf(found, "labels");
        if (!labels) {
            *report = "no labels switch in the header: " + textOf(found);
            return false;
        }
        clickSettled(labels->centre(), stepMs);
        return true;
    }

    // Taps the equipment, or else holds it, until a bar covers the scene
    // (kinds open theirs one way or the other); false when none came.
    bool holdOpens(const QPoint &at)
    {
        const QImage before = settled(3000);
        click(at);
        // A tap's bar comes within a second or so; a bar that comes later
        // still shows during the hold.
        if (QTest::qWaitFor([&] { return covered(before, screen()); }, 3000))
            return true;
        return holdUntil(at, [&](const QImage &image) { return covered(before, image); }, stepMs);
    }
    // Closes the top bar and waits until the scene shows again.
    void closeBar(const QImage &scene)
    {
        key("Escape");
        (void)QTest::qWaitFor([&] { return !covered(scene, screen()); }, 10000);
        settled(3000);
    }

private slots:
    void initTestCase()
    {
        QFile base(qEnvironmentVariable("PAVIK_SOURCE_DIR") + "/resources/Classic/Language/Base.qml");
        QVERIFY(base.open(QIODevice::ReadOnly));
        const QRegularExpression declared(QStringLiteral("property string (\\w+):"));
        for (auto it = declared.globalMatch(QString::fromUtf8(base.readAll())); it.hasNext();)
            m_keys.insert(it.next().captured(1));
        QVERIFY(m_keys.size() > 100);
        // Where the chart's export proposes to save: the save dialog opens
        // there only when the folder holds something.
        const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        QVERIFY(downloads.mkpath("."));
        QFile earlier(downloads.filePath("earlier download.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        QString failure;
        QVERIFY2(start(&failure), qPrintable(failure));
    }

    void cleanupTestCase() { stop(); }
    // After a failed stop the screen is where it stopped: the next goes up
    // from wherever that is.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_shown = 0;
    }

    // Default settings: the demo's user list; the guest logs in.
    void guestLogsIn()
    {
        const QVector<Word> found = waitForWords({"guest", "OK"}, 90000);
        const Word *guest = wordOf(found, "guest");
        const Word *ok = wordOf(found, "OK");
        QVERIFY2(guest && ok, qPrintable(textOf(found)));
        click(guest->centre());
        click(ok->centre());
        QVERIFY2(waitForOutput("project active: Demo building", 60000), output().right(2000).constData());
        // The header names the building once it is shown.
        QVERIFY2(wordOf(waitForWords({"Building"}, 60000, headerLeft()), "Building"), "the building is not shown");
        look("building");
        m_shown = DemoProject::buildingId;
    }

    // Every room: each subsystem tab tapped (shown alone), then tapped back.
    // The rooms that hold a subsystem group (the building's groups have
    // their stops below).
    void everyRoomsTabs_data()
    {
        QTest::addColumn<int>("location");
        for (const DemoProject::Room &room : DemoProject::rooms())
            if (std::any_of(DemoProject::groups().cbegin(), DemoProject::groups().cend(),
                            [&](const DemoProject::Group &group) { return group.location == room.location; }))
                QTest::newRow(qPrintable(room.name)) << room.location;
    }
    void everyRoomsTabs()
    {
        QFETCH(int, location);
        QStringList visited;
        QStringList untitled;
        for (const DemoProject::Room &room : DemoProject::rooms()) {
            if (room.location != location)
                continue;
            QString report;
            QVERIFY2(show(room.location, &report), qPrintable(report));
            const QVector<QPoint> shown = tabs();
            const auto groups = std::count_if(DemoProject::groups().cbegin(), DemoProject::groups().cend(),
                                              [&](const DemoProject::Group &group) { return group.location == location; });
            QVERIFY2(shown.size() == groups,
                     qPrintable(QString("%1 tabs for %2 groups of %3").arg(shown.size()).arg(groups).arg(room.name)));
            for (int i = 0; i < shown.size(); ++i) {
                QImage image;
                QVector<Word> column;
                const QString title = tapTab(shown[i], &image, &column);
                const QString stop = QString("tab_%1_%2").arg(room.name.section(' ', 0, 0),
                                                              title.isEmpty() ? QString::number(i) : title);
                const QString name = stopName(stop);
                image.save(keep(name));
                checkTexts(name, column);
                if (title.isEmpty())
                    untitled << stop;
                clickSettled(shown[i], stepMs);
                visited << stop;
            }
        }
        qInfo().noquote() << "tabs visited:" << visited.join(", ");
        m_tabsVisited += visited.size();
        // A title OCR cannot read is no fault of the program: the tab was
        // shown alone and its shot kept under its number.
        if (!untitled.isEmpty())
            qInfo().noquote() << "tabs whose title was not read:" << untitled.join(", ");
    }

    // One bar of each family, from its equipment.
    void barOfEachFamily_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < std::size(barStops); ++i)
            QTest::newRow(barStops[i].family) << int(i);
    }
    void barOfEachFamily()
    {
        QFETCH(int, index);
        QStringList unopened;
        for (const BarStop &stop : {barStops[index]}) {
            const DemoProject::Device *device = nullptr;
            for (const DemoProject::Device &d : DemoProject::devices())
                if (d.id == stop.device)
                    device = &d;
            QVERIFY(device);
            QString report;
            // The subsystem shown alone, and labels shown, until the stop ends.
            std::vector<std::function<void()>> undo;
            struct Undo
            {
                std::vector<std::function<void()>> &steps;
                ~Undo()
                {
                    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
                        (*step)();
                }
            } undoAtEnd{undo};
            if (stop.alone) {
                QVERIFY2(show(stop.aloneAt, &report), qPrintable(report));
                QPoint tab;
                QVERIFY2(showAlone(stop.alone, &tab), qPrintable(QString("no %1 tab").arg(stop.alone)));
                undo.push_back([this, stop, tab] {
                    QString ignored;
                    if (m_shown != stop.aloneAt && !show(stop.aloneAt, &ignored))
                        return;
                    clickSettled(tab, stepMs);
                });
            }
            if (!stop.alone || stop.aloneAt != device->room)
                QVERIFY2(show(device->room, &report), qPrintable(report));
            const DemoProject::Room *room = DemoProject::roomOf(device->room);
            QPoint at = screenPoint(device->room, DemoProject::floorOf(room->floor)->model, touchPoint(*device));
            if (stop.label) {
                QVERIFY2(!at.isNull(), qPrintable(device->name + " is off the room's view"));
                QVERIFY2(switchLabels(&report), qPrintable(report));
                undo.push_back([this] {
                    QString ignored;
                    switchLabels(&ignored);
                });
            }
            const QImage scene = settled(3000);
            if (stop.widget) {
                // The room's widgets stand in the corners of the view.
                const QVector<Word> corner = wordsIn(scene, geometry(), {stop.widget});
                const Word *widget = wordOf(corner, stop.widget);
                QVERIFY2(widget, qPrintable(QString("no %1 widget: %2").arg(stop.widget, textOf(corner))));
                at = widget->centre();
            }
            if (stop.label) {
                // The label's word nearest the marker (a label stands above
                // and right of its equipment).
                // Its caption: the equipment's colour on the label's dark face.
                const QVector<Word> found = inkedIn(scene, QRect(at.x() - 60, at.y() - 220, 560, 260), Ink::Coloured);
                const Word *nearest = nullptr;
                for (const Word &word : found)
                    if (word.text == stop.label
                        && (!nearest || (word.centre() - at).manhattanLength() < (nearest->centre() - at).manhattanLength()))
                        nearest = &word;
                QVERIFY2(nearest, qPrintable(QString("no label of %1: %2").arg(device->name, textOf(found))));
                at = nearest->centre();
            }
            // A loaded machine may miss the first try: the room is shown again.
            bool opened = !at.isNull() && holdOpens(at);
            if (!opened && !at.isNull() && !stop.label) {
                m_shown = 0;
                QVERIFY2(show(device->room, &report), qPrintable(report));
                opened = holdOpens(at);
            }
            if (!opened) {
                screen(stopName(QString("bar_%1_not_opened").arg(stop.family)));
                unopened << stop.family;
                continue;
            }
            const QString name = stopName(QString("bar_%1").arg(stop.family));
            const QImage image = settled(4000);
            image.save(keep(name));
            // One reading of the bar (the grey one): its texts for placeholders.
            const QVector<Word> found = wordsIn(image, workspace(), {}, false, QPoint(), 1);
            checkTexts(name, found);
            qInfo().noquote() << stop.family << "bar reads:" << textOf(found);
            closeBar(scene);
        }
        QVERIFY2(unopened.isEmpty(), qPrintable("bars not opened: " + unopened.join(", ")));
    }

    // The alarm group shown alone offers arming, which asks for the PIN.
    void alarmPinPad()
    {
        QString report;
        // The security group covers the building: its tab is the building's.
        QVERIFY2(show(DemoProject::buildingId, &report), qPrintable(report));
        QPoint alarm;
        const bool found = showAlone("Alarm", &alarm);
        screen(stopName("alarm_tab"));
        QVERIFY2(found, "no Alarm tab in the building's view");
        // The tab goes back beside the others whatever happens below.
        struct TabBack
        {
            TestTour *tour;
            QPoint tab;
            ~TabBack() { tour->clickSettled(tab, stepMs); }
        } back{this, alarm};
        // Arming or disarming (whichever the group's state offers) asks for
        // the PIN: the tab's buttons, dark texts on coloured faces.
        const QImage scene = settled(3000);
        const QRect row = tabColumn(alarm);
        QVector<Word> side = wordsIn(scene, row, {"Disarm"});
        const Word *arm = wordOf(side, "Disarm") ? wordOf(side, "Disarm") : wordOf(side, "Arm");
        QVERIFY2(arm, qPrintable(textOf(side)));
        click(arm->centre());
        // The pad shown whole: its grey field (a look taken while it fades
        // in has none yet).
        QImage image;
        QRect bar;
        const bool padShown = QTest::qWaitFor(
            [&] {
                image = settled(4000);
                bar = workspaceField(image, workspace());
                return covered(scene, image) && !bar.isEmpty();
            },
            20000);
        const QString name = stopName("alarm_pinpad");
        image.save(keep(name));
        QVERIFY2(padShown, "no PIN pad");
        // The keys: coloured digits in frames, on the bar's grey, read as
        // one block from the bar alone (the scene around it splits a
        // reading of the whole workspace into words the digits get lost in).
        const QVector<Word> shown = inkedIn(image, workspace(), Ink::Coloured);
        checkTexts(name, shown);
        const QVector<Word> pad = inkedIn(image, bar, Ink::Coloured, 6);
        QStringList digits;
        for (const Word &word : pad)
            for (const QChar c : word.text)
                if (c.isDigit() && !digits.contains(c))
                    digits << c;
        std::sort(digits.begin(), digits.end());
        QVERIFY2(digits.size() >= 8, qPrintable("the PIN pad reads: " + textOf(pad)));
        closeBar(scene);
    }

    // The lobby's RGB strip: its bar, its inspector after the demo's pin.
    void inspectorWithThePin()
    {
        QString report;
        QVERIFY2(show(504, &report), qPrintable(report));
        const QPoint strip = screenPoint(504, DemoProject::floors().at(0).model, lampTop(211));
        const QImage scene = settled(3000);
        const bool opened = holdOpens(strip);
        if (!opened)
            screen(stopName("inspector_no_bar"));
        QVERIFY2(opened, "no bar for the RGB strip");
        QVERIFY2(openInspector("RGB", "strip", stopName("inspector"), &report), qPrintable(report));
        checkTexts("inspector", words(screen()));
        // The inspector, then the bar.
        closeBar(scene);
        if (covered(scene, screen()))
            closeBar(scene);
    }

    // The journal's four filters each show rows; the alarms map shows rows
    // under its default filter.
    void journalAndAlarmsMap()
    {
        const QImage scene = settled(3000);
        const QVector<Word> header = wordsIn(scene, headerRight(), {"Journal"});
        const Word *journal = wordOf(header, "Journal");
        QVERIFY2(journal, qPrintable(textOf(header)));
        click(journal->centre());
        QVERIFY2(QTest::qWaitFor([&] { return covered(scene, screen()); }, 10000), "no journal");
        QStringList empty;
        // The filter buttons: light texts on their faces, on a row of their
        // own (read with the grid below, the row is lost): rows of the bar's
        // top read in turn until the first filter shows, then that one.
        const QRect band = buttonBand();
        QRect filterRow;
        QVector<Word> bar;
        for (int y = band.top(); y < band.bottom() && filterRow.isNull(); y += 40) {
            const QRect row(band.left(), y, band.width(), 64);
            bar = inkedIn(settled(3000), row, Ink::Light);
            if (wordOf(bar, "records"))
                filterRow = row;
        }
        QVERIFY2(!filterRow.isNull(), qPrintable("no filters on the journal: " + textOf(bar)));
        // "All records" is found by its second word; the journal opens on
        // it, so its tap changes nothing to wait for.
        for (const char *filter : {"records", "Commands", "Events", "Alarms"}) {
            bar = inkedIn(settled(3000), filterRow, Ink::Light);
            const Word *button = wordOf(bar, filter);
            QVERIFY2(button, qPrintable(QString("no %1 filter: %2").arg(filter, textOf(bar))));
            QImage image;
            if (qstrcmp(filter, "records") == 0) {
                click(button->centre());
                image = settled(3000);
            } else {
                image = clickSettled(button->centre(), stepMs);
            }
            const QString name = stopName(QString("journal_%1").arg(filter));
            image.save(keep(name));
            const QVector<Word> rows = wordsIn(image, workspace());
            checkTexts(name, rows);
            // The empty grid says that nothing matches.
            if (wordOf(rows, "matches"))
                empty << filter;
        }
        closeBar(scene);
        QVERIFY2(empty.isEmpty(), qPrintable("the journal is empty under: " + empty.join(", ")));

        const QVector<Word> again = wordsIn(settled(3000), headerRight(), {"Alarms"});
        const Word *alarms = wordOf(again, "Alarms");
        QVERIFY2(alarms, qPrintable(textOf(again)));
        click(alarms->centre());
        QVERIFY2(QTest::qWaitFor([&] { return covered(scene, screen()); }, 10000), "no alarms map");
        const QString name = stopName("alarms_map");
        const QImage image = settled(3000);
        image.save(keep(name));
        const QVector<Word> rows = wordsIn(image, workspace());
        checkTexts(name, rows);
        closeBar(scene);
        QVERIFY2(!wordOf(rows, "chosen"), "the alarms map is empty under its default filter");
    }

    // The lobby's lighting chart, exported to a file.
    void chartExport()
    {
        QString report;
        QVERIFY2(show(504, &report), qPrintable(report));
        QPoint lighting;
        QVERIFY2(showAlone("Lighting", &lighting), "no Lighting tab in the lobby");
        // Back beside the others, the tab has its chart button: a blue square
        // on its dark face.
        const QImage scene = clickSettled(lighting, stepMs);
        QPoint button;
        for (int x = lighting.x() + 4; x < lighting.x() + 400 && button.isNull(); ++x)
            if (colourDistance(scene.pixelColor(x, lighting.y()), QColor(0x2f, 0x62, 0xad)) <= 12)
                button = QPoint(x + 8, lighting.y());
        QVERIFY2(!button.isNull(), "no chart button on the lighting tab");
        click(button);
        QVERIFY2(QTest::qWaitFor([&] { return covered(scene, screen()); }, 10000), "no chart");
        const QString chartShot = stopName("chart");
        const QImage chartImage = settled(4000);
        chartImage.save(keep(chartShot));
        // The export button: a near-black text on its dark face.
        const QVector<Word> chart = inkedIn(chartImage, buttonBand(), Ink::Dark);
        checkTexts(chartShot, chart);
        checkTexts(chartShot, wordsIn(chartImage, workspace(), {}, false, QPoint(), 1));
        const Word *exportButton = wordOf(chart, "Export");
        QVERIFY2(exportButton, qPrintable(textOf(chart)));
        const QDir downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        click(exportButton->centre());
        // The save dialog proposes a file in the downloads: accepted as it is.
        QString dialog;
        const bool asked = QTest::qWaitFor(
            [&] {
                dialog = QString::fromLatin1(run("xdotool", {"search", "--onlyvisible", "--name", "\\.txt|[Ss]ave"}))
                             .split('\n', Qt::SkipEmptyParts)
                             .value(0);
                return !dialog.isEmpty();
            },
            40000);
        screen(stopName("chart_export"));
        QVERIFY2(asked, "no save dialog (the export had no data)");
        // Answered once it has the keyboard, which it takes as it shows.
        (void)QTest::qWaitFor(
            [&] { return QString::fromLatin1(run("xdotool", {"getwindowfocus"})).trimmed() == dialog; }, stepMs);
        key("Return");
        QStringList files;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         files = downloads.entryList({"ChartHistory*.txt"}, QDir::Files);
                         return !files.isEmpty();
                     },
                     15000),
                 "no exported file");
        QFile file(downloads.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        qInfo().noquote() << "exported" << files.first() << "begins:" << lines.mid(0, 3);
        QVERIFY2(lines.size() > 1 && !lines.first().trimmed().isEmpty(), "the exported file is empty");
        closeBar(scene);
    }

    // The program still runs; nothing read as a placeholder; the log holds
    // no critical line and no warning.
    void textsAndLogClean()
    {
        // Every finding at once: one does not hide another.
        QStringList findings;
        if (!ended().isEmpty())
            findings << "the program ended on the way: " + ended();
        if (m_tabsVisited < 10)
            findings << QString("%1 tabs visited").arg(m_tabsVisited);
        if (!m_placeholders.isEmpty())
            findings << "placeholders shown: " + m_placeholders.join("; ");
        QStringList bad;
        for (const QByteArray &line : output().split('\n'))
            if (line.startsWith("(CC)") || line.startsWith("(WW)") || line.startsWith("(FF)"))
                bad << QString::fromUtf8(line);
        if (!bad.isEmpty())
            findings << "the log of the tour:\n" + bad.join('\n');
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestTour)
#include "tst_tour.moc"
