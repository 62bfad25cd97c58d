/*
 * Turns the alarm records of an indicator into plain values that QML can read, replacing absent
 * optional fields by fixed defaults.
 */
#include "logic/entities/alarmparams.h"

#include "bam/attributes/engineryattributes.h"
#include "bam/entity.h"
#include "logic/entities/recordshell.h"

namespace Quor::Ferlo::Logic::Entities {

// The index is held in 64 bits, so the default 4294967295, the largest unsigned 32-bit number,
// stays positive. A flag is true when it is both present and set.
AlarmParams::AlarmParams(const Bam::AlarmParams &record)
    : name(record.name)
    , index(record.index ? qlonglong(record.index->value) : 4294967295LL)
    , title(record.title)
    , color(record.color)
    , labelable(record.labelable && record.labelable->value)
    , confirmable(record.confirmable && record.confirmable->value)
    , level(record.level ? record.level->value : 0)
{
}

std::vector<AlarmParams> alarmParamsOf(const Bam::Enginery &record)
{
    std::vector<AlarmParams> params;
    const auto *attributes = attributesOf<Bam::IndicatorAttributes>(record);
    if (!attributes)
        return params;
    params.reserve(size_t(attributes->alarms.size()));
    // Null entries are skipped, so the result can be shorter than the list: three entries with one
    // null give two parameters.
    for (const auto &alarm : attributes->alarms) {
        if (alarm)
            params.emplace_back(*alarm);
    }
    return params;
}

} // namespace Quor::Ferlo::Logic::Entities
