#pragma once

// The client's side of the in-process gateway service, for demo timelines:
// a session that frames what the objects send, reads back every packet the
// gateway writes with its time stamps, and routes the items to the objects;
// and the client-side model of the demo project on top of it. Its waits for
// drives end on the clock: a failing one on a loaded machine is reported,
// not turned into the whole test's time-out.
#include "logic/entities/frlentities.h"
#include "synchronizer/gatewaytesting.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/variablemanager.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "zenkot/packets.h"

#include "support/timedwaits.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QtTest>

namespace GatewayTap {

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;
using GatewayTesting::Packet;
using Synchronizer::LKiroPacketType;
using Synchronizer::QZlxService;

// The client's end of the in-process gateway: frames what the objects send
// as the controller session does, reads every packet the gateway writes back
// with its time stamps, and routes the items and acknowledgements to the
// objects.
class TapSession : public QObject, public Synchronizer::IKiroManager
{
public:
    struct Sent
    {
        QUuid key;
        int classId;
        QDateTime at;
    };
    struct Heard
    {
        bool ack;
        int id;
        int classId;
        QUuid key;
        QDateTime stamp;
        QJsonValue value;
    };

    explicit TapSession(QZlxService *service) : m_service(service) { m_io.setDevice(service); }

    // The handshake of a new session: the archive, then the initial state.
    bool open()
    {
        m_io.writeHeader(m_io.packetHeader(LKiroPacketType::INIT_REQ, 0));
        m_io.writeInt(1);
        if (!QTest::qWaitFor([this] { return m_service->bytesAvailable() >= 28 + m_service->archive().size(); },
                             10000))
            return false;
        if (m_io.readHeader().type != qint32(LKiroPacketType::INIT_RSP))
            return false;
        m_io.readInt();
        m_io.readInt();
        m_io.readBytes();
        connect(m_service, &QIODevice::readyRead, this, &TapSession::read);
        read();
        return true;
    }

    void handshake(int) override {}
    void upload(const QByteArray &, const QString &) override {}
    void sendVariables(const QVector<Synchronizer::Variable> &, bool, bool) override {}
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override
    {
        for (Zenkot::AckItem *ack : acks)
            QExplicitlySharedDataPointer<Zenkot::AckItem> drop(ack);
    }
    void send(const QVector<Zenkot::SynItem *> &items) override
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (const Zenkot::SynItem *item : items)
            sent.append({item->requestId(), item->address() ? item->address()->classId : 0, now});
        m_io.writeHeader(m_io.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        m_io.writeBytes(Zenkot::SynPacket::pack(items, false));
    }

    // What was heard of (id, classId): state items, or acknowledgements.
    QVector<Heard> of(int id, int classId, bool acks = false) const
    {
        QVector<Heard> list;
        for (const Heard &one : heard) {
            if (one.id == id && one.classId == classId && one.ack == acks)
                list << one;
        }
        return list;
    }

    QVector<Sent> sent;
    QVector<Heard> heard;

private:
    void read()
    {
        for (const Packet &packet : GatewayTesting::readPackets(m_io, *m_service)) {
            if (packet.type == LKiroPacketType::ZENKOT_SYN) {
                for (const QJsonValue &json : packet.items()) {
                    Zenkot::SynItem item;
                    item.fill(json.toObject());
                    heard.append({false, item.address()->id, item.address()->classId, item.requestId(),
                                  item.timestamp, json["data"]["value"]});
                    QMutexLocker lock(variableManager()->mutex());
                    variableManager()->receiveSynItem(item);
                }
            } else if (packet.type == LKiroPacketType::ZENKOT_ACK) {
                Zenkot::AckPacket acks;
                acks.fill(packet.json());
                for (const auto &ack : qAsConst(acks.items)) {
                    heard.append({true, ack->address()->id, ack->address()->classId, ack->requestId(),
                                  ack->timestamp, QJsonValue()});
                    QMutexLocker lock(variableManager()->mutex());
                    variableManager()->receiveAckItem(*ack);
                }
            }
        }
    }

    QZlxService *m_service;
    Synchronizer::PacketIO m_io;
};

inline QJsonArray valuesOf(const QVector<TapSession::Heard> &list)
{
    QJsonArray values;
    for (const auto &one : list)
        values.append(one.value);
    return values;
}

inline QJsonArray steps(int from, int to, int step)
{
    QJsonArray values;
    for (int value = from; step > 0 ? value <= to : value >= to; value += step)
        values.append(value);
    return values;
}

// Time stamps of a travel: every step one period after the one before (on
// average; a loaded machine may fire a tick late and the next one early).
inline void verifyCadence(const QVector<TapSession::Heard> &values, int periodMs)
{
    QVERIFY(values.size() > 1);
    const qint64 span = values.first().stamp.msecsTo(values.last().stamp);
    const double mean = double(span) / (values.size() - 1);
    QVERIFY2(mean >= periodMs - 2 && mean <= periodMs + 40, qPrintable(QString::number(mean)));
}

// The client-side model of the demo, talking to the gateway through the tap.
struct DemoModel
{
    explicit DemoModel(QZlxService *service) : tap(service)
    {
        root = service->project();
        const Bam::ProjectIndex index(root, QString());
        entities = QSharedPointer<FRLEntities>::create(&tap, nullptr, nullptr, root->projectId());
        entities->build(*root, index);
    }
    ~DemoModel()
    {
        entities.reset();
        QMutexLocker lock(tap.variableManager()->mutex());
        tap.variableManager()->clear();
    }

    template<typename T>
    T *as(int id) const
    {
        return dynamic_cast<T *>(entities->findEnginery(id));
    }
    // The request id of the last item sent.
    QUuid lastKey() const { return tap.sent.isEmpty() ? QUuid() : tap.sent.last().key; }

    TapSession tap;
    QSharedDataPointer<Bam::Root> root;
    QSharedPointer<FRLEntities> entities;
};

} // namespace GatewayTap
