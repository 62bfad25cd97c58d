// The Exchange pages' controls over the program's mailbox and manager
// objects: the resolved names and the group members they put into their
// page once, the rows they add, and what a missing interface leaves out.
// The group comes from the host manager against a local HTTPS server.
#include "logic/entities/ews/ewstesting.h"

#include "engine/controls/hardware/ewsctrls.h"
#include "engine/langpack.h"
#include "logic/entities/ews/ewshostobject.h"
#include "support/httpstub.h"
#include "support/testcertificates.h"

#include <QFile>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <type_traits>

using namespace EwsTesting;
using namespace Quor::Ferlo::Logic::HardwareControls;
using Quor::Ferlo::System::CoreOptions;
using Quor::Ferlo::System::MemoryCredentialStore;
using TestSupport::HttpStub;

namespace {

// A page completed over an entity, as the inspector completes it, with the
// list property its QML file declares.
template<typename Ctrl>
class EwsPage : public Ctrl
{
public:
    // Entity may be a provider or a manager type. The entity is stored before componentComplete(),
    // since the control fills its rows and list during that call, and classBegin() comes first as
    // in the QML engine's own order.
    template<typename Entity>
    void open(const QSharedPointer<Entity> &entity, const char *list)
    {
        // A marker the control has to overwrite. A test that expects an empty list would otherwise
        // pass on a control that never touched the property; with the marker it reads one element,
        // "unset", and fails.
        this->setProperty(list, QVariant::fromValue(QJsonArray{QStringLiteral("unset")}));
        // Chosen at compile time, so Ctrl needs only the member of its own branch: m_provider
        // under ProviderCtrl, m_manager for the rest.
        if constexpr (std::is_base_of_v<ProviderCtrl, Ctrl>)
            this->m_provider = entity;
        else
            this->m_manager = entity;
        this->classBegin();
        this->componentComplete();
    }
    QJsonArray list(const char *name) const { return this->property(name).toJsonArray(); }
    QStringList captions() const
    {
        QStringList result;
        for (const QJsonValue &row : this->info())
            result << row["key"].toString();
        return result;
    }
    // Gives the value of the first row with this caption. A missing row gives Undefined, which
    // toString() turns into an empty string and toInt() into 0, so compare against a value that is
    // neither, or check captions() as well.
    QJsonValue row(const QString &caption) const
    {
        for (const QJsonValue &row : this->info()) {
            if (row["key"].toString() == caption)
                return row["val"];
        }
        return QJsonValue(QJsonValue::Undefined);
    }
};

// The demo manager with the resolutions it is told to give.
class AnsweringManager : public EwsDemoObject
{
public:
    using EwsDemoObject::EwsDemoObject;
    // An empty answer means "not told" and falls back to the demo's own entries. A test that wants
    // nothing usable must therefore give a non-empty answer with incomplete entries.
    QJsonArray getAliasEntries(const QString &alias) override
    {
        return answer.isEmpty() ? EwsDemoObject::getAliasEntries(alias) : answer;
    }
    QJsonArray answer;
};

// Needs PAVIK_SOURCE_DIR in the environment. A file that cannot be opened ends the whole run
// through qFatal, because the stub's handler calls this too and has no test result to fail.
QByteArray ewsPagesFixture(const QString &name)
{
    QFile file(qEnvironmentVariable("PAVIK_SOURCE_DIR") + QStringLiteral("/tests/ews/answers/") + name + ".xml");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

// The language pack, certificates and HTTPS stub are made once for the whole run, while the
// environment and settings are fresh for each test. The entities of all tests share m_session,
// which is not cleared between them. Each test builds its entity, brings it to the wanted state
// and only then opens a page over it, as the page copies its list once.
class TestEwsPages : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<Quor::Ferlo::Engine::Langpack> m_langpack;
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    std::unique_ptr<CoreOptions> m_settings;
    RecordingManager m_session;
    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    HttpStub m_stub;

    // Links both ways: the manager gets the providers in its constructor, and each provider then
    // gets the manager as owner, which is possible only once the shared pointer exists.
    QSharedPointer<AnsweringManager> demo(QVector<QSharedPointer<ProviderShell>> providers,
                                          const QJsonObject &extra = {})
    {
        const auto rec = managerRecord(950, managerAttributes(extra));
        QSharedPointer<AnsweringManager> manager(
            new AnsweringManager(rec.data(), providers, &m_session, m_settings.get()));
        for (const auto &provider : providers)
            provider->setOwner(manager);
        return manager;
    }

private slots:
    void initTestCase()
    {
        // Loaded before any page opens, because the tests compare the row captions as English
        // text.
        m_langpack = std::make_unique<Quor::Ferlo::Engine::Langpack>(&m_engine);
        m_langpack->load(QStringLiteral("EN"), false);
        Quor::Ferlo::Engine::Langpack::setInstance(m_langpack.get());
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        QVERIFY(m_stub.useTls(m_certificates.certFile, m_certificates.keyFile));
        QVERIFY(m_stub.start());
        // Works as a server with Basic authentication: a request without credentials gets the 401
        // challenge, and one with them gets the expanded group. Any other operation gets a SOAP
        // fault with status 500, so an unexpected call does not pass for a success.
        m_stub.setHandler([](const HttpStub::Request &request) {
            if (!request.headers.value("authorization").startsWith("Basic ")) {
                HttpStub::Response challenge{401, "Unauthorized", "text/plain"};
                challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
                return challenge;
            }
            if (request.body.contains("<m:ExpandDL"))
                return HttpStub::Response{200, ewsPagesFixture("expanddl"), "text/xml; charset=utf-8"};
            return HttpStub::Response{500, ewsPagesFixture("fault"), "text/xml; charset=utf-8"};
        });
    }
    // The instance is a plain pointer to the pack that m_langpack owns, so it is cleared before
    // the test object is destroyed.
    void cleanupTestCase() { Quor::Ferlo::Engine::Langpack::setInstance(nullptr); }

    void init()
    {
        m_env = std::make_unique<TestSupport::TempEnvironment>();
        m_settings = std::make_unique<CoreOptions>(QSharedPointer<MemoryCredentialStore>::create());
        // Names the test certificates' authority for the stub's host. It has to be set before a
        // manager connects to the stub over TLS.
        m_settings->setValue("Tls/Hosts/127.0.0.1/caFile", m_certificates.caFile);
        m_settings->sync();
    }
    void cleanup()
    {
        // The reverse of init(): the settings go while their temporary environment still exists.
        m_settings.reset();
        m_env.reset();
    }

    // The names resolved when the page opens, each field as the mailbox
    // gives it and null where it gives none; nothing resolved: an empty list.
    void resolvedNames_data()
    {
        QTest::addColumn<QJsonArray>("answer");
        QTest::addColumn<QJsonArray>("expected");
        const QJsonObject contact{{"ContactSource", "ActiveDirectory"}, {"DirectoryId", "<GUID=1>"}};
        const QJsonObject full{{"Name", "Blue Room"},
                               {"EmailAddress", "blue@example.test"},
                               {"RoutingType", "SMTP"},
                               {"MailboxType", "Mailbox"}};
        // The same mailbox in two forms: the answer lacks the key altogether, and the expected
        // list has it with null.
        QJsonObject noRouting = full;
        noRouting.remove("RoutingType");
        QJsonObject nullRouting = full;
        nullRouting.insert("RoutingType", QJsonValue::Null);
        // The key changes on the way: "Mailbox" in the answer becomes "MailBox" in the page's
        // list.
        QTest::newRow("one") << QJsonArray{QJsonObject{{"Mailbox", full}, {"Contact", contact}}}
                             << QJsonArray{QJsonObject{{"MailBox", full}, {"Contact", contact}}};
        // Two gaps in one answer: the first entry has no routing type, the second no contact. The
        // missing contact is expected as an object with two null fields, not as null itself.
        QTest::newRow("no routing type")
            << QJsonArray{QJsonObject{{"Mailbox", noRouting}, {"Contact", contact}},
                          QJsonObject{{"Mailbox", full}}}
            << QJsonArray{QJsonObject{{"MailBox", nullRouting}, {"Contact", contact}},
                          QJsonObject{{"MailBox", full},
                                      {"Contact", QJsonObject{{"ContactSource", QJsonValue::Null},
                                                              {"DirectoryId", QJsonValue::Null}}}}};
        QTest::newRow("none") << QJsonArray{QJsonObject{{"Mailbox", QJsonObject{{"Name", "x"}}}}} << QJsonArray{};
    }
    void resolvedNames()
    {
        QFETCH(QJsonArray, answer);
        QFETCH(QJsonArray, expected);
        auto room = mailbox(1090, "Blue Room", &m_session);
        auto manager = demo({room});
        manager->answer = answer;
        // Resolving comes before opening, since the page takes the names once. The row that
        // expects an empty list skips it and opens over a mailbox this test has not resolved.
        if (!expected.isEmpty())
            dynamic_cast<INameSolver *>(room.data())->resolve();
        EwsPage<EwsPvdCtrl> page;
        page.open(room, "resolvedNames");
        QCOMPARE(page.list("resolvedNames"), expected);
        QCOMPARE(page.row("Alias").toString(), QString("Blue Room"));
        QCOMPARE(page.captions(), (QStringList{"Alias", "Id", "Name", "Type"}));
    }

    // A device that is no mailbox: the list is emptied, no alias row.
    void providerWithoutNames()
    {
        const auto rec = record<Bam::Provider>(entityJson(1092, "KnxRelay", "Relay"));
        QSharedPointer<ProviderShell> relay(new TestProvider(rec.data(), &m_session));
        EwsPage<EwsPvdCtrl> page;
        page.open(relay, "resolvedNames");
        QCOMPARE(page.list("resolvedNames"), QJsonArray());
        QCOMPARE(page.captions(), (QStringList{"Id", "Name", "Type"}));
    }

    // The manager's rows in caption order, the poll rate a number and the
    // time zone its Windows id; the group as the server expanded it.
    void managerRowsAndGroup()
    {
        QVector<QSharedPointer<ProviderShell>> none;
        const auto rec = managerRecord(
            950, managerAttributes({{"url", m_stub.origin()}, {"distributionGroup", "team"}, {"timeZoneIndex", 145}}));
        QSharedPointer<EwsHostObject> manager(new EwsHostObject(rec.data(), none, &m_session, m_settings.get()));
        // The count is checked next without waiting, so the test relies on this call having
        // finished the exchange with the stub when it returns. The page opens afterwards and finds
        // both members.
        manager->getDgroupMembers();
        QCOMPARE(manager->memberCount(), 2);

        EwsPage<EwsMgrCtrl> page;
        page.open(manager, "distributionGroup");
        QCOMPARE(page.captions(), (QStringList{"Distribution Group", "Domain", "Id", "Login", "Name", "Poll Rate",
                                               "Time Zone", "Type"}));
        // Checked as a number first, because toInt() on a JSON string gives 0 and would hide the
        // reason for a failure. The rate, login and domain come from managerAttributes(), as this
        // test passes only the address, group and time zone.
        QVERIFY(page.row("Poll Rate").isDouble());
        QCOMPARE(page.row("Poll Rate").toInt(), 30000);
        QCOMPARE(page.row("Login").toString(), QString("CORP\\booking"));
        QCOMPARE(page.row("Domain").toString(), QString("example.test"));
        QCOMPARE(page.row("Distribution Group").toString(), QString("team"));
        QCOMPARE(page.row("Time Zone").toString(), QString::fromLatin1(manager->timeZoneWindowsId()));
        // The comparison above would also hold if the row were missing and the manager's id empty,
        // as both sides would be empty strings.
        QVERIFY(!page.row("Time Zone").toString().isEmpty());
        const QJsonArray group = page.list("distributionGroup");
        QCOMPARE(group.size(), 2);
        QCOMPARE(group[0].toObject(), (QJsonObject{{"Name", "Ann"},
                                                   {"EmailAddress", "ann@example.test"},
                                                   {"RoutingType", "SMTP"},
                                                   {"MailboxType", "Mailbox"}}));
        QCOMPARE(group[1]["EmailAddress"].toString(), QString("bob@example.test"));
    }

    // A manager of another kind keeps only the base rows and an empty group.
    void managerWithoutExchange()
    {
        // The same control as for Exchange, over a manager without that interface: the four
        // Exchange rows and the time zone are left out, and the marker list is still replaced by
        // an empty one.
        QVector<QSharedPointer<ProviderShell>> none;
        const auto rec = record<Bam::Manager>(entityJson(951, "Knx", "Line"));
        QSharedPointer<ManagerShell> line(new TestManager(rec.data(), none, &m_session));
        EwsPage<EwsMgrCtrl> page;
        page.open(line, "distributionGroup");
        QCOMPARE(page.list("distributionGroup"), QJsonArray());
        QCOMPARE(page.captions(), (QStringList{"Id", "Name", "Type"}));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestEwsPages)
#include "tst_ewspages.moc"
