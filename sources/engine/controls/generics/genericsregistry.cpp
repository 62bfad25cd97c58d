/*
 * Fills the two creator collections passed in by the caller, one with scene controls and one with
 * their labels, by naming each concrete class as a template argument. A new kind has to be added
 * here by hand, in both functions if it has a label.
 */
#include "engine/controls/generics/genericsregistry.h"

#include "engine/controls/generics/genericscontrols.h"
#include "engine/controls/generics/genericslabelcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

namespace Quor::Ferlo::Engine::Controls {

void registerGenericsControls(MnemoControlCreators &creators)
{
    creators.add<DashboardControl>();
    creators.add<PortalControl>();
    creators.add<ButtonControl>();
    creators.add<SelectorControl>();
    creators.add<IndicatorControl>();
    creators.add<RegulatorControl>();
    creators.add<EditorControl>();
}

void registerGenericsLabels(MnemoLabelControlCreators &creators)
{
    creators.add<DashboardLabelControl>();
    creators.add<PortalLabelControl>();
    creators.add<ButtonLabelControl>();
    creators.add<SelectorLabelControl>();
    creators.add<IndicatorLabelControl>();
    creators.add<RegulatorLabelControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
