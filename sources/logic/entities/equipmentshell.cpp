/*
 * Carries variables between the shared variable manager and one piece of equipment. Incoming ones
 * reach process, which takes the key, flags and value apart for the kind's ProcessVariable.
 * Outgoing values are wrapped by the postLocal helpers and postJsonRequest, and leave through
 * postVariables, which needs a session. m_variableKeys lists the registrations this shell
 * obtained, so unregistering and destruction touch no others.
 */
#include "logic/entities/equipmentshell.h"

#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

// Takes variableMutex() itself, unlike registerVariable and unregisterVariable, whose callers
// already hold it. The session is tested before the mutex and the manager are used. A key that
// another processor has taken over since is left in place.
EquipmentShell::~EquipmentShell()
{
    if (m_variableKeys.isEmpty() || !session())
        return;
    QMutexLocker lock(variableMutex());
    Synchronizer::VariableManager *manager = variableManager();
    for (quint32 key : qAsConst(m_variableKeys)) {
        if (manager->processor(key) == this)
            manager->removeProcessor(key);
    }
    m_variableKeys.clear();
}

void EquipmentShell::process(const Synchronizer::Variable &variable, bool initial)
{
    const int index = Synchronizer::VariableManager::keyIndex(variable.key());
    const bool valid = variable.flags() & Synchronizer::VariableFlag::isValid;
    ProcessVariable(index, valid, variable.value(), variable.timeStamp(), initial);
}

void EquipmentShell::ProcessVariable(int, bool, const Synchronizer::Value &, const QDateTime &, bool)
{
}

void EquipmentShell::registerVariable(int index)
{
    Synchronizer::VariableManager *manager = variableManager();
    if (!manager)
        return;
    const quint32 key = Synchronizer::VariableManager::makeKey(id(), index);
    manager->insertProcessor(key, this);
    // The insertion counts only if the manager now names this shell as the key's processor. The
    // contains test keeps the list free of duplicates, so a single removeOne forgets a key even
    // after repeated registration.
    if (manager->processor(key) == this && !m_variableKeys.contains(key))
        m_variableKeys.append(key);
}

void EquipmentShell::unregisterVariable(int index)
{
    Synchronizer::VariableManager *manager = variableManager();
    if (!manager)
        return;
    const quint32 key = Synchronizer::VariableManager::makeKey(id(), index);
    // An index this shell never registered ends here, before the manager is changed.
    if (!m_variableKeys.removeOne(key))
        return;
    if (manager->processor(key) == this)
        manager->removeProcessor(key);
}

void EquipmentShell::post(int index, const Synchronizer::Value &value, bool request)
{
    postVariables({Synchronizer::Variable(Synchronizer::VariableManager::makeKey(id(), index), value)}, request,
                  false);
}

void EquipmentShell::postLocalBool(int index, bool value)
{
    Synchronizer::Value v;
    v.setBool(value);
    post(index, v, false);
}

void EquipmentShell::postLocalInt(int index, int value)
{
    Synchronizer::Value v;
    v.setInt(value);
    post(index, v, false);
}

namespace {

QVector<Synchronizer::Value> hundredths(const QColor &colour)
{
    // Converted first, so a colour given in another model such as HSV is read by its RGB parts. A
    // red of 128 out of 255 is about 0.502 and becomes 50.
    const QColor rgb = colour.toRgb();
    QVector<Synchronizer::Value> list(3);
    list[0].setInt(qRound(rgb.redF() * 100));
    list[1].setInt(qRound(rgb.greenF() * 100));
    list[2].setInt(qRound(rgb.blueF() * 100));
    return list;
}

} // namespace

void EquipmentShell::postLocalColor(int index, const QColor &colour)
{
    Synchronizer::Value v;
    v.setList(hundredths(colour));
    post(index, v, false);
}

void EquipmentShell::postLocalColorWhite(int index, const QColor &colour, int white)
{
    QVector<Synchronizer::Value> list = hundredths(colour);
    list.append(Synchronizer::Value());
    // White is the fourth element and goes out as given, without the scaling the three colour
    // parts get.
    list.last().setInt(white);
    Synchronizer::Value v;
    v.setList(list);
    post(index, v, false);
}

void EquipmentShell::postJsonRequest(int index, const QJsonObject &request)
{
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    Synchronizer::Value v;
    v.setString(QString::fromUtf8(text.constData()));
    post(index, v, true);
}

void EquipmentShell::postLocalJson(int index, const QJsonObject &object, bool query)
{
    Synchronizer::Value v;
    v.setString(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    // Built here rather than through post, because the query mark has to be set on the Variable
    // itself.
    Synchronizer::Variable variable(Synchronizer::VariableManager::makeKey(id(), index), v);
    variable.setQuery(query);
    postVariables({variable}, false, false);
}

void EquipmentShell::postVariables(const QVector<Synchronizer::Variable> &variables, bool request, bool rawData)
{
    // Without a session the variables are dropped, and the caller is not told.
    if (session())
        session()->sendVariables(variables, request, rawData);
}

void EquipmentShell::reportWrongValueType(const Synchronizer::Value::TypeError &error)
{
    qCritical() << "Wrong value type:" << int(error.actual);
}

} // namespace Quor::Ferlo::Logic::Entities
