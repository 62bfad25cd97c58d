/*
 * Sends topic subscriptions to the peer as framed packets and builds the state-topic path of a
 * class. Both subscription calls end in request, which writes a header and the topic list through
 * the bound PacketIO and logs them. classTopic is independent of the session: it resolves the
 * class chain, then places the entity indexes between the level names by the rule of the chain's
 * top class.
 */
#include "synchronizer/mqttmanager.h"

#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "synchronizer/packetlog.h"
#include "synchronizer/sessionbase.h"
#include "zenkot/classid.h"
#include "zenkot/classidtests.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Synchronizer {

namespace {

// The class's key name after its last '_'; null for a value without a key.
QString levelName(int classId)
{
    const char *key = QMetaEnum::fromType<Zenkot::ClassId::Enum>().valueToKey(classId);
    if (!key)
        return QString();
    const QString name = QString::fromLatin1(key);
    // Without an underscore lastIndexOf gives -1, so mid(0) keeps the whole name; "A_B" gives "B".
    return name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
}

} // namespace

MQTTManager::MQTTManager(PacketIO *packetIO, QObject *parent)
    : MQTTManagerObject(parent)
    , m_packetIO(packetIO)
{
}

void MQTTManager::subscribeRemote(const QStringList &topics)
{
    request(LKiroPacketType::SUBSCRIBE_REQ, topics);
}

void MQTTManager::unsubscribeRemote(const QStringList &topics)
{
    request(LKiroPacketType::UNSUBSCRIBE_REQ, topics);
}

void MQTTManager::request(qint32 type, const QStringList &topics)
{
    // With no parent, or one that is not a session, the cast gives null and the thread check is
    // skipped.
    if (const auto *session = qobject_cast<const SessionBase *>(parent()))
        session->checkThread();
    // Returning before packetHeader keeps an unsendable request from using up a sequence number.
    if (!m_packetIO || !m_packetIO->device())
        return;
    const PacketHeader header = m_packetIO->packetHeader(type, 0);
    m_packetIO->writeHeader(header);
    PacketLog::header(header, PacketDirection::outgoing);
    m_packetIO->writeStringList(topics);
    for (const QString &topic : topics)
        PacketLog::data(topic.toUtf8());
}

QString MQTTManager::classTopic(const QVector<int> &path, int classId, bool tolvexLayout)
{
    QVector<qint32> chain;
    if (!Zenkot::classChain(classId, chain, tolvexLayout) || chain.isEmpty())
        return QString();
    const QString className = levelName(classId);
    if (className.isEmpty())
        return QString();

    const QString slash = QStringLiteral("/");
    QString topic;
    switch (chain.first()) {
    case Zenkot::ClassId::Equipment:
        if (chain.size() < 2 || path.isEmpty())
            return QString();
        // Only the first index counts here, and it follows the second level: path {42} gives
        // "/Equipment/SwitchingLight/42".
        topic = slash + levelName(chain.at(0)) + slash + levelName(chain.at(1)) + slash + QString::number(path.first());
        break;
    case Zenkot::ClassId::Location:
        if (chain.size() < 2 || path.isEmpty())
            return QString();
        // For a location the index comes before the second level instead of after it.
        topic = slash + levelName(chain.at(0)) + slash + QString::number(path.first()) + slash + levelName(chain.at(1));
        break;
    case Zenkot::ClassId::History:
        topic = slash + levelName(chain.at(0));
        break;
    case Zenkot::ClassId::Hardware: {
        // In this layout the first index of a hardware path has no level in the topic, so it is
        // dropped.
        const QVector<int> indexes = tolvexLayout && !path.isEmpty() ? path.mid(1) : path;
        // Index i pairs with chain level i + 1, level 0 being the root, so a chain of three levels
        // takes at most two indexes. This bound keeps chain.at(i) below in range.
        if (indexes.size() >= chain.size())
            return QString();
        topic = slash + levelName(chain.at(0));
        for (int i = 1; i <= indexes.size(); ++i)
            topic += slash + levelName(chain.at(i)) + slash + QString::number(indexes.at(i - 1));
        break;
    }
    default:
        return QString();
    }
    // Subginery classes end with the levels built above; any other class adds its own name, the
    // "/On" of "/Equipment/SwitchingLight/42/On".
    if (!Zenkot::isSubginery(classId))
        topic += slash + className;
    return topic;
}

} // namespace Quor::Ferlo::Synchronizer
