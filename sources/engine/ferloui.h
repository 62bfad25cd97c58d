#pragma once

#include <QObject>

namespace Quor::Ferlo::Engine {

// Process-wide UI helper published to QML as "ui"; holds what pages share
// beyond the settings (grows with the UI shell).
class FerloUI : public QObject
{
    Q_OBJECT

public:
    explicit FerloUI(QObject *parent = nullptr);
};

} // namespace Quor::Ferlo::Engine
