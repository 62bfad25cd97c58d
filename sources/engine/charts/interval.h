#pragma once

#include <QObject>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Engine::Charts {

// The window lengths a chart view shows.
class Interval
{
    Q_GADGET
    QML_NAMED_ELEMENT(QuorCharts)
    QML_UNCREATABLE("It's enum")

public:
    enum Enum { Undefined = 0, Hour = 1, Day = 2, Week = 3, Month = 4, Year = 5, Custom = 6 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Engine::Charts
