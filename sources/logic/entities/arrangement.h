#pragma once

#include <QMetaType>
#include <QObject>
#include <QVector3D>

#include <map>
#include <vector>

namespace Quor::Ferlo::Bam {
class Arrangement;
class Widget;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Logic::Entities {

// A camera view: where the camera is and the point it looks at.
struct ViewBox
{
    ViewBox() = default;
    ViewBox(const QVector3D &position, const QVector3D &center) : position(position), center(center) {}

    // Turns the view by angle degrees about axis through pivot, unless the
    // turned view would look up to or above the horizon or within 10
    // degrees of straight down (+Z is up): then nothing changes.
    void rotate(const QVector3D &pivot, const QVector3D &axis, float angle);

    // The six floats compared exactly (a NaN is never equal).
    bool operator==(const ViewBox &other) const
    {
        return position.x() == other.position.x() && position.y() == other.position.y()
               && position.z() == other.position.z() && center.x() == other.center.x()
               && center.y() == other.center.y() && center.z() == other.center.z();
    }
    bool operator!=(const ViewBox &other) const { return !(*this == other); }

    QVector3D position;
    QVector3D center;
};

// Where a model sits under an arrangement and how visible it is (1 or 0).
struct ModelPlacement
{
    float x = 0;
    float y = 0;
    float z = 0;
    float visibility = 0;
};

// One camera arrangement of a location: its view, the placement of each
// model (by model id) and the widgets shown with it. The widget records
// belong to the loaded project and live as long as it does.
class Arrangement
{
    Q_GADGET

public:
    // A null record gives a zero view with no models and no widgets.
    explicit Arrangement(const Bam::Arrangement *record = nullptr);

    bool isModelVisible(int modelId) const;

    ViewBox viewBox;
    std::map<int, ModelPlacement> models;
    std::vector<const Bam::Widget *> widgets;
};

// Component-wise (1 - t)·a + t·b; t is not clamped.
QVector3D lerpVector(const QVector3D &a, const QVector3D &b, float t);
ViewBox lerpViewBox(const Arrangement &a, const Arrangement &b, float t);

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::Arrangement)
