#pragma once

#include "engine/mnemo/mnemolabelkinds.h"

#include <QColor>
#include <QMetaObject>
#include <QString>

#include <array>
#include <functional>

namespace Quor::Ferlo::Logic::Entities {
class EngineryShell;
}

namespace Quor::Ferlo::Engine {

// The label of a part of an air installation: a header naming the part in
// its kind's colour and one row per valid live value. It shows while the
// part's control is in full screen, that is while its ventilation unit's
// bar is open, and follows its channels only while its item lives.
class AirLabelControl : public MnemoListLabelControl
{
public:
    static constexpr const char *className = "AirLabelControl";

    AirLabelControl(QObject *parent, MnemoControl *control);
    ~AirLabelControl() override;

    void rebind() override;
    bool wantsLabel() override;
    // Rows change only with the values and with rebind.
    void updateContent() override {}

    // Caption and name line: the project name over the kind caption, or
    // the kind caption alone without a project name.
    void setHeader(const QString &projectName, const QString &kindCaption, const QColor &colour);

private:
    void disconnectAll();

    std::array<QMetaObject::Connection, 7> m_handles;
};

// The label of a ventilation unit: on, failure and supply voltage while
// the air subginery is shown alone and visible, the unit is not expanded
// and it is the selected unit (or none is).
class VentilationUnitLabelControl : public MnemoListLabelControl
{
public:
    static constexpr const char *className = "VentilationUnitLabelControl";

    VentilationUnitLabelControl(QObject *parent, MnemoControl *control);

    void rebind() override;
    bool wantsLabel() override;
    void updateContent() override;

private:
    std::array<QMetaObject::Connection, 3> m_channels;
};

} // namespace Quor::Ferlo::Engine
