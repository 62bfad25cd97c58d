#pragma once

#include <QUuid>
#include <QVector>

namespace Quor::Ferlo::Zenkot {
class Address;
class BusActionParams;
class JILbkOstrelDaliBinder;
class SynItem;
} // namespace Quor::Ferlo::Zenkot

// Builders of the items that the DALI hardware controls, the lighting-area
// object and the gateway-side DALI couples send without a function unit of
// their own. Each appends new items (time now, flags 0) to the caller's
// vector; an item takes a share of the address given. A null requestId
// makes a fresh id.
namespace Quor::Ferlo::Logic::Entities {

class IEntity;

// set, AtomData<bool>(on).
void makeDiscoveryRequest(bool on, QVector<Zenkot::SynItem *> &items, Zenkot::Address *address);
// set, no payload.
void makeLightingAreaRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address);
// run, no payload.
void makeRunRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address);
// run, BusSaveRequestData: async, the BusCommand value command, a copy of params.
void makeBusSaveRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address, const QUuid *requestId,
                        int command, const Zenkot::BusActionParams &params);
// get, BusGetRequestData with index 0.
void makeBusGetRequest(QVector<Zenkot::SynItem *> &items, Zenkot::Address *address, const QUuid *requestId);
// A device's bus binding as state items of shell: the binding kind to
// bindingClass, then the group number to groupClass (Group) or the device
// address to deviceClass (Device); nothing more for Broadcast.
void makeBusBindingRequest(QVector<Zenkot::SynItem *> &items, const Zenkot::JILbkOstrelDaliBinder &source,
                           const IEntity *shell, int groupClass, int deviceClass, int bindingClass);

} // namespace Quor::Ferlo::Logic::Entities
