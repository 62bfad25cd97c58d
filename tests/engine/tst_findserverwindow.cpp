// The find-server bar of the main window as the program builds it, opened
// from the empty page as a user opens it, over discovery servers on
// loopback. What each line says is read from the grabbed window with OCR,
// and its colours from the window's pixels.
#include "engine/serverfinder.h"
#include "logic/skin.h"
#include "system/coreoptions.h"

#include "shelltesting.h"
#include "support/discoverypeers.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/textreader.h"
#include "support/windowprobes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using TestSupport::ShellWindow;
using TestSupport::TextReader;

namespace {

QJsonObject record(const QString &title, const QString &name, const QString &listenAddress, int port,
                   const QString &interfaceAddress)
{
    const QJsonObject listen{{"address", listenAddress}, {"port", port}, {"service", "kiro3"}, {"protocol", "tcp"}};
    return QJsonObject{
        {"kdp", "1.0"},
        {"server", QJsonObject{{"date", "2026-01-10T09:00:00"}, {"build", 42}, {"version", "3.1"},
                               {"listen", QJsonArray{listen}}}},
        {"project", QJsonObject{{"id", 7}, {"name", name}, {"title", title}, {"version", 3}}},
        {"hardware", QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"ip", interfaceAddress}}}}}}};
}

QByteArray reply(const QString &title, const QString &name, const QString &listenAddress, int port,
                 const QString &interfaceAddress)
{
    return QJsonDocument(record(title, name, listenAddress, port, interfaceAddress)).toJson(QJsonDocument::Compact);
}

} // namespace

class TestFindServerWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<ShellWindow> m_shell;

