// The tree control with its QML rows: clicks (expand, select, collapse the
// subtree, beside every item), selection by data, the layout's extents, and
// trees built from scan JSON with their captions.
#include "engine/ferloui.h"
#include "engine/qmltypes.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"

#include "support/messagecapture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo::Engine;

class TestTree : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FerloUI> m_ui;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<TreeControl> m_tree;

    TreeItem *item(const QString &caption, const QString &type = QString(), int id = 0)
    {
        TreeItem *created = m_tree->createItem(caption);
        if (created && !type.isEmpty())
            created->setData(QJsonObject{{"type", type}, {"id", id}});
        return created;
    }

    QStringList captions(const QList<TreeItem *> &items)
    {
        QStringList list;
        for (TreeItem *each : items)
            list << each->caption();
        return list;
    }

    // The point in the middle of an item's row, in the control's coordinates.
    QPointF rowOf(TreeItem *target) { return target->mapToItem(m_tree.get(), QPointF(target->width() / 2, target->height() / 2)); }

private slots:
    void initTestCase()
    {
        linkQmlModule();
        m_ui = std::make_unique<FerloUI>();
        m_ui->calculate(1920, 1080); // c 54, i 6
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->rootContext()->setContextProperty("ui", m_ui.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(600, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void init()
    {
        QQmlComponent component(m_engine.get());
        component.setData("import Ferlo 1.0\nTreeControl { width: 400 }", QUrl("qrc:/test.qml"));
        m_tree.reset(qobject_cast<TreeControl *>(component.create()));
        QVERIFY2(m_tree, qPrintable(component.errorString()));
        m_tree->setParentItem(m_window->contentItem());
    }

    void cleanup() { m_tree.reset(); }

    void clicks()
    {
        TreeItem *server = item("server");
        TreeItem *manager = item("manager");
        TreeItem *device = item("device");
        TreeItem *other = item("other");
        QVERIFY(server && manager && device && other);
        QVERIFY(server->collapsed() && server->isLeaf() && !server->selected());
        QSignalSpy leaf(server, &TreeItem::isLeafChanged);
        server->addChild(manager);
        manager->addChild(device);
        QCOMPARE(leaf.count(), 1);
        QVERIFY(!server->isLeaf());
        m_tree->addItem(server);
        m_tree->addItem(other);
        QCOMPARE(captions(m_tree->topItems()), QStringList({"server", "other"}));
        // Collapsed rows: one cell each plus the gap.
        QCOMPARE(server->extent(), 60);
        QCOMPARE(other->y(), 60.0);
        QCOMPARE(m_tree->height(), 120.0);

        QSignalSpy selected(m_tree.get(), &TreeControl::itemSelected);
        QCOMPARE(m_tree->clicked(10, 20), server);
        QVERIFY(!server->collapsed());
        QVERIFY(server->selected());
        QCOMPARE(m_tree->current(), server);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(m_tree->height(), 180.0);
        QCOMPARE(other->y(), 120.0);

        // Down to the device, then a click on the server collapses it all.
        QCOMPARE(m_tree->clicked(rowOf(manager).x(), rowOf(manager).y()), manager);
        QVERIFY(!manager->collapsed());
        QCOMPARE(m_tree->height(), 240.0);
        QCOMPARE(m_tree->clicked(rowOf(device).x(), rowOf(device).y()), device);
        QVERIFY(device->selected() && !manager->selected());
        QCOMPARE(m_tree->clicked(10, 20), server);
        QVERIFY(server->collapsed());
        QVERIFY(manager->collapsed());
        QCOMPARE(m_tree->current(), server);
        QCOMPARE(m_tree->height(), 120.0);

        // The leaf: current, nothing else changes.
        QCOMPARE(m_tree->clicked(10, 80), other);
        QVERIFY(other->collapsed());
        QCOMPARE(m_tree->height(), 120.0);

        // Beside every item: no current item.
        selected.clear();
        QCOMPARE(m_tree->clicked(10, 500), nullptr);
        QVERIFY(!m_tree->current());
        QVERIFY(!other->selected());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<TreeItem *>(), nullptr);

        // Writing current again notifies again.
        m_tree->setCurrent(other);
        m_tree->setCurrent(other);
        QCOMPARE(selected.count(), 3);
        m_tree->select(other);
        QCOMPARE(selected.count(), 3);
    }

    void selectByData()
    {
        TreeItem *project = item("project", "project", 1);
        TreeItem *server = item("server", "server", 2);
        TreeItem *manager = item("manager", "manager", 5);
        TreeItem *sibling = item("other manager", "manager", 6);
        TreeItem *untyped = item("untyped");
        project->addChild(server);
        server->addChild(sibling);
        server->addChild(manager);
        m_tree->addItem(untyped);
        m_tree->addItem(project);
        const qreal collapsedHeight = m_tree->height();

        QSignalSpy selected(m_tree.get(), &TreeControl::itemSelected);
        m_tree->selectByData("manager", 5);
        QCOMPARE(m_tree->current(), manager);
        QVERIFY(!project->collapsed() && !server->collapsed());
        QVERIFY(manager->collapsed());
        QCOMPARE(m_tree->height(), collapsedHeight + 3 * 60);
        QCOMPARE(selected.count(), 1);
        // Already current: nothing more.
        m_tree->selectByData("manager", 5);
        QCOMPARE(selected.count(), 1);
        // No match: nothing changes (an item without an id is no "id" 0).
        m_tree->selectByData("manager", 7);
        m_tree->selectByData("", 0);
        QCOMPARE(m_tree->current(), manager);
        QCOMPARE(selected.count(), 1);
    }

    void buildsFromJson()
    {
        m_tree->buildFromJson(QJsonDocument::fromJson(R"({"b": 1.5, "a": {"c": true}})").object());
        const QList<TreeItem *> top = m_tree->topItems();
        QCOMPARE(captions(top), QStringList({"a", "b:1.5"}));
        QCOMPARE(captions(top.at(0)->subItems()), QStringList({"c:True"}));
        QVERIFY(top.at(1)->isLeaf());

        // Appended, not replaced.
        QJsonArray groups;
        for (int i = 0; i < 11; ++i)
            groups.append(QJsonObject{{"index", i}, {"value", i % 2 == 0}});
        const QJsonObject scan{
            {"groups", groups},
            {"types", QJsonArray{1, 6, 9}},
            {"noTypes", QJsonObject{{"types", QJsonArray()}}},
            {"sceneLevels", QJsonArray{QJsonObject{{"index", 3}, {"value", true}}}},
            {"list", QJsonArray{7, QJsonObject{{"x", QJsonValue()}}}},
            {"name", "<b>lamp</b>"},
            {"pi", 3.14159265},
            {"big", 1234567.0},
        };
        m_tree->buildFromJson(scan);
        QMap<QString, TreeItem *> byKey;
        for (TreeItem *each : m_tree->topItems())
            byKey.insert(each->caption().section(QRegularExpression("[ :]"), 0, 0), each);

        const QStringList lines = byKey.value("Groups")->caption().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QString("Groups [0:True,1:False,2:True,3:False,4:True,5:False,6:True,7:False,8:True"));
        QCOMPARE(lines.at(1), QString("9:False,10:True]"));
        QCOMPARE(byKey.value("types")->caption(), QString("types [1,6,9]"));
        QCOMPARE(captions(byKey.value("noTypes")->subItems()), QStringList({"types []"}));
        QCOMPARE(byKey.value("sceneLevels")->caption(), QString("sceneLevels [3:True]"));
        TreeItem *list = byKey.value("list");
        QCOMPARE(captions(list->subItems()), QStringList({"[0]:7", "[1]"}));
        QCOMPARE(captions(list->subItems().at(1)->subItems()), QStringList({"x:Null"}));
        QCOMPARE(byKey.value("name")->caption(), QString("name:<b>lamp</b>"));
        QCOMPARE(byKey.value("pi")->caption(), QString("pi:3.14159"));
        QCOMPARE(byKey.value("big")->caption(), QString("big:1.23457e+06"));

        // Scan texts are never markup; a caption of two lines makes its row taller.
        auto *caption = byKey.value("name")->findChild<QQuickItem *>("caption");
        QCOMPARE(caption->property("textFormat").toInt(), 0); // Text.PlainText
        QVERIFY(byKey.value("Groups")->extent() > byKey.value("types")->extent());
        QCOMPARE(byKey.value("types")->extent(), 60);
    }

    void itemComponentThatMakesNoTreeItem()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath("Plain.qml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.15\nItem {}\n");
        file.close();
        QSignalSpy urlChanged(m_tree.get(), &TreeControl::itemUrlChanged);
        m_tree->setItemUrl(QUrl::fromLocalFile(file.fileName()));
        m_tree->setItemUrl(QUrl::fromLocalFile(file.fileName()));
        QCOMPARE(urlChanged.count(), 1);
        TestSupport::MessageCapture capture;
        QVERIFY(!m_tree->createItem("x"));
        m_tree->buildFromJson(QJsonObject{{"a", 1}});
        QVERIFY(m_tree->topItems().isEmpty());
        QCOMPARE(m_tree->height(), 0.0);
        QCOMPARE(capture.countContaining(QtWarningMsg, "does not make a TreeItem"), 2);

        // A component that does not load: no items either.
        m_tree->setItemUrl(QUrl::fromLocalFile(folder.filePath("Missing.qml")));
        QVERIFY(!m_tree->createItem("x"));
        QCOMPARE(capture.countContaining(QtWarningMsg, "Tree item component not loaded"), 1);
        m_tree->setItemUrl(QUrl(TreeControl::DefaultItemUrl));
        std::unique_ptr<TreeItem> created(m_tree->createItem("x"));
        QVERIFY(created);
        QCOMPARE(created->caption(), QString("x"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestTree)
#include "tst_tree.moc"
