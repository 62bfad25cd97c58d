#pragma once

// What the hardware page tests share: the English captions the pages read,
// a recording session that keeps the size of every bundle, and the embedded
// demo answered by its couples, in process or served from a private
// mosquitto broker with a mosquitto_sub watching what the client publishes.
#include "logic/entities/demosession.h"
#include "logic/entities/hardware/hardwaretesting.h"

#include "engine/langpack.h"
#include "logic/entities/entityoptions.h"
#include "synchronizer/lkirosession.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/sessionoptions.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"

#include "support/privatebroker.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

namespace PageTesting {

// The EN language pack as every page's caption source while it lives, and
// the engine the tests load page files with.
struct EnglishCaptions
{
    EnglishCaptions()
    {
        langpack.load(QStringLiteral("EN"), false);
        Quor::Ferlo::Engine::Langpack::setInstance(&langpack);
    }
    ~EnglishCaptions() { Quor::Ferlo::Engine::Langpack::setInstance(nullptr); }
    EnglishCaptions(const EnglishCaptions &) = delete;
    EnglishCaptions &operator=(const EnglishCaptions &) = delete;

    QQmlEngine engine;
    Quor::Ferlo::Engine::Langpack langpack{&engine};
};

// Keeps the size of every bundle besides its items.
class BundleRecorder : public EntityTesting::RecordingManager
{
public:
    void send(const QVector<Quor::Ferlo::Zenkot::SynItem *> &items) override
    {
        bundles.append(items.size());
        RecordingManager::send(items);
    }
    void reset()
    {
        clear();
        bundles.clear();
    }
    int classIdOf(int i) const { return sent.at(i)->address()->classId; }
    QVector<int> classIds() const
    {
        QVector<int> ids;
        for (const auto &item : sent)
            ids.append(item->address()->classId);
        return ids;
    }
    // The payload's "value" of item i; undefined without a payload.
    QJsonValue valueOf(int i) const
    {
        const Quor::Ferlo::Zenkot::SynDataBase *data = sent.at(i)->data();
        return data ? data->save().value("value") : QJsonValue(QJsonValue::Undefined);
    }
    // Every item's payload "value", null without a payload.
    QJsonArray values() const
    {
        QJsonArray list;
        for (const auto &item : sent)
            list.append(item->data() ? item->data()->save().value("value") : QJsonValue());
        return list;
    }
    QVector<int> bundles;
};

// Session options for a demo case, back to the settings' own (entity options
// too) when it ends.
class DemoOptions
{
public:
    explicit DemoOptions(const Quor::Ferlo::Synchronizer::SessionOptions &options)
    {
        Quor::Ferlo::Synchronizer::SessionOptions::setProvider([options] { return options; });
    }
    ~DemoOptions() { DemoSession::Environment::resetOptions(); }
    DemoOptions(const DemoOptions &) = delete;
    DemoOptions &operator=(const DemoOptions &) = delete;
};

// The embedded demo loaded by a controller session of its own and answered
// by its couples in process, with the client model built from it.
class InProcessDemo
{
public:
    // Waits for the model; false on time-out.
    bool start()
    {
        DemoSession::startDemo(session);
        return QTest::qWaitFor([this] { return session.isReady() && model.entities; }, 20000);
    }
    ~InProcessDemo()
    {
        model.entities.clear();
        session.kpzStop();
    }

private:
    DemoSession::Environment m_environment;
    DemoOptions m_options{Quor::Ferlo::Synchronizer::SessionOptions()};

public:
    Quor::Ferlo::Synchronizer::LKiroSession session;
    DemoSession::ClientModel model{session};
};

// The embedded demo served from a private mosquitto broker, read by a client
// session speaking the Zenkot or, with tolvex, the Tolvex protocol.
class BrokerDemo
{
public:
    explicit BrokerDemo(bool tolvex) : m_options(brokerOptions(tolvex)) {}

    // Publishes the demo, watches `filter` and waits for the session's model.
    bool start(const QString &filter)
    {
        const QString archive = m_dir.filePath("demo.kpz");
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly) || file.write(DemoSession::demoArchive()) < 0)
            return false;
        file.close();
        if (!broker.start() || !broker.publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}))
            return false;
        sub.setProcessChannelMode(QProcess::MergedChannels);
        sub.start("mosquitto_sub", broker.clientArguments() + QStringList{"-v", "-t", filter});
        if (!sub.waitForStarted())
            return false;
        QByteArray block;
        {
            QDataStream stream(&block, QIODevice::WriteOnly);
            stream << QUrl(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())) << 2 << false;
        }
        session.kpzStart(Quor::Ferlo::Synchronizer::ProjectType::broker, block, QString());
        if (!QTest::qWaitFor([this] { return session.isReady() && model.entities; }, 20000))
            return false;
        // As the client session does once it has read the project.
        session.mqttManager()->setProjectId(model.root->projectId());
        return true;
    }

    ~BrokerDemo()
    {
        model.entities.clear();
        session.kpzStop();
        sub.kill();
        sub.waitForFinished();
    }

private:
    static Quor::Ferlo::Synchronizer::SessionOptions brokerOptions(bool tolvex)
    {
        Quor::Ferlo::Synchronizer::SessionOptions options;
        options.projectSrc = Quor::Ferlo::Synchronizer::SessionOptions::MQTT;
        options.useTolvexProto = tolvex;
        return options;
    }

    DemoSession::Environment m_environment;
    DemoOptions m_options;
    QTemporaryDir m_dir;

public:
    TestSupport::PrivateBroker broker;
    QProcess sub;
    Quor::Ferlo::Synchronizer::LKiroSession session;
    DemoSession::ClientModel model{session};
};

} // namespace PageTesting
