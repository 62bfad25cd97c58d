/*
 * Reads the constraints document from the top down, from locations through subginery types and
 * enginery types to single engineries. Each constraint reads its right through AccessRightsDesc,
 * then the key it applies to, then its nested list if that level has one. Root carries no right,
 * only the list of locations.
 */
#include "bam/auth/constraints.h"

#include "json/jsonreaders.h"

namespace Quor::Ferlo::Auth {

namespace {

// "constraints" is optional and a null value reads as no list.
template<typename T>
void readConstraints(JsonRecordList<T> &list, const QJsonObject &object)
{
    // When skipped, the list is left as it was, which is empty in a fresh record.
    if (hasJsonValue(object, "constraints"))
        readJsonObjectList(list, object, "constraints");
}

} // namespace

void AccessRightsDesc::fill(const QJsonObject &object)
{
    accessRights = readJsonValue<AccessRights::Enum>(object, "accessRights", true);
    // The converter has reported an unknown key; it must not travel on as -1.
    if (accessRights < AccessRights::None || accessRights > AccessRights::Editor)
        accessRights = AccessRights::None;
}

void EngineryIDConstraint::fill(const QJsonObject &object)
{
    AccessRightsDesc::fill(object);
    engineryID = readJsonValue<qint32>(object, "engineryID", true);
}

void EngineryTypeConstraint::fill(const QJsonObject &object)
{
    AccessRightsDesc::fill(object);
    // Unlike the right, an unknown kind gets no fallback here; ConstraintTree leaves out records
    // whose kind is negative.
    engineryType = readJsonValue<Bam::EngineryType::Enum>(object, "engineryType", true);
    readConstraints(constraints, object);
}

void SubgineryTypeConstraint::fill(const QJsonObject &object)
{
    AccessRightsDesc::fill(object);
    subgineryType = readJsonValue<Bam::SubgineryType::Enum>(object, "subgineryType", true);
    readConstraints(constraints, object);
}

void LocationIDConstraint::fill(const QJsonObject &object)
{
    AccessRightsDesc::fill(object);
    locationID = readJsonValue<qint32>(object, "locationID", true);
    readConstraints(constraints, object);
}

void Root::fill(const QJsonObject &object)
{
    readConstraints(constraints, object);
}

} // namespace Quor::Ferlo::Auth
