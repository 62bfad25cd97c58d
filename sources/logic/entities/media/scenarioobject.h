#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrllighting.h"
#include "zenkot/units/jilbklighting.h"
#include "zenkot/units/lbkfunit.h"

namespace Quor::Ferlo::Logic::Entities {

// A scenario: one on/off state, shown with its title and icon and switched
// by the user. Commands go out as items to the on unit or as framed
// variables (index 0 on, 1 off); the state comes back the same way (index
// 2). The object never shows what it sent, only what the device answers.
class ScenarioObject : public EngineryObjTemplate<Bam::ScenarioAttributes, bool>, public Zenkot::JIFRLOn
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ScenarioObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLOn)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(uint iconId READ iconId CONSTANT)

public:
    // The framed indexes: commands to the device, the state from it.
    enum Index : int { SwitchOnIndex = 0, SwitchOffIndex = 1, StateIndex = 2 };

    ScenarioObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~ScenarioObject() override;

    // Asks for the opposite of the shown state (on before any answer).
    Q_INVOKABLE void switchState();
    // The shown state, whatever its validity.
    bool isOn() const { return m_on.stored().value; }

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    QString text() const;
    uint iconId() const;

    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

private:
    void sendSwitch(const QVariant &value);

    Zenkot::FRLFUnit<bool, 1> m_on;
};

// The scenario in the demo: takes the switch command, keeps the state and
// reports it back as the device would (an item 40 ms ahead with the
// command's request id, or the state variable).
class ScenarioCouple : public EngineryCplTemplate<Bam::ScenarioAttributes, void>, public Zenkot::JILbkOn
{
public:
    static constexpr const char *className = "ScenarioCouple";

    ScenarioCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~ScenarioCouple() override;

    // JILbkOn: the unit's value.
    bool on() const override { return m_unit.value; }

    // A new state is stored and reported; the same state reports nothing.
    void switchState(bool on, bool fromAttributes, const QUuid &requestId) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

private:
    void onFeedback(const QUuid &requestId);

    const bool m_items;
    Zenkot::LbkFUnit<bool> m_unit;
};

} // namespace Quor::Ferlo::Logic::Entities
