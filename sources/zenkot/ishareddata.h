#pragma once

#include <QObject>

namespace Quor::Ferlo::Zenkot {

// A QObject carrying one pointer for the objects that share it through a
// QSharedPointer (the gateway-side header of a multi-instance DALI device).
// What the pointer refers to is the deriving class's business; this class
// never uses it. No parent, no meta-object of its own.
class ISharedData : public QObject
{
public:
    explicit ISharedData(void *data);
    ~ISharedData() override;

protected:
    void *m_data;
};

} // namespace Quor::Ferlo::Zenkot
