#pragma once

namespace Quor::Ferlo::Logic::Entities {

// The calendar poller of an Exchange manager; the factory starts and stops
// it for every Ews manager. The Exchange managers extend it.
class IEventsScheduler
{
public:
    virtual void start() = 0;
    virtual void stop() = 0;

protected:
    ~IEventsScheduler() = default;
};

} // namespace Quor::Ferlo::Logic::Entities
