#pragma once

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// The settings the live objects read at each use: which project source is
// active and which message path and layout go with it. The application's
// settings object answers them; without one (the gateway side of tools and
// tests) the controller session's options give the source and the protocol
// word, the rest take their defaults. Tests install a provider.
struct EntityOptions
{
    enum ProjectSrc : int { Demo = 0, MQTT = 1, Nesk = 2 };

    int projectSrc = Demo;
    bool useTolvexProto = true;
    bool useJSONPacketsInDemo = true;
    // A subginery answers its location id as its device id.
    bool useTokenLocationID = true;
    // An alarms-map row of an indicator without custom type shows its kind.
    bool enableEngineryDefaultType = false;
    // Chart requests: items whatever the protocol, and the requester's key.
    bool interfaceV5 = true;
    bool useInternalChartKey = true;

    bool usesJsonPacketsInDemo() const { return projectSrc == Demo && useJSONPacketsInDemo; }
    bool usesTolvexProtoOverMqtt() const { return projectSrc == MQTT && useTolvexProto; }
    // Zenkot items rather than framed variables; shading engineries then
    // belong to Shading (else to Mechanics) and the newer shading classes are built.
    bool usesItems() const { return usesJsonPacketsInDemo() || usesTolvexProtoOverMqtt(); }
    // The gateway-side couples answer items whenever the demo runs JSON
    // packets, whatever the project source.
    bool gatewayUsesItems() const { return useJSONPacketsInDemo; }

    using Provider = std::function<EntityOptions()>;

    static EntityOptions current();
    // Installs (or, with an empty function, removes) the provider.
    static void setProvider(Provider provider);
};

// The protocol the equipment speaks, from the settings of this moment (read
// at every call, never cached): Zenkot items when a demo project runs JSON
// packets or an MQTT project runs the Tolvex protocol, else framed variables
// (always for a Nesk project).
bool usesJsonPacketsInDemo();
bool usesTolvexProtoOverMqtt();
bool usesItemProtocol();

} // namespace Quor::Ferlo::Logic::Entities
