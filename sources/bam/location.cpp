#include "bam/location.h"

#include "json/jsonreaders.h"

namespace Quor::Ferlo::Bam {

bool givenNotNull(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

namespace {

template<typename T>
void readOptionalRecords(JsonRecordList<T> &list, const QJsonObject &object, const char *key)
{
    if (givenNotNull(object, key))
        readJsonObjectList(list, object, key);
}

void readOptionalIds(JsonValueList<qint32> &list, const QJsonObject &object, const char *key)
{
    if (givenNotNull(object, key))
        readJsonValueList(list, object, key);
}

} // namespace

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
    if (givenNotNull(object, "controlArrangement"))
        controlArrangement = QSharedDataPointer<Arrangement>(
            Arrangement::create(fromJsonValue<QJsonObject>(object.value(QLatin1String("controlArrangement")))));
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
    readOptionalIds(navigations, object, "navigations");
    readOptionalRecords(arrangements, object, "arrangements");
    readOptionalRecords(models, object, "models");
    readOptionalIds(statusBar, object, "statusBar");
}

} // namespace Quor::Ferlo::Bam
