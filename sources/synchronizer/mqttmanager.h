#pragma once

#include "synchronizer/mqttmanagerobject.h"

#include <QVector>

namespace Quor::Ferlo::Synchronizer {

class PacketIO;

// The framed session's topic manager: subscription requests travel to the
// peer as SUBSCRIBE_REQ and UNSUBSCRIBE_REQ packets through the session's
// PacketIO (not owned; nothing is written while it has no device).
class MQTTManager : public MQTTManagerObject
{
    Q_OBJECT

public:
    // parent is normally the session; its thread check runs before each request.
    explicit MQTTManager(PacketIO *packetIO, QObject *parent = nullptr);

    // Forgets the PacketIO: the session calls it when it lets the manager
    // go, so a holder that outlives the session writes nothing through it.
    void unbind() { m_packetIO = nullptr; }

    void subscribeRemote(const QStringList &topics) override;
    void unsubscribeRemote(const QStringList &topics) override;

    // The state-topic path of a function-unit class below the project, such
    // as "/Equipment/SwitchingLight/42/On"; path holds the entity indexes
    // from the top of the class chain down. Empty for a class outside the
    // equipment, location, history and hardware chains, for a class without
    // a key name, and for a path too short (or, for hardware, too long) for
    // the chain.
    static QString classTopic(const QVector<int> &path, int classId, bool tolvexLayout);

private:
    void request(qint32 type, const QStringList &topics);

    PacketIO *m_packetIO;
};

} // namespace Quor::Ferlo::Synchronizer
