#pragma once

#include "bam/bamnode.h"
#include "bam/recordoptions.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QColor>
#include <QVector3D>
#include <QVector>

#include <vector>

// The drawable models of the 3D scheme: surfaces with inline geometry and
// label anchors. Read-only records (save throws).
namespace Quor::Ferlo::Bam {

template<typename C>
struct FieldSpec;

// One piece of a surface's geometry. The archive gives its blocks as base64
// text; they are kept decoded (decodeBase64, bam/surfacegeometry.h), a third
// of the text's size in memory, and checked by SubsurfaceGeometry.
class Subsurface : public JsonItem, public JsonObject<Subsurface>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Subsurface> &ownFields();

    QByteArray indices;                    // "indices", decoded
    QByteArray vertices;                   // "vertices", decoded
    quint32 fillCount = 0;                 // "fillCount": leading indices that form triangles
    QSharedDataPointer<QValueShell<quint32>> edgesCount; // "edgesCount", informative
};

// Ranges of the raw geometry sections; kept as read, nothing draws from them.
class SurfaceAttributes : public JsonItem, public JsonObject<SurfaceAttributes>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<SurfaceAttributes> &ownFields();

    quint32 fillCount = 0;
    QSharedDataPointer<QValueShell<quint32>> edgesCount;
    VerticesSchema::Enum verticesSchema = VerticesSchema::Default;
    quint32 verticesOffset = 0;
    quint32 verticesCount = 0;
    IndecesSchema::Enum indecesSchema = IndecesSchema::Default;
    quint32 indecesOffset = 0;
    quint32 indecesCount = 0;
};

// The members every surface reads first.
class SurfaceDesc : public JsonItem
{
public:
    static std::vector<FieldSpec<SurfaceDesc>> surfaceFields();

    JsonRecordList<Subsurface> subsurfaces;        // "subsurfaces"
    QSharedDataPointer<SurfaceAttributes> attributes; // "attributes"
};

class ConstructionSurface : public SurfaceDesc, public JsonObject<ConstructionSurface>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<ConstructionSurface> &ownFields();

    QColor color; // "color"
};

class NavigationSurface : public SurfaceDesc, public JsonObject<NavigationSurface>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<NavigationSurface> &ownFields();

    qint32 LocationId = 0; // "LocationId": where a tap leads
};

class EnginerySurface : public SurfaceDesc, public JsonObject<EnginerySurface>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<EnginerySurface> &ownFields();

    qint32 DeviceId = 0; // "DeviceId": the enginery of the marker
    char Signature = 0;  // "Signature": the marker part
};

// The anchor of an enginery's label; id is the enginery's id.
class Label : public BamNode, public JsonObject<Label>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Label> &ownFields();

    qint32 lId = 0; // "lId"
    QVector3D pos;  // "pos"
};

class Model : public BamKeyedNode, public JsonObject<Model>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Model> &ownFields();

    JsonRecordList<ConstructionSurface> constructionSurfaces;
    JsonRecordList<NavigationSurface> navigationSurfaces;
    JsonRecordList<EnginerySurface> enginerySurfaces;
    JsonRecordList<Label> labels;
};

} // namespace Quor::Ferlo::Bam
