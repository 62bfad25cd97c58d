#pragma once

#include "logic/entities/generics/genericcouple.h"

#include <QJsonValue>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// The demo side of an indicator: each metric of the project once, in the
// initial state, and nothing after. The metrics and alarms units take no
// set or reset and answer nothing.
class IndicatorCouple : public GGenericCouple<Bam::IndicatorAttributes, void>,
                        public Zenkot::JILbkGenericIndicator
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "IndicatorCouple";

    // Draws the pick of a metric without a template (0: 42, 1: 3.14,
    // 2: "String", modulo 3); null restores the process-wide generator.
    using Draw = std::function<int()>;
    static void setDraw(Draw draw);

    IndicatorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    QJsonValue metrics() const override { return m_metrics.value; }
    QJsonValue alarms() const override { return m_alarms.value; }

    // One state item per metric, tagged by its name: the template's text
    // (a string, even when empty or numeric), else a fresh pick.
    QVector<Zenkot::SynItem *> stateItems() override;

private:
    Zenkot::LbkFUnit<QJsonValue> m_metrics;
    Zenkot::LbkFUnit<QJsonValue> m_alarms;
};

} // namespace Quor::Ferlo::Logic::Entities
