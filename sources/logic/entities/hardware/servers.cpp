/*
 * Implements the client and gateway sides of Nesk and Tolvex servers. The Nesk gateway side
 * composes a JSON self-description in its constructor and registers the unit holding it; the
 * client side registers its matching reader when the first user subscribes and removes it when the
 * last one leaves. The Tolvex classes have no units.
 */
#include "logic/entities/hardware/servers.h"

#include "bam/neskinfo/neskinfo.h"
#include "zenkot/classid.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// bind adds the Nesk class id back, so the gateway unit ends up at Nesk_Properties, the id the
// client side registers its reader under.
constexpr int PropertiesNumber = Zenkot::ClassId::Nesk_Properties - Zenkot::ClassId::Nesk;

// What the demo server says of itself: a description users accept, listening
// where its record says.
QString describe(const Bam::NeskSrvAttributes *attributes)
{
    NeskInfo info;
    info.kdp = QStringLiteral("1.0");
    auto *server = new NeskInfo::Server;
    server->date = QDateTime::currentDateTime();
    server->version = QStringLiteral("1.0");
    server->build = attributes ? QJsonValue(attributes->serial) : QJsonValue(QString());
    // Without attributes or an address, the listen list stays empty and info.hardware is left as
    // constructed.
    if (attributes && !attributes->ip.isNull()) {
        auto *entry = new NeskInfo::Server::Entry;
        entry->address = attributes->ip;
        entry->port = attributes->port;
        server->listen.append(QSharedDataPointer<NeskInfo::Server::Entry>(entry));
        auto *hardware = new NeskInfo::Hardware;
        auto *interface = new NeskInfo::Hardware::Entry;
        interface->ip = attributes->ip;
        hardware->interfaces.append(QSharedDataPointer<NeskInfo::Hardware::Entry>(interface));
        info.hardware = hardware;
    }
    info.server = server;
    return QString::fromUtf8(QJsonDocument(info.save()).toJson(QJsonDocument::Compact));
}

} // namespace

NeskObject::NeskObject(const Bam::Server *record, const ServerShell::Managers &managers,
                       Synchronizer::IKiroManager *session)
    : ServerObjTemplate(record, managers, session)
{
    m_properties.setParent(this);
}

NeskObject::~NeskObject()
{
    // The reader goes while the unit exists.
    dropUsers();
}

int NeskObject::classId() const
{
    return Zenkot::ClassId::Nesk;
}

int NeskObject::subscribe()
{
    // The base counts first, so only the step from 0 to 1 registers the reader; a second user gets
    // 2 and changes nothing.
    const int count = ServerObjTemplate::subscribe();
    if (count == 1)
        registerReader(Zenkot::ClassId::Nesk_Properties, &m_properties);
    return count;
}

int NeskObject::unsubscribe()
{
    // With two users, the first call returns 1 and keeps the reader; the next returns 0 and
    // removes it.
    const int count = ServerObjTemplate::unsubscribe();
    if (count == 0)
        unregisterReader(Zenkot::ClassId::Nesk_Properties);
    return count;
}

NeskCouple::NeskCouple(const Bam::Server *record, const ServerShell::Managers &managers,
                       Synchronizer::IKiroManager *session)
    : UnitCplTemplate(record, managers, session)
{
    // Filled before subscribeSelf, since a request may arrive on another thread once the unit is
    // registered. The date in the text is the time of construction.
    m_properties.value = describe(attributes());
    units().add(m_properties, PropertiesNumber);
    units().bind(Zenkot::ClassId::Nesk, this, session);
    subscribeSelf();
}

NeskCouple::~NeskCouple()
{
    dropUsers();
}

int NeskCouple::classId() const
{
    return Zenkot::ClassId::Nesk;
}

int TolvexObject::classId() const
{
    return Zenkot::ClassId::Tolvex;
}

TolvexCouple::TolvexCouple(const Bam::Server *record, const ServerShell::Managers &managers,
                           Synchronizer::IKiroManager *session)
    : ServerCplTemplate(record, managers, session)
{
    // No units: the subscription only counts, as every couple's does.
    QMutexLocker lock(variableMutex());
    subscribe();
}

int TolvexCouple::classId() const
{
    return Zenkot::ClassId::Tolvex;
}

} // namespace Quor::Ferlo::Logic::Entities
