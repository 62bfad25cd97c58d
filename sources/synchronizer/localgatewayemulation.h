#pragma once

#include "synchronizer/variable.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <algorithm>

namespace Quor::Ferlo::Zenkot {
class AckItem;
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Synchronizer {

class ILocalGatewayModel;
class PacketIO;

// The delay queues of the local gateway: the gateway-side units stamp their
// answers in the future (an acknowledgement 300 ms, a state item 1200 ms
// ahead), and the conveyor releases every due entry on its 100 ms tick as one
// framed packet per queue, so the emulated installation answers with the
// delays of a real one. After every INIT answer the initial state of the
// whole model follows, preceded by the button presets.
//
// Invariant of every queue: non-decreasing time stamps, and entries with
// equal stamps in hand-over order (enqueue keeps it with a stable sort; the
// initial burst appends without re-ordering). The queues own their items.
// Everything runs on the gateway service's thread.
class LocalGatewayEmulation
{
public:
    // The resource the button presets are read from.
    static const char presetResource[];

    static const QDateTime &stampOf(const Variable &variable) { return variable.timeStamp(); }
    static const QDateTime &stampOf(const Zenkot::AckItem *ack);
    static const QDateTime &stampOf(const Zenkot::SynItem *item);

    // Appends added and re-orders the whole queue stably by time stamp.
    template<typename T>
    static void enqueue(QVector<T> &queue, const QVector<T> &added)
    {
        queue += added;
        std::stable_sort(queue.begin(), queue.end(),
                         [](const T &a, const T &b) { return stampOf(a) < stampOf(b); });
    }

    // Removes and returns the leading entries stamped no later than now; the
    // first entry stamped later ends the take, even with due entries behind it.
    template<typename T>
    static QVector<T> takeDue(QVector<T> &queue, const QDateTime &now)
    {
        int due = 0;
        while (due < queue.size() && !(now < stampOf(queue.at(due))))
            ++due;
        const QVector<T> taken = queue.mid(0, due);
        queue.remove(0, due);
        return taken;
    }

    // STATE_IND with every due variable; nothing when none is due.
    static void processVarDelayConveyor(PacketIO &writer, QVector<Variable> &variables);
    // ZENKOT_ACK with every due acknowledgement, then ZENKOT_SYN with every
    // due item; the written items are released.
    static void processZnkDelayConveyor(PacketIO &writer, QVector<Zenkot::AckItem *> &acks,
                                        QVector<Zenkot::SynItem *> &items);

    // The initial burst appended to the queues (enginery then subginery
    // variables; provider, enginery then subginery items), the start of the
    // enginery couples, and the button presets written at once.
    static void prepareInitial(PacketIO &writer, ILocalGatewayModel &model, int projectId,
                               QVector<Variable> &variables, QVector<Zenkot::SynItem *> &items,
                               const QString &presets = QString::fromLatin1(presetResource));

    // One DIR_BROKER_MSG per preset of the resource's array, in order, on
    // "Project/%1/Local/Preset/ButtonPreset/%2"; nothing when the resource
    // cannot be opened or holds no array.
    static void writeButtonPresets(PacketIO &writer, int projectId, const QString &resource);
};

} // namespace Quor::Ferlo::Synchronizer
