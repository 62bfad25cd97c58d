#pragma once

// The embedded demo served from a private mosquitto broker with a client
// session reading it, and a mosquitto_sub watching what the client publishes.
// The caller sets the session options first.
#include "logic/entities/demosession.h"
#include "synchronizer/lkirosession.h"

#include "support/privatebroker.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace TestSupport {

class BrokerDemo
{
public:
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

    QTemporaryDir m_dir;
    PrivateBroker broker;
    QProcess sub;
    Quor::Ferlo::Synchronizer::LKiroSession session;
    DemoSession::ClientModel model{session};
};

} // namespace TestSupport
