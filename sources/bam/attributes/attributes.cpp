/*
 * Base defaults for records: describe gives an empty object unless overridden.
 */
#include "bam/attributes/attributes.h"

namespace Quor::Ferlo::Bam {

Attributes::~Attributes() = default;

QJsonObject Attributes::describe() const
{
    return {};
}

} // namespace Quor::Ferlo::Bam
