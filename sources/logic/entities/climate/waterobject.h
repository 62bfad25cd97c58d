#pragma once

#include "logic/entities/subgineryobject.h"

#include <QStringList>

namespace Quor::Ferlo::Logic::Entities {

// The water group (client side): a group and nothing more. Over an MQTT
// broker speaking Tolvex its first user asks for the group's state topics;
// the last user gives back exactly the topics asked for, whatever the
// settings say by then.
class WaterObject : public SubgineryObjTemplate<Bam::Attributes>
{
    Q_OBJECT

public:
    using SubgineryObjTemplate::SubgineryObjTemplate;
    ~WaterObject() override;

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;

    // The topics the present users asked for (empty without them).
    const QStringList &subscribedTopics() const { return m_topics; }

private:
    QStringList m_topics;
};

} // namespace Quor::Ferlo::Logic::Entities
