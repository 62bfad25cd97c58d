#pragma once

#include <functional>

namespace Quor::Ferlo::Synchronizer {

// The settings the controller session and the gateway service read at each
// use. The application installs a provider backed by its settings object;
// without one they come from the settings file "pavik.conf" (read once per
// process), where the project source is not stored and counts as Demo.
struct SessionOptions
{
    // Values of the project-source setting (Demo 0, MQTT 1, Nesk 2).
    enum ProjectSrc : int { Demo = 0, MQTT = 1, Nesk = 2 };

    int projectSrc = Demo;
    // Tolvex topics and messages on a broker instead of the Zenkot ones.
    bool useTolvexProto = true;
    // The gateway service publishes no set item and no command variable that
    // is not a request.
    bool disableDeviceControl = false;
    // The bound of a payload in the packet log; it only applies above 1024.
    int maxLogDataLen = 8192;

    // Items sent over a Tolvex broker go without request ids.
    bool clearsRequestIds() const { return projectSrc == MQTT && useTolvexProto; }

    using Provider = std::function<SessionOptions()>;

    // The options now: from the provider when one is installed.
    static SessionOptions current();
    // Installs (or, with an empty function, removes) the provider. Any
    // thread; the provider is called on the thread of the reader.
    static void setProvider(Provider provider);
    // The options as the settings file gives them.
    static SessionOptions fromSettingsFile();
};

} // namespace Quor::Ferlo::Synchronizer
