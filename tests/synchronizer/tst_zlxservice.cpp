// The gateway service behind a ZlxClient, against real sources: a .kpz packed
// by the kpz tool (FILE), a local HTTPS server whose throwaway CA the test
// trusts (CLOUD) and a retained archive on a private mosquitto (BROKER). The
// session's side is played by PacketIO on the client's device: the INIT
// request must be answered with the archive and its CRC.
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/loadedprojects.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "synchronizer/zlxclient.h"

#include "app/utilities.h"
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "support/testcertificates.h"
#include "tooltesting.h"

#include <QEventLoop>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;
using TestSupport::MessageCapture;

namespace {

constexpr int serviceSessionDelay = 2000;

using ToolTesting::runTool;

// An HTTPS server that answers every request with body.
class HttpsServer : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;
    QByteArray body;
    int requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            ++requests;
            buffer->clear();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }
};

// Records the loader threads through the loader's after-load hook.
std::atomic<int> loads{0};
std::atomic<QThread *> lastLoadThread{nullptr};

// A stand-in for the gateway-side model: records where it was built.
class FakeModel : public QObject
{
public:
    int projectId = 0;
    QThread *builtOn = nullptr;
};

} // namespace

class TestZlxService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env.reset(new TestSupport::TempEnvironment);
        m_archivePath = m_dir.filePath("office.kpz");
        QVERIFY(runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/project"), m_archivePath}));
        QFile file(m_archivePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_archive = file.readAll();
        QVERIFY(!m_archive.isEmpty());
        KpzDataLoader::setAfterLoadHook([] {
            ++loads;
            lastLoadThread = QThread::currentThread();
        });
        QZlxService::setGatewayModelFactory([](IKiroManager *manager, const Bam::Root &project) {
            Q_UNUSED(manager);
            auto *model = new FakeModel;
            model->projectId = project.projectId();
            model->builtOn = QThread::currentThread();
            return QSharedPointer<QObject>(model);
        });
    }
    void cleanupTestCase()
    {
        KpzDataLoader::setAfterLoadHook(nullptr);
        QZlxService::setGatewayModelFactory(nullptr);
        m_env.reset();
    }

    void fileSourceAnswersInit()
    {
        ZlxClient client(nullptr, serviceSessionDelay);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        const int before = loads;
        client.connectTo(ZlxSrcType::FILE, m_archivePath, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QCOMPARE(init.count(), 1);
        QCOMPARE(attempts.count(), 0);
        QCOMPARE(client.connectedCount(), 1);
        // Loaded on a thread of its own, with equipment and hardware only.
        QCOMPARE(loads.load(), before + 1);
        QVERIFY(lastLoadThread.load() != QThread::currentThread());
        QCOMPARE(service->project()->projectId(), 77);
        QVERIFY(!service->project()->engineries.isEmpty());
        QVERIFY(!service->project()->servers.isEmpty());
        QVERIFY(service->project()->locations.isEmpty());
        const quint32 crc = crc32(m_archive.constData(), m_archive.size());
        QCOMPARE(service->archiveCrc(), crc);
        // The model was built on the initializer's thread and moved here.
        auto model = service->entities().dynamicCast<FakeModel>();
        QVERIFY(model);
        QCOMPARE(model->projectId, 77);
        QVERIFY(model->builtOn != QThread::currentThread());
        QCOMPARE(model->thread(), QThread::currentThread());
        QCOMPARE(client.description(false), QStringLiteral("QZlxService: %1; FILE").arg(m_archivePath));
        QCOMPARE(client.description(true), QStringLiteral("QZlxService: undefined source; FILE"));

        PacketIO session;
        session.setDevice(service);
        QSignalSpy initial(service, &QZlxService::requestInitial);

        // No hash: the archive is sent.
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 0));
        session.writeInt(1);
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 28 + m_archive.size(), 10000);
        PacketHeader header = session.readHeader();
        QCOMPARE(header.type, qint32(LKiroPacketType::INIT_RSP));
        QCOMPARE(header.attr, 1);
        QCOMPARE(session.readInt(), 0);
        QCOMPARE(quint32(session.readInt()), crc);
        QCOMPARE(session.readBytes(), m_archive);
        QVERIFY(initial.wait(5000));
        QCOMPARE(initial.first().first().toUuid(), service->session());
        // Every INIT answer is followed by the two button presets.
        const auto readPresets = [&] {
            for (int preset : {1, 4}) {
                QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() > 0, 10000);
                QCOMPARE(session.readHeader().type, qint32(LKiroPacketType::DIR_BROKER_MSG));
                QCOMPARE(session.readString(), QStringLiteral("Project/77/Local/Preset/ButtonPreset/%1").arg(preset));
                session.readBytes();
            }
        };
        readPresets();

        // The current hash: a short answer without the archive.
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 1));
        session.writeInt(1);
        session.writeInt(qint32(crc));
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 20, 10000);
        header = session.readHeader();
        QCOMPARE(header.type, qint32(LKiroPacketType::INIT_RSP));
        QCOMPARE(header.attr, 0);
        QCOMPARE(session.readInt(), 0);
        readPresets();
        QTest::qWait(50);
        QCOMPARE(service->bytesAvailable(), qint64(0));

        // Another hash and a credential digest (read, not checked): the archive again.
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 3));
        session.writeInt(1);
        session.writeInt(qint32(crc + 1));
        session.writeBytes(QByteArray(16, 'd'));
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 28 + m_archive.size(), 10000);
        header = session.readHeader();
        QCOMPARE(header.attr, 1);
        session.readInt();
        session.readInt();
        QCOMPARE(session.readBytes(), m_archive);
        session.takeDevice();
    }

    // Requests the gateway does not serve are read, warned about and skipped;
    // the service keeps running and answers what follows.
    void unservedRequestsAreSkipped()
    {
        MessageCapture capture;
        ZlxClient client(nullptr, serviceSessionDelay);
        client.connectTo(ZlxSrcType::FILE, m_archivePath, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        PacketIO session;
        session.setDevice(service);

        // An upload as the controller session writes it, with and without a name.
        for (const QByteArray &name : {QByteArray("notes.txt"), QByteArray()}) {
            session.writeHeader(session.packetHeader(LKiroPacketType::UPLOAD_REQ, name.isEmpty() ? 2 : 3));
            if (!name.isEmpty())
                session.writeCString(name);
            for (qint32 word : {0, 5, 1, 0})
                session.writeInt(word);
            session.writeBytes("hello");
        }
        session.writeHeader(session.packetHeader(LKiroPacketType::ENTITY_REQ, 0));
        for (qint32 word : {7, 1, 9})
            session.writeInt(word);
        session.writeRaw(QByteArray(16, '\x01'));
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 1));
        session.writeInt(1);
        session.writeInt(qint32(service->archiveCrc()));

        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 20, 10000);
        const PacketHeader header = session.readHeader();
        QCOMPARE(header.type, qint32(LKiroPacketType::INIT_RSP));
        QCOMPARE(session.readInt(), 0);
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QCOMPARE(capture.count(QtWarningMsg, "KIRO3: request not served: UPLOAD_REQ"), 2);
        QCOMPARE(capture.count(QtWarningMsg, "KIRO3: request not served: ENTITY_REQ"), 1);
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        session.takeDevice();
    }

    void restartKeepsOrDropsTheArchive()
    {
        ZlxClient client(nullptr, 0);
        client.connectTo(ZlxSrcType::FILE, m_archivePath, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        const QUuid first = service->session();
        const int before = loads;

        // Kept: no new load, a new session, the same CRC.
        client.closeDevice(true);
        QCOMPARE(service->state(), QAbstractService::StoppedState);
        QVERIFY(service->session().isNull());
        QVERIFY(service->project());
        client.generalConnect();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QCOMPARE(loads.load(), before);
        QVERIFY(service->session() != first);
        QCOMPARE(service->archiveCrc(), crc32(m_archive.constData(), m_archive.size()));

        // Dropped: the project goes with it.
        client.closeDevice(false);
        QVERIFY(service->archive().isEmpty());
        QCOMPARE(service->archiveCrc(), 0u);
        QVERIFY(!service->project());
        QVERIFY(!service->entities());
    }

    // The session in the same process reads the archive the gateway sent:
    // it shares the gateway's equipment and hardware records, reads the rest
    // itself, and its unload leaves the gateway's records alone.
    void sessionSharesTheGatewayRecords()
    {
        const auto sessionLoad = [](const QByteArray &bytes) {
            QEventLoop loop;
            KpzDataLoader loader(&loop, &bytes, FirmwarePartFlags(7), false);
            return loader.runInThread(0) || loader.failed() ? QSharedDataPointer<Bam::Root>() : loader.root();
        };
        ZlxClient client(nullptr, 0);
        client.connectTo(ZlxSrcType::FILE, m_archivePath, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        const QSharedDataPointer<Bam::Root> gateway = service->project();
        QVERIFY(gateway && !gateway->engineries.isEmpty() && !gateway->providers.isEmpty());
        QVERIFY(gateway->models.isEmpty()); // the gateway reads no scene

        // Bytes equal to the gateway's, not the same buffer: as over the connection.
        QSharedDataPointer<Bam::Root> session = sessionLoad(QByteArray(m_archive.constData(), m_archive.size()));
        QVERIFY(session);
        QCOMPARE(session->engineries.size(), gateway->engineries.size());
        for (int i = 0; i < session->engineries.size(); ++i)
            QCOMPARE(session->engineries.at(i).constData(), gateway->engineries.at(i).constData());
        QCOMPARE(session->providers.at(0).constData(), gateway->providers.at(0).constData());
        QCOMPARE(session->models.size(), 1);
        QCOMPARE(session->locations.size(), 5);
        QCOMPARE(session->projectId(), gateway->projectId());

        // The session unloads; the gateway's records stay and it goes on answering.
        const QString name = gateway->engineries.at(0)->name;
        session = QSharedDataPointer<Bam::Root>();
        QCOMPARE(service->project()->engineries.at(0)->name, name);
        client.closeDevice(true);
        client.generalConnect();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QCOMPARE(service->project()->engineries.at(0)->name, name);

        // Other bytes share nothing.
        QByteArray other = m_archive;
        other.append('\0');
        QVERIFY(!LoadedProjects::find(other).root);

        // The gateway releases the project: a later load reads its own records.
        client.closeDevice(false);
        QVERIFY(!LoadedProjects::find(m_archive).root);
        const QSharedDataPointer<Bam::Root> alone = sessionLoad(m_archive);
        QVERIFY(alone);
        QCOMPARE(alone->engineries.size(), gateway->engineries.size());
        QVERIFY(alone->engineries.at(0).constData() != gateway->engineries.at(0).constData());
        QCOMPARE(alone->engineries.at(0)->name, name);
    }

    // A section the gateway read as empty is not handed on: the session's
    // own read of the same bytes finds it damaged and names it.
    void unreadSectionIsLeftToTheSession()
    {
        QTemporaryDir folder;
        for (const QString &name : QDir(QStringLiteral(FIXTURE_DIR "/project")).entryList(QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(FIXTURE_DIR "/project/") + name, folder.filePath(name)));
        QFile engineries(folder.filePath("engineries.json"));
        QVERIFY(engineries.open(QIODevice::WriteOnly | QIODevice::Truncate));
        engineries.write("{\"engineries\":[{\"id\":");
        engineries.close();
        const QString path = m_dir.filePath("unread.kpz");
        QVERIFY(runTool(QStringLiteral(KPZ_TOOL), {"pack", folder.path(), path}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray archive = file.readAll();

        ZlxClient client(nullptr, 0);
        client.connectTo(ZlxSrcType::FILE, path, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QVERIFY(service->project() && service->project()->engineries.isEmpty());
        const LoadedProjects::Loaded published = LoadedProjects::find(archive);
        QVERIFY(published.root);
        QVERIFY(!published.sections.testFlag(Bam::EntityType::Enginery));
        QVERIFY(published.sections.testFlag(Bam::EntityType::Provider));

        QEventLoop loop;
        KpzDataLoader loader(&loop, &archive, FirmwarePartFlags(7), false);
        QVERIFY(!loader.runInThread(0) && !loader.failed());
        QCOMPARE(loader.unreadSections().size(), 1);
        QCOMPARE(loader.unreadSections().first().subject, QStringLiteral("engineries.json"));
        QVERIFY(!loader.unreadSections().first().detail.isEmpty());
        // The sound sections are still the gateway's.
        QCOMPARE(loader.root()->providers.at(0).constData(), service->project()->providers.at(0).constData());
        client.closeDevice(false);
    }

    void failedStarts_data()
    {
        QTest::addColumn<QString>("content"); // null: no file at all
        QTest::newRow("missing file") << QString();
        QTest::newRow("not an archive") << QString("thirty bytes of text, no zip!!");
        QTest::newRow("bad section") << QString("zip");
    }
    void failedStarts()
    {
        QFETCH(QString, content);
        const QString path = m_dir.filePath("broken.kpz");
        QFile::remove(path);
        if (content == "zip") {
            QTemporaryDir folder;
            QFile::copy(QStringLiteral(FIXTURE_DIR "/project/header.json"), folder.filePath("header.json"));
            QFile engineries(folder.filePath("engineries.json"));
            QVERIFY(engineries.open(QIODevice::WriteOnly));
            engineries.write("{\"nothing\":[]}");
            engineries.close();
            QVERIFY(runTool(QStringLiteral(KPZ_TOOL), {"pack", folder.path(), path}));
        } else if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        MessageCapture capture;
        ZlxClient client(nullptr, serviceSessionDelay);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        client.connectTo(ZlxSrcType::FILE, path, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::StoppedState);
        QCOMPARE(attempts.count(), 1);
        QCOMPARE(init.count(), 0);
        QCOMPARE(service->serviceError(), QAbstractService::LoadingError);
        QCOMPARE(service->errorString(), QStringLiteral("Loading content error"));
        // Nothing is left that a later start could take for a loaded project.
        QVERIFY(service->archive().isEmpty());
        QVERIFY(!service->project());
        QVERIFY(capture.countContaining(QtDebugMsg, "QASS \"StartPendingState\" \"QZlxService: ") >= 1);
        QVERIFY(capture.countContaining(QtDebugMsg, "QASS \"LoadingError\"") >= 1);
    }

    void cloudSourceOverVerifiedTls()
    {
        QTemporaryDir pki;
        TestSupport::TestCertificates certificates;
        QVERIFY(TestSupport::makeTestCertificates(pki.path(), &certificates));
        HttpsServer server;
        server.certificate = QSslCertificate::fromPath(certificates.certFile).value(0);
        QFile keyFile(certificates.keyFile);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        server.key = QSslKey(keyFile.readAll(), QSsl::Ec);
        QVERIFY(!server.certificate.isNull() && !server.key.isNull());
        server.body = m_archive;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("https://localhost:%1/123456789012.kpz").arg(server.serverPort());

        {
            // The CA is not trusted yet: the download fails, and so does the start.
            MessageCapture capture;
            ZlxClient client(nullptr, serviceSessionDelay);
            QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
            client.connectTo(ZlxSrcType::CLOUD, url, QString(), 1, false);
            QCOMPARE(attempts.count(), 1);
            QCOMPARE(server.requests, 0);
        }

        QSettings settings(m_env->configHome() + "/pavik.conf", QSettings::IniFormat);
        settings.setValue("Tls/caFile", certificates.caFile);
        settings.sync();
        ZlxClient client(nullptr, serviceSessionDelay);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        client.connectTo(ZlxSrcType::CLOUD, url, QString(), 1, false);
        settings.remove("Tls");
        settings.sync();
        QCOMPARE(init.count(), 1);
        QCOMPARE(server.requests, 1);
        QZlxService *service = client.device();
        QCOMPARE(service->archive(), m_archive);
        QCOMPARE(service->project()->projectId(), 77);
        QVERIFY(service->entities());
    }

    void abortEndsAFetch()
    {
        // Accepts and never answers: the TLS handshake waits until the abort.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        ZlxClient client(nullptr, serviceSessionDelay);
        QSignalSpy canceling(&client, &ClientBase::asyncLoadingCanceling);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        QTimer::singleShot(300, &client, [&client] { client.abortConnection(); });
        client.connectTo(ZlxSrcType::CLOUD, QStringLiteral("https://localhost:%1/1.kpz").arg(server.serverPort()),
                         QString(), 3, false);
        QCOMPARE(canceling.count(), 1);
        QCOMPARE(client.device()->state(), QAbstractService::StoppedState);
        QCOMPARE(attempts.count(), 0); // no reconnection decision after an abort
        QVERIFY(!client.device()->abortLoading());
    }

    // The presets follow the INIT answer of their own run only: a stop just
    // after the answer writes nothing into the closed tapes, and a restart
    // that has sent no INIT gets nothing of the previous one.
    void initialBurstKeepsToItsRun_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("stop") << false;
        QTest::newRow("stop and restart") << true;
    }
    void initialBurstKeepsToItsRun()
    {
        QFETCH(bool, restart);
        MessageCapture capture;
        ZlxClient client(nullptr, 60000);
        client.connectTo(ZlxSrcType::FILE, m_archivePath, QString(), 1, false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QSignalSpy initial(service, &QZlxService::requestInitial);
        PacketIO session;
        session.setDevice(service);
        // The answer's bytes are announced before the burst's timer is due:
        // the run ends there.
        bool stopped = false;
        const auto connection = connect(service, &QIODevice::readyRead, this, [&] {
            if (stopped)
                return;
            stopped = true;
            service->stop();
            if (restart)
                service->start(QString(), QIODevice::ReadWrite | QIODevice::Unbuffered);
        });
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 0));
        session.writeInt(1);
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 10000);
        disconnect(connection);
        QCOMPARE(service->state(), restart ? QAbstractService::RunningState : QAbstractService::StoppedState);
        QTest::qWait(200); // the burst would have been written by now
        // The restarted run has fresh tapes and asked for nothing.
        if (restart)
            QCOMPARE(service->bytesAvailable(), qint64(0));
        QCOMPARE(capture.countContaining(QtWarningMsg, "device not open"), 0);
        for (const QList<QVariant> &arguments : initial)
            QVERIFY(!arguments.first().toUuid().isNull());
        session.takeDevice();
    }

    void brokerSourceFromRetainedArchive()
    {
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        QVERIFY(broker.publish({"-t", "Project/77/Kpz", "-f", m_archivePath, "-r"}));
        const int before = loads;

        ZlxClient client(nullptr, serviceSessionDelay);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        QSignalSpy done(&client, &ClientBase::deviceDone);
        client.connectTo(ZlxSrcType::BROKER, QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), QString(), 2,
                         false);
        QZlxService *service = client.device();
        QCOMPARE(service->state(), QAbstractService::RunningState);
        QCOMPARE(service->archive(), m_archive);
        QCOMPARE(loads.load(), before + 1);
        // Equipment only, an index for topic names, no model.
        QVERIFY(service->project()->servers.isEmpty());
        QCOMPARE(service->entityTypeName(10), QStringLiteral("DimmingLight"));
        QVERIFY(service->entityTypeName(999999).isNull());
        QVERIFY(!service->entities());
        QVERIFY(!service->mqttManager());
        // The client follows the broker connection, which the fetch left open.
        QTRY_VERIFY_WITH_TIMEOUT(init.count() >= 1, 10000);
        QVERIFY(service->mqttSocket()->isConnected());
        QVERIFY(client.description(true).startsWith("QZlxService: 127.0.0.1:"));

        // No initial burst for a broker.
        QSignalSpy initial(service, &QZlxService::requestInitial);
        PacketIO session;
        session.setDevice(service);
        session.writeHeader(session.packetHeader(LKiroPacketType::INIT_REQ, 0));
        session.writeInt(1);
        QTRY_VERIFY_WITH_TIMEOUT(service->bytesAvailable() >= 28 + m_archive.size(), 10000);
        QCOMPARE(session.readHeader().attr, 1);
        session.readInt();
        QCOMPARE(quint32(session.readInt()), crc32(m_archive.constData(), m_archive.size()));
        QCOMPARE(session.readBytes(), m_archive);
        QTest::qWait(100);
        QCOMPARE(initial.count(), 0);
        session.takeDevice();

        // The broker goes away: deviceDone follows the MQTT connection.
        broker.kill();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1, 10000);
        QCOMPARE(service->state(), QAbstractService::RunningState);
    }

    void brokerWithoutArchiveFails()
    {
        TestSupport::PrivateBroker broker;
        QVERIFY(broker.start());
        ZlxClient client(nullptr, serviceSessionDelay);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        client.connectTo(ZlxSrcType::BROKER, QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), QString(), 1,
                         false);
        QCOMPARE(client.device()->state(), QAbstractService::StoppedState);
        QCOMPARE(attempts.count(), 1);
    }

private:
    QScopedPointer<TestSupport::TempEnvironment> m_env;
    QTemporaryDir m_dir;
    QString m_archivePath;
    QByteArray m_archive;
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestZlxService)
#include "tst_zlxservice.moc"
