/*
 * Checks the demo manager and its room resource without any server: choice of account, registry of
 * handlers, name resolution, invented meetings and the refresh cycle. init() gives each test a
 * fresh temporary home and two stored accounts, demo() builds a manager over them, and the static
 * helpers walk from mailboxes to folders to items. A refresh begun by start() runs through the
 * event loop, so those tests wait for it. main pins the time zone and then runs this suite, the
 * poller's and the host's in turn.
 */
#include "ewstesting.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace EwsTesting;
using Quor::Ferlo::System::CoreOptions;
using Quor::Ferlo::System::MemoryCredentialStore;

class TestEws : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    std::unique_ptr<CoreOptions> m_settings;
    RecordingManager m_session;

    // The manager is handed plain pointers to m_session and m_settings. Tests keep it in a local
    // variable, so it is destroyed before cleanup() resets the settings.
    std::unique_ptr<EwsDemoObject> demo(QVector<QSharedPointer<ProviderShell>> providers,
                                        const QJsonObject &extra = {})
    {
        const auto rec = managerRecord(950, managerAttributes(extra));
        return std::make_unique<EwsDemoObject>(rec.data(), providers, &m_session, m_settings.get());
    }
    static QJsonArray allFolders(EwsDemoObject &manager, const QSet<QString> &mailboxes)
    {
        int error = -1;
        return manager.getCalendarFolders(mailboxes, QString(), &error).value("Items").toArray();
    }
    static QJsonArray idsOf(const QJsonArray &items)
    {
        QJsonArray ids;
        for (const QJsonValue &item : items)
            ids.append(QJsonObject{{"Id", item["Id"]}, {"ChangeKey", item["ChangeKey"]}});
        return ids;
    }
    // Goes from mailbox to folder, from folder to item ids and from ids to full items. A null
    // start or end leaves that side of the period open, so the defaults return every item of the
    // mailbox.
    static QJsonArray itemsIn(EwsDemoObject &manager, const QString &email, const QDateTime &start = {},
                              const QDateTime &end = {})
    {
        int error = -1;
        const QJsonArray folders = allFolders(manager, {email});
        const QJsonArray found = manager.findItemsInPeriod(folders, start, end, {}, &error).value("Items").toArray();
        return manager.getItems(found, false, &error).value("Items").toArray();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestSupport::TempEnvironment>();
        m_settings = std::make_unique<CoreOptions>(QSharedPointer<MemoryCredentialStore>::create());
        m_settings->addEWSAccount("OTHER\\agent", "agent-secret", true, "mail.example.test", "other.test");
        m_settings->addEWSAccount("plain", "plain-secret", false, "mail.example.test", "other.test");
    }
    void cleanup()
    {
        // The settings are kept in the temporary home, so they go before the home does.
        m_settings.reset();
        m_env.reset();
    }

    void serviceUrlFromProjectUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("all four") << QUrl("http://ex.test:8443/custom/ews.asmx")
                                  << QUrl("http://ex.test:8443/custom/ews.asmx");
        // Without a scheme https is taken, and without a path /EWS/Exchange.asmx.
        QTest::newRow("host alone") << QUrl("//ex.test") << QUrl("https://ex.test/EWS/Exchange.asmx");
        QTest::newRow("user information dropped")
            << QUrl("https://someone:pw@ex.test") << QUrl("https://ex.test/EWS/Exchange.asmx");
    }
    void serviceUrlFromProjectUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QUrl, expected);
        QCOMPARE(EwsBaseObject::buildServiceUrl(url), expected);
    }

    void projectAccountByDefault()
    {
        auto manager = demo({});
        QCOMPARE(manager->service().endpoint, QUrl("https://mail.example.test/EWS/Exchange.asmx"));
        QCOMPARE(manager->service().user, QString("CORP\\booking"));
        QCOMPARE(manager->service().password, QString("project-secret"));
        QCOMPARE(manager->account.email, QString("booking@example.test"));
        QVERIFY(manager->impersonatedMailbox().isEmpty());
        QVERIFY(!manager->usePrivateProcessing);
        QVERIFY(!manager->running);
    }

    // The account change runs queued; each makes every handler drop its events.
    void chosenAccount_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("privateProcessing");
        QTest::addColumn<QString>("impersonated");
        QTest::newRow("impersonating") << "OTHER\\agent@other.test" << "OTHER\\agent" << "agent-secret"
                                       << "agent@other.test" << false << "booking@example.test";
        QTest::newRow("plain") << "plain@other.test" << "plain" << "plain-secret" << "plain@other.test" << true
                               << "";
        QTest::newRow("project's own") << "" << "CORP\\booking" << "project-secret" << "booking@example.test"
                                       << false << "";
    }
    void chosenAccount()
    {
        QFETCH(QString, key);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, email);
        QFETCH(bool, privateProcessing);
        QFETCH(QString, impersonated);
        // The account must be set before the manager is built, which reads it at construction. Two
        // of the three rows then switch away from it; the plain row chooses the account already in
        // use.
        m_settings->setEwsCurrentAccount("plain@other.test");
        auto manager = demo({});
        RecordingHandler handler;
        manager->registerHandler(QUuid::createUuid(), &handler);
        manager->currentAccountChanged(key);
        QCOMPARE(manager->service().user, user);
        QCOMPARE(manager->service().password, password);
        QCOMPARE(manager->account.email, email);
        QCOMPARE(manager->usePrivateProcessing, privateProcessing);
        QCOMPARE(manager->impersonatedMailbox(), impersonated);
        // Registration has already reported once with drop false, so the pair from the account
        // change is the last one, with drop true.
        QCOMPARE(handler.privacy.last(), qMakePair(privateProcessing, true));
        // The change alone leaves the manager running though start() was not called, which is why
        // the test must stop it.
        QVERIFY(manager->running);
        manager->stop();
    }

    void unknownAccountSendsNoCredentials()
    {
        m_settings->setEwsCurrentAccount("nobody@nowhere.test");
        auto manager = demo({});
        QVERIFY(manager->service().user.isEmpty());
        QVERIFY(manager->service().password.isEmpty());
        QCOMPARE(manager->account.email, QString("----------------"));
        QVERIFY(manager->impersonatedMailbox().isEmpty());

        // Later: the previous credentials stay, impersonation goes.
        manager->currentAccountChanged("OTHER\\agent@other.test");
        manager->currentAccountChanged("nobody@nowhere.test");
        QCOMPARE(manager->service().user, QString("OTHER\\agent"));
        QVERIFY(manager->impersonatedMailbox().isEmpty());
        manager->stop();
    }

    void handlersRegistry()
    {
        auto manager = demo({});
        const QUuid room = QUuid::createUuid();
        auto *handler = new RecordingHandler;
        QObject plain;
        manager->registerHandler(room, handler);
        // A repeated registration is kept, not merged: the handler is told its privacy state twice
        // here and gets a single notifyHandlers call twice below.
        manager->registerHandler(room, handler);
        // An object without IEventsHandler and a null pointer are both ignored. The proof comes
        // later: handlers is empty after the delete although plain is still alive.
        manager->registerHandler(room, &plain);
        manager->registerHandler(room, nullptr);
        QCOMPARE(handler->privacy, (QVector<QPair<bool, bool>>{{false, false}, {false, false}}));
        manager->notifyHandlers(room, true, {}, {}, {});
        manager->notifyHandlers(QUuid::createUuid(), false, {}, {}, {});
        QCOMPARE(handler->updates, (QVector<bool>{true, true}));
        QCOMPARE(manager->handlerResources(), QSet<QUuid>{room});
        delete handler;
        QVERIFY(manager->handlers.isEmpty());
        manager->notifyHandlers(room, true, {}, {}, {});
    }

    void handlerOutlivingManager()
    {
        RecordingHandler handler;
        {
            auto manager = demo({});
            manager->registerHandler(QUuid::createUuid(), &handler);
        }
        // Its destruction must not reach the manager that is gone.
    }

    void boundsOfTables()
    {
        auto manager = demo({});
        QCOMPARE(manager->resourceMailbox(QUuid::createUuid()), qMakePair(QString(), QString()));
        // QCOMPARE treats a null and an empty QString as equal, so null needs a check of its own.
        QVERIFY(manager->resourceMailbox(QUuid::createUuid()).first.isNull());
        QCOMPARE(manager->memberCount(), 0);
        QVERIFY(!manager->memberData(0, MailBoxColumn::Name).isValid());
        QVERIFY(!manager->memberData(-1, MailBoxColumn::Name).isValid());
        QVERIFY(manager->nameSolver(QUuid::createUuid()).isNull());
    }

    void resourceResolvesThroughManager()
    {
        auto room = mailbox(1090, "Blue Room", &m_session);
        QVERIFY(room);
        auto *solver = dynamic_cast<INameSolver *>(room.data());
        QVERIFY(solver);
        QCOMPARE(solver->count(), 0);
        solver->resolve(); // no owner yet
        QCOMPARE(solver->count(), 0);

        // setOwner takes a shared pointer, so the manager moves out of the unique_ptr that demo()
        // returns. Passing the room to the constructor makes it findable by uuid, while resolve()
        // goes through the owner set below.
        QSharedPointer<EwsDemoObject> manager(demo({room}).release());
        QCOMPARE(manager->nameSolver(room->uuid()).data(), solver);
        room->setOwner(manager);
        solver->resolve();
        QCOMPARE(solver->count(), 1);
        QCOMPARE(solver->mailboxData(0, MailBoxColumn::Name), QVariant("Blue Room"));
        QCOMPARE(solver->mailboxData(0, MailBoxColumn::EmailAddress), QVariant("Blue.Room@demo.local"));
        QVERIFY(QRegExp("<GUID=[0-9a-f-]{36}>").exactMatch(solver->contactData(0, ContactColumn::DirectoryId).toString()));
        QVERIFY(!solver->mailboxData(1, MailBoxColumn::Name).isValid());
        QVERIFY(!solver->mailboxData(-1, MailBoxColumn::Name).isValid());
        QVERIFY(!solver->mailboxData(0, 4).isValid());
        QVERIFY(!solver->contactData(0, 2).isValid());
        solver->clear();
        QCOMPARE(solver->count(), 0);
    }

    void resourceOfOtherManagerNeverResolves()
    {
        auto room = mailbox(1091, "Blue Room", &m_session);
        const auto rec = record<Bam::Manager>(entityJson(951, "Knx"));
        QVector<QSharedPointer<ProviderShell>> none;
        QSharedPointer<IEntity> other(new TestManager(rec.data(), none, &m_session));
        // The owner is set this time but is a TestManager, not an Ews manager, so resolve() has to
        // leave the list empty without failing.
        room->setOwner(other);
        auto *solver = dynamic_cast<INameSolver *>(room.data());
        solver->resolve();
        QCOMPARE(solver->count(), 0);
    }

    void demoRoomsFromAliases_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::newRow("address") << "Blue.Room@x" << "Blue Room" << "Blue.Room@x";
        QTest::newRow("plain name") << "Blue Room" << "Blue Room" << "Blue.Room@demo.local";
        // Letters outside Latin, like the # in the next row, give neither name nor address, and
        // demoDirectory shows that such a room has no directory entry.
        QTest::newRow("cyrillic") << QString::fromUtf8("Зал") << "" << "";
        QTest::newRow("punctuation") << "Room #1" << "" << "";
    }
    void demoRoomsFromAliases()
    {
        QFETCH(QString, alias);
        QFETCH(QString, name);
        QFETCH(QString, email);
        const auto mailbox = EwsDemoObject::mailboxOfAlias(alias);
        QCOMPARE(mailbox.first, name);
        QCOMPARE(mailbox.second, email);
    }

    void demoMeetingsByNameCrc_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("meetings");
        // The count is fixed by the alias, so the same name yields as many meetings in each run.
        // Other tests rely on these numbers: three for Blue Room and one for Desk 2.
        QTest::newRow("Lab") << "Lab" << 0;
        QTest::newRow("Desk 1") << "Desk 1" << 3;
        QTest::newRow("Desk 2") << "Desk 2" << 1;
        QTest::newRow("Blue Room") << "Blue Room" << 3;
    }
    void demoMeetingsByNameCrc()
    {
        QFETCH(QString, alias);
        QFETCH(int, meetings);
        auto manager = demo({mailbox(1090, alias, &m_session)});
        const QString email = EwsDemoObject::mailboxOfAlias(alias).second;
        const QJsonArray items = itemsIn(*manager, email);
        QCOMPARE(items.size(), meetings);
        const QDateTime now = QDateTime::currentDateTime();
        // Meetings start three hours after the current full hour and last one hour, with an hour
        // between them. At 14:25 hour is 14:00, so they run 17:00 to 18:00, 19:00 to 20:00 and
        // 21:00 to 22:00. Late in the day addSecs carries them over midnight.
        const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
        for (int i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i).toObject();
            QCOMPARE(item["Subject"].toString(), QString("Meeting %1").arg(i + 1));
            QCOMPARE(QDateTime::fromString(item["Start"].toString(), Qt::ISODate), hour.addSecs(3600 * (3 + 2 * i)));
            QCOMPARE(QDateTime::fromString(item["End"].toString(), Qt::ISODate), hour.addSecs(3600 * (4 + 2 * i)));
            QCOMPARE(item["Organizer"]["Mailbox"]["EmailAddress"].toString(), QString("booking@example.test"));
        }
    }

    void demoDirectory()
    {
        auto manager = demo({mailbox(1090, "Blue Room", &m_session), mailbox(1091, "Blue Room", &m_session),
                             mailbox(1092, QString::fromUtf8("Зал"), &m_session)});
        QCOMPARE(allFolders(*manager, {"Blue.Room@demo.local"}).size(), 1);
        QCOMPARE(manager->getAliasEntries("Blue Room").size(), 1);
        QCOMPARE(manager->getAliasEntries("Blue.Room@demo.local").size(), 1);
        QCOMPARE(manager->getAliasEntries(QString::fromUtf8("Зал")).size(), 0);
        // Only the first of two equal aliases made meetings.
        QCOMPARE(itemsIn(*manager, "Blue.Room@demo.local").size(), 3);
        int error = -1;
        // No mailboxes is a valid question: the answer is an empty Items array and error 0.
        // Starting error at -1 proves that the call wrote it.
        QCOMPARE(manager->getCalendarFolders({}, QString(), &error), QJsonObject({{"Items", QJsonArray()}}));
        QCOMPARE(error, 0);
    }

    void demoPeriodBoundsAreStrict()
    {
        auto manager = demo({mailbox(1090, "Desk 2", &m_session)});
        const QString email = "Desk.2@demo.local";
        const QJsonObject item = itemsIn(*manager, email).first().toObject();
        const QDateTime start = QDateTime::fromString(item["Start"].toString(), Qt::ISODate);
        const QDateTime end = QDateTime::fromString(item["End"].toString(), Qt::ISODate);
        // A meeting that only touches the period is left out. For 17:00 to 18:00, the periods
        // 18:00 to 19:00 and 16:00 to 17:00 find nothing, while one open from 17:59:59 and one
        // open until 17:00:01 overlap it by a second and find it.
        QCOMPARE(itemsIn(*manager, email, end, end.addSecs(3600)).size(), 0);
        QCOMPARE(itemsIn(*manager, email, start.addSecs(-3600), start).size(), 0);
        QCOMPARE(itemsIn(*manager, email, end.addSecs(-1), QDateTime()).size(), 1);
        QCOMPARE(itemsIn(*manager, email, QDateTime(), start.addSecs(1)).size(), 1);
    }

    void demoUpdateCancelDelete()
    {
        auto manager = demo({mailbox(1090, "Blue Room", &m_session)});
        const QString email = "Blue.Room@demo.local";
        const QJsonArray ids = idsOf(itemsIn(*manager, email));
        QCOMPARE(ids.size(), 3);
        const QJsonObject before = itemsIn(*manager, email).first().toObject();

        int error = -1;
        const QDateTime newEnd = QDateTime::currentDateTimeUtc().addDays(1);
        // One period for three ids: the missing ones keep their times.
        const QJsonArray updated =
            manager->updateItemPeriods(ids, {{QDateTime(), newEnd}}, QString(), &error).value("Items").toArray();
        QCOMPARE(error, 0);
        QCOMPARE(updated.size(), 3);
        // A change keeps the Id and renews the ChangeKey, so an id pair read before the update no
        // longer finds the item. Callers must go on with the pair that the update returned.
        QCOMPARE(updated[0]["Id"], ids[0]["Id"]);
        QVERIFY(updated[0]["ChangeKey"] != ids[0]["ChangeKey"]);
        error = -1;
        QVERIFY(manager->getItems(QJsonArray{ids[0]}, false, &error).value("Items").toArray().isEmpty());
        const QJsonObject after = manager->getItems(QJsonArray{updated[0]}, false, &error).value("Items").toArray().at(0).toObject();
        // The period gave a null start, which means the old start stays.
        QCOMPARE(after["Start"], before["Start"]);
        QCOMPARE(QDateTime::fromString(after["End"].toString(), Qt::ISODateWithMs), newEnd);

        error = -1;
        QCOMPARE(manager->acceptItems(updated, false, QString(), &error), QJsonObject());
        QCOMPARE(error, 0);
        QCOMPARE(itemsIn(*manager, email).size(), 3);
        // Cancelling and deleting both take the item out of the calendar, but cancelling returns
        // the id pairs and deleting an empty object. With the first and second gone, updated[2] is
        // what remains.
        const QJsonObject cancelled = manager->cancelCalendarItems(QJsonArray{updated[0]}, false, QString(), &error);
        QCOMPARE(cancelled, QJsonObject({{"Items", QJsonArray{updated[0]}}}));
        QCOMPARE(manager->deleteItems(QJsonArray{updated[1]}, true, QString(), &error), QJsonObject());
        QCOMPARE(idsOf(itemsIn(*manager, email)), QJsonArray{updated[2]});
        error = -1;
        manager->getUserPhoto("a@b", &error);
        QCOMPARE(error, -1);
    }

    void demoRefreshInterval_data()
    {
        QTest::addColumn<quint32>("pollRate");
        QTest::addColumn<int>("interval");
        // The interval is sixty times the poll rate, held between 600000 and 3600000. 20000 gives
        // 1200000; 5000 would give 300000 and is raised to 600000; 70000 would give 4200000 and is
        // cut to 3600000.
        QTest::newRow("5000") << 5000u << 600000;
        QTest::newRow("9999") << 9999u << 600000;
        QTest::newRow("10000") << 10000u << 600000;
        QTest::newRow("20000") << 20000u << 1200000;
        QTest::newRow("60000") << 60000u << 3600000;
        QTest::newRow("70000") << 70000u << 3600000;
    }
    void demoRefreshInterval()
    {
        QFETCH(quint32, pollRate);
        QFETCH(int, interval);
        auto manager = demo({}, {{"pollRate", int(pollRate)}});
        manager->start();
        // start() only queues the first refresh, so the timer becomes active after the event loop
        // has run.
        QTRY_VERIFY(manager->refreshActive());
        QCOMPARE(manager->refreshTimerInterval(), interval);
        manager->stop();
        QVERIFY(!manager->refreshActive());
    }

    void demoPasswordWarning_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("alerted");
        // Zero switches the warning off. The demo password has 30 days left, so a limit of 29 is
        // not reached and a limit of 30 is, the bound included.
        QTest::newRow("off") << 0 << false;
        QTest::newRow("29") << 29 << false;
        QTest::newRow("30") << 30 << true;
    }
    void demoPasswordWarning()
    {
        QFETCH(int, days);
        QFETCH(bool, alerted);
        auto manager = demo({}, {{"daysToPasswordExpirationWarning", days}});
        RecordingAlerts alerts;
        manager->setAlertHandler(&alerts);
        manager->start();
        QTRY_VERIFY(manager->refreshActive());
        QCOMPARE(alerts.messages.size(), alerted ? 1 : 0);
        if (alerted) {
            QCOMPARE(alerts.messages[0].text, QString("barEventsPasswordExpirationWarning"));
            QVERIFY(qAbs(alerts.messages[0].date.secsTo(QDateTime::currentDateTime().addDays(30))) < 60);
        }
        manager->stop();
    }

    // A refresh queued by start and overtaken by stop does nothing.
    void demoQueuedRefreshAfterStop()
    {
        auto manager = demo({}, {{"daysToPasswordExpirationWarning", 30}});
        RecordingAlerts alerts;
        manager->setAlertHandler(&alerts);
        manager->start();
        manager->stop();
        // Runs the event loop long enough for the queued refresh to be delivered; without it the
        // checks would pass simply because nothing had run.
        QTest::qWait(20);
        QVERIFY(!manager->refreshActive());
        QVERIFY(alerts.messages.isEmpty());
    }
};

// Each suite class is declared in its own source file, beside its moc include, so main reaches the
// other two through these factories.
QObject *createPollerTests();
QObject *createHostTests();

int main(int argc, char **argv)
{
    // The poll window is local time: pin the zone (no daylight saving).
    qputenv("TZ", "Asia/Novosibirsk");
    // Makes the C library read TZ again; the zone has to be set before the first use of local
    // time.
    tzset();
    QCoreApplication app(argc, argv);
    int failures = 0;
    // All three suites are constructed before the first one runs, and each is deleted as soon as
    // it is done. The failures add up, so the exit code is 0 only when every suite passed.
    for (QObject *tests : {static_cast<QObject *>(new TestEws), createPollerTests(), createHostTests()}) {
        failures += QTest::qExec(tests, argc, argv);
        delete tests;
    }
    return failures;
}

#include "tst_ews.moc"
