#pragma once

#include "engine/controls/hardware/entitybases.h"

namespace Quor::Ferlo::Logic::HardwareControls {

// An Exchange room or equipment mailbox: its alias and the names the
// Exchange client resolved for it, put once into the page's "resolvedNames"
// (later resolutions reach a page opened anew). Display only.
class EwsPvdCtrl : public ProviderCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EwsPvdCtrl")

public:
    using ProviderCtrl::ProviderCtrl;

protected:
    void componentComplete() override;
    void updateInfo() override;
};

// An Exchange manager: its poll rate, account and time zone, and the members
// of its distribution group, put once into the page's "distributionGroup".
// Display only.
class EwsMgrCtrl : public ManagerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EwsMgrCtrl")

public:
    using ManagerCtrl::ManagerCtrl;

protected:
    void componentComplete() override;
    void updateInfo() override;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
