#pragma once

#include "logic/entities/engineryobject.h"
#include "logic/entities/subgineryobject.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

// A subginery that is a live group and nothing more: its members, its kind
// and its class id. Over an MQTT broker speaking Tolvex the first user asks
// for the group's state topics and the last one gives them back; with any
// other source the users are only counted.
class TopicGroupObject : public SubgineryObjTemplate<Bam::Attributes>
{
public:
    using SubgineryObjTemplate::SubgineryObjTemplate;
    ~TopicGroupObject() override;

    int subscribe() override;
    int unsubscribe() override;

private:
    // The topics the first user subscribed (none without Tolvex over MQTT).
    QStringList m_topics;
};

// A plain group filed under class id C (the creator tables take the
// className of the kind below).
template<int C>
class UtilityGroupTemplate : public TopicGroupObject
{
public:
    using TopicGroupObject::TopicGroupObject;
    int classId() const override { return C; }
};

class MultiroomObject : public UtilityGroupTemplate<Zenkot::ClassId::Multiroom>
{
public:
    static constexpr const char *className = "MultiroomObject";
    using UtilityGroupTemplate::UtilityGroupTemplate;
};

class HeatingObject : public UtilityGroupTemplate<Zenkot::ClassId::Heating>
{
public:
    static constexpr const char *className = "HeatingObject";
    using UtilityGroupTemplate::UtilityGroupTemplate;
};

class CoolingObject : public UtilityGroupTemplate<Zenkot::ClassId::Cooling>
{
public:
    static constexpr const char *className = "CoolingObject";
    using UtilityGroupTemplate::UtilityGroupTemplate;
};

class ElectricityObject : public UtilityGroupTemplate<Zenkot::ClassId::Electricity>
{
public:
    static constexpr const char *className = "ElectricityObject";
    using UtilityGroupTemplate::UtilityGroupTemplate;
};

class GasObject : public UtilityGroupTemplate<Zenkot::ClassId::Gas>
{
public:
    static constexpr const char *className = "GasObject";
    using UtilityGroupTemplate::UtilityGroupTemplate;
};

// A pool: an enginery kind without behaviour of its own. The factory
// builds none (the kind rules name no class for it).
class PoolObject : public EngineryObject
{
    Q_OBJECT

public:
    using EngineryObject::EngineryObject;
};

} // namespace Quor::Ferlo::Logic::Entities
