#pragma once

// The large generated project read into a document and its index, as a
// session would hold it, for the benchmarks that build on a loaded project.
#include "largeproject.h"

#include "bam/projectindex.h"
#include "bam/root.h"

#include <QSharedDataPointer>

#include <memory>

namespace LargeProject {

struct Document
{
    QSharedDataPointer<Quor::Ferlo::Bam::Root> root;
    std::unique_ptr<Quor::Ferlo::Bam::ProjectIndex> index;
};

inline Document readDocument(const Project &p = project())
{
    using namespace Quor::Ferlo;
    Document document;
    document.root = QSharedDataPointer<Bam::Root>(new Bam::Root);
    document.root->loadHeader(p.header);
    for (const auto &section : p.sections)
        document.root->loadSection(section.second, section.first);
    QByteArray vertices = p.vertices, indices = p.indices;
    document.root->setBinarySection(vertices, Bam::EntityType::Vertex);
    document.root->setBinarySection(indices, Bam::EntityType::Index);
    document.index.reset(new Bam::ProjectIndex(document.root, QString()));
    return document;
}

} // namespace LargeProject
