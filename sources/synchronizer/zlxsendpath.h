#pragma once

#include "synchronizer/packetheader.h"
#include "synchronizer/sessionoptions.h"
#include "synchronizer/variable.h"
#include "synchronizer/zlxrelaystate.h"

#include <QString>

class QMqttSocket;

namespace Quor::Ferlo::Zenkot {
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Synchronizer {

class PacketIO;
class VariableManager;

// The session-to-peer half of the gateway service: the packets the session
// writes that carry commands, items and subscription requests. For a broker
// source they become MQTT publications and subscriptions; for a local
// source the commands and items go to the service's variable manager, whose
// readers are the couples of the gateway-side model. Commands are answered
// with COMMAND_RSP, items with ZENKOT_ACK.
//
// Holds references to the service's reader, writer, broker connection and
// variable manager, which outlive it; the service's state comes with each
// call. Runs on the service's thread.
class ZlxSendPath
{
public:
    // The acknowledgement codes of items.
    enum AckCode : int { Received = 0, NullTopicTail = 1, ControlDisabled = 2 };

    ZlxSendPath(PacketIO &reader, PacketIO &writer, QMqttSocket &socket, VariableManager &variables);

    // Handles the packet whose header was just read when its type belongs
    // here (COMMAND_REQ, ZENKOT_SYN, SUBSCRIBE_REQ, UNSUBSCRIBE_REQ); false
    // for any other type, with nothing read.
    bool dispatch(const PacketHeader &header, const ZlxRelayState &state);

    void handleCommandRequest(const ZlxRelayState &state);
    void handleSynPacket(const ZlxRelayState &state);
    void subscribeRequest(const ZlxRelayState &state);
    void unsubscribeRequest(const ZlxRelayState &state);

    // 0 published, -1 not.
    int publishCommand(const Variable &variable, const ZlxRelayState &state);
    // 0 handled (published or acknowledged with an error code), -1 not published.
    int publishItem(const Zenkot::SynItem &item, const ZlxRelayState &state);
    // A ZENKOT_ACK of one acknowledgement for item, stamped now.
    void sendItemAck(const Zenkot::SynItem &item, int code, const QString &text);

    // The command topic of a variable, or of an item with the options given.
    static QString commandTopic(const Variable &variable, const ZlxRelayState &state);
    static QString itemTopic(const Zenkot::SynItem &item, const ZlxRelayState &state, bool tolvex);

private:
    PacketIO &m_reader;
    PacketIO &m_writer;
    QMqttSocket &m_socket;
    VariableManager &m_variables;
};

} // namespace Quor::Ferlo::Synchronizer
