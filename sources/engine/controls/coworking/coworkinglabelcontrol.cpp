/*
 * Keeps a label item in step with its coworking resource through the item's properties
 * contentVisible and cwObject. rebind links the resource's event and validity signals to
 * updateContent and calls it once, so the item is right before the first signal arrives.
 */
#include "engine/controls/coworking/coworkinglabelcontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/labelcomponents.h"
#include "engine/mnemo/mnemolabel.h"
#include "logic/entities/coworking/coworkingresobject.h"

#include <QVariant>

namespace Quor::Ferlo::Engine {

namespace {

// Null for a missing control, for one without equipment and for equipment of another type, so
// callers need a single check.
Logic::Entities::CoworkingResObject *coworkingResourceOf(const MnemoControl *control)
{
    return control ? qobject_cast<Logic::Entities::CoworkingResObject *>(control->equipment()) : nullptr;
}

} // namespace

CoworkingLabelControl::CoworkingLabelControl(QObject *parent, MnemoControl *control)
    : MnemoLabelControl(parent, control, unsigned(Bam::SubgineryType::Coworking), int(LabelKind::Coworking))
{
}

void CoworkingLabelControl::rebind()
{
    // Old links are cut before the early returns, so a control left without item or resource no
    // longer reacts to the previous resource.
    disconnect(m_events);
    disconnect(m_valid);
    if (!item())
        return;
    Logic::Entities::CoworkingResObject *resource = coworkingResourceOf(control());
    if (!resource)
        return;
    using R = Logic::Entities::CoworkingResObject;
    m_events = connect(resource, &R::eventsChanged, this, &CoworkingLabelControl::updateContent);
    m_valid = connect(resource, &R::validChanged, this, &CoworkingLabelControl::updateContent);
    updateContent();
}

bool CoworkingLabelControl::wantsLabel()
{
    return Controls::subgineryExclusive(subginery());
}

void CoworkingLabelControl::updateContent()
{
    MnemoLabel *label = item();
    if (!label)
        return;
    Logic::Entities::CoworkingResObject *resource = coworkingResourceOf(control());
    const bool shown = resource && resource->isValid();
    label->setProperty("contentVisible", shown);
    if (shown) {
        qRegisterMetaType<Logic::Entities::CoworkingResObject *>();
        label->setProperty("cwObject", QVariant::fromValue(resource));
    } else {
        // An empty variant replaces the raw pointer, so the item does not keep a resource that is
        // invalid or gone.
        label->setProperty("cwObject", QVariant());
    }
}

} // namespace Quor::Ferlo::Engine
