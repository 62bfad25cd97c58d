/*
 * Joins protocol word, project number and class path into MQTT state topics. stateTopicsFor reads
 * the protocol setting once and uses it for both the word and the class path, so the two agree.
 */
#include "logic/entities/statetopics.h"

#include "logic/entities/entityoptions.h"
#include "synchronizer/mqttmanager.h"

namespace Quor::Ferlo::Logic::Entities {

QStringList stateTopicsWith(const QString &protocol, int projectNumber, const QString &classPath,
                            const QStringList &suffixes)
{
    // No slash is put before the class path, so it has to bring its own: project 7 and "/A/3" give
    // "Zenkot/State/7/A/3".
    const QString base = QStringLiteral("%1/State/%2%3").arg(protocol).arg(projectNumber).arg(classPath);
    if (suffixes.isEmpty())
        return {base + QStringLiteral("/#")};
    QStringList topics;
    topics.reserve(suffixes.size());
    for (const QString &suffix : suffixes)
        topics.append(base + QLatin1Char('/') + suffix);
    return topics;
}

QStringList stateTopicsFor(const QVector<int> &path, int classId, int projectNumber, const QStringList &suffixes)
{
    const bool tolvex = EntityOptions::current().useTolvexProto;
    const QString protocol = tolvex ? QStringLiteral("Tolvex") : QStringLiteral("Zenkot");
    return stateTopicsWith(protocol, projectNumber, Synchronizer::MQTTManager::classTopic(path, classId, tolvex),
                           suffixes);
}

} // namespace Quor::Ferlo::Logic::Entities
