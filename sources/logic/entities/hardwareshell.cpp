/*
 * Builds the state topics of a hardware shell from its owner chain and class id, and holds the
 * constructors that tie servers and managers to their children. Owners are set after construction,
 * so stateTopics gives the full path only once the chain is in place.
 */
#include "logic/entities/hardwareshell.h"

#include "logic/entities/entityoptions.h"
#include "logic/entities/statetopics.h"
#include "synchronizer/mqttmanager.h"
#include "zenkot/classid.h"

#include <QMetaEnum>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

QStringList HardwareShell::stateTopics(int projectNumber, const QStringList &suffixes) const
{
    // ownerPath runs from the nearest owner outwards, so device 9 on manager 4 of server 1 goes
    // from {4, 1} to {9, 4, 1} and, reversed, to {1, 4, 9}.
    QVector<int> path = ownerPath();
    path.prepend(devId());
    std::reverse(path.begin(), path.end());
    const bool tolvex = EntityOptions::current().useTolvexProto;
    QString classPath = Synchronizer::MQTTManager::classTopic(path, classId(), tolvex);
    // The topic manager ends a path with the class's own name, which a
    // kind's group id repeats: its units' topics end at the device id.
    const char *key = QMetaEnum::fromType<Zenkot::ClassId::Enum>().valueToKey(classId());
    const QString tail = QLatin1Char('/') + QLatin1String(key ? key : "");
    // An id without an enum name, or a name with an underscore, keeps its path; otherwise a path
    // ending in 9/ObrikDimmer is cut to end in 9.
    if (key && !QByteArray(key).contains('_') && classPath.endsWith(tail))
        classPath.chop(tail.size());
    return stateTopicsWith(tolvex ? QStringLiteral("Tolvex") : QStringLiteral("Zenkot"), projectNumber, classPath,
                           suffixes);
}

ServerShell::ServerShell(const Bam::Server *record, const Managers &managers, Synchronizer::IKiroManager *session)
    : HrdShellTemplate<Bam::Server>(record, session)
    , m_managers(managers)
{
}

ServerShell::~ServerShell() = default;

ManagerShell::ManagerShell(const Bam::Manager *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : HrdShellTemplate<Bam::Manager>(record, session)
    , m_providers(providers)
{
}

ManagerShell::~ManagerShell() = default;

ProviderShell::ProviderShell(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : HrdShellTemplate<Bam::Provider>(record, session)
{
}

} // namespace Quor::Ferlo::Logic::Entities
