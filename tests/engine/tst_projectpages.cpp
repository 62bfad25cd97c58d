// The "Project" preferences pages in a real window, driven by mouse and
// keyboard against a source keeper over temporary settings; the user-service
// page against a scripted service on loopback.
#include "qmlglobaltesting.h"

#include "logic/authdata.h"

#include "support/httpstub.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

using namespace Quor::Ferlo;
using Engine::QmlGlobal;
using TestSupport::HttpStub;
using TestSupport::SourcesFixture;

namespace {

// Text that does not parse yields an empty object rather than an error, so a typo in an expected
// literal shows up as a failed comparison against {}.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Whether the item and its ancestors are laid out (no polish pending).
bool settled(const QQuickItem *item)
{
    // The walk goes up to the root because a pending layout in an ancestor can still move this
    // item, and a click aimed at its old position would miss.
    for (; item; item = item->parentItem())
        if (QQuickTest::qIsPolishScheduled(item))
            return false;
    return true;
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // Accepting null lets click() pass on the result of a failed scope lookup; the miss is then
    // caught by its check on the target.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Depth first over the visual children, so when several items share a name the one met first
    // wins. Callers that need a particular one narrow the root, as click() does with its scope.
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Plays the user service for the logon and project loading steps. Paths are matched exactly,
// trailing slash included, and anything else gets a 404.
HttpStub::Response serviceReplies(const HttpStub::Request &request)
{
    if (request.path == "/auth/api/login/")
        return {200, R"({"token": "tok"})"};
    // Two projects of different kinds. The first carries a recognisable broker password so that
    // userService() can check that it does not end up in the project settings.
    if (request.path == "/auth/api/user/")
        return {200, R"({"displayName": "Operator", "id": 5, "projects": [
            {"project_id": 12, "name": "Office", "type": "tolvex", "connection_params":
                {"host": "10.0.0.2", "port": 1883, "webport": 80, "login": "op", "password": "broker-secret"}},
            {"project_id": 13, "name": "Shop", "type": "cloud", "connection_params": {"code": "123456789012"}}]})"};
    if (request.path == "/auth/api/info/")
        return {200, R"({"name": "Site service"})"};
    if (request.path == "/auth/get_perms/")
        return {200, R"({"constraints": []})"};
    return {404, "{}"};
}

} // namespace

