#pragma once

#include "synchronizer/zlxrelaystate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Quor::Ferlo::Synchronizer {

class PacketIO;

// The levels of a received topic as the gateway service understands them.
struct TopicTokens
{
    Q_GADGET

public:
    // A level matches a token when it equals the token's key exactly.
    enum class HeadToken : int { Kiro3 = 0, Zenkot = 1, Tolvex = 2, Project = 3, Application = 4, Unknown = 5 };
    Q_ENUM(HeadToken)
    enum class InputToken : int { Set = 0, Renew = 1, State = 2, Reply = 3, Unknown = 4 };
    Q_ENUM(InputToken)
    enum class GroupToken : int { Equipment = 0, Hardware = 1, Location = 2, History = 3, Unknown = 4 };
    Q_ENUM(GroupToken)

    HeadToken head = HeadToken::Unknown;
    InputToken input = InputToken::Unknown;
    GroupToken group = GroupToken::Unknown;
    // Entity, manager, device or project id.
    int id = -1;
    // Variable index of a controller-protocol topic.
    int index = -1;
    // The function, kind or marker (AppServer_Hash for a project hash).
    int classId = 0;
};

// The broker-to-session half of the gateway service's relay: which topics it
// subscribes, which topics it accepts, and how each accepted message becomes
// one framed packet for the session (STATE_IND, ZENKOT_ITEM, KPZ_HASH_IND or
// DIR_BROKER_MSG). Stateless; the service passes its state on each call.
class ZlxReceivePath
{
public:
    // The subscriptions made after every connection, in order.
    static QStringList subscriptions(int projectId, const QUuid &session, bool tolvex);

    // True when the topic passes the check; fills tokens and tag. Topics of
    // another project or another session are refused.
    static bool parseTopic(const QString &topic, const ZlxRelayState &state, TopicTokens &tokens, QString &tag);

    // Writes at most one packet for the message into writer. hashSignalled
    // is the service's once-only mark of a passed archive hash.
    static void recvMessage(PacketIO &writer, const ZlxRelayState &state, bool &hashSignalled,
                            const QString &topic, const QByteArray &payload);

    // Why a message was not passed on, and at which level that is worth
    // telling: debug for malformed JSON and unknown functions, warning for
    // a message that does not read (a member or value of the wrong kind).
    struct Drop
    {
        QtMsgType level = QtDebugMsg;
        QString reason;
    };

    // The compact JSON of the state item a Tolvex message becomes, or an
    // empty array when the message cannot be read whole (the value included,
    // read as the function's payload); then drop, when given, says why.
    static QByteArray tolvexToItem(const QByteArray &payload, const TopicTokens &tokens, const QString &tag,
                                   Drop *drop = nullptr);
};

} // namespace Quor::Ferlo::Synchronizer
