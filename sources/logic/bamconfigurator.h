#pragma once

#include "logic/attemptthrottle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>

namespace Quor::Ferlo::Logic::Entities {
class EngineryShell;
}

namespace Quor::Ferlo::Logic {

class LKiroUISession;

// The DALI configuration mode: whether the operator has unlocked it (with
// the project's pin), which DALI manager is being configured and, per
// manager, whether taps select single devices (CHANNEL, by short address) or
// toggle the membership of a group (GROUP). The lighting controls ask it
// whether their device is selected and hand it their taps; QML lists the
// DALI managers with their icons and last bus-scan results.
//
// Invariants: the per-manager maps are keyed by positions in the current
// project's manager list and are emptied when the position is set negative;
// logged is false whenever no project is loaded (the session clears it).
// Its parent is the UI session, whose project it reads; another parent
// makes every lookup answer nothing.
class BamConfigurator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int managerIdx READ managerIdx WRITE setManagerIdx NOTIFY managerIdxChanged)
    Q_PROPERTY(bool logged READ logged NOTIFY loggedChanged)

public:
    enum ConfigType { UNDEFINED = 0, CHANNEL = 1, GROUP = 2 };
    Q_ENUM(ConfigType)

    explicit BamConfigurator(QObject *parent = nullptr);

    // The configurator of the running session; null before there is one.
    static BamConfigurator *instance();
    static void setInstance(BamConfigurator *configurator);

    int managerIdx() const { return m_managerIdx; }
    // position >= 0: the manager at that position becomes current.
    // position < 0: configuration ends; every selection and mode is forgotten.
    void setManagerIdx(int position);
    bool logged() const { return m_logged; }
    // The session's switch (it clears it at every unload); QML unlocks.
    void setLogged(bool logged);

    // The id of the manager at that position of the live list; -1 outside it.
    int managerIdAt(int position) const;

    // The current manager's mode; a missing entry is created UNDEFINED.
    Q_INVOKABLE Quor::Ferlo::Logic::BamConfigurator::ConfigType configType();
    Q_INVOKABLE void setConfigType(Quor::Ferlo::Logic::BamConfigurator::ConfigType type);
    // The current manager's selections; a missing entry is created 0.
    Q_INVOKABLE int selectedGroup();
    Q_INVOKABLE int selectedAddress();
    Q_INVOKABLE void setSelectedGroup(int group);
    Q_INVOKABLE void setSelectedAddress(int address);

    // Whether the DALI device of the enginery's provider at index is selected
    // in the current mode.
    bool isSelected(int index, Entities::EngineryShell *enginery);
    // A tap in GROUP mode: toggles the device's membership of the selected group.
    void applyToEnginery(int index, Entities::EngineryShell *enginery);

    // The bus-scan result stored for a manager id; empty when none.
    Q_INVOKABLE QJsonObject managerScanById(int id) const;
    // The DALI managers (Dali, Vantoro, OstrelDali) by name; equal names
    // later manager first. Each: "id", "name", "type", "idx", "icon", "scanData".
    Q_INVOKABLE QJsonArray getManagerInfoList() const;

    // Unlocks the configuration mode with the project's pin. After three
    // wrong pins each try must wait (1 s doubling to 30 s); a try that comes
    // too soon is refused unchecked. True when unlocked.
    Q_INVOKABLE bool unlock(const QString &pin);
    // Leaves the configuration mode.
    Q_INVOKABLE void lock() { setLogged(false); }

signals:
    void loggedChanged();
    void engineriesStateChanged(int managerId);
    void managerIdxChanged();

private:
    LKiroUISession *session() const;
    int currentManagerId() const { return managerIdAt(m_managerIdx); }

    bool m_logged = false;
    int m_managerIdx = -1;
    QMap<int, int> m_selectedAddresses;
    QMap<int, int> m_selectedGroups;
    QMap<int, int> m_configTypes;
    AttemptThrottle m_pinThrottle;
};

} // namespace Quor::Ferlo::Logic
