#pragma once

#include <QObject>

namespace Quor::Ferlo::Synchronizer {

// Where a project transfer of the controller session comes from. The four
// gateway sources share their numbers with ZlxSrcType.
class ProjectType
{
    Q_GADGET
public:
    enum Enum : int {
        empty = -1, // no transfer runs
        embedded = 0,
        file = 1,
        cloud = 2,
        broker = 3,
        server = 4, // a controller over TCP
    };
    Q_ENUM(Enum)

    // The sources served by the in-process gateway service.
    static bool isGateway(int type) { return type >= embedded && type <= broker; }
    static bool isKnown(int type) { return type >= embedded && type <= server; }
};

} // namespace Quor::Ferlo::Synchronizer
