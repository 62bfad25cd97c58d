#pragma once

#include "json/jsonitem.h"

#include <QUuid>

namespace Quor::Ferlo::Bam {

// A project record with an id. No clone of its own: the concrete records add
// JsonObject<T>.
class BamNode : public JsonItem
{
public:
    void fill(const QJsonObject &object) override;

    qint32 id = 0; // "id", required
};

// A project record with an id and a key.
class BamKeyedNode : public BamNode
{
public:
    void fill(const QJsonObject &object) override;

    QUuid key; // "key", required
};

} // namespace Quor::Ferlo::Bam
