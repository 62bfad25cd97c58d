#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/frlinstances.h"

#include <QMutexLocker>
#include <QVariant>

#include <functional>
#include <limits>
#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

// Whether a value written from QML is a number: any integer or floating
// type, or an enumeration.
bool isWrittenNumber(const QVariant &written);

// Warns that a value for the unit of classId lies outside what the unit's
// type holds (min..max) and is refused.
void warnOutOfRange(int classId, const QVariant &value, qint64 min, quint64 max);

// Reads a value written from QML for the unit of classId, of type T. A bool
// takes whatever QVariant turns into one. A number or an enumeration takes
// any number, a fraction rounded to the nearest whole (QML hands over
// 29615.000000000004 for 23 °C), and an enumeration also itself. Anything
// else, and a number beyond 64 bits or not a number, is refused (false,
// value unchanged). A whole number outside the range of T (of int for an
// enumeration) is refused with a warning: a wrapped value would reach the
// device as another command. Nothing inside the range is clamped.
template<typename T>
bool readWritten(const QVariant &written, T &value, int classId)
{
    if constexpr (std::is_same_v<T, bool>) {
        Q_UNUSED(classId)
        if (!written.canConvert<bool>())
            return false;
        value = written.toBool();
        return true;
    } else {
        if (written.userType() == qMetaTypeId<T>()) {
            value = written.value<T>();
            return true;
        }
        if (!isWrittenNumber(written))
            return false;
        using Limits = std::numeric_limits<std::conditional_t<std::is_enum_v<T>, int, T>>;
        const int type = written.userType();
        bool inRange = false;
        qint64 whole = 0;
        if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
            const quint64 number = written.toULongLong();
            inRange = number <= quint64(Limits::max());
            whole = qint64(number);
        } else {
            if (type == QMetaType::Double || type == QMetaType::Float) {
                // Beyond 64 bits (or not a number) nothing can be rounded.
                const double number = written.toDouble();
                if (!(qAbs(number) < 9.2e18))
                    return false;
                whole = qRound64(number);
            } else {
                whole = written.toLongLong();
            }
            inRange = whole >= qint64(Limits::min()) && (whole < 0 || quint64(whole) <= quint64(Limits::max()));
        }
        if (!inRange) {
            warnOutOfRange(classId, written, qint64(Limits::min()), quint64(Limits::max()));
            return false;
        }
        value = T(whole);
        return true;
    }
}

// Reports a variable of the wrong type as the climate kinds do: a warning
// with the value's type tag.
void warnWrongType(const Synchronizer::Value::TypeError &error);

// A received state committed to its unit: stamped with its time, its
// validity and the inconsistency mark, then the pending request completes
// (null id), so that the channel notifies.
template<typename U, typename T>
void commitReceived(U &unit, const T &value, bool valid, const QDateTime &time, bool inconsistent = false)
{
    using V = typename U::ValueType;
    unit.template store<V>(QUuid(), time, V(value), inconsistent, false, !valid);
}

// The base of the client-side climate kinds (A: the attribute record): a
// table of function units with their class ids and state indexes, their
// registration while the object has users, the received variables read
// into them, and the set items or command variables a written value leaves
// as.
//
// Item mode (Zenkot items) or variable mode (framed variables) is decided
// anew at every acquire and every command (usesItemProtocol); what an
// acquire registered is remembered and the last release removes exactly
// that.
template<typename A>
class ClimateObjTemplate : public EngineryObjTemplate<A, void>
{
public:
    using Base = EngineryObjTemplate<A, void>;
    // Reads a received state into its unit; Value's getters throw TypeError
    // before anything is written.
    using Read = std::function<void(const Synchronizer::Value &value, bool valid, const QDateTime &time)>;

    ClimateObjTemplate(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                       Synchronizer::IKiroManager *manager)
        : Base(record, providers, manager)
    {
    }
    ~ClimateObjTemplate() override { this->dropUsers(); }

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1)
            acquire(m_registered);
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0)
            m_registered.removeAll(*this);
        return count;
    }

    // A state variable of a unit: committed, then stateChanged. A value of
    // the wrong type leaves the unit as it was and still announces the
    // state. An index without a unit is ignored without a signal.
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool) override
    {
        for (const Unit &unit : qAsConst(m_units)) {
            if (unit.stateIndex != index || !unit.read)
                continue;
            try {
                unit.read(value, valid, time);
            } catch (const Synchronizer::Value::TypeError &error) {
                warnWrongType(error);
            }
            emit this->stateChanged(this, QByteArray());
            return;
        }
    }

    // What the present acquire registered (empty without users).
    const Registrations &registrations() const { return m_registered; }

protected:
    struct Unit
    {
        Zenkot::JIItemReader *reader;
        int classId;
        int stateIndex;
        bool inUse;
        Read read;
    };

    // Declares a unit of classId whose state arrives at stateIndex (-1:
    // items only) and is read by read. Its validity is kept under
    // validityKey: invalid until a value arrives when the unit is in use,
    // valid for good when it is not, so that an unused unit never holds the
    // equipment back. announce: every commit also emits stateChanged.
    template<typename U>
    void addUnit(U &unit, int classId, int stateIndex, int validityKey, bool inUse, bool announce, Read read)
    {
        unit.setClassId(classId);
        unit.setParent(this);
        this->insertValidity(validityKey);
        if (!inUse)
            this->setValid(validityKey, true);
        QObject::connect(
            &unit, &IStoredChannel::permanent, this,
            [this, &unit, validityKey, announce] {
                this->setValid(validityKey, unit.storedValue()->isValid());
                if (announce)
                    emit this->stateChanged(this, QByteArray());
            },
            Qt::DirectConnection);
        m_units.append({&unit, classId, stateIndex, inUse, std::move(read)});
    }

    // The registrations of the first user. By default every unit in use: in
    // item mode as reader under its class id, in variable mode its state
    // index, in declaration order.
    virtual void acquire(Registrations &registered)
    {
        if (usesItemProtocol())
            acquireReaders(registered);
        else
            acquireVariables(registered);
    }
    void acquireReaders(Registrations &registered)
    {
        for (const Unit &unit : qAsConst(m_units)) {
            if (unit.inUse)
                registered.addReader(*this, unit.classId, unit.reader);
        }
    }
    void acquireVariables(Registrations &registered)
    {
        for (const Unit &unit : qAsConst(m_units)) {
            if (unit.inUse && unit.stateIndex >= 0)
                registered.addVariable(*this, unit.stateIndex);
        }
    }

    // The constructor's acquire, under the session's lock: registered from birth.
    void acquireFirst()
    {
        QMutexLocker lock(this->variableMutex());
        this->subscribe();
    }

    // One set item of classId carrying payload, owner path included, with
    // a new request id and the current time.
    void sendSet(int classId, Zenkot::SynDataBase *payload)
    {
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::set;
        item->setAddress(this->address(classId, true));
        item->setData(payload);
        QVector<Zenkot::SynItem *> items{item};
        this->send(items);
    }

    // The on command every switchable climate kind shares: in item mode a
    // set item of classId with the value, in variable mode true posted at
    // the command index 0 (on) or 1 (off).
    void sendSwitch(int classId, bool on, bool items)
    {
        if (items)
            sendSet(classId, new Zenkot::AtomData<bool>(on));
        else
            this->postLocalBool(on ? 0 : 1, true);
    }

private:
    QVector<Unit> m_units;
    Registrations m_registered;
};

} // namespace Quor::Ferlo::Logic::Entities
