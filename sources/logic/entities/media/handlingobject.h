#pragma once

#include "logic/entities/media/cameraobject.h"
#include "logic/entities/subginerycouple.h"
#include "logic/entities/utility/utilitygroups.h"

#include <QMetaType>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// The handling group (cameras, door phones, panels, scenarios): a live
// group that lists its cameras by name for the camera wall. Never valid.
class HandlingObject : public TopicGroupObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "HandlingObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::CameraObject *> cameras READ cameras CONSTANT)

public:
    HandlingObject(const Bam::Subginery *record, const Children &engineries, Synchronizer::IKiroManager *session);

    int classId() const override { return Zenkot::ClassId::Handling; }

    // The group's cameras, ordered by name code unit by code unit (equal
    // names in no set order).
    std::vector<CameraObject *> cameras() const;

    static void registerMetaTypes();

private:
    QVector<QSharedPointer<CameraObject>> m_cameras;
};

// The handling group in the demo: plays no device and reports nothing.
class HandlingCouple : public SubgineryCplTemplate<Bam::Attributes>
{
public:
    static constexpr const char *className = "HandlingCouple";
    using SubgineryCplTemplate::SubgineryCplTemplate;

    int classId() const override { return Zenkot::ClassId::Handling; }
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::CameraObject *>)
