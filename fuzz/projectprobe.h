#pragma once

// What a loaded project is used for first: the index, entity names and
// locations, custom values, and every model surface's geometry as a mesh.
// Shared by the targets that end with a project root.
#include "bam/projectindex.h"
#include "bam/surfacegeometry.h"

namespace FuzzSupport {

template<typename T>
void buildMeshes(const Quor::Ferlo::JsonRecordList<T> &surfaces, qint32 model)
{
    Quor::Ferlo::Bam::GeometryOrigin origin;
    origin.model = model;
    for (int i = 0; i < surfaces.size(); ++i) {
        if (!surfaces.at(i))
            continue;
        origin.surface = i;
        Quor::Ferlo::Bam::SurfaceMesh mesh;
        Quor::Ferlo::Bam::appendSurface(*surfaces.at(i), mesh, origin);
    }
}

inline void probeProject(QSharedDataPointer<Quor::Ferlo::Bam::Root> &root)
{
    using namespace Quor::Ferlo::Bam;
    (void)root->projectTitle();
    (void)root->userHomeLocationId(1);
    const ProjectIndex index(root, QStringLiteral("fuzz"));
    QString text;
    QList<qint32> ids;
    for (const auto &enginery : root->engineries) {
        if (!enginery)
            continue;
        (void)enginery->displayName();
        (void)enginery->subgineryType(true);
        engineryLocations(enginery->id, text, ids, *root, index);
        (void)customTypeIdOf(enginery->id, *root, index);
        customValueDisplay(enginery->id, QStringLiteral("On"), QJsonValue(true), text, *root, index);
    }
    for (const auto &model : root->models) {
        if (!model)
            continue;
        buildMeshes(model->constructionSurfaces, model->id);
        buildMeshes(model->navigationSurfaces, model->id);
        buildMeshes(model->enginerySurfaces, model->id);
    }
}

} // namespace FuzzSupport
