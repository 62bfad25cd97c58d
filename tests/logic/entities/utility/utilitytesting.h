#pragma once

// The plain utility groups against a recording session with a recording
// topic manager: group records built from JSON and the program's creators.
#include "logic/entities/entitytesting.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/utility/utilitygroups.h"

#include <QJsonArray>

namespace UtilityTesting {

using namespace EntityTesting;

inline QExplicitlySharedDataPointer<Bam::Subginery> groupRecord(int id, const QString &type, int location = 1)
{
    QJsonObject json = entityJson(id, type, type);
    json.insert("locationID", location);
    json.insert("engineries", QJsonArray());
    return record<Bam::Subginery>(json);
}

// What the program's creator of className makes of record (null without one).
inline SubgineryObject *makeGroup(const QString &className, const Bam::Subginery &record,
                                  Synchronizer::IKiroManager *session)
{
    const auto create = EntityCreators::global().subgineries.value(className);
    SubgineryShell::Children none;
    return create ? create(&record, none, session) : nullptr;
}

} // namespace UtilityTesting
