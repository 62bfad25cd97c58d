#pragma once

// Helpers of the gateway relay and emulation tests: reading the framed
// packets a gateway writes, and a small gateway-side model whose couples own
// real gateway-side function units.
#include "mqtt/qtapebuffer.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/ilocalgatewaymodel.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/classid.h"
#include "zenkot/packets.h"
#include "zenkot/units/lbkinstances.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QVector>

namespace GatewayTesting {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Synchronizer;

// Zenkot topics, device control allowed.
inline SessionOptions zenkotOptions()
{
    SessionOptions options;
    options.useTolvexProto = false;
    options.disableDeviceControl = false;
    return options;
}

// One framed packet as a gateway writes it, with the time it was read.
struct Packet
{
    qint32 type = 0;
    qint32 attr = 0;
    qint32 status = 0;         // ZENKOT_ACK; COMMAND_RSP result
    qint32 key = 0;            // COMMAND_RSP
    QVector<Variable> variables; // STATE_IND
    QByteArray bytes;          // ZENKOT_SYN, ZENKOT_ACK, ZENKOT_ITEM, KPZ_HASH_IND, DIR_BROKER_MSG, STATE_IND raw
    QString topic;             // DIR_BROKER_MSG
    QDateTime readAt;

    QJsonObject json() const { return QJsonDocument::fromJson(bytes).object(); }
    QJsonArray items() const { return json().value(QStringLiteral("items")).toArray(); }
};

// Reads every complete packet the device holds. STATE_IND is read as
// variables unless rawState (then the rest of the device is its payload).
inline QVector<Packet> readPackets(PacketIO &reader, QIODevice &device, bool rawState = false)
{
    QVector<Packet> packets;
    while (device.bytesAvailable() > 0) {
        Packet packet;
        const PacketHeader header = reader.readHeader();
        packet.type = header.type;
        packet.attr = header.attr;
        packet.readAt = QDateTime::currentDateTime();
        switch (header.type) {
        case LKiroPacketType::STATE_IND: {
            const qint32 count = reader.readInt();
            packet.status = count;
            if (rawState) {
                packet.bytes = device.readAll();
                break;
            }
            for (qint32 i = 0; i < count; ++i)
                packet.variables << reader.readVariable();
            break;
        }
        case LKiroPacketType::ZENKOT_ACK:
            packet.status = reader.readInt();
            if (packet.status == 0)
                packet.bytes = reader.readBytes();
            break;
        case LKiroPacketType::COMMAND_RSP:
            packet.key = reader.readInt();
            packet.status = reader.readInt();
            break;
        case LKiroPacketType::DIR_BROKER_MSG:
            packet.topic = reader.readString();
            packet.bytes = reader.readBytes();
            break;
        default:
            packet.bytes = reader.readBytes();
            break;
        }
        packets << packet;
    }
    return packets;
}

// A dimmer as the gateway side plays it: switching and level units that
// answer on their own (reply mode 0), registered in the manager's routing.
class TestDimmerCouple : public QObject
{
public:
    TestDimmerCouple(IKiroManager *manager, int id, QObject *parent = nullptr)
        : QObject(parent), m_manager(manager), m_id(id)
    {
        setUp(on, Zenkot::ClassId::DimmingLight_On);
        setUp(level, Zenkot::ClassId::DimmingLight_BrightnessLevel);
        level.value = 40;
    }
    ~TestDimmerCouple() override
    {
        QMutexLocker lock(m_manager->variableManager()->mutex());
        m_manager->variableManager()->removeReader({m_id, on.classId()});
        m_manager->variableManager()->removeReader({m_id, level.classId()});
    }

    int id() const { return m_id; }

    QVector<Variable> initialVariables() const
    {
        Value value;
        value.setInt(level.value);
        return {Variable(VariableManager::makeKey(m_id, 1), value)};
    }
    QVector<Zenkot::SynItem *> initialItems() const { return {stateItem(on), stateItem(level)}; }

    Zenkot::LbkFUnit<bool> on;
    Zenkot::LbkFUnit<unsigned char> level;
    int starts = 0;

private:
    void setUp(Zenkot::LbkFUnitBase &unit, qint32 classId)
    {
        unit.setClassId(classId);
        unit.setWriter(m_manager);
        unit.setParent(this);
        QMutexLocker lock(m_manager->variableManager()->mutex());
        m_manager->variableManager()->insertReader({m_id, classId}, &unit);
    }
    Zenkot::SynItem *stateItem(const Zenkot::LbkFUnitBase &unit) const
    {
        const QUuid none;
        auto *item = new Zenkot::SynItem(&none, qint64(0));
        item->action = Zenkot::Action::state;
        item->setAddress(new Zenkot::Address(m_id, unit.classId()));
        item->setData(unit.data());
        return item;
    }

    IKiroManager *m_manager;
    int m_id;
};

// A gateway-side model of dimmers, all of them engineries; the couples are
// its children, so they move with it to the service's thread.
class TestGatewayModel : public QObject, public ILocalGatewayModel
{
public:
    TestGatewayModel(IKiroManager *manager, const QVector<int> &ids)
    {
        for (int id : ids)
            couples << new TestDimmerCouple(manager, id, this);
    }

    QVector<Variable> initialVariables(Couples list) override
    {
        QVector<Variable> variables;
        if (list == Couples::Engineries) {
            for (const auto &couple : qAsConst(couples))
                variables += couple->initialVariables();
        }
        return variables;
    }
    QVector<Zenkot::SynItem *> initialItems(Couples list) override
    {
        QVector<Zenkot::SynItem *> items;
        if (list == Couples::Engineries) {
            for (const auto &couple : qAsConst(couples))
                items += couple->initialItems();
        }
        return items;
    }
    void startEngineries() override
    {
        for (const auto &couple : qAsConst(couples))
            ++couple->starts;
    }

    QVector<TestDimmerCouple *> couples;
};

// A framed packet of set items, as the session writes it.
inline QByteArray synPacketBytes(const QVector<Zenkot::SynItem *> &items)
{
    return Zenkot::SynPacket::pack(items, false);
}

inline Zenkot::SynItem *setItem(int id, qint32 classId, Zenkot::SynDataBase *payload, const QUuid &request)
{
    auto *item = new Zenkot::SynItem(&request, qint64(0));
    item->action = Zenkot::Action::set;
    item->setAddress(new Zenkot::Address(id, classId));
    item->setData(payload);
    return item;
}

} // namespace GatewayTesting
