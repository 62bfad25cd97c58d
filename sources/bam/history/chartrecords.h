#pragma once

#include "json/clonable.h"

// The payload of a chart answer: time blocks for candle charts, a compressed
// text for raw history. A ChartData holds either through this base.
namespace Quor::Ferlo::Bam {

class ChartRecords : public QClonable
{
public:
    ~ChartRecords() override;
};

// Gives payload T its clone: a heap copy of T (count 0) sharing T's lists,
// references and text.
template<typename T>
using XChartRecords = QXClonable<T, ChartRecords>;

} // namespace Quor::Ferlo::Bam

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Bam::ChartRecords)