// Each test calls open() once, with a lambda that seeds the settings when it needs a particular
// page, then works the page through click() and type() and compares what QmlGlobal holds
// afterwards. Items are located by objectName, so renaming one in the QML breaks the tests that
// use it. The accessors dereference the fixture and the view, so they are usable only after
// open().
class TestProjectPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<SourcesFixture> m_fixture;
    // Declared after the fixture so that it is destroyed first: the QML in the view refers to the
    // global object that the fixture owns.
    std::unique_ptr<QQuickView> m_view;

    QmlGlobal &global() { return *m_fixture->global; }
    QQuickItem *root() const { return m_view->rootObject(); }
    // Read afresh at each call, because switching tabs puts another page in this property.
    QQuickItem *page() const { return root()->property("currentPage").value<QQuickItem *>(); }

    // Builds a new fixture and view and returns true only once the window is exposed; QML errors
    // are printed and give false. The prepare function gets the settings to seed, for example
    // ProjectType, which decides the page shown first.
    bool open(const SourcesFixture::Prepare &prepare = {})
    {
        m_fixture = std::make_unique<SourcesFixture>(prepare);
        m_view = std::make_unique<QQuickView>();
        // Has to come before setSource(), since the bindings look up Global while the page is
        // being created.
        m_view->rootContext()->setContextProperty("Global", m_fixture->global.get());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(900, 700);
        // The QML is read from the source tree named by PAVIK_SOURCE_DIR, so that variable must be
        // set for the page to be found.
        m_view->setSource(QUrl::fromLocalFile(qEnvironmentVariable("PAVIK_SOURCE_DIR")
                                              + "/resources/Classic/Preferences/Project/ProjectSettingsPage.qml"));
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        // Input is sent to the window itself, so the test has to wait until it is really on
        // screen.
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = findItem(root(), name);
        if (!found)
            qWarning("no item %s", qPrintable(name));
        return found;
    }
    // Clicks the item of that name, within the item named scope when given.
    void click(const QString &name, const QString &scope = QString())
    {
        QQuickItem *target = scope.isEmpty() ? item(name) : findItem(item(scope), name);
        QVERIFY(target);
        QVERIFY2(target->isVisible(), qPrintable(name));
        // The position is computed only after layout has finished; taken earlier, it could belong
        // to a place the item is about to leave.
        QTRY_VERIFY(settled(target));
        // Scene coordinates are window coordinates here. An item 100 by 40 placed at (20, 30) is
        // clicked at (70, 50).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Replaces the content of a field by real key presses, so that the field's own input filtering
    // takes part. The named item exposes the element that takes the keys through its "input"
    // property.
    void type(const QString &field, const QString &text)
    {
        QQuickItem *input = item(field) ? item(field)->property("input").value<QQuickItem *>() : nullptr;
        QVERIFY(input);
        QTRY_VERIFY(settled(input));
        const QPointF centre = input->mapToScene(QPointF(input->width() / 2, input->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
        // Key events go to whichever item has the focus, so typing before it arrives would lose
        // characters or put them elsewhere.
        QTRY_VERIFY2(input->hasActiveFocus(), qPrintable(field));
        // Clears the old content, which makes a second type() on the same field replace the text
        // instead of adding to it.
        input->setProperty("text", QString());
        // Each character is sent as a Latin-1 key, so only text within that set can be typed this
        // way.
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }
    QString text(const QString &field) const { return item(field)->property("text").toString(); }
    int rows(const QString &list) const { return item(list)->property("count").toInt(); }

private slots:
    void cleanup()
    {
        // The view goes before the fixture, as its bindings still use the global object until it
        // is gone.
        m_view.reset();
        m_fixture.reset();
        // The chooser is static and outlives the fixture. The one set in files() captures a local
        // variable by reference, so it must not survive into the next test.
        QmlGlobal::setFileChooser({});
    }

    // The tab opens on the kind of the current source.
    void opensOnTheCurrentKind()
    {
        QVERIFY(open([](QSettings &s) { s.setValue("ProjectType", "cloud"); }));
        QCOMPARE(page()->objectName(), QString("CloudPage"));
        // With no key stored, the three groups joined together read as twelve zeros.
        QCOMPARE(text("group1") + text("group2") + text("group3"), QString("000000000000"));
        click("tab_embedded");
        QTRY_COMPARE(page()->objectName(), QString("EmbeddedPage"));
    }

    // The demo set is whatever "://Project1", 2, ... exist.
    void embedded()
    {
        QVERIFY(open());
        QCOMPARE(rows("embeddedList"), 2);
        QCOMPARE(item("embeddedList")->property("selected").toInt(), 0);
        click("row1");
        click("loadButton");
        // Rows count from 0 and the resources from 1, so row1 is Project2. The escaped slashes in
        // the literal are plain slashes once parsed.
        QCOMPARE(global().projectSettings(), json(R"({"type": "embedded", "path": ":\/\/Project2"})"));
    }

    void cloud()
    {
        QVERIFY(open([](QSettings &s) { s.setValue("ProjectType", "cloud"); }));
        type("group1", "1111");
        type("group2", "2222");
        type("group3", "33a3"); // the letter is not taken
        QCOMPARE(text("group3"), QString("333"));
        type("group3", "3333");
        // With this ticked, adding the key also loads it, which is why the project settings are
        // checked without a click on a load button.
        click("loadAfterCheck");
        click("addButton");
        QCOMPARE(global().cloudRecent().at(0).toObject().value("key").toString(), QString("111122223333"));
        QCOMPARE(global().projectSettings(), json(R"({"type": "cloud", "path": "111122223333"})"));

        QGuiApplication::clipboard()->setText("1234-5678-9012");
        // The button becomes active in response to the clipboard change, which may arrive later,
        // hence the wait.
        QTRY_VERIFY(item("pasteButton")->property("active").toBool());
        click("pasteButton");
        QCOMPARE(text("group1") + "-" + text("group2") + "-" + text("group3"), QString("1234-5678-9012"));
        // Only the middle group changes, so 1234-5678-9012 becomes 1234-0000-9012, and the copy is
        // expected without dashes.
        type("group2", "0000");
        click("copyButton");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString("123400009012"));

        click("row0");
        click("deleteButton");
        // One deletion empties the list because the pasted key was never added; the current key is
        // cleared along with its entry.
        QVERIFY(global().cloudRecent().isEmpty());
        QCOMPARE(global().currentCloudKey(), QString());
    }

    void files()
    {
        QVERIFY(open([](QSettings &s) { s.setValue("ProjectType", "file"); }));
        QString next = "/data/a.kpz";
        // The lambda reads next at the time of each call, so assigning to it scripts the answer of
        // the following dialog.
        QmlGlobal::setFileChooser([&](QDir *, const QString &) { return next; });
        click("addButton");
        QCOMPARE(rows("fileList"), 1);
        QCOMPARE(global().currentFileProject(), 0);
        click("loadButton");
        QCOMPARE(global().projectSettings(), json(R"({"type": "file", "path": "/data/a.kpz"})"));
        next = "/data/b.kpz";
        click("editButton");
        // Editing changes the entry in place: index 0 now holds the b file instead of the a file.
        QCOMPARE(global().filesRecent().at(0).toObject().value("path").toString(), next);
        next.clear(); // a cancelled dialog adds nothing
        click("addButton");
        QCOMPARE(rows("fileList"), 1);
        // Add then Load loads the file just added, not the current one.
        next = "/data/c.kpz";
        click("addButton");
        QCOMPARE(rows("fileList"), 2);
        // The new file is placed at the top and selected, so index 0 is the c file and the b file
        // has moved to index 1.
        QCOMPARE(item("fileList")->property("selected").toInt(), 0);
        click("loadButton");
        QCOMPARE(global().projectSettings(), json(R"({"type": "file", "path": "/data/c.kpz"})"));
        click("deleteButton");
        QCOMPARE(rows("fileList"), 1);
        click("row0");
        click("deleteButton");
        QCOMPARE(rows("fileList"), 0);
    }

    // A server whose password is asked for at every load; a refused password
    // (the session calls passError) is asked for again.
    void server()
    {
        QVERIFY(open([](QSettings &s) { s.setValue("ProjectType", "server"); }));
        QCOMPARE(page()->objectName(), QString("NeskServerPage"));
        click("addButton");
        type("ipField", "127.0.0.5");
        type("portField", "6000");
        type("nameField", "Lab");
        type("passField", "secret");
        click("checkPassCheck");
        click("loadAfterCheck");
        click("okButton");
        // The stored entry says hasPass false, since a password asked for at every load is not
        // saved with the server. The loaded project below says true, because the password just
        // typed is available to it.
        QCOMPARE(global().serversRecent().at(0).toObject(),
                 json(R"({"name": "Lab", "ip": "127.0.0.5", "port": 6000, "hasPass": false, "checkPass": true})"));
        QCOMPARE(global().projectSettings(),
                 json(R"({"type": "server", "ip": "127.0.0.5", "port": 6000, "hasPass": true, "checkPass": true})"));
        QCOMPARE(global().passwordFor(global().projectSettings()), QString("secret"));

        // Counts loads from here on, so the load made by the add dialog is not included.
        QSignalSpy loads(&global(), &QmlGlobal::projectSettingsChanged);
        // Calls the page's function directly, standing in for a session that was refused.
        QVERIFY(QMetaObject::invokeMethod(root()->findChild<QQuickItem *>("NeskServerPage"), "passError"));
        QVERIFY(item("passwordPrompt")->isVisible());
        type("passwordField", "again");
        click("passwordOkButton");
        QCOMPARE(loads.count(), 1);
        QCOMPARE(global().passwordFor(global().projectSettings()), QString("again"));
        QVERIFY(!item("passwordPrompt")->isVisible());
        // The retyped password serves the current project only; the options still hold none for
        // this address and port.
        QCOMPARE(m_fixture->options->serverPassword("127.0.0.5", 6000), QString());

        // Loading it again asks first.
        click("loadButton");
        // The count stays at 1 because the click only opens the prompt, and cancelling it leaves
        // the loaded project alone.
        QCOMPARE(loads.count(), 1);
        click("passwordCancelButton");
        QCOMPARE(loads.count(), 1);
    }

    void broker()
    {
        QVERIFY(open([](QSettings &s) { s.setValue("ProjectType", "broker"); }));
        click("addButton");
        type("hostField", "10.0.0.7");
        type("userField", "u");
        type("passField", "p");
        click("sslCheck");
        click("okButton");
        // The ports and the empty name were not typed: 1883 and 80 are what the dialog fills in by
        // itself.
        QCOMPARE(global().iotRecent().at(0).toObject(),
                 json(R"({"name": "", "host": "10.0.0.7", "port": 1883, "webport": 80, "user": "u", "hasPass": true, "ssl": true})"));
        click("row0");
        click("loadButton");
        QCOMPARE(global().projectType(), QString("broker"));
        QCOMPARE(global().passwordFor(global().projectSettings()), QString("p"));
        click("deleteButton");
        QVERIFY(global().iotRecent().isEmpty());
    }

    void userService()
    {
        HttpStub stub;
        QVERIFY(stub.start());
        stub.setHandler(serviceReplies);
        QVERIFY(open([](QSettings &s) { s.setValue("ProjectType", "auth"); }));
        QCOMPARE(page()->objectName(), QString("UserServicePage"));
        Logic::AuthData auth;
        // The page gets an object owned by the test, so the token can be read directly after
        // logging on and off.
        page()->setProperty("auth", QVariant::fromValue<QObject *>(&auth));

        type("urlField", stub.hostAndPort());
        click("addButton");
        QCOMPARE(global().authRecent().at(0).toObject().value("url").toString(), stub.hostAndPort());
        type("loginField", "operator");
        type("passwordField", "right");
        click("logOnButton");
        // Compared without waiting, so the logon must have been completed by the time the click
        // returns.
        QCOMPARE(auth.token(), QString("tok"));
        QTRY_VERIFY(item("projectList")->isVisible());
        QCOMPARE(rows("projectList"), 2);
        QCOMPARE(text("userName"), QString("Operator"));
        // The entry was added by address alone; its name comes from the service's info reply.
        QCOMPARE(global().authRecent().at(0).toObject().value("name").toString(), QString("Site service"));
        QCOMPARE(text("passwordField"), QString()); // the typed password does not stay on the page

        // The scope is needed because a bare row0 would match whichever list comes first in the
        // tree.
        click("row0", "projectList");
        click("loadButton");
        // Loading asks for the permissions first; 12 is the project_id of Office, the first row.
        QCOMPARE(stub.requests().constLast().requestLine, QByteArray("GET /auth/get_perms/??format=json&project=12 HTTP/1.1"));
        QCOMPARE(global().projectType(), QString("auth"));
        QCOMPARE(global().projectSettings().value("url").toString(), stub.hostAndPort());
        QCOMPARE(global().projectSettings().value("data").toObject().value("name").toString(), QString("Office"));
        QVERIFY(!QJsonDocument(global().projectSettings()).toJson().contains("broker-secret"));

        stub.setHandler([](const HttpStub::Request &) { return HttpStub::Response{404, "{}"}; });
        click("loadButton");
        QCOMPARE(text("message"), QString("ошибка, статус 203"));
        // Valid JSON, but an array where the permissions reply is an object, so it is reported as
        // a read error and not as a failed request.
        stub.setHandler([](const HttpStub::Request &) { return HttpStub::Response{200, "[]"}; });
        click("loadButton");
        QCOMPARE(text("message"), QString("ошибка чтения данных"));

        click("logOutButton");
        // Logging out also drops the loaded project, leaving the empty type, and the logon form
        // returns.
        QCOMPARE(global().projectSettings(), json(R"({"type": "empty"})"));
        QCOMPARE(auth.token(), QString());
        QTRY_VERIFY(item("logOnButton")->isVisible());
    }
};

#include "support/testmain.h"
// The moc include after this line is required because the Q_OBJECT class is defined in a source
// file and not in a header.
PAVIK_TEST_MAIN(TestProjectPages)
#include "tst_projectpages.moc"
