#pragma once

#include "zenkot/syndatabase.h"

namespace Quor::Ferlo::Zenkot {

// The payload of a command without a value: reads nothing from whatever it
// is given and writes {"value": null}.
class VoidData : public XSynDataBase<VoidData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;
};

} // namespace Quor::Ferlo::Zenkot
