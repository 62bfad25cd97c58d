#pragma once

#include "synchronizer/ikiromanager.h"

namespace Quor::Ferlo::Logic::Entities {

// The session of live objects that QML makes itself, outside any loaded
// project: no peer stands behind it. What they send is dropped, and their
// registrations go to its own variable manager, which nothing feeds. One
// instance for the process, never destroyed, so it outlives every object
// handed to it (an entity's session must).
class DetachedSession final : public Synchronizer::IKiroManager
{
public:
    static DetachedSession *instance();

    void handshake(int flags) override;
    void sendVariables(const QVector<Synchronizer::Variable> &variables, bool request, bool rawData) override;
    void upload(const QByteArray &data, const QString &name) override;
    void send(const QVector<Zenkot::SynItem *> &items) override;
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override;

private:
    DetachedSession() = default;
};

} // namespace Quor::Ferlo::Logic::Entities
