#pragma once

#include "logic/entities/engineryobject.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/subginerycouple.h"
#include "logic/entities/subgineryobject.h"

#include <QList>
#include <QStringList>

namespace Quor::Ferlo::Logic::Entities {

// The Air subginery: a plain group that tells QML its ventilation units.
// Over an MQTT broker speaking Tolvex its first user asks for the group's
// state topics; the last one gives back exactly what was asked for, so a
// settings change in between leaves nothing behind.
class AirObject : public SubgineryObjTemplate<Bam::Attributes>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "AirObject")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    // units: the ventilation units among the members or owning them.
    AirObject(const Bam::Subginery *record, EngineryList &engineries, const EngineryList &units,
              Synchronizer::IKiroManager *manager);
    ~AirObject() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override;

    // In the order the factory found them; the side bar sorts them itself.
    Q_INVOKABLE QList<QObject *> ventilationUnits() const;

    // The topics the present users asked for (empty without).
    const QStringList &subscribedTopics() const { return m_topics; }

private:
    EngineryList m_units;
    QStringList m_topics;
    bool m_subscribed = false;
};

// The Air subginery in the demo model: nothing to aggregate or answer.
class AirCouple : public SubgineryCplTemplate<Bam::Attributes>
{
public:
    static constexpr const char *className = "AirCouple";

    AirCouple(const Bam::Subginery *record, const Children &children, Synchronizer::IKiroManager *session);

    int classId() const override;
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }
};

// An air pipe drawn between the parts of a unit: no values, valid from birth.
// No couple stands for it.
class AirPipeObject : public EngineryObjTemplate<Bam::Attributes, void>
{
public:
    static constexpr const char *className = "AirPipeObject";

    AirPipeObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~AirPipeObject() override;

    // 0 for a supply pipe, 1 for an exhaust pipe, -1 for another kind.
    int flowKind() const;
};

} // namespace Quor::Ferlo::Logic::Entities
