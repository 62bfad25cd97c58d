#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/climate/watermeterobject.h"
#include "logic/entities/utility/utilitygroups.h"

namespace Quor::Ferlo::Engine::Controls {

// A pool: frame 'F' and zone 'Z' drawn, 'C' answering taps too, coloured
// once from the water palette when the parts are set up. Passive: it
// answers no tap and no value.
class PoolControl : public MnemoControlTemplate<Logic::Entities::PoolObject>
{
    Q_OBJECT

public:
    using MnemoControlTemplate::MnemoControlTemplate;

protected:
    void setupParts() override;
};

// A cold, hot or waste water meter: body 'S' in its kind's colour, pipes
// 'P' in the water colour, whatever its readings or validity. Passive.
class WaterMeterControl : public MnemoControlTemplate<Logic::Entities::WaterMeterObject>
{
    Q_OBJECT

public:
    using MnemoControlTemplate::MnemoControlTemplate;

public slots:
    void updateColors() override;

protected:
    void setupParts() override;
};

} // namespace Quor::Ferlo::Engine::Controls
