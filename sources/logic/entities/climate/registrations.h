#pragma once

#include <QVector>

namespace Quor::Ferlo::Zenkot {
class JIItemReader;
}

namespace Quor::Ferlo::Logic::Entities {

class EquipmentShell;

// What an entity registered when its first user came, so that its last user
// leaving removes exactly that, whatever the settings say by then: the mode
// is read anew at every acquire, and a settings change while a project is
// loaded must not leave readers of a destroyed entity behind.
//
// Invariant: only class ids and indexes are kept, never the readers, so the
// removal may run from a base destructor after the units are gone. Callers
// hold the session's variable mutex.
class Registrations
{
public:
    void addReader(EquipmentShell &shell, int classId, Zenkot::JIItemReader *reader);
    void addVariable(EquipmentShell &shell, int index);
    // Readers, then variables, each in the order added; afterwards empty.
    void removeAll(EquipmentShell &shell);

    bool isEmpty() const { return m_readers.isEmpty() && m_variables.isEmpty(); }
    const QVector<int> &readers() const { return m_readers; }
    const QVector<int> &variables() const { return m_variables; }

private:
    QVector<int> m_readers;
    QVector<int> m_variables;
};

} // namespace Quor::Ferlo::Logic::Entities
