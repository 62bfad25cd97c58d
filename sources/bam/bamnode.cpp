/*
 * Reads the identifying members of project records; the keyed version runs the base fill first.
 */
#include "bam/bamnode.h"

#include "json/jsonreaders.h"

namespace Quor::Ferlo::Bam {

void BamNode::fill(const QJsonObject &object)
{
    readJsonField(object, id, "id", true);
}

void BamKeyedNode::fill(const QJsonObject &object)
{
    BamNode::fill(object);
    readJsonField(object, key, "key", true);
}

} // namespace Quor::Ferlo::Bam
