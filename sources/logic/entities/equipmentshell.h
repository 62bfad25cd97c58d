#pragma once

#include "logic/entities/iequipment.h"
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/value.h"
#include "synchronizer/variable.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// Equipment that receives framed-protocol variables: the variable manager
// calls process, which hands the value to the kind's ProcessVariable by
// index. Also builds and posts the framed variables of the kinds' commands.
//
// Invariants: like readers, a variable key registered here is removed by the
// destructor at the latest, and only when this shell still holds it.
class EquipmentShell : public IEquipment, public Synchronizer::IVariableProcessor
{
    Q_OBJECT

public:
    using IEquipment::IEquipment;
    ~EquipmentShell() override;

    // index = the key's low 8 bits, valid = its isValid flag.
    void process(const Synchronizer::Variable &variable, bool initial) override;
    // What the kind makes of a received variable; nothing by default.
    virtual void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                                 bool initial);

    // Registration of makeKey(id, index) with this shell; callers hold
    // variableMutex().
    void registerVariable(int index);
    void unregisterVariable(int index);

    void postLocalBool(int index, bool value);
    void postLocalInt(int index, int value);
    // Red, green and blue in hundredths (0..100, halves up).
    void postLocalColor(int index, const QColor &colour);
    void postLocalColorWhite(int index, const QColor &colour, int white);
    // The object as compact JSON text, sent as a request.
    void postJsonRequest(int index, const QJsonObject &request);
    // The object as compact JSON text in a plain string variable; a query
    // (a read, such as a history request) also passes for a Reviewer.
    void postLocalJson(int index, const QJsonObject &object, bool query = false);
    void postVariables(const QVector<Synchronizer::Variable> &variables, bool request, bool rawData);

    // Runs convert, which reads a Value with its typed getters; a getter of
    // the wrong type is reported as "Wrong value type:" with the value's tag
    // and false is returned.
    template<typename F>
    static bool convertValue(F &&convert)
    {
        try {
            convert();
            return true;
        } catch (const Synchronizer::Value::TypeError &error) {
            reportWrongValueType(error);
            return false;
        }
    }
    static void reportWrongValueType(const Synchronizer::Value::TypeError &error);

private:
    void post(int index, const Synchronizer::Value &value, bool request);

    // The variable keys this shell holds: a few, so a list.
    QVector<quint32> m_variableKeys;
};

} // namespace Quor::Ferlo::Logic::Entities
