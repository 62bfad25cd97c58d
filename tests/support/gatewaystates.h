#pragma once

// The states a site's gateway keeps retained on its broker: what the
// gateway-side model built from an archive reports at rest, one state per
// function, on the topic a controller publishes it on (the Tolvex family,
// which the client reads by default, or the Zenkot one). A test or
// benchmark gives a broker project values this way without a controller.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace TestSupport {

class PrivateBroker;

struct GatewayState
{
    int engineryId = 0; // 0 for a state of a subginery or the hardware
    QString topic;
    QByteArray payload;
};

// The equipment's states of the archive's project (engineries and
// subgineries, "Tolvex/State/<project>/..." or "Zenkot/State/<project>/...");
// empty, with *error set, when the archive does not read or its model
// reports nothing.
QVector<GatewayState> gatewayStates(const QByteArray &archive, QString *error, bool tolvex = true);

// The same states as a controller sends them in the framed protocol: a
// ZENKOT_SYN packet of the state items, then a STATE_IND packet of the
// variables of every enginery and subginery couple, ready to send; empty,
// with *error set, when there are none. Uses the entity options' provider
// while it builds, and removes it after.
QByteArray gatewayStatePacket(const QByteArray &archive, QString *error);

// Publishes each state retained (QoS 1) on the broker and waits until the
// broker took them all; false, with *error set, when it did not.
bool publishRetained(const PrivateBroker &broker, const QVector<GatewayState> &states, QString *error);

} // namespace TestSupport
