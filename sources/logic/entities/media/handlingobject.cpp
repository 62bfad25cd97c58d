/*
 * Picks the cameras out of a group's members once, at construction, and keeps them sorted by name,
 * so the list read later does not change. The group shares ownership of its cameras; the list it
 * hands out holds plain pointers and owns nothing.
 */
#include "logic/entities/media/handlingobject.h"

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

HandlingObject::HandlingObject(const Bam::Subginery *record, const Children &engineries,
                               Synchronizer::IKiroManager *session)
    : TopicGroupObject(record, engineries, session)
{
    for (const QSharedPointer<EngineryShell> &member : children()) {
        // The type alone is not enough: a member that reports Camera but is of another class fails
        // the cast and is left out.
        if (member && member->type() == Bam::EngineryType::Camera) {
            if (QSharedPointer<CameraObject> camera = member.dynamicCast<CameraObject>())
                m_cameras.append(camera);
        }
    }
    std::sort(m_cameras.begin(), m_cameras.end(),
              [](const QSharedPointer<CameraObject> &a, const QSharedPointer<CameraObject> &b) {
                  return a->name() < b->name();
              });
    insertValidity(-1);
}

std::vector<CameraObject *> HandlingObject::cameras() const
{
    std::vector<CameraObject *> list;
    list.reserve(size_t(m_cameras.size()));
    for (const QSharedPointer<CameraObject> &camera : m_cameras)
        list.push_back(camera.data());
    return list;
}

void HandlingObject::registerMetaTypes()
{
    qRegisterMetaType<std::vector<CameraObject *>>();
}

} // namespace Quor::Ferlo::Logic::Entities
