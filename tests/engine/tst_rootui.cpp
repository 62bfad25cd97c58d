// The root UI control on the real main page (a window on the test display):
// the name rules and the files an archive may bring, option conversion,
// bars and their life, the away hold, screenshots of a bar in two skins,
// the preferences bar, the lever, the loading bar, the project's
// navigation and the subginery states, the network the QML engine may
// reach, and the meta-methods the QML pages and callers rely on.
#include "app/filelog.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/awayprocessor.h"
#include "engine/fadingcontrol.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/leverctrlbase.h"
#include "engine/modalbar.h"
#include "engine/quoraudio.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/swipehelper.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QPointF>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::Project;

namespace {

// A name without scheme or extension, which createBar() and createItem() turn into a resource URL
// by putting "qrc:/" before it and ".qml" after it, as the rows of names_data() show.
const char *const confirmBar = "Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar";

// The QFile closes when the function returns, so the text is on disk before the caller loads it. A
// failed QVERIFY here leaves only this helper: the failure is recorded, but the calling test runs
// on. Truncate lets several tests and data rows write the same path again.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QJsonObject vector3(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

// Builds one location as the project archive describes it. The path lists the ids from the root
// down to the location itself, and navigationBack() later climbs it. So location(5, {1, 2, 5}, 3)
// has the key "loc5", the name "L5", the parent 2 and the views "View 0" to "View 2", set at x =
// 0, 1 and 2 and aimed at the origin.
QJsonObject location(int id, const QVector<int> &path, int arrangements)
{
    QJsonArray navigations;
    for (int step : path)
        navigations.append(step);
    QJsonArray views;
    for (int i = 0; i < arrangements; ++i)
        views.append(QJsonObject{{"title", QString("View %1").arg(i)}, {"position", vector3(i, 0, 10)},
                                 {"center", vector3(0, 0, 0)}});
    return {{"id", id}, {"key", QString("loc%1").arg(id)}, {"name", QString("L%1").arg(id)},
            {"navigations", navigations}, {"arrangements", views}};
}

// A building (1) with a floor (2, one camera view) and on it a room (5,
// three views) and a hall (6); the home is the floor.
struct TestProject
{
    // Declared before the project, so it is destroyed after it: the project is built from this
    // root, and members go in reverse order.
    QSharedDataPointer<Bam::Root> root{new Bam::Root};
    std::unique_ptr<Project> project;

    TestProject()
    {
        TestSupport::MessageCapture quiet;
        root->readHeader(QJsonDocument(QJsonObject{
            {"header", QJsonObject{{"version", "QF08"},
                                   {"project", QJsonObject{{"id", 3}, {"name", "Test"}, {"title", "Test"},
                                                           {"cloudCode", "000000000000"}, {"rootLocationID", 1},
                                                           {"pin", "1"}}}}}}));
        root->readSection(QJsonDocument(QJsonObject{{"locations", QJsonArray{location(1, {1}, 0), location(2, {1, 2}, 1),
                                                                             location(5, {1, 2, 5}, 3),
                                                                             location(6, {1, 2, 6}, 0)}}}),
                          Bam::EntityType::Location);
        const Bam::ProjectIndex index(root, QString());
        project = std::make_unique<Project>(nullptr, *root);
        // The user's location (1) and the home (2) differ on purpose. A project shown with start
        // location -1 must open at 2, and a mix-up of the two would show as 1.
        project->setUserLocId(1);
        project->setHomeLocId(2);
        project->buildLocations(*root, index);
    }
};

// chooseFile() is a plain function with no state of its own, so the test hands it the path through
// this variable.
QString s_chosenPath;
// Takes the place of the save dialog, which would block an unattended run. It ignores its
// arguments and answers at once with the path set by the test.
QString chooseFile(QDir *, const QString &, const QString &)
{
    return s_chosenPath;
}

} // namespace

// One view, one main page and one root control serve the whole class, and Qt Test runs the slots
// in the order of declaration. What a test leaves behind, such as the skin, the current location,
// an away hold or an open bar, is what the next one starts from, so most tests put things back,
// and reordering them can change results.
class TestRootUI : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<QuorView> m_view;
    // Borrowed from the view in initTestCase(), never deleted here. It must not be used once
    // cleanupTestCase() has reset the view.
    RootUIControl *m_root = nullptr;

    // The item that becomes the parent of created bars. Tests count its children before and after
    // a failed creation to prove that no half-made bar stays in it.
    QQuickItem *container() const { return m_view->rootContext()->contextProperty("dynBarsContainer").value<QQuickItem *>(); }
    // Names starting with "mnemo:" are looked up in this folder, while createBarFromProject()
    // starts one level higher, at the session folder itself.
    QString resources() const { return sessionFolder().path() + "/resources"; }

    // Runs JavaScript in the main page's context.
    QVariant evaluate(const QString &script)
    {
        // The root control serves both as the source of the context and as the scope object, so a
        // script sees the ids and context properties the main page sees. After an error the result
        // is an invalid QVariant, which callers turn into 0 or a null object, and the logged text
        // tells why.
        QQmlExpression expression(QQmlEngine::contextForObject(m_root), m_root, script);
        const QVariant result = expression.evaluate();
        if (expression.hasError())
            qWarning().noquote() << expression.error().toString();
        return result;
    }

    // Reads one pixel in an item's own coordinates. The point goes to scene coordinates and then
    // to device pixels: with a ratio of 2, scene point (10, 20) is image pixel (20, 40). The
    // window is grabbed anew on each call, so a retrying comparison sees later frames.
    QColor pixelAt(QQuickItem *item, QPointF local)
    {
        const QPointF scene = item->mapToScene(local);
        const QImage image = m_view->window->grabWindow();
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(int(scene.x() * ratio), int(scene.y() * ratio));
    }

    // Creates and opens the bar from JavaScript, the way a page does, and waits until it has fully
    // opened. The text is pasted into a quoted script string, so it must hold no quotes or
    // backslashes. Returns null if the bar could not be created; a bar that does not open in time
    // is still returned, with a warning.
    ModalBar *openedConfirmBar(const QString &text)
    {
        auto *bar = qobject_cast<ModalBar *>(
            evaluate(QString("(function() { var b = rootUI.createBar(\"%1\", {text: \"%2\"}); b.open(); return b })()")
                         .arg(confirmBar, text))
                .value<QObject *>());
        if (bar) {
            // The spy is set after the script has already called open(). This works because the
            // confirm bar reports opened() from the event loop, at the end of its animation. A bar
            // that opened at once would run into the five seconds of waiting.
            QSignalSpy opened(bar, &ModalBar::opened);
            if (!opened.wait(5000))
                qWarning() << "bar did not open";
        }
        return bar;
    }

