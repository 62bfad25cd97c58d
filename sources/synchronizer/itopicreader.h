#pragma once

#include <QByteArray>
#include <QString>

namespace Quor::Ferlo::Synchronizer {

// A local reader of named broker topics. The MQTT topic manager calls
// readTopic of the reader registered for a message's topic while it holds its
// own mutex, so an implementation must not call back into the manager.
class ITopicReader
{
public:
    virtual ~ITopicReader() {}

    // One message; the manager always passes 0 as the third argument.
    virtual void readTopic(const QString &topic, const QByteArray &payload, int) = 0;
};

} // namespace Quor::Ferlo::Synchronizer
