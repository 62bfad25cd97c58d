#pragma once

#include "logic/entities/equshelltemplate.h"

#include <QSharedPointer>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

class ProviderShell;

// An enginery: its record, its kind and the provider shells that carry its
// function units (the recipe's providers, in the order the factory resolved).
class EngineryShell : public EquShellTemplate<Bam::Enginery>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EngineryShell")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(Quor::Ferlo::Bam::EngineryType::Enum type READ type CONSTANT)

public:
    using Providers = QVector<QSharedPointer<ProviderShell>>;

    EngineryShell(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~EngineryShell() override;

    Bam::EngineryType::Enum type() const { return record().type; }
    // Shutters, curtains and blinds are Shading when items travel (JSON
    // packets in demo, Tolvex over MQTT), else Mechanics.
    Bam::SubgineryType::Enum group() const override;

    const Providers &providers() const { return m_providers; }

    // The provider id of the recipe ingredient with this type and index; -1
    // without recipe or such an ingredient.
    int ingredientId(int type, int index) const;
    int ingredientProviderId(int type, int index) const { return ingredientId(type, index); }

private:
    Providers m_providers;
};

} // namespace Quor::Ferlo::Logic::Entities
