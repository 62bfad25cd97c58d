#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace Quor::Ferlo {

class JsonTextWriter;

// Root of every record whose JSON form is an object. A record overrides the
// directions it supports; the defaults throw JsonError ("fiil is not possible",
// "save is not possible"), so a read-only record refuses to be written.
class JsonItem
{
public:
    virtual ~JsonItem();
    virtual void fill(const QJsonObject &object);
    virtual QJsonObject save() const;
    // Writes the JSON text of save(); records on hot paths write their
    // members directly, with the same result.
    virtual void writeJson(JsonTextWriter &writer) const;
};

// Root of records whose JSON form is a single value (not an object). Not a
// JsonItem: the two roots never mix.
class JsonGeneric
{
public:
    virtual ~JsonGeneric();
    virtual void fill(const QJsonValue &value);
    virtual QJsonValue save() const;
};

} // namespace Quor::Ferlo
