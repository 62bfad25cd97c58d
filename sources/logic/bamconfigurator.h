#pragma once

#include <QObject>

namespace Quor::Ferlo::Logic {

// Applies configuration changes of the loaded project; published to QML as
// "bamCfgManager". Grows with the hardware inspector.
class BamConfigurator : public QObject
{
    Q_OBJECT

public:
    explicit BamConfigurator(QObject *parent = nullptr);
};

} // namespace Quor::Ferlo::Logic
