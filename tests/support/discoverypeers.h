#pragma once

// Discovery servers on loopback for the server finder: a probe socket at
// 127.0.0.2 answers every probe ("KDP1") with each reply, each sent from
// its own address, and pointFinderAt() sends the finder's probes there.
#include "system/coreoptions.h"

#include <QHostAddress>
#include <QSettings>
#include <QUdpSocket>
#include <QVector>

#include <memory>

namespace TestSupport {

class DiscoveryPeers : public QObject
{
public:
    struct Answer
    {
        QHostAddress from;
        QByteArray reply;
    };

    explicit DiscoveryPeers(const QVector<Answer> &answers)
    {
        // Shared, so that the finder still binds the port on every address.
        bound = probes.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0,
                            QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        for (const Answer &answer : answers) {
            m_senders.push_back(std::make_unique<QUdpSocket>());
            bound = bound && m_senders.back()->bind(answer.from, 0);
        }
        connect(&probes, &QUdpSocket::readyRead, this, [this, answers] {
            while (probes.hasPendingDatagrams()) {
                QByteArray data(int(probes.pendingDatagramSize()), Qt::Uninitialized);
                QHostAddress sender;
                quint16 senderPort = 0;
                probes.readDatagram(data.data(), data.size(), &sender, &senderPort);
                if (data != "KDP1")
                    continue;
                for (size_t i = 0; i < m_senders.size(); ++i)
                    m_senders[i]->writeDatagram(answers[int(i)].reply, sender, senderPort);
                ++answered;
            }
        });
    }

    // The finder's settings: probes go to this peer.
    void pointFinderAt() const
    {
        QSettings settings(Quor::Ferlo::System::CoreOptions::settingsFileName(), QSettings::IniFormat);
        settings.setValue("Discovery/Address", "127.0.0.2");
        settings.setValue("Discovery/Port", probes.localPort());
    }

    QUdpSocket probes;
    bool bound = false;
    // Probes answered so far.
    int answered = 0;

private:
    std::vector<std::unique_ptr<QUdpSocket>> m_senders;
};

} // namespace TestSupport
