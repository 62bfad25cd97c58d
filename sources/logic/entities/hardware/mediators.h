#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSharedPointer>

namespace Quor::Ferlo::Zenkot {
class JIFRLDaliManager;
class JIFRLNeskServer;
class Scan;
class ScanDataBase;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::Entities {

class ManagerObject;
class ProviderShell;
class ServerObject;

// The DALI-2 instance type each DALI-2 sensor provider type stands for: 4 a
// light sensor, 3 an occupancy sensor. Exactly four entries.
const QMap<int, quint8> &dali2InstanceTypes();

// Asks a Nesk server once for its self-description and reads every answer.
// It holds one use of the server for its whole life, so the answer to its
// own request reaches the server's unit; without request (a project from a
// broker) it only listens.
class NeskMediator : public QObject
{
    Q_OBJECT

public:
    NeskMediator(const QSharedPointer<ServerObject> &server, bool request);
    ~NeskMediator() override;

    int propertiesClassId() const { return m_propertiesClassId; }
    const QSharedPointer<ServerObject> &server() const { return m_server; }

private slots:
    void onObtainProperties(bool changed);
    void onObtainPropertiesError(const QByteArray &error);

private:
    int m_propertiesClassId = 0;
    QSharedPointer<ServerObject> m_server;
    Zenkot::JIFRLNeskServer *m_properties = nullptr;
};

// Asks a DALI line once for its bus state and, on every bus state the line
// reports (its own answer or anybody else's), stores the scan and writes
// each scanned device into the providers at its bus address. Holds one use
// of the line for its whole life, as the Nesk mediator does.
class DaliMediator : public QObject
{
    Q_OBJECT

public:
    // scan: the session's store, not owned; null keeps a private one.
    DaliMediator(const QSharedPointer<ManagerObject> &manager, bool request, Zenkot::Scan *scan);
    ~DaliMediator() override;

    int busClassId() const { return m_busClassId; }
    const QSharedPointer<ManagerObject> &manager() const { return m_manager; }

    // Writes data into the line's providers (what a bus state does after
    // it is stored); data of a kind the line does not keep changes nothing.
    void apply(const Zenkot::ScanDataBase &data) const;

private slots:
    void onBusState(bool changed);

private:
    int m_busClassId = 0;
    QSharedPointer<ManagerObject> m_manager;
    Zenkot::JIFRLDaliManager *m_daliManager = nullptr;
    Zenkot::Scan *m_scan = nullptr;
    QSharedPointer<Zenkot::Scan> m_ownScan;
};

} // namespace Quor::Ferlo::Logic::Entities
