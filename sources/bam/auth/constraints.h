#pragma once

#include "bam/auth/authenums.h"
#include "bam/entitykinds.h"
#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

namespace Quor::Ferlo::Auth {

// The records of the user service's constraints document. Read-only: save is
// the throwing default of JsonItem. A null element of a "constraints" array
// keeps its place as an empty slot.

// The right every constraint carries. A key the enumeration does not know is
// reported and read as None: an unknown right grants nothing.
class AccessRightsDesc : public JsonItem
{
public:
    void fill(const QJsonObject &object) override;

    AccessRights::Enum accessRights = AccessRights::None; // "accessRights", required
};

class EngineryIDConstraint : public AccessRightsDesc, public JsonObject<EngineryIDConstraint>
{
public:
    void fill(const QJsonObject &object) override;

    qint32 engineryID = 0; // "engineryID", required
};

class EngineryTypeConstraint : public AccessRightsDesc, public JsonObject<EngineryTypeConstraint>
{
public:
    void fill(const QJsonObject &object) override;

    Bam::EngineryType::Enum engineryType = Bam::EngineryType::Enum(0); // "engineryType", required
    JsonRecordList<EngineryIDConstraint> constraints;                  // "constraints", optional
};

class SubgineryTypeConstraint : public AccessRightsDesc, public JsonObject<SubgineryTypeConstraint>
{
public:
    void fill(const QJsonObject &object) override;

    Bam::SubgineryType::Enum subgineryType = Bam::SubgineryType::Enum(0); // "subgineryType", required
    JsonRecordList<EngineryTypeConstraint> constraints;                    // "constraints", optional
};

class LocationIDConstraint : public AccessRightsDesc, public JsonObject<LocationIDConstraint>
{
public:
    void fill(const QJsonObject &object) override;

    qint32 locationID = 0;                              // "locationID", required
    JsonRecordList<SubgineryTypeConstraint> constraints; // "constraints", optional
};

// The whole reply of the permission request.
class Root : public JsonItem, public JsonObject<Root>
{
public:
    void fill(const QJsonObject &object) override;

    JsonRecordList<LocationIDConstraint> constraints; // "constraints", optional
};

} // namespace Quor::Ferlo::Auth

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::EngineryIDConstraint)
FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::EngineryTypeConstraint)
FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::SubgineryTypeConstraint)
FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::LocationIDConstraint)
FERLO_CLONABLE_HOLDER(Quor::Ferlo::Auth::Root)
