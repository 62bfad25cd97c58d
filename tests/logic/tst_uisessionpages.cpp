// The session's pages in a real window: the outline of a running project and
// the DALI configuration page with its pin, on the demo project loaded by the
// UI session.
#include "uisessiontesting.h"

#include "engine/qmltypes.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/modeltesting.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace UiSessionTesting;

namespace {

// Milliseconds. It is only the upper bound for loading the project: the QTRY macro polls and goes
// on as soon as the status matches.
constexpr int longWait = 30000;

// Walks the visual tree through childItems() rather than the QObject tree, so delegates that a
// view parents only visually are found too. A parent comes before its children; a null root gives
// an empty list.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem *child : root->childItems())
        found += itemsNamed(child, name);
    return found;
}

// The first match in that walk, or null when no item has the name.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// What the program's image provider will serve: the resource file named by
// the path (its query, the skin's colouring, is not applied here).
class ResourceImages : public QQuickImageProvider
{
public:
    ResourceImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
    // Each id requested, query included, noted before the file is read, so a failed load counts as
    // well.
    QStringList asked;
    QImage requestImage(const QString &id, QSize *size, const QSize &requested) override
    {
        asked << id;
        // The query is cut off to get a file name: "a/b.png?c" reads resources/a/b.png.
        QImage image(qEnvironmentVariable("PAVIK_SOURCE_DIR") + "/resources/" + id.section('?', 0, 0));
        // The requested size is invalid when the QML Image sets no sourceSize; the picture then
        // keeps its own size.
        if (!image.isNull() && requested.isValid())
            image = image.scaled(requested);
        if (size)
            *size = image.size();
        // A file that cannot be read gives a null image, which QML reports as an error status;
        // daliPage's wait for Image.Ready would then fail.
        return image;
    }
};

// Pages come from the source tree, so PAVIK_SOURCE_DIR must be set for the tests.
QUrl page(const QString &path)
{
    return QUrl::fromLocalFile(qEnvironmentVariable("PAVIK_SOURCE_DIR") + "/resources/Classic/" + path);
}

} // namespace

// Qt Test runs initTestCase first, then the tests in the order declared, and cleanupTestCase last.
// Both tests share the one loaded session, while each opens a window of its own.
class TestUiSessionPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SessionFixture> m_fixture;
    // Set anew by each show() and valid only as long as the view that show() returned.
    ResourceImages *m_images = nullptr; // owned by the view's engine

    LKiroUISession *session() const { return m_fixture->session.get(); }

    // Gives null when the page has QML errors or its window is not exposed in time. The caller
    // must keep the result: destroying the view destroys the page's items and the image provider.
    std::unique_ptr<QQuickView> show(const QString &path)
    {
        auto view = std::make_unique<QQuickView>();
        // The context property and the image provider must be in place before setSource(), because
        // the page's bindings and image URLs are evaluated while it loads.
        view->rootContext()->setContextProperty("bamCfgManager", session()->bamCfg());
        m_images = new ResourceImages;
        view->engine()->addImageProvider("ferlo", m_images);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(900, 700);
        view->setSource(page(path));
        if (view->status() != QQuickView::Ready) {
            qWarning() << view->errors();
            return nullptr;
        }
        view->show();
        return QTest::qWaitForWindowExposed(view.get()) ? std::move(view) : nullptr;
    }