private slots:
    void initTestCase()
    {
        // The options and the session exist before the view, and both the ClientSettings property
        // and the language are set before main.qml is loaded, because the page's bindings are
        // evaluated during load().
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        // The starting point for screenshots(), whose first row expects that choosing "Default"
        // again announces no change.
        m_options->setSkin("Default");
        m_session = std::make_unique<System::SessionSettings>();
        m_view = std::make_unique<QuorView>();
        m_view->rootContext()->setContextProperty("ClientSettings", m_options.get());
        // The language is fixed to English because subgineryStates() compares the announced
        // messages word for word.
        m_view->langpack()->load("en", false);
        m_view->load(QUrl("qrc:/Classic/main.qml"));
        QVERIFY(m_view->window);
        m_root = m_view->rootControl();
        QVERIFY(m_root);
        QCOMPARE(RootUIControl::instance(), m_root);
        QCOMPARE(m_view->rootContext()->contextProperty("rootUI").value<QObject *>(), m_root);
        QVERIFY(container());
        // Later tests grab the window and send it mouse and key events, which needs a window that
        // is really on the display.
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));
        QCOMPARE(m_root->sessionDir(), sessionFolder().path());
        // The button's click sound is there from the start.
        QVERIFY(m_view->audio()->cue(QuorAudio::Touch));
    }

    void cleanupTestCase()
    {
        // The view goes first: its root context holds a bare pointer to the options as
        // ClientSettings, and a context property does not keep its object alive.
        m_view.reset();
        m_session.reset();
        m_options.reset();
    }

    // Which file a name loads, and what an archive's name may not reach.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("loaded"); // the file's URL, empty: nothing
        // A fragment to look for in the log, used only by rows that load nothing. The other rows
        // leave it empty.
        QTest::addColumn<QString>("logged");
        // Forward slashes, so that the path can be joined with "/resources/..." and compared with
        // a file URL on any platform.
        const QString session = QDir::fromNativeSeparators(sessionFolder().path());
        QTest::newRow("resource path") << "Classic/Common/Controls/RoundFadingButton"
                                       << "qrc:/Classic/Common/Controls/RoundFadingButton.qml" << "";
        QTest::newRow("whole URL") << "qrc:/Classic/Common/Controls/RoundFadingButton.qml"
                                   << "qrc:/Classic/Common/Controls/RoundFadingButton.qml" << "";
        QTest::newRow("archive file") << "mnemo:Mnemo2D/VideoWall"
                                      << QUrl::fromLocalFile(session + "/resources/Mnemo2D/VideoWall.qml").toString() << "";
        // The prefix is matched with its case. "Mnemo:" is no archive prefix, so the whole name,
        // colon included, becomes part of a resource path that does not exist.
        QTest::newRow("capital M is a resource path") << "Mnemo:Mnemo2D/VideoWall" << ""
                                                      << "qrc:/Mnemo:Mnemo2D/VideoWall.qml";
        // The next three rows name files that names() really creates. They fail because of where
        // the files lie, and the log must say "Refused" and not "not found".
        QTest::newRow("archive parent") << "mnemo:../Outside" << "" << "Refused to load ../Outside";
        QTest::newRow("archive absolute") << "mnemo:" + session + "/Outside" << "" << "Refused to load";
        QTest::newRow("archive link out") << "mnemo:Linked" << "" << "Refused to load Linked";
        // A name that is allowed but leads to no file fails as well. The log then shows the full
        // address that was tried, which tells the reader how the name was resolved.
        QTest::newRow("missing resource") << "Classic/Nothing" << "" << "qrc:/Classic/Nothing.qml";
        QTest::newRow("missing archive file") << "mnemo:Nothing" << "" << "/resources/Nothing.qml not found";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, loaded);
        QFETCH(QString, logged);
        const QByteArray item = "import QtQuick 2.15\nItem {}\n";
        writeFile(resources() + "/Mnemo2D/VideoWall.qml", item);
        // Lies beside the resources folder, not in it. As the file exists, the parent and absolute
        // rows cannot pass just because there is nothing to load.
        writeFile(sessionFolder().path() + "/Outside.qml", item);
        QTemporaryDir elsewhere;
        writeFile(elsewhere.path() + "/Linked.qml", item);
        // QFile::link() fails if the link name is taken, and this function runs once for each data
        // row. The link of the previous row points into a temporary folder that is gone by now. On
        // the first row there is nothing to remove, so the result is ignored.
        QFile::remove(resources() + "/Linked.qml");
        QVERIFY(QFile::link(elsewhere.path() + "/Linked.qml", resources() + "/Linked.qml"));

        TestSupport::MessageCapture capture;
        QQuickItem *created = m_root->createItem(name);
        if (loaded.isEmpty()) {
            QVERIFY(!created);
            // Some failures are logged as debug messages and others as warnings, so the fragment
            // may be in either. On a mismatch both lists are printed.
            QVERIFY2(capture.countContaining(QtDebugMsg, logged) + capture.countContaining(QtWarningMsg, logged) > 0,
                     qPrintable(capture.texts(QtDebugMsg).join('\n') + capture.texts(QtWarningMsg).join('\n')));
        } else {
            QVERIFY(created);
            // The base URL of the item's context is the address its component was loaded from, so
            // this checks the file chosen and not merely that some item came out.
            QCOMPARE(qmlContext(created)->baseUrl().toString(), loaded);
            // releaseItem() takes the address of the pointer, so it can also set the caller's
            // pointer to null, which the next check relies on.
            m_root->releaseItem(&created);
            QVERIFY(!created);
        }
    }

    void barsFromTheArchive()
    {
        // Placed directly in the session folder, because createBarFromProject() resolves names
        // from there. The second file lies in resources and is therefore named "resources/Inner".
        writeFile(sessionFolder().path() + "/ProjectBar.qml",
                  "import QtQuick 2.15\nimport Ferlo 1.0\nModalBar { property string label }\n");
        writeFile(resources() + "/Inner.qml", "import QtQuick 2.15\nimport Ferlo 1.0\nModalBar {}\n");
        std::unique_ptr<ModalBar> bar(m_root->createBarFromProject("ProjectBar", {{"label", "x"}}));
        QVERIFY(bar);
        QCOMPARE(bar->property("label").toString(), QString("x"));
        // Unchanged by the name rules: no "mnemo:" and no "qrc:" here.
        QVERIFY(m_root->createBarFromProject("resources/Inner"));
        TestSupport::MessageCapture capture;
        // One name climbs out of the session folder and the other is absolute. Each must give no
        // bar and one warning, hence the count of two below.
        QVERIFY(!m_root->createBarFromProject("../ProjectBar"));
        QVERIFY(!m_root->createBarFromProject("/etc/passwd"));
        QCOMPARE(capture.countContaining(QtWarningMsg, "Refused to load"), 2);
    }

    // Options become initial properties, converted to the property's type.
    void options()
    {
        // One property for each kind of conversion. The default of 7 for count lets the test see
        // later that a dropped option left the property alone.
        writeFile(resources() + "/Options.qml",
                  "import QtQuick 2.15\nItem { property real level; property var data; property int count: 7;"
                  " property string label }\n");
        QQuickItem *item = m_root->createItem("mnemo:Options", {{"level", 3}, {"label", 12}});
        QVERIFY(item);
        // The option was the integer 3, but the property is a real, so a double must be stored. In
        // the same way the number 12 arrives in the string property as "12".
        QCOMPARE(item->property("level").userType(), int(QMetaType::Double));
        QCOMPARE(item->property("level").toDouble(), 3.0);
        QCOMPARE(item->property("label").toString(), QString("12"));
        m_root->releaseItem(&item);

        // A script object for a var property arrives as a map.
        item = qobject_cast<QQuickItem *>(
            evaluate("rootUI.createItem(\"mnemo:Options\", {data: {a: 1, b: [1, 2]}})").value<QObject *>());
        QVERIFY(item);
        // A var property holding an object reads back as a script value.
        const QVariant data = item->property("data").value<QJSValue>().toVariant();
        QCOMPARE(data.userType(), int(QMetaType::QVariantMap));
        QCOMPARE(data.toMap().value("a").toInt(), 1);
        QCOMPARE(data.toMap().value("b").toList().size(), 2);
        // A parentless object returned from C++ to a script normally becomes the script engine's
        // to collect. The root control must claim it for C++, or the garbage collector could
        // delete the item before releaseItem() does.
        QCOMPARE(QQmlEngine::objectOwnership(item), QQmlEngine::CppOwnership);
        m_root->releaseItem(&item);

        // A registered container of gadgets for a var property arrives as a
        // list of its elements, which the page reads by property.
        qRegisterMetaType<std::vector<QPointF>>();
        item = m_root->createItem("mnemo:Options",
                                  {{"data", QVariant::fromValue(std::vector<QPointF>{{1, 2}, {3, 4}})}});
        QVERIFY(item);
        // The var property reads back as a script value, so the list is unpacked in two steps. The
        // second element must still be the point (3, 4), not a text or an opaque container.
        const QVariantList points = item->property("data").value<QJSValue>().toVariant().toList();
        QCOMPARE(points.size(), 2);
        QCOMPARE(points.value(1).toPointF(), QPointF(3, 4));
        m_root->releaseItem(&item);

        // A value that does not fit is dropped and reported.
        TestSupport::MessageCapture capture;
        // A point has no conversion to int. Only the option is lost: the item is still created,
        // and count keeps its declared 7.
        item = m_root->createItem("mnemo:Options", {{"count", QVariant::fromValue(QPointF(1, 2))}});
        QVERIFY(item);
        QCOMPARE(item->property("count").toInt(), 7);
        QCOMPARE(capture.countContaining(QtDebugMsg, "Option count dropped"), 1);
        m_root->releaseItem(&item);

        // An option that names no property: nothing is returned, the error logged.
        capture.clear();
        // Taken before the failing call. An unknown property name is treated more strictly than an
        // unfitting value: the whole creation fails, and the bar made so far must not stay in the
        // container.
        const int children = container()->childItems().size();
        QVERIFY(!m_root->createBar(confirmBar, {{"noSuchProperty", 1}}));
        QVERIFY(capture.countContaining(QtDebugMsg, "noSuchProperty") > 0);
        QCOMPARE(container()->childItems().size(), children);
    }

    void barsNeedABarRoot()
    {
        // The plain item puts itself into the bars' container while it is being created, so one
        // that was turned down but not deleted would show up in the child count.
        writeFile(resources() + "/Plain.qml", "import QtQuick 2.15\nItem { parent: dynBarsContainer }\n");
        writeFile(resources() + "/NotAnItem.qml", "import QtQml 2.15\nQtObject {}\n");
        const int children = container()->childItems().size();
        // createBar() accepts only a ModalBar as the root of the file, and createItem() only a
        // visual item, so the bare QtObject fails even there.
        QVERIFY(!m_root->createBar("mnemo:Plain"));
        QVERIFY(!m_root->createItem("mnemo:NotAnItem"));
        // The refused item went away with its place in the container.
        QCOMPARE(container()->childItems().size(), children);
        // Releasing a pointer that is already null must do nothing, so that callers need not check
        // first.
        QQuickItem *none = nullptr;
        m_root->releaseItem(&none);
    }

    // open, close, closed and destroyed in order; the away timer is held
    // while the bar is shown.
    void barLife()
    {
        ModalBar *bar = openedConfirmBar("Hello");
        QVERIFY(bar);
        QCOMPARE(bar->parentItem(), container());
        QVERIFY(bar->isVisible());
        QVERIFY(bar->hasActiveFocus());
        QVERIFY(m_view->awayProcessor->isLocked());

        // Turns null when the bar is really deleted, which lets the handlers below tell a living
        // bar from a dead one.
        QPointer<ModalBar> alive(bar);
        QStringList events;
        connect(bar, &ModalBar::beforeClose, this, [&] { events << "beforeClose"; });
        connect(bar, &ModalBar::closed, this, [&] { events << "closed"; });
        // This is ModalBar's own signal without arguments, which hides the one of QObject. The bar
        // sends it while it still exists, so the text must be "destroyed, still there". QObject's
        // signal would come after the guarded pointer had been cleared and give "gone".
        connect(bar, &ModalBar::destroyed, this, [&] { events << (alive ? "destroyed, still there" : "gone"); });
        QMetaObject::invokeMethod(bar, "close");
        // The hold ends with the call of close(), not with the end of the fade: the bar is still
        // there at this point.
        QVERIFY(!m_view->awayProcessor->isLocked());
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
        // The bar's own handler of closed() destroys it, before ours runs.
        QCOMPARE(events, (QStringList{"beforeClose", "destroyed, still there", "closed"}));
    }

    void barWithoutAwayHold()
    {
        // Declares nothing but a hidden bar, so open() and close() must do their work without any
        // animation to wait for.
        writeFile(resources() + "/Bare.qml", "import QtQuick 2.15\nimport Ferlo 1.0\nModalBar { visible: false }\n");
        std::unique_ptr<ModalBar> bar(m_root->createBar("mnemo:Bare"));
        QVERIFY(bar);
        // No animations declared: opening and closing still work.
        bar->setLockAwayProcessor(false);
        bar->open();
        QVERIFY(bar->isVisible());
        QVERIFY(!m_view->awayProcessor->isLocked());
        bar->close();
        QVERIFY(!m_view->awayProcessor->isLocked());
        // Changed between open and close: the hold taken stays taken.
        bar->setLockAwayProcessor(true);
        // This open() takes a hold because the flag is set. The flag is then cleared before
        // close(), which looks at its current value and gives nothing back, so the timer stays
        // locked.
        bar->open();
        bar->setLockAwayProcessor(false);
        bar->close();
        QVERIFY(m_view->awayProcessor->isLocked());
        // Gives back by hand the hold left over above. Otherwise the tests that follow would start
        // with a locked timer and their checks for an unlocked one would fail.
        m_view->awayProcessor->lock(false);
    }

    // A bar closed twice within its fade (a double click on its close
    // button, Escape twice) or opened twice gives back only its own hold: the
    // other open bar keeps the away timer held. A bar deleted while shown
    // gives its hold back.
    void holdOncePerShownPeriod()
    {
        writeFile(resources() + "/Bare.qml", "import QtQuick 2.15\nimport Ferlo 1.0\nModalBar { visible: false }\n");
        std::unique_ptr<ModalBar> other(m_root->createBar("mnemo:Bare"));
        QVERIFY(other);
        // Holds are counted. This bar takes the first and the confirm bar the second. The first
        // close() of the confirm bar brings two down to one, and its second close() must take
        // nothing, or the count would reach zero while this bar is still shown.
        other->open();
        ModalBar *bar = openedConfirmBar("Closed twice");
        QVERIFY(bar);
        QPointer<ModalBar> alive(bar);
        QMetaObject::invokeMethod(bar, "close");
        QMetaObject::invokeMethod(bar, "close");
        QVERIFY(m_view->awayProcessor->isLocked());
        // Checked again after the bar is gone, since the end of the fade and the deletion must not
        // give back the hold a further time.
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
        QVERIFY(m_view->awayProcessor->isLocked());
        other->close();
        QVERIFY(!m_view->awayProcessor->isLocked());

        // Opened twice, closed once: no hold left behind.
        bar = openedConfirmBar("Opened twice");
        QVERIFY(bar);
        alive = bar;
        // The bar is already open, so this call must not add a hold. If it did, the single close()
        // below would leave one behind.
        QMetaObject::invokeMethod(bar, "open");
        QMetaObject::invokeMethod(bar, "close");
        QVERIFY(!m_view->awayProcessor->isLocked());
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);

        other->open();
        QVERIFY(m_view->awayProcessor->isLocked());
        // Deletes the bar while it is shown, without close(). Its destructor has to return the
        // hold, as no other code would do it later.
        other.reset();
        QVERIFY(!m_view->awayProcessor->isLocked());
    }

    // A bar closes when the object it shows stops being valid, and opens
    // its switch target once closed.
    void barFollowsItsObject()
    {
        writeFile(resources() + "/Thing.qml", "import QtQml 2.15\nQtObject { property bool valid: true }\n");
        QObject *thing = nullptr;
        {
            // The component is needed only for creating the object, which lives on after it. The
            // object has no parent, so the test deletes it at the end.
            QQmlComponent component(m_view.get(), QUrl::fromLocalFile(resources() + "/Thing.qml"));
            thing = component.create();
        }
        QVERIFY(thing);
        ModalBar *next = m_root->createBar(confirmBar, {{"text", "next"}});
        ModalBar *bar = m_root->createBar(confirmBar, {{"object", QVariant::fromValue(thing)},
                                                       {"switchTarget", QVariant::fromValue<QObject *>(next)}});
        QVERIFY(bar && next);
        // Set before the first bar opens, so the opening of the next bar cannot be missed.
        QSignalSpy nextOpened(next, &ModalBar::opened);
        bar->open();
        QSignalSpy closed(bar, &ModalBar::closed);
        // Nobody calls close() here. The change of the property alone has to make the bar close
        // itself.
        thing->setProperty("valid", false);
        QVERIFY(closed.wait(5000));
        // wait() counts only signals that arrive from now on. That is enough because the next bar
        // starts to open when the first has closed, and reports opened() only after its own
        // animation.
        QVERIFY(nextOpened.wait(5000));
        next->close();
        QTRY_VERIFY(!m_view->awayProcessor->isLocked());
        // Deleted last, because the first bar was bound to it until it closed.
        delete thing;
    }

    // The workspace as drawn, in two skins.
    void screenshots_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QColor>("workspace");
        // The order of the rows matters: "Default" is already active when the first one runs, and
        // the second then makes a real change.
        QTest::newRow("Default") << "Default" << QColor("#232323");
        QTest::newRow("Pavik") << "Pavik" << QColor("#A0A0A0");
    }
    void screenshots()
    {
        QFETCH(QString, skin);
        QFETCH(QColor, workspace);
        // Connected before the skin is set, because the count is checked right after the call
        // without waiting.
        QSignalSpy skinChanged(m_view.get(), &QuorView::skinChanged);
        m_options->setSkin(skin);
        QCOMPARE(skinChanged.count(), skin == "Default" ? 0 : 1);
        QCOMPARE(currentSkin()->commonBar.centerModalBarWorkspace, workspace);

        ModalBar *bar = openedConfirmBar("Skin " + skin);
        QVERIFY(bar);
        auto *area = bar->findChild<QQuickItem *>("workspace");
        QVERIFY(area);
        // Samples a point near the left edge at half height: in a workspace of 400 by 200 that is
        // (20, 100). The comparison repeats, with a new grab each time, until the drawn colour
        // matches or the time runs out.
        QTRY_COMPARE(pixelAt(area, QPointF(area->width() * 0.05, area->height() * 0.5)), workspace);
        QPointer<ModalBar> alive(bar);
        // The bar has to be gone before the next row, or it would still lie in the window when
        // that row takes its picture.
        bar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    }

    void preferencesBar()
    {
        // The last row of screenshots() left "Pavik" active. Going back to "Default" makes the
        // choice below a real change of the setting.
        m_options->setSkin("Default");
        std::unique_ptr<ModalBar> bar(m_root->createPreferencesBar("skinSettings"));
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->property("currentPage").toString(), QString("skinSettings"));
        auto *page = bar->property("page").value<QQuickItem *>();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QString("SkinPage"));
        // The edition offers its one skin; choosing it sets the setting.
        QCOMPARE(page->property("entries").toList().size(), 1);
        // choose() is a function written in QML, so its argument has to be passed as a QVariant
        // when called through the meta-object.
        QVERIFY(QMetaObject::invokeMethod(page, "choose", Q_ARG(QVariant, QVariant("Pavik"))));
        QCOMPARE(m_options->skin(), QString("Pavik"));

        // Without a page name the bar opens on the project's settings.
        std::unique_ptr<ModalBar> project(m_root->createPreferencesBar());
        QCOMPARE(project->property("currentPage").toString(), QString("projectSettings"));
        QCOMPARE(project->property("page").value<QQuickItem *>()->objectName(), QString("ProjectSettingsPage"));
    }

    void lever()
    {
        LeverCtrlBase *lever = LeverCtrlBase::createLever("Classic/Common/Controls/AirOnOffTumbler", LeverCtrlBase::Off);
        QVERIFY(lever);
        QCOMPARE(lever->value(), LeverCtrlBase::Off);
        // A created lever has no place in the scene yet. It needs a visual parent before its
        // position means anything.
        lever->setParentItem(m_view->window->contentItem());
        LeverCtrlBase::open(lever, QPoint(300, 400));
        const qreal handle = lever->property("handleHeight").toReal();
        QCOMPARE(lever->x(), 300 - lever->width() / 2);
        // An Off lever has its handle at the bottom, and the handle's centre must lie under the
        // given point. With a height of 200 and a handle of 40, y is 400 - 200 + 20 = 220, and the
        // centre of the handle is at 220 + 200 - 20 = 400.
        QCOMPARE(lever->y(), 400 - lever->height() + handle / 2);

        QSignalSpy isOn(lever, &LeverCtrlBase::setIsOn);
        // Calls the QML function with a pointer position and returns its answer: 1 if this move
        // switched the lever on, -1 if it switched it off, 0 if nothing changed.
        const auto moved = [&](qreal y) {
            QVariant result;
            QMetaObject::invokeMethod(lever, "moved", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant(QPointF(300, y))));
            return result.toInt();
        };
        // The middle is no end, so the lever stays Off. Then the top switches it on, the same spot
        // again does nothing, and the bottom switches it off.
        QCOMPARE(moved(lever->y() + lever->height() / 2), 0);
        QCOMPARE(moved(lever->y() + handle / 2), 1);
        QCOMPARE(lever->value(), LeverCtrlBase::On);
        QCOMPARE(moved(lever->y() + handle / 2), 0);
        QCOMPARE(moved(lever->y() + lever->height() - handle / 2), -1);
        // Four moves, but only two changes of value, reported as true and then false.
        QCOMPARE(isOn.count(), 2);
        QCOMPARE(isOn.at(0).at(0).toBool(), true);
        QCOMPARE(isOn.at(1).at(0).toBool(), false);

        QSignalSpy valueChanged(lever, &LeverCtrlBase::valueChanged);
        // The last move already left the lever Off, so setting the same value must not be
        // announced.
        lever->setValue(LeverCtrlBase::Off);
        QCOMPARE(valueChanged.count(), 0);

        // Not a lever: nothing, and nothing left behind.
        QVERIFY(!LeverCtrlBase::createLever("Classic/Common/Controls/RoundFadingButton", 0));
        // releaseItem() needs the address of a QQuickItem pointer, and the address of a
        // LeverCtrlBase pointer does not convert to that. Only this copy is set to null, so the
        // lever variable must not be used afterwards.
        QQuickItem *item = lever;
        m_root->releaseItem(&item);
    }

    // "open" puts the handle under the point: at the top for On, at the
    // bottom for Off, in the middle for Undef; the first move past the other
    // end reports once.
    void leverPlacement_data()
    {
        QTest::addColumn<int>("value");
        // 0 is the top of the handle's travel and 1 the bottom. The travel is the lever's height
        // less one handle, since the centre stays half a handle away from either end.
        QTest::addColumn<qreal>("handleCentre"); // of the lever's height, handle heights aside
        // Whether a move to the top changes anything. It does not for a lever that is already On.
        QTest::addColumn<bool>("reports");
        QTest::newRow("on") << int(LeverCtrlBase::On) << 0.0 << false;
        QTest::newRow("off") << int(LeverCtrlBase::Off) << 1.0 << true;
        QTest::newRow("undefined") << int(LeverCtrlBase::Undef) << 0.5 << true;
    }
    void leverPlacement()
    {
        QFETCH(int, value);
        QFETCH(qreal, handleCentre);
        QFETCH(bool, reports);
        LeverCtrlBase *lever = LeverCtrlBase::createLever("Classic/Common/Controls/AirOnOffTumbler", value);
        QVERIFY(lever);
        lever->setParentItem(m_view->window->contentItem());
        LeverCtrlBase::open(lever, QPoint(200, 500));
        const qreal handle = lever->property("handleHeight").toReal();
        QCOMPARE(lever->x(), 200 - lever->width() / 2);
        // With a height of 200 and a handle of 40, an undefined lever opened at y = 500 has its
        // top at 400: 400 + 20 + 160 * 0.5 = 500. For Off the factor is 1 and the top lies at 320.
        QCOMPARE(lever->y() + handle / 2 + (lever->height() - handle) * handleCentre, 500.0);
        QSignalSpy isOn(lever, &LeverCtrlBase::setIsOn);
        // The same move twice, just below the upper edge. The first may switch the lever on and
        // report it, the second must stay silent.
        for (int i = 0; i < 2; ++i)
            QMetaObject::invokeMethod(lever, "moved", Q_ARG(QVariant, QVariant(QPointF(200, lever->y() + 1))));
        QCOMPARE(isOn.count(), reports ? 1 : 0);
        QCOMPARE(lever->value(), LeverCtrlBase::On);
        QQuickItem *item = lever;
        m_root->releaseItem(&item);
    }

    // A press on a lever shows the swipe arrows for its position and locks them.
    void leverArrows_data()
    {
        // The arrows show where the lever can still go: down from On, up from Off, both ways from
        // the undefined position.
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("on") << int(LeverCtrlBase::On) << false << true;
        QTest::newRow("off") << int(LeverCtrlBase::Off) << true << false;
        QTest::newRow("undefined") << int(LeverCtrlBase::Undef) << true << true;
    }
    void leverArrows()
    {
        QFETCH(int, value);
        QFETCH(bool, up);
        QFETCH(bool, down);
        SwipeHelper *swipe = SwipeHelper::instance();
        QVERIFY(swipe);
        // The helper is a single shared object, so it is hidden first and does not carry a visible
        // state over from the row before.
        swipe->setVisible(false);
        LeverCtrlBase *lever = LeverCtrlBase::createLever("Classic/Common/Controls/AirOnOffTumbler", value);
        QVERIFY(lever);
        lever->setParentItem(m_view->window->contentItem());
        lever->setPosition(QPointF(100, 100));
        auto *handle = lever->findChild<QQuickItem *>("handle");
        QTRY_VERIFY(handle->y() >= 0);
        // A real press sent through the window, aimed at the centre of the handle, so the event
        // takes the same way as a user's.
        QTest::mousePress(m_view->window.data(), Qt::LeftButton, {},
                          handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint());
        // isVisible() is also false for an item whose parent is hidden, so the helper has to be
        // shown before its arrows can be checked.
        swipe->setVisible(true);
        QCOMPARE(swipe->findChild<QQuickItem *>("upArrow")->isVisible(), up);
        QCOMPARE(swipe->findChild<QQuickItem *>("downArrow")->isVisible(), down);
        // Locked for the gesture.
        swipe->showUp(!up);
        // Both calls ask for the opposite of what is shown. As the press has locked the arrows,
        // neither may have an effect.
        swipe->showDown(!down);
        QCOMPARE(swipe->findChild<QQuickItem *>("upArrow")->isVisible(), up);
        QCOMPARE(swipe->findChild<QQuickItem *>("downArrow")->isVisible(), down);
        QTest::mouseRelease(m_view->window.data(), Qt::LeftButton);
        // Ends the gesture before the lever is deleted, so that the press of the next row can set
        // its own arrows.
        swipe->stopTracking();
        QQuickItem *item = lever;
        m_root->releaseItem(&item);
    }

    // The round button: a press stops any fade (and with showLP starts a
    // rising one), the child still gets it; a release fades the highlight out.
    // The fade runs on the test's clock, so that a busy machine, slow to
    // deliver the first step, does not find it already faded.
    void fadingPress()
    {
        auto *button = qobject_cast<FadingControl *>(m_root->createItem("Classic/Common/Controls/RoundFadingButton"));
        QVERIFY(button);
        qint64 now = 1000;
        // The clock reads the local variable by reference, so time passes only when the test adds
        // to it. The start value does not matter, as fades count from the moment they start.
        button->setClock([&now] { return now; });
        button->setParentItem(m_view->window->contentItem());
        button->setPosition(QPointF(50, 50));
        auto *area = button->findChild<QQuickItem *>("mouseArea");
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // clicked() is declared in QML and unknown to the C++ class, so the spy needs the signal's
        // name as text.
        QSignalSpy clicked(button, SIGNAL(clicked()));

        button->startFading(true);
        now += 250;
        // A rising fade gains 0.001 for each millisecond, so 250 ms give 0.25. The comparison
        // repeats because the value changes only when the event loop delivers a step.
        QTRY_COMPARE(button->decay(), 0.25f);
        QTest::mousePress(m_view->window.data(), Qt::LeftButton, {}, centre);
        // With showLP off the press puts the highlight out at once and starts no new fade. The
        // mouse area inside must still see the press, or the button could not be clicked.
        QCOMPARE(button->decay(), 0.0f);
        QVERIFY(!button->isFading());
        QVERIFY(area->property("pressed").toBool());
        QTest::mouseRelease(m_view->window.data(), Qt::LeftButton, {}, centre);
        QVERIFY(button->isFading());
        // The release starts a falling fade at 0.5. The clock stands still, so the value holds
        // however long the first step takes, and 250 ms later it is 0.5 - 0.25.
        QTRY_COMPARE(button->decay(), 0.5f);
        now += 250;
        QTRY_COMPARE(button->decay(), 0.25f);
        QCOMPARE(clicked.count(), 1);

        QSignalSpy showLP(button, &FadingControl::showLPChanged);
        button->setShowLP(true);
        // Setting the same value again must not be announced a second time.
        button->setShowLP(true);
        QCOMPARE(showLP.count(), 1);
        QTest::mousePress(m_view->window.data(), Qt::LeftButton, {}, centre);
        QVERIFY(button->isFading());
        // With showLP on, the press itself starts a rising fade, so 400 ms give 0.4 while the
        // button is still held down.
        now += 400;
        QTRY_COMPARE(button->decay(), 0.4f);
        QTest::mouseRelease(m_view->window.data(), Qt::LeftButton, {}, centre);
        // The clock refers to a local variable of this test. It is dropped before that variable
        // goes out of scope, so no late step can read it.
        button->setClock({});
        QQuickItem *item = button;
        m_root->releaseItem(&item);
    }

    // A fade on a clock of the test's own.
    void fadingClock()
    {
        FadingControl control;
        qint64 now = 1000;
        control.setClock([&now] { return now; });
        QSignalSpy changed(&control, &FadingControl::decayChanged);
        control.startFading(false);
        // The start itself leaves the decay at 0. The jump to 0.5 comes with the first step from
        // the event loop.
        QCOMPARE(control.decay(), 0.0f);
        QTRY_COMPARE(control.decay(), 0.5f);
        now += 250;
        QTRY_COMPARE(control.decay(), 0.25f);
        // 500 ms in all. The falling value has reached 0, but the fade itself lasts 1000 ms, so
        // isFading() stays true for the second half.
        now += 250;
        QTRY_COMPARE(control.decay(), 0.0f);
        now += 499; // 999 ms: still running, resting at 0
        // Gives the event loop time to deliver steps, so that a fade ending too early would be
        // noticed.
        QTest::qWait(50);
        QVERIFY(control.isFading());
        now += 1;
        QTRY_VERIFY(!control.isFading());
        QCOMPARE(control.decay(), 0.0f);

        // Reverse: rises to 0.5 and rests there.
        control.startFading(true);
        QTRY_VERIFY(control.isFading());
        // The same length as the falling fade, with the values the other way round: 0.1 at 100 ms,
        // 0.5 from 500 ms on, and the end at 1000 ms.
        now += 100;
        QTRY_COMPARE(control.decay(), 0.1f);
        now += 400;
        QTRY_COMPARE(control.decay(), 0.5f);
        now += 500;
        QTRY_VERIFY(!control.isFading());
        QCOMPARE(control.decay(), 0.5f);

        // A second start replaces the running fade: the decay drops to 0 and
        // the new fade counts from now.
        control.startFading(false);
        QCOMPARE(control.decay(), 0.0f);
        now += 400;
        control.startFading(false);
        // Shows which start counts. Measured from the first one, 400 ms ago, the value would be
        // 0.1; measured from the second it is 0.5.
        QTRY_COMPARE(control.decay(), 0.5f);
        now += 1000;
        QTRY_VERIFY(!control.isFading());
        control.setClock(nullptr);
    }

    void loadingBar()
    {
        ModalBar *bar = m_root->createBar("Classic/Common/Bars/ModalBars/Centered/LoadingModalBar");
        QVERIFY(bar);
        bar->open();
        // Both signals are declared in the bar's QML, so they are named as text and checked at run
        // time.
        QSignalSpy selected(bar, SIGNAL(passwordSelected(int, QString)));
        QSignalSpy cancelled(bar, SIGNAL(cancelLoading()));
        // The admin has a password, the guest none.
        QVERIFY(QMetaObject::invokeMethod(bar, "showAuth", Q_ARG(QVariant, QVariant(QStringList{"admin", "guest"})),
                                          Q_ARG(QVariant, QVariant(QVariantList({true, false})))));
        auto *list = bar->findChild<QQuickItem *>("loginList");
        // The two lists run side by side by index: entry 0 is "admin" with a password, entry 1 is
        // "guest" without. The index is also what passwordSelected() reports.
        QCOMPARE(list->property("count").toInt(), 2);
        auto *field = bar->findChild<QQuickItem *>("passwordField");
        QVERIFY(field->isVisible());
        // OK before anything was typed tries nothing and marks nothing wrong.
        auto *ok = bar->findChild<QQuickItem *>("passwordOkButton");
        QTest::mouseClick(m_view->window.data(), Qt::LeftButton, {},
                          ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        QCOMPARE(selected.count(), 0);
        QVERIFY(!bar->findChild<QQuickItem *>("wrongPassword")->isVisible());
        // A user without a password logs in without the field.
        bar->setProperty("selectedLogin", 1);
        QVERIFY(!field->isVisible());
        QTest::mouseClick(m_view->window.data(), Qt::LeftButton, {},
                          ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        QCOMPARE(selected.count(), 1);
        // Index 1 and an empty password. Taking the entry out empties the spy, so the later count
        // for the admin starts from zero again.
        QCOMPARE(selected.takeFirst(), (QVariantList{1, QString()}));
        bar->setProperty("selectedLogin", 0);
        auto *password = bar->findChild<QQuickItem *>("password");
        // Key events go to the item that has the focus, so typing must wait until the choice of a
        // user with a password has moved it to the input.
        QTRY_VERIFY(password->hasActiveFocus());
        for (const char key : QByteArray("s3cret"))
            QTest::keyClick(m_view->window.data(), key);
        // Return confirms the password just as the OK button does.
        QTest::keyClick(m_view->window.data(), Qt::Key_Return);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 0);
        QCOMPARE(selected.at(0).at(1).toString(), QString("s3cret"));
        // A refused try is marked until the user types again.
        QVERIFY(bar->setProperty("wrongPass", true));
        QVERIFY(bar->findChild<QQuickItem *>("wrongPassword")->isVisible());
        // A single typed character is enough to take the mark away, without another try.
        QTest::keyClick(m_view->window.data(), 'x');
        QVERIFY(!bar->findChild<QQuickItem *>("wrongPassword")->isVisible());
        // Marked as wrong once more, so that hideAuth() is called from that state and not from a
        // fresh one.
        QVERIFY(bar->setProperty("wrongPass", true));
        QVERIFY(QMetaObject::invokeMethod(bar, "hideAuth"));
        QVERIFY(bar->setProperty("canInterrupt", true));
        auto *cancel = bar->findChild<QQuickItem *>("cancelLoadingButton");
        // The cancel button appears only after canInterrupt is set, so the click waits for it.
        QTRY_VERIFY(cancel->isVisible());
        QTest::mouseClick(m_view->window.data(), Qt::LeftButton, {},
                          cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
        QCOMPARE(cancelled.count(), 1);
        QPointer<ModalBar> alive(bar);
        bar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    }

    void projectAndNavigation()
    {
        TestProject test;
        Project *project = test.project.get();
        // A value other than -1, so that the check below can see that showing a project clears the
        // chosen meeting room.
        m_session->setMeetingRoomSelected(4);
        QSignalSpy projectChanged(m_root, &RootUIControl::projectChanged);
        QSignalSpy locChanged(m_root, &RootUIControl::currentLocIdChanged);
        QSignalSpy arrChanged(m_root, &RootUIControl::currentArrChanged);
        QSignalSpy statesChanged(m_root, &RootUIControl::subgStatesChanged);

        // A start location of -1 means the project's home.
        m_view->showProject(project, -1);
        QCOMPARE(m_root->project(), project);
        QCOMPARE(m_root->currentLocId(), 2); // the home
        QCOMPARE(m_session->meetingRoomSelected(), -1);
        QCOMPARE(projectChanged.count(), 1);
        QCOMPARE(locChanged.count(), 1);
        // The subginery states are announced too, because a new project resets them. The
        // arrangement is not announced.
        QCOMPARE(statesChanged.count(), 1);
        QCOMPARE(arrChanged.count(), 0);
        QCOMPARE(m_view->rootContext()->contextProperty("currentProject").value<QObject *>(), project);
        QCOMPARE(currentLocationObject(), project->location(2));

        // One view: nothing to cycle.
        m_root->nextArrangement();
        QCOMPARE(arrChanged.count(), 0);

        // A known id: the location, then the arrangement, in that order.
        QStringList order;
        // Both handlers write into one list, which shows the order of the two signals. Two
        // separate spies could give only their counts.
        auto a = connect(m_root, &RootUIControl::currentLocIdChanged, this, [&] { order << "loc"; });
        auto b = connect(m_root, &RootUIControl::currentArrChanged, this, [&] { order << "arr"; });
        m_root->setCurrentLocId(5);
        QCOMPARE(order, (QStringList{"loc", "arr"}));
        // The handlers refer to a local list, so they are disconnected before the test ends and
        // later tests change the location again.
        disconnect(a);
        disconnect(b);
        QList<int> cycle{m_root->currentArr()};
        for (int i = 0; i < 3; ++i) {
            m_root->nextArrangement();
            cycle << m_root->currentArr();
        }
        // Location 5 has three views, 0 to 2. From the last one the next step leads back to 0.
        QCOMPARE(cycle, (QList<int>{0, 1, 2, 0}));
        // Moves to view 1, so that a wrong reset to 0 by the two calls below would be noticed.
        m_root->nextArrangement();
        locChanged.clear();
        arrChanged.clear();
        m_root->setCurrentLocId(5); // the current id: nothing, currentArr kept
        m_root->setCurrentLocId(99); // no such location
        QCOMPARE(locChanged.count() + arrChanged.count(), 0);
        QCOMPARE(m_root->currentArr(), 1);
        // Written as a property, the way QML assigns it. The new location starts at view 0,
        // although the old one was at 1.
        m_root->setProperty("currentLocId", 6);
        QCOMPARE(m_root->currentLocId(), 6);
        QCOMPARE(m_root->currentArr(), 0);

        // Up the tree, and no further than the root.
        m_root->navigationBack();
        // The path of location 6 is 1, 2, 6, so the steps back lead to 2 and then to 1. The root
        // has no parent, and a further step stays there.
        QCOMPARE(m_root->currentLocId(), 2);
        m_root->navigationBack();
        QCOMPARE(m_root->currentLocId(), 1);
        m_root->navigationBack();
        QCOMPARE(m_root->currentLocId(), 1);

        // A start location other than the home.
        m_root->setProject(project, 5);
        QCOMPARE(m_root->currentLocId(), 5);
        QCOMPARE(m_root->currentArr(), 0);

        // No project: the location stays, nothing moves.
        m_root->setProject(nullptr, -1);
        // The id is kept without a project, but there is no location object behind it. Navigation
        // and the change of view must cope with that.
        QCOMPARE(m_root->currentLocId(), 5);
        QVERIFY(!currentLocationObject());
        m_root->navigationBack();
        m_root->nextArrangement();
        QCOMPARE(m_root->currentLocId(), 5);
        // The view's context holds a bare pointer to the project as currentProject. It has to let
        // go before the test's project is destroyed.
        m_view->showProject(nullptr, -1);
    }

    // Making one subginery exclusive hides the others; every change is
    // announced in the user's language.
    void subgineryStates()
    {
        const SubgStatesVec states = m_root->subgStates();
        QCOMPARE(states.size(), 16);
        // QML indexes the list with the same enumerators as C++, so the position of a state must
        // match its kind.
        QCOMPARE(evaluate("rootUI.subgStates[SubgineryType.Air].subginery").toInt(), int(Bam::SubgineryType::Air));
        SubgineryState *lighting = states[Bam::SubgineryType::Lighting];
        SubgineryState *air = states[Bam::SubgineryType::Air];
        SubgineryState *water = states[Bam::SubgineryType::Water];
        // Collapsed beforehand to show that another kind's exclusive view, and the return from it,
        // leave this state alone.
        water->changeState(SubgineryState::COLLAPSED);
        air->changeState(SubgineryState::MONOPOLY);
        air->setLayer(SubgineryState::SensorsControl);

        // Set up only now, so the messages caused by the preparation above are not counted.
        QSignalSpy messages(m_root, &RootUIControl::showMessage);
        lighting->changeState(SubgineryState::MONOPOLY);
        // Only one kind can be exclusive at a time, so the previous one falls back to expanded.
        QCOMPARE(air->state(), SubgineryState::EXPANDED);
        // A kind's pages belong to its alone view: out of it, the default page.
        QCOMPARE(air->layer(), SubgineryState::DefaultLayer);
        QCOMPARE(water->state(), SubgineryState::COLLAPSED);
        for (SubgineryState *state : states)
            QCOMPARE(state->visible(), state == lighting);
        // Two states changed, lighting and air, but only the change the user asked for is
        // announced.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QString("Lighting only"));
        QCOMPARE(messages.at(0).at(1).value<QColor>(), QColor(Qt::white));
        // The message bar of the main page shows it.
        auto *text = m_view->window->findChild<QQuickItem *>("messageText");
        QCOMPARE(text->property("text").toString(), QString("Lighting only"));

        lighting->setLayer(SubgineryState::LightingAreas);
        lighting->changeState(SubgineryState::EXPANDED);
        QCOMPARE(lighting->layer(), SubgineryState::DefaultLayer);
        for (SubgineryState *state : states)
            QVERIFY(state->visible());
        // Being visible and being expanded are separate things: water can be seen again and is
        // still collapsed.
        QCOMPARE(water->state(), SubgineryState::COLLAPSED);
        QCOMPARE(messages.at(1).at(0).toString(), QString("Lighting"));
        water->changeState(SubgineryState::EXPANDED);
        QCOMPARE(messages.at(2).at(0).toString(), QString("Water"));

        // A new project resets every state.
        states[Bam::SubgineryType::Gas]->changeState(SubgineryState::MONOPOLY);
        states[Bam::SubgineryType::Gas]->setLayer(1);
        // The reset happens even when the new project is null.
        m_root->setProject(nullptr, -1);
        for (SubgineryState *state : states) {
            QCOMPARE(state->state(), SubgineryState::EXPANDED);
            QVERIFY(state->visible());
            QCOMPARE(state->layer(), 3);
        }
    }

    void placeholdersAndExport()
    {
        QCOMPARE(m_root->setScreenOrientation(1), QString("OOPS"));
        QTemporaryDir dir;
        s_chosenPath = dir.path() + "/chart.txt";
        // With a chooser set, the export asks this function for the path and opens no dialog.
        setSaveFileChooser(&chooseFile);
        // Despite its name the method writes the text to the chosen file, byte for byte as given.
        // It is called by name, as QML would, so its signature is checked too.
        QVERIFY(QMetaObject::invokeMethod(m_root, "sendMail", Q_ARG(QString, "a;b\n1;2"),
                                          Q_ARG(QDateTime, QDateTime::currentDateTime()),
                                          Q_ARG(QDateTime, QDateTime::currentDateTime())));
        // Restored at once, so that no later export is sent to a path in this test's temporary
        // folder.
        setSaveFileChooser(nullptr);
        QFile file(s_chosenPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a;b\n1;2"));
    }

    // QML reads local files and resources, never the network.
    void localNetworkOnly()
    {
        // A local server that records its requests. At the end it must have seen none, which
        // proves that the calls were stopped before the network and not answered with an error.
        TestSupport::HttpStub stub;
        QVERIFY(stub.start());
        QNetworkAccessManager *network = m_view->networkAccessManager();
        TestSupport::MessageCapture capture;
        std::unique_ptr<QNetworkReply> remote(network->get(QNetworkRequest(QUrl(stub.origin() + "/Bar.qml"))));
        // The request still yields a reply object, which reports its error later from the event
        // loop. This is why a spy set after get() does not miss the signal.
        QSignalSpy finished(remote.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(remote->error(), QNetworkReply::ContentAccessDenied);
        QVERIFY(capture.countContaining(QtWarningMsg, "QML may not read") > 0);

        std::unique_ptr<QNetworkReply> local(network->get(QNetworkRequest(QUrl("qrc:/Classic/main.qml"))));
        QSignalSpy localFinished(local.get(), &QNetworkReply::finished);
        QVERIFY(localFinished.wait(5000));
        QCOMPARE(local->error(), QNetworkReply::NoError);
        QVERIFY(local->readAll().contains("RootUIControl"));

        // A bar named by a remote URL is not created, and nothing was asked for.
        QVERIFY(!m_root->createItem("qrchttp://" + stub.hostAndPort() + "/Bar"));
        // Neither name may lead to a request: not the one that starts with the letters qrc and
        // goes on with a remote address, nor the plain remote URL.
        QVERIFY(!m_root->createItem(stub.origin() + "/Bar"));
        // Lets a connection that was started in spite of the rules reach the server before its
        // list is checked.
        QCoreApplication::processEvents();
        QVERIFY(stub.requests().isEmpty());
    }

    // The indices QML pages and callers rely on.
    void metaMethods_data()
    {
        QTest::addColumn<QString>("className");
        // Signatures in index order, signals before the other methods. A method with a default
        // argument takes a further entry without it, such as createBar(QString). An insertion in
        // the middle shifts the indices after it, so new methods belong at the end.
        QTest::addColumn<QStringList>("methods");
        QTest::newRow("RootUIControl")
            << "RootUIControl"
            << QStringList{"showMessage(QString,QColor)",
                           "subgStatesChanged(Quor::Ferlo::Engine::SubgStatesVec)",
                           "projectChanged()",
                           "currentLocIdChanged()",
                           "currentArrChanged()",
                           "stateChanged(Quor::Ferlo::Engine::SubgineryState*)",
                           "changeOrientation()",
                           "navigationBack()",
                           "nextArrangement()",
                           "setScreenOrientation(int)",
                           "sendMail(QString,QDateTime,QDateTime)",
                           "createBarFromProject(QString,QVariantMap)",
                           "createBarFromProject(QString)",
                           "createBar(QString,QVariantMap)",
                           "createBar(QString)",
                           "createItem(QString,QVariantMap)",
                           "createItem(QString)",
                           "releaseItem(QQuickItem**)",
                           "createPreferencesBar(QString)",
                           "createPreferencesBar()",
                           "sessionDir()",
                           // Ours, after the others: a window that outlives the bar asking for it.
                           "createWindow(QString)"};
        QTest::newRow("ModalBar") << "ModalBar"
                                  << QStringList{"beforeClose()", "opened()", "closed()", "destroyed()", "open()",
                                                 "close()", "destroyBar()", "setLockAwayProcessor(bool)"};
        QTest::newRow("FadingControl") << "FadingControl"
                                       << QStringList{"decayChanged()", "showLPChanged()", "startFading(bool)",
                                                      "startFading()"};
        QTest::newRow("LeverCtrlBase") << "LeverCtrlBase" << QStringList{"valueChanged()", "setIsOn(bool)"};
    }
    void metaMethods()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, methods);
        // A name that matches none of the first three falls through to LeverCtrlBase, so a row for
        // a further class needs its own branch here.
        const QMetaObject *meta = className == "RootUIControl"   ? &RootUIControl::staticMetaObject
                                  : className == "ModalBar"      ? &ModalBar::staticMetaObject
                                  : className == "FadingControl" ? &FadingControl::staticMetaObject
                                                                 : &LeverCtrlBase::staticMetaObject;
        QStringList found;
        // Starts at the class's own first method, so inherited ones from QQuickItem and QObject
        // are left out and the lists do not depend on the Qt version.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            found << QString::fromLatin1(meta->method(i).methodSignature());
        QCOMPARE(found, methods);
    }
};

#include "support/testmain.h"
// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object would not be linked.
PAVIK_TEST_MAIN(TestRootUI)
#include "tst_rootui.moc"
