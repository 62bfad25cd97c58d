#pragma once

#include "engine/mnemo/vertexarrays.h"

#include <QColor>
#include <QVector3D>
#include <QVector>

#include <vector>

namespace Quor::Ferlo::Engine {

class MnemoModel;
class MnemoSurface;
struct MnemoGraph;

// The render thread's records of the scene: what a sync copies out of the
// models and controls, so that drawing never reads GUI-thread objects.
namespace SG {

// The draw record of one mesh. Built in place and never copied: a copy is
// reported at critical level and gives a record with the defaults.
struct Surface
{
    Surface() = default;
    // Style of mesh (not its depthPrepass); the ranges are set by packing.
    explicit Surface(const MnemoSurface &mesh);
    Surface(const Surface &other);
    Surface(Surface &&other) noexcept = default;
    Surface &operator=(const Surface &) = delete;
    Surface &operator=(Surface &&) noexcept = default;

    QColor fill;
    QColor edge;
    bool depthWrite = true;
    bool depthPrepass = false;
    bool drawFlag = false; // copied, not used for drawing
    bool lit = true;
    float lineWidth = 3.0f;
    float lineWidthFactor = 1.0f;
    DrawRange fillRange;
    DrawRange edgeRange;
};

// What packing reads of one control.
struct ControlSource
{
    QVector<const MnemoSurface *> parts; // the control's meshes, in order
    QVector<quint32> drawnParts;         // positions in parts, in drawing order
    bool anchored = false;
    QVector3D anchorPosition;
    qint32 markerKind = -1;
    qint32 drawLayer = 0;
    const MnemoGraph *graph = nullptr; // a lighting area's graph, if any
};

// What packing reads of one scene model.
struct ModelSource
{
    QVector<const MnemoSurface *> construction;
    QVector<const MnemoSurface *> navigation;
    QVector<ControlSource> controls;
};

// The draw record of one equipment control. The fields marked "refreshed"
// are written at every sync in which the control changed; the others when
// the render model is built.
struct RenderControl
{
    explicit RenderControl(const ControlSource &source);
    RenderControl(RenderControl &&) noexcept = default;
    RenderControl &operator=(RenderControl &&) noexcept = default;

    bool isShown() const { return visible && opacity > 0.0f; }

    bool visible = false;     // refreshed
    float opacity = 0.0f;     // refreshed
    qint32 markerKind = -1;   // the control's marker kind when anchored, else -1
    QColor markerColour;      // refreshed
    QVector3D offset;         // refreshed
    QVector3D pivot;          // refreshed
    float angle = 0.0f;       // refreshed, degrees about x
    QVector3D anchorPosition;
    bool anchored = false;
    std::vector<Surface> parts;
    QVector<quint32> drawnParts; // refreshed when the control's parts changed
    DrawRange graphLines;
    DrawRange graphPoints;
    QColor graphColour;       // refreshed
    qint32 drawLayer = 0;     // 0: before the lighting-area graphs, 1: after
};

// The draw record of one scene model: all its meshes packed into one vertex
// array with one 32-bit index buffer, and its lighting-area graphs into a
// second one. Built and used on the render thread with its GL context current.
class RenderModel
{
public:
    explicit RenderModel(const ModelSource &source);
    // The record of a scene model: its meshes, its controls in draw order
    // and its lighting-area graphs.
    explicit RenderModel(const MnemoModel &model);
    RenderModel(const RenderModel &) = delete;
    RenderModel &operator=(const RenderModel &) = delete;

    QVector3D position;      // the model's offset in the current arrangement
    float opacity = 0.0f;    // the model's visibility
    std::vector<Surface> constructionSurfaces;
    std::vector<Surface> navigationSurfaces;
    std::vector<RenderControl> controls;
    QVector<quint32> opaqueSurfaces;      // fill alpha 255 when built
    QVector<quint32> translucentSurfaces; // the others, in order
    SGVertexArrayObject mainArray;
    SGVertexArrayObject graphArray;
};

} // namespace SG
} // namespace Quor::Ferlo::Engine
