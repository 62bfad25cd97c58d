/*
 * Packs lighting and DALI commands into new SynItem objects on the caller's vector. The makers
 * choose the action and payload, then hand over to append, which fills in the common fields. The
 * number that follows a bus binding is the exception: makeStateItem builds that item. Nothing here
 * sends or keeps an item.
 */
#include "logic/entities/requestbuilders.h"

#include "logic/entities/ientity.h"
#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"
#include "zenkot/enumdata.h"
#include "zenkot/itemfactories.h"
#include "zenkot/units/jilbkdali.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// A null payload stands for a command without data. The new item is reachable through the vector
// alone once this returns, so whoever takes the vector takes the items with it.
void append(QVector<Zenkot::SynItem *> &items, const QUuid *requestId, Zenkot::Action::Enum action,
            Zenkot::Address *address, Zenkot::SynDataBase *payload)
{
    auto *item = new Zenkot::SynItem(requestId, qint64(0));
    item->action = action;
    item->setAddress(address);
    item->setData(payload);
    items.append(item);
}

} // namespace

void makeDiscoveryRequest(bool on, QVector<Zenkot::SynItem *> &items, Zenkot::Address *address)
{
    append(items, nullptr, Zenkot::Action::set, address, new Zenkot::AtomData<bool>(on));
}

void makeLightingAreaRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address)
{
    append(items, nullptr, Zenkot::Action::set, address, nullptr);
}

void makeRunRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address)
{
    append(items, nullptr, Zenkot::Action::run, address, nullptr);
}

void makeBusSaveRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address, const QUuid *requestId,
                        int command, const Zenkot::BusActionParams &params)
{
    auto *payload = new Zenkot::BusSaveRequestData;
    payload->async = true;
    // The cast checks no range, so the caller has to pass a BusCommand value.
    payload->command = Zenkot::BusCommand::Enum(command);
    // The payload gets its own clone, since params belongs to the caller and may be gone before
    // the item is used.
    payload->setParameters(cloneRecord<Zenkot::BusActionParams>(&params));
    append(items, requestId, Zenkot::Action::run, address, payload);
}

void makeBusGetRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address, const QUuid *requestId)
{
    append(items, requestId, Zenkot::Action::get, address, new Zenkot::BusGetRequestData);
}

void makeBusBindingRequest(QVector<Zenkot::SynItem *> &items, const Zenkot::JILbkOstrelDaliBinder &source,
                           const IEntity *shell, int groupClass, int deviceClass, int bindingClass)
{
    // Read once, so that the kind sent and the number chosen below agree. With Group and
    // bindingGroup 5, two items result: Group for bindingClass, then 5 for groupClass.
    const Bam::BusBinding::Enum binding = source.binding();
    auto *kind = new Zenkot::EnumData<Bam::BusBinding::Enum>;
    kind->value = binding;
    append(items, nullptr, Zenkot::Action::state, shell->address(bindingClass, false), kind);
    if (binding == Bam::BusBinding::Group)
        items.append(Zenkot::makeStateItem<quint8>(source.bindingGroup(), shell->address(groupClass, false)));
    else if (binding == Bam::BusBinding::Device)
        items.append(Zenkot::makeStateItem<quint8>(source.bindingDevice(), shell->address(deviceClass, false)));
}

} // namespace Quor::Ferlo::Logic::Entities
