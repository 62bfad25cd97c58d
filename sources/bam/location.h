#pragma once

#include "bam/bamnode.h"
#include "bam/entitykinds.h"
#include "bam/recordoptions.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QVector3D>

// The location tree and what the scene shows in each location. Records are
// read-only (save throws); ids they hold are not checked against the project:
// consumers cope with dangling ids.
namespace Quor::Ferlo::Bam {

// An overlay widget of an enginery in a corner of the view.
class Widget : public JsonItem, public JsonObject<Widget>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Widget> &ownFields();

    QString title;                                          // "title"
    qint32 enginery_id = 0;                                 // "enginery_id"
    EngineryType::Enum type = EngineryType::Enum(0);        // "type"
    SubgineryType::Enum subginery_type = SubgineryType::Enum(0); // "subginery_type"
    CornerAnchor::Enum anchor = CornerAnchor::Enum(0);      // "anchor", -1 for an unknown key
    qint32 shift_x = 0;                                     // "shift_x"
    qint32 shift_y = 0;                                     // "shift_y"
    qint32 width = 0;                                       // "width"
    qint32 height = 0;                                      // "height"
};

// A camera placement of the scene and the state of the models under it.
class Arrangement : public JsonItem, public JsonObject<Arrangement>
{
public:
    // A model's visibility and offset under the arrangement.
    class Model : public BamNode, public JsonObject<Model>
    {
    public:
        void fill(const QJsonObject &object) override;
        static const FieldTable<Model> &ownFields();

        bool visibility = false; // "visibility"
        QVector3D position;      // "position"
    };

    void fill(const QJsonObject &object) override;
    static const FieldTable<Arrangement> &ownFields();

    QString title;                 // "title"
    QVector3D position;            // "position": the camera
    QVector3D center;              // "center": where it looks
    JsonRecordList<Model> models;  // "models", when given and not null
    JsonRecordList<Widget> widget; // "widget", when given and not null
};

// A way from a location model to another location.
class Transition : public JsonItem, public JsonObject<Transition>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Transition> &ownFields();

    qint32 locationID = 0;  // "locationID"
    bool sameLevel = false; // "sameLevel": a neighbour (true) or a child (false)
};

// The control of one enginery on a location model.
class Control : public JsonItem, public JsonObject<Control>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Control> &ownFields();

    qint32 engineryID = 0;                          // "engineryID"
    bool clickable = false;                         // "clickable"
    QSharedDataPointer<Arrangement> controlArrangement; // "controlArrangement", when given and not null
};

class Location : public BamKeyedNode, public JsonObject<Location>
{
public:
    // One model shown in the location; its id is a model of the models section.
    class Model : public BamNode, public JsonObject<Model>
    {
    public:
        void fill(const QJsonObject &object) override;
        static const FieldTable<Model> &ownFields();

        JsonRecordList<Transition> transitions; // "transitions"
        JsonRecordList<Control> controls;       // "controls"
    };

    void fill(const QJsonObject &object) override;
    static const FieldTable<Location> &ownFields();

    QString name;                             // "name", required
    QString label;                            // "label"
    QString title;                            // "title"
    JsonValueList<qint32> navigations;        // "navigations": path from the root, this location last
    JsonRecordList<Arrangement> arrangements; // "arrangements"
    JsonRecordList<Model> models;             // "models"
    JsonValueList<qint32> statusBar;          // "statusBar": engineries of the status bar
};

} // namespace Quor::Ferlo::Bam
