#pragma once

#include "logic/entities/lighting/lightingcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The identifiers of a demo lamp with a level: the on, level and group units
// and the framed indexes of its commands (states go to 2 and 4).
struct LevelCoupleIds
{
    int onClass;
    int levelClass;
    int groupClass;
    QVector<int> onCommands;
    QVector<int> offCommands;
    QVector<int> levelCommands;
};

// Where the level lives in a couple's value.
template<typename V>
struct CoupleLevel;
template<>
struct CoupleLevel<unsigned int>
{
    static uint get(const unsigned int &value) { return value; }
    static void set(unsigned int &value, uint level) { value = level; }
};
template<>
struct CoupleLevel<QTWPair>
{
    static uint get(const QTWPair &value) { return uint(value.level()); }
    static void set(QTWPair &value, uint level) { value.setLevel(int(level)); }
};

// The demo lamps whose brightness is a level with limits: dimmers, dynamic
// lights (the level is the scenario index) and tunable whites. A level at or
// below the lower limit is off; switching on goes to the upper limit (or,
// asked so, back to the level before the last switch-off). A group command
// is a level (G quint8) or a switch (G bool). The kind adds what its value
// holds besides the level (extras: published with part bit 2).
template<typename A, typename V, typename G>
class GLevelCouple : public GLightingCouple<A, V>, public Zenkot::JILbkOn
{
public:
    using Base = GLightingCouple<A, V>;

    GLevelCouple(const Bam::Enginery *record, EngineryShell::Providers &providers,
                 Synchronizer::IKiroManager *manager, const QSharedPointer<HistoryCouple> &history,
                 const LevelCoupleIds &ids)
        : Base(record, providers, manager, history), m_ids(ids)
    {
        this->addUnit(m_onUnit, ids.onClass, 1, 10, [this](const QUuid &request) {
            const bool on = m_onUnit.value;
            this->journal(m_ids.onClass, on);
            switchState(on, true, request);
            this->announce(request);
        });
        this->addUnit(m_levelUnit, ids.levelClass, 1, 10, [this](const QUuid &request) {
            const int level = m_levelUnit.value;
            this->journal(m_ids.levelClass, level);
            setLevel(uint(level), request);
            this->announce(request);
        });
        this->addUnit(m_groupUnit, ids.groupClass, 2, 0, [this](const QUuid &request) {
            const G value = m_groupUnit.value;
            if constexpr (std::is_same_v<G, bool>) {
                this->journal(m_ids.groupClass, value);
                switchState(value, true, request);
            } else {
                this->journal(m_ids.groupClass, int(value));
                setLevel(uint(value), request);
            }
            this->announce(request);
        });
    }

    virtual uint lowerLimit() const = 0;
    virtual uint upperLimit() const = 0;

    uint currentLevel() const { return CoupleLevel<V>::get(this->m_values.current); }
    bool on() const override { return m_onUnit.value; }

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &,
                         bool) override
    {
        if (!valid)
            return;
        try {
            if (m_ids.onCommands.contains(index))
                switchState(true, true, QUuid());
            else if (m_ids.offCommands.contains(index))
                switchState(false, true, QUuid());
            else if (m_ids.levelCommands.contains(index))
                setLevel(uint(value.toInt()), QUuid());
            else if (!processExtra(index, value))
                return;
        } catch (const Synchronizer::Value::TypeError &error) {
            warnWrongValueType(error);
        }
        this->announceVariable();
    }

    void switchState(bool on, bool fromAttributes, const QUuid &request) override
    {
        if (on) {
            changeLevel(fromAttributes || m_lastLevel == 0 ? upperLimit() : m_lastLevel);
            if (this->m_on) {
                publishLevel(request);
                return;
            }
            this->m_on = true;
            this->follow(m_onUnit, true);
            publishState(0, request);
            return;
        }
        if (!this->m_on)
            return;
        m_lastLevel = currentLevel();
        this->m_on = false;
        this->follow(m_onUnit, false);
        changeLevel(0);
        publishState(0, request);
    }

    // At or below the lower limit: 0; else at most the upper limit.
    void setLevel(uint level, const QUuid &request)
    {
        level = level > lowerLimit() ? qMin(level, upperLimit()) : 0;
        if (level == currentLevel())
            return;
        changeLevel(level);
        publishState(1, request);
    }

    // Part 0: on, level and extras. Bit 1: on as the level implies (when it
    // changes), then the level. Bit 2: the extras.
    void publishState(int part, const QUuid &request) override
    {
        if (part == 0) {
            publishOn(request);
            publishLevel(request);
            publishExtras(request);
            return;
        }
        if (part & 1) {
            const bool on = currentLevel() != 0;
            if (on != this->m_on) {
                this->m_on = on;
                this->follow(m_onUnit, on);
                publishOn(request);
            }
            publishLevel(request);
        }
        if (part & 2)
            publishExtras(request);
    }

    QVector<Zenkot::SynItem *> stateItems() override
    {
        if (!couplesUseItems())
            return {};
        QVector<Zenkot::SynItem *> items{
            this->stateItem(m_ids.onClass, new Zenkot::AtomData<bool>(m_onUnit.value)),
            this->stateItem(m_ids.levelClass, new Zenkot::AtomData<quint8>(m_levelUnit.value))};
        return items + extraStateItems();
    }
    QVector<Synchronizer::Variable> stateVariables() override
    {
        if (couplesUseItems())
            return {};
        QVector<Synchronizer::Variable> variables{this->stateVariable(2, boolValueOf(this->m_on)),
                                                  this->stateVariable(4, intValueOf(int(currentLevel())))};
        return variables + extraStateVariables();
    }

protected:
    // After the kind has set its demo value: the on flag, and the units' values.
    void startFrom(const V &value)
    {
        this->m_values.current = value;
        this->m_on = currentLevel() != 0;
        if (this->unitsAnswer()) {
            m_onUnit.value = this->m_on;
            m_levelUnit.value = quint8(currentLevel());
        }
    }

    virtual void publishExtras(const QUuid &) {}
    virtual QVector<Zenkot::SynItem *> extraStateItems() { return {}; }
    virtual QVector<Synchronizer::Variable> extraStateVariables() { return {}; }
    // A command index of the kind's own; false for one it ignores.
    virtual bool processExtra(int, const Synchronizer::Value &) { return false; }

    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<quint8> m_levelUnit;
    Zenkot::LbkFUnit<G> m_groupUnit;

private:
    void changeLevel(uint level)
    {
        CoupleLevel<V>::set(this->m_values.current, level);
        this->follow(m_levelUnit, quint8(level));
    }
    void publishOn(const QUuid &request)
    {
        if (couplesUseItems())
            this->template publishItem<bool>(m_ids.onClass, this->m_on, request);
        else
            this->postLocalBool(2, this->m_on);
    }
    // A state item carries the low byte; a variable the whole level.
    void publishLevel(const QUuid &request)
    {
        if (couplesUseItems())
            this->template publishItem<quint8>(m_ids.levelClass, quint8(currentLevel()), request);
        else
            this->postLocalInt(4, int(currentLevel()));
    }

    LevelCoupleIds m_ids;
    uint m_lastLevel = 0;
};

} // namespace Quor::Ferlo::Logic::Entities