private slots:
    void initTestCase()
    {
        QVERIFY2(TextReader::missingTool().isEmpty(), qPrintable("no " + TextReader::missingTool()));
        m_shell = std::make_unique<ShellWindow>(
            [](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
                options.setProjectType(QString());
            },
            ShellWindow::User::Nobody);
        QVERIFY(m_shell->window());
        m_shell->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QTRY_VERIFY(m_shell->item("emptyProjectState") && m_shell->item("emptyProjectState")->isVisible());
    }

    void cleanupTestCase() { m_shell.reset(); }

    // A server without a title goes by its project's name; one that answers
    // from an address none of its interfaces has shows those interfaces
    // after its address, and its line and icon take the alarm colour. The
    // line of a server that answers from its own interface takes none of it.
    void serverLines()
    {
        // Two servers on this machine, answering from two loopback addresses.
        TestSupport::DiscoveryPeers peers(
            {{QHostAddress(QHostAddress::LocalHost), reply("Tower", "tower", "10.0.0.5", 6000, "10.0.0.5")},
             {QHostAddress(QStringLiteral("127.0.0.2")), reply("", "annex", "10.9.9.9", 9042, "10.0.0.7")}});
        QVERIFY(peers.bound);
        peers.pointFinderAt();
        m_shell->click(m_shell->item("findServerPageButton"));
        QQuickItem *bar = nullptr;
        QTRY_VERIFY((bar = m_shell->item("findServerModalBar")) != nullptr);
        auto *list = TestSupport::findItem(bar, "serverList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);

        const auto *skin = qobject_cast<Logic::Skin *>(
            m_shell->view()->rootContext()->contextProperty("Skin").value<QObject *>());
        QVERIFY(skin);
        const QColor alarm = skin->alarm.main;
        QVERIFY(alarm.isValid());

        // Both lines drawn, their icons loaded.
        QList<QQuickItem *> rows;
        QTRY_VERIFY([&] {
            rows.clear();
            for (int i = 0; i < 2; ++i) {
                QQuickItem *row = nullptr;
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
                if (row && row->isVisible())
                    rows << row;
            }
            for (QQuickItem *row : qAsConst(rows)) {
                QQuickItem *icon = TestSupport::findItem(row, "serverIcon");
                if (icon && icon->property("status").toInt() != 1) // Image.Ready
                    return false;
            }
            return rows.size() == 2;
        }());
        m_shell->laidOut();
        const QImage shot = m_shell->window()->grabWindow();
        QVERIFY(!shot.isNull());
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath("find-server-lines.png"));

        TextReader reader;
        const QVector<TextReader::Word> words =
            reader.wordsIn(shot, TestSupport::sceneRect(list), {"Tower", "annex", "(10.0.0.7)"});
        const QString read = TextReader::textOf(words);
        const TextReader::Word *tower = TextReader::wordOf(words, "Tower");
        const TextReader::Word *name = TextReader::wordOf(words, "annex");
        const TextReader::Word *interfaces = TextReader::wordOf(words, "(10.0.0.7)");
        QVERIFY2(tower, qPrintable(read));
        QVERIFY2(name, qPrintable("the untitled server's name is not shown: " + read));
        QVERIFY2(TextReader::phraseOf(words, {"10.9.9.9:9042", "(10.0.0.7)"}),
                 qPrintable("the suspect server's interfaces do not follow its address: " + read));
        QVERIFY(interfaces);

        // Its texts and its icon in the alarm colour, the other line in none.
        QVERIFY2(TestSupport::colourPixels(shot, name->box, alarm) >= 5, qPrintable(QString::number(TestSupport::colourPixels(shot, name->box, alarm))));
        QVERIFY(TestSupport::colourPixels(shot, interfaces->box, alarm) >= 5);
        for (QQuickItem *row : qAsConst(rows)) {
            const QRect area = TestSupport::sceneRect(row);
            QQuickItem *icon = TestSupport::findItem(row, "serverIcon");
            QVERIFY2(icon, "a line without its icon");
            const int iconAlarm = TestSupport::colourPixels(shot, TestSupport::sceneRect(icon), alarm);
            if (area.contains(name->box.center())) {
                QVERIFY2(iconAlarm >= 20, qPrintable(QString::number(iconAlarm)));
            } else {
                QVERIFY(area.contains(tower->box.center()));
                QCOMPARE(TestSupport::colourPixels(shot, area, alarm), 0);
            }
        }

        m_shell->click(TestSupport::findItem(bar, "closeButton"));
        QTRY_VERIFY(!m_shell->item("findServerModalBar"));
    }

    // Anyone on the network may answer, with anything: answers of the wrong
    // kinds or with no usable endpoint add no line beside the good server's,
    // and each such sender gets one warning for the whole search, however
    // often it answers; nothing reaches the Errors panel.
    void faultyAnswersBesideAGoodOne()
    {
        QJsonObject wrongTypes = record("Annex", "annex", "10.0.0.9", 7000, "10.0.0.9");
        QJsonObject server = wrongTypes.value("server").toObject();
        server["listen"] = QJsonArray{QJsonObject{{"address", 167772169}, {"port", "7000"}, {"service", "kiro3"},
                                                  {"protocol", "tcp"}}};
        wrongTypes["server"] = server;
        wrongTypes["project"] = QJsonObject{{"id", 8}, {"name", "annex"}, {"title", 5}, {"version", 1}};
        wrongTypes["hardware"] = QJsonObject{{"interfaces", "eth0"}};
        QJsonObject noListen = record("Depot", "depot", "10.0.0.10", 7000, "10.0.0.10");
        server = noListen.value("server").toObject();
        server.remove("listen");
        noListen["server"] = server;
        QJsonObject hardware = record("Shed", "shed", "10.0.0.11", 7000, "10.0.0.11");
        hardware["hardware"] = 11;
        const auto bytes = [](const QJsonObject &object) {
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        const QStringList faulty{"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
        TestSupport::DiscoveryPeers peers(
            {{QHostAddress(QHostAddress::LocalHost), reply("Tower", "tower", "10.0.0.5", 6000, "10.0.0.5")},
             {QHostAddress(faulty.at(0)), bytes(wrongTypes)},
             {QHostAddress(faulty.at(1)), reply("Hangar", "hangar", "10.0.0.12", 99999, "10.0.0.12")},
             {QHostAddress(faulty.at(2)), reply("Gate", "gate", "10.0.0.13", 0, "10.0.0.13")},
             {QHostAddress(faulty.at(3)), bytes(hardware)},
             {QHostAddress(QStringLiteral("127.0.0.7")), bytes(noListen)}});
        QVERIFY(peers.bound);
        peers.pointFinderAt();
        TestSupport::MessageCapture messages;
        m_shell->click(m_shell->item("findServerPageButton"));
        QQuickItem *bar = nullptr;
        QTRY_VERIFY((bar = m_shell->item("findServerModalBar")) != nullptr);
        auto *list = TestSupport::findItem(bar, "serverList");
        auto *finder = bar->findChild<Engine::ServerFinder *>();
        QVERIFY(list && finder);
        QCOMPARE(finder->boundPort(), peers.probes.localPort());
        finder->setProbeInterval(200);
        QTRY_VERIFY(peers.answered >= 4);
        // Tower once more on another port, after everything the peers sent
        // (loopback keeps the order): once it shows, all of that was read.
        QUdpSocket last;
        last.writeDatagram(reply("Tower", "tower", "10.0.0.5", 6001, "10.0.0.5"), QHostAddress::LocalHost,
                           finder->boundPort());
        QTRY_VERIFY(finder->servers().size() == 1
                    && finder->servers().at(0).toObject().value("port").toInt() == 6001);
        QTRY_COMPARE(list->property("count").toInt(), 1);

        QStringList told;
        for (const QString &line : messages.texts(QtWarningMsg)) {
            if (line.startsWith("Discovery answer from "))
                told << line.section(' ', 3, 3);
        }
        told.sort();
        QCOMPARE(told, faulty);
        QCOMPARE(messages.count(QtCriticalMsg), 0);

        // The one line the bar draws is the good server's.
        QQuickItem *row = nullptr;
        QTRY_VERIFY([&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
            return row && row->isVisible();
        }());
        m_shell->laidOut();
        const QImage shot = m_shell->window()->grabWindow();
        TextReader reader;
        const QVector<TextReader::Word> words = reader.wordsIn(shot, TestSupport::sceneRect(list), {"Tower"});
        const QString read = TextReader::textOf(words);
        QVERIFY2(TextReader::wordOf(words, "Tower"), qPrintable(read));
        for (const QString &other : {"Annex", "Hangar", "Gate", "Shed", "Depot", ":0"})
            QVERIFY2(!read.contains(other), qPrintable(read));

        m_shell->click(TestSupport::findItem(bar, "closeButton"));
        QTRY_VERIFY(!m_shell->item("findServerModalBar"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestFindServerWindow)
#include "tst_findserverwindow.moc"
