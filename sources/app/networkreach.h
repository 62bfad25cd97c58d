#pragma once

#include <QObject>

class QSocketNotifier;

namespace Quor::Ferlo {

// Whether this machine is on a network: some interface other than loopback
// is up, running and has an address. The kernel's route socket says when
// links or addresses change, so a machine at rest is never woken to ask;
// where that socket cannot be opened, a slow timer asks instead.
class NetworkReach final : public QObject
{
    Q_OBJECT
public:
    explicit NetworkReach(QObject *parent = nullptr);
    ~NetworkReach() override;

    bool isReachable() const { return m_reachable; }
    // What the interfaces say now (no watch needed).
    static bool interfacesReachable();

signals:
    void reachableChanged(bool reachable);

private:
    void refresh();
    void drain();

    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_reachable = false;
};

} // namespace Quor::Ferlo