private slots:
    void initTestCase()
    {
        // The pages import the program's module (its text lookup).
        Quor::Ferlo::Engine::linkQmlModule();
        // The creators are replaced before the session starts, so that they are in place when the
        // project loads.
        Entities::EntityCreators::editGlobal(
            [](Entities::EntityCreators &creators) { creators = ModelTesting::allTestCreators(); });
        const QString path = m_dir.filePath("demo.kpz");
        QVERIFY(writeFile(path, demoWithUsers({})));
        m_fixture = std::make_unique<SessionFixture>();
        m_fixture->start({{"type", "file"}, {"path", path}});
        QTRY_COMPARE_WITH_TIMEOUT(session()->projectStatus(), ProjectStatus::Active, longWait);
    }

    // The fixture's destructor releases the project before it destroys the session.
    void cleanupTestCase() { m_fixture.reset(); }

    // Locations in tree order (children by id), each with its subgineries
    // and their engineries.
    void outline()
    {
        const QJsonObject outline = session()->outline();
        QCOMPARE(outline["title"].toString(), QStringLiteral("Demo building"));
        QStringList order;
        QJsonObject office;
        for (const QJsonValue &value : outline["locations"].toArray()) {
            const QJsonObject location = value.toObject();
            // Written as id:depth, so location 505 two levels below the root gives "505:2".
            order << QStringLiteral("%1:%2").arg(location["id"].toInt()).arg(location["depth"].toInt());
            if (location["id"].toInt() == 505)
                office = location;
        }
        // Each parent is followed by its whole subtree: 502 with 504 to 507 comes before its
        // sibling 503 with 508 to 512.
        QCOMPARE(order.join(' '), QStringLiteral("501:0 502:1 504:2 505:2 506:2 507:2 503:1 508:2 509:2 510:2 511:2 512:2"));
        QStringList climate;
        for (const QJsonValue &subginery : office["subgineries"].toArray()) {
            if (subginery["type"].toString() != "Climate")
                continue;
            // Checked for each Climate entry, so a second one with another id fails here; with
            // none, the list compared below stays empty.
            QCOMPARE(subginery["id"].toInt(), 406);
            for (const QJsonValue &enginery : subginery["engineries"].toArray())
                climate << QStringLiteral("%1 %2").arg(enginery["id"].toInt()).arg(enginery["type"].toString());
        }
        // The stove has no live object and is left out.
        QCOMPARE(climate, (QStringList{"231 TemperatureSensor", "232 Thermoregulator", "233 Fan", "234 HeatedFloor",
                                       "320 Thermoregulator", "1450 TemperatureSensor"}));

        const auto view = show("Common/ProjectOutline.qml");
        QVERIFY(view);
        view->rootObject()->setProperty("outline", outline);
        QCOMPARE(itemNamed(view->rootObject(), "outlineTitle")->property("text").toString(),
                 QStringLiteral("Demo building"));
        QQuickItem *list = itemNamed(view->rootObject(), "outlineLocations");
        // The same twelve locations as in the order above.
        QTRY_COMPARE(list->property("count").toInt(), 12);
        // The list creates its delegates as it is laid out, hence the wait; their number depends
        // on what fits the window, so one is enough.
        QTRY_VERIFY(!itemsNamed(view->rootObject(), "outlineEnginery").isEmpty());
    }

    // Locked until the project's pin is typed; then the DALI managers, one
    // of which a tap makes current.
    void daliPage()
    {
        const auto view = show("Preferences/DaliManagersPage.qml");
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        QVERIFY(!itemNamed(root, "daliManagers")->isVisible());
        // The pin item exposes its inner text field as "input"; the text is set on that field.
        QQuickItem *pin = itemNamed(root, "daliPin")->property("input").value<QQuickItem *>();
        QVERIFY(pin);
        // Must differ from the demo project's pin, or the refusal below would not occur.
        pin->setProperty("text", "0000");
        QVERIFY(QMetaObject::invokeMethod(root, "unlock"));
        QVERIFY(itemNamed(root, "daliPinRefused")->isVisible());
        QVERIFY(!session()->bamCfg()->logged());

        // Taken from the loaded project, so the test does not depend on the pin's value.
        pin->setProperty("text", session()->root()->projectPin());
        QVERIFY(QMetaObject::invokeMethod(root, "unlock"));
        QVERIFY(session()->bamCfg()->logged());
        QQuickItem *list = itemNamed(root, "daliManagers");
        QTRY_VERIFY(list->isVisible());
        QTRY_COMPARE(list->property("count").toInt(), 3); // the demo's DALI, Vantoro and Ostrel lines
        const QList<QQuickItem *> rows = itemsNamed(root, "daliManager");
        QVERIFY(!rows.isEmpty());
        // Each row's icon is a real image.
        const QList<QQuickItem *> icons = itemsNamed(root, "daliManagerIcon");
        QCOMPARE(icons.size(), 3);
        for (QQuickItem *icon : icons)
            QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
        // Counts the requests made since this page was shown: one for each row's icon, and no
        // others through this provider.
        QCOMPARE(m_images->asked.size(), 3);
        // Mouse events take window coordinates, so the row's middle is mapped to the scene: in a
        // 300 by 40 row that is (150, 20) plus the row's offset.
        const QPointF centre = rows.first()->mapToScene(QPointF(rows.first()->width() / 2, rows.first()->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        // The current manager is identified by its "idx" value, not by its row number.
        QTRY_COMPARE(session()->bamCfg()->managerIdx(),
                     session()->bamCfg()->getManagerInfoList().at(0)["idx"].toInt());
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          itemNamed(root, "daliLock")->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_VERIFY(!session()->bamCfg()->logged());
        // Locking also clears the choice made by the tap; -1 means that no manager is current.
        QCOMPARE(session()->bamCfg()->managerIdx(), -1);
    }
};

#include "support/testmain.h"
// The test class is declared in a .cpp file, so its moc output has to be included after it.
PAVIK_TEST_MAIN(TestUiSessionPages)
#include "tst_uisessionpages.moc"
