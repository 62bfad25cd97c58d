/*
 * Copies an arrangement record into camera, model and widget values, and does the camera
 * arithmetic on views. Null models and widgets in the record are skipped.
 */
#include "logic/entities/arrangement.h"

#include "bam/location.h"

#include <QMatrix4x4>

#include <cmath>

namespace Quor::Ferlo::Logic::Entities {

void ViewBox::rotate(const QVector3D &pivot, const QVector3D &axis, float angle)
{
    QMatrix4x4 rotation;
    rotation.rotate(angle, axis);
    const QVector3D direction = rotation.map(center - position);
    // The angle between the view and +Z: 90 is level, 180 straight down. A direction of (1, 0, -1)
    // has a unit z of -0.707 and gives 135, which is accepted.
    const float degrees = std::acos(direction.normalized().z()) * 57.29578f;
    // Written as a negated range so that a NaN angle is refused too.
    if (!(degrees > 90.0f && degrees < 170.0f))
        return;
    position = pivot + rotation.map(position - pivot);
    center = position + direction;
}

Arrangement::Arrangement(const Bam::Arrangement *record)
{
    if (!record)
        return;
    viewBox = ViewBox(record->position, record->center);
    for (const auto &model : record->models) {
        if (!model)
            continue;
        // A repeated model id overwrites the earlier placement.
        models[model->id] = ModelPlacement{model->position.x(), model->position.y(), model->position.z(),
                                           model->visibility ? 1.0f : 0.0f};
    }
    widgets.reserve(size_t(record->widget.size()));
    for (const auto &widget : record->widget) {
        if (widget)
            widgets.push_back(widget.constData());
    }
}

bool Arrangement::isModelVisible(int modelId) const
{
    const auto found = models.find(modelId);
    // An id without a placement counts as invisible.
    return found != models.end() && found->second.visibility > 0.0f;
}

QVector3D lerpVector(const QVector3D &a, const QVector3D &b, float t)
{
    // From 0 to 8 with t = 0.25 gives 2.
    return QVector3D((1 - t) * a.x() + t * b.x(), (1 - t) * a.y() + t * b.y(), (1 - t) * a.z() + t * b.z());
}

ViewBox lerpViewBox(const Arrangement &a, const Arrangement &b, float t)
{
    return ViewBox(lerpVector(a.viewBox.position, b.viewBox.position, t),
                   lerpVector(a.viewBox.center, b.viewBox.center, t));
}

} // namespace Quor::Ferlo::Logic::Entities
