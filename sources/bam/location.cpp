#include "bam/location.h"

#include "json/jsonreaders.h"

namespace Quor::Ferlo::Bam {

void Widget::fill(const QJsonObject &object)
{
    readJsonField(object, title, "title", true);
    readJsonField(object, enginery_id, "enginery_id", true);
    readJsonField(object, type, "type", true);
    readJsonField(object, subginery_type, "subginery_type", true);
    anchor = enumKeyToValue<CornerAnchor::Enum>(readJsonValue<QString>(object, "anchor", true));
    readJsonField(object, shift_x, "shift_x", true);
    readJsonField(object, shift_y, "shift_y", true);
    readJsonField(object, width, "width", true);
    readJsonField(object, height, "height", true);
}

void Arrangement::Model::fill(const QJsonObject &object)
{
    BamNode::fill(object);
    readJsonField(object, visibility, "visibility", true);
    readJsonField(object, position, "position", true);
}

void Arrangement::fill(const QJsonObject &object)
{
    readJsonField(object, title, "title", true);
    readJsonField(object, position, "position", true);
    readJsonField(object, center, "center", true);
    readOptionalRecords(models, object, "models");
    readOptionalRecords(widget, object, "widget");
}

void Transition::fill(const QJsonObject &object)
{
    readJsonField(object, locationID, "locationID", true);
    readJsonField(object, sameLevel, "sameLevel", true);
}

void Control::fill(const QJsonObject &object)
{
    readJsonField(object, engineryID, "engineryID", true);
    readJsonField(object, clickable, "clickable", true);
    readOptionalRecord(controlArrangement, object, "controlArrangement");
}

void Location::Model::fill(const QJsonObject &object)
{
    BamNode::fill(object);
    readOptionalRecords(transitions, object, "transitions");
    readOptionalRecords(controls, object, "controls");
}

void Location::fill(const QJsonObject &object)
{
    BamKeyedNode::fill(object);
    readJsonField(object, name, "name", true);
    readJsonField(object, label, "label", false);
    readJsonField(object, title, "title", false);
    readOptionalValues(navigations, object, "navigations");
    readOptionalRecords(arrangements, object, "arrangements");
    readOptionalRecords(models, object, "models");
    readOptionalValues(statusBar, object, "statusBar");
}

} // namespace Quor::Ferlo::Bam
