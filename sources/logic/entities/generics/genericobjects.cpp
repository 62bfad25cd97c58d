/*
 * Client side of the generic kinds: turns values written from QML into commands and project
 * records into parameter objects QML can read. Each constructor adds its unit, makes it the
 * command unit, then subscribes. A write to the unit runs the setter, which converts the argument
 * with commandValue() and sends one set item through sendSet(); a refused value sends nothing. The
 * params methods build their result afresh from desc() on each call and keep no state.
 */
#include "logic/entities/generics/genericobjects.h"

#include "bam/attributes/paramrecords.h"
#include "logic/entities/generics/indicatorobject.h"
#include "zenkot/classid.h"
#include "zenkot/itemfactories.h"

#include <limits>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// A command of one value: set, addressed to the unit with the owner path
// (and the tag, when given), sent alone.
template<typename T>
void sendSet(EquipmentShell &shell, int classId, const T &value, const QString &tag = QString())
{
    // The test is isNull(), not isEmpty(): the default QString() means no tag, while an empty but
    // non-null tag still goes through taggedAddress().
    Zenkot::Address *address = tag.isNull() ? shell.address(classId, true) : shell.taggedAddress(classId, tag, true);
    QVector<Zenkot::SynItem *> items{Zenkot::makeSetItem<T>(value, address)};
    shell.send(items);
}

// The setter of a command unit of value type T.
template<typename T>
IStoredChannelProp::Setter setterOf(EquipmentShell &shell, int classId)
{
    // The shell is captured by reference; the setter is kept by a unit that is a member of that
    // same shell, so it does not outlive it.
    return [&shell, classId](const QVariant &argument) {
        T value{};
        // For a double unit the text "12.5" is sent as 12.5, while "abc" fails to convert and
        // nothing is sent.
        if (commandValue(argument, classId, value))
            sendSet<T>(shell, classId, value);
    };
}

// The same conversion serves both button states; a missing record gives an empty title and an
// invalid colour.
ButtonParams buttonParams(const QSharedDataPointer<Bam::ValueParams> &record)
{
    ButtonParams params;
    if (record) {
        params.title = record->title;
        params.color = record->color;
    }
    return params;
}

// An unset index widened without sign.
qlonglong indexOf(const Bam::Shell<quint32> &index)
{
    // Both branches are quint32, so the maximum is widened as a positive number: an unset index
    // gives 4294967295 and index 5 stays 5.
    return qlonglong(index ? index->value : std::numeric_limits<quint32>::max());
}

double numberOr(const Bam::Shell<qreal> &value)
{
    // NaN marks an unset number because 0 is a valid limit or step. It compares unequal to
    // everything, itself included, so test it with an isnan check.
    return value ? double(value->value) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

ButtonObject::ButtonObject(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : GGenericObject(record, providers, session, C::Button)
{
    addUnit(m_on, C::Button_On);
    // Must follow addUnit(), which gives the unit the class id that setCommand() uses as the
    // validity key. Both come before subscribeFirst(), since the first subscription registers the
    // units added so far.
    setCommand(m_on, false, setterOf<bool>(*this, C::Button_On));
    subscribeFirst();
}

ButtonParams ButtonObject::onParams() const
{
    return buttonParams(desc().on);
}

ButtonParams ButtonObject::offParams() const
{
    return buttonParams(desc().off);
}

SelectorObject::SelectorObject(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : GGenericObject(record, providers, session, C::Selector)
{
    addUnit(m_mode, C::Selector_Mode);
    setCommand(m_mode, false, setterOf<QString>(*this, C::Selector_Mode));
    subscribeFirst();
}

std::vector<ModeParams> SelectorObject::modesParams() const
{
    std::vector<ModeParams> list;
    for (const auto &mode : desc().modes) {
        ModeParams params;
        params.name = mode->name;
        // The list keeps the descriptor's order; the index is passed on and not used for sorting
        // here.
        params.index = indexOf(mode->index);
        params.title = mode->title;
        params.color = mode->color;
        list.push_back(params);
    }
    return list;
}

EditorObject::EditorObject(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : GGenericObject(record, providers, session, C::Editor)
{
    addUnit(m_forms, C::Editor_Forms);
    // Valid from the start: an editor has nothing to wait for before a write.
    setCommand(m_forms, true, [this](const QVariant &argument) {
        QJsonValue value;
        // Without a target there is no key to address, so the write is dropped before any
        // conversion and without a warning.
        if (m_target.isEmpty() || !commandValue(argument, C::Editor_Forms, value))
            return;
        sendSet<QJsonValue>(*this, C::Editor_Forms, value, m_target);
    });
    subscribeFirst();
}

void EditorObject::setTarget(const QString &target)
{
    if (target != m_target)
        m_target = target;
}

std::vector<FormsParams> EditorObject::formsParams() const
{
    std::vector<FormsParams> list;
    for (const auto &form : desc().forms) {
        FormsParams params;
        params.name = form->name;
        params.index = indexOf(form->index);
        params.title = form->title;
        params.color = form->color;
        params.loggable = form->loggable ? form->loggable->value : false;
        params.confirmable = form->confirmable ? form->confirmable->value : false;
        list.push_back(params);
    }
    return list;
}

// The target is set first because the setter reads m_target when the value is written. The target
// stays afterwards, so a later direct write to forms goes to the same key.
void EditorObject::write(const QString &key, const QJsonValue &value)
{
    setTarget(key);
    m_forms.setValue(QVariant::fromValue(value));
}

RegulatorObject::RegulatorObject(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : GGenericObject(record, providers, session, C::Regulator)
{
    addUnit(m_level, C::Regulator_Level);
    setCommand(m_level, false, setterOf<double>(*this, C::Regulator_Level));
    subscribeFirst();
}

RegulatorParams RegulatorObject::params() const
{
    const Bam::RegulatorAttributes &a = desc();
    RegulatorParams params;
    params.min = numberOr(a.min);
    params.max = numberOr(a.max);
    params.step = numberOr(a.step);
    params.base = numberOr(a.base);
    // Decimals are a count, so -1 cannot be mistaken for a real setting, and 0 still means whole
    // numbers.
    params.precision = a.precision ? short(a.precision->value) : short(-1);
    return params;
}

void registerGenericMetaTypes()
{
    qRegisterMetaType<ButtonParams>();
    qRegisterMetaType<ModeParams>();
    qRegisterMetaType<FormsParams>();
    qRegisterMetaType<RegulatorParams>();
    qRegisterMetaType<std::vector<ModeParams>>();
    qRegisterMetaType<std::vector<FormsParams>>();
    qRegisterMetaType<QList<Zenkot::GenericSurface>>();
    qRegisterMetaType<QList<Zenkot::NamedValue>>();
    qRegisterMetaType<QList<Zenkot::NamedAlert>>();
    qRegisterMetaType<MetricParams>();
    qRegisterMetaType<std::vector<MetricParams>>();
    qRegisterMetaType<std::vector<AlarmParams>>();
    qRegisterMetaType<std::vector<MetricsAssistantMgr *>>();
}

} // namespace Quor::Ferlo::Logic::Entities
