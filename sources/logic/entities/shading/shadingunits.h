#pragma once

#include "app/enumhelpers.h"
#include "logic/entities/iequipment.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/itemfactories.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/frlinstances.h"

#include <QDebug>
#include <QMetaEnum>
#include <QVariant>
#include <QVector>

#include <limits>
#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

namespace ShadingWrites {

// Why a written value is not sent, for the one warning it gets.
void reportUnsent(int entityId, int classId, const QVariant &written);

// What a write to a shading channel asks for, as T: a command enumeration
// (a value of it, its number or its key) or the unit's integer type. False
// when nothing is to be sent: silently for a value whose type does not
// convert to T, with a warning naming the unit for a convertible value that
// does not make a T (a text that is no number, a number outside T's range
// or outside the enumeration), since sending 0 would stop or open it.
template<typename T>
bool read(const QVariant &written, int entityId, int classId, T &value)
{
    if (written.userType() == qMetaTypeId<T>()) {
        value = written.value<T>();
        if constexpr (std::is_enum_v<T>) {
            if (!QMetaEnum::fromType<T>().valueToKey(int(value))) {
                reportUnsent(entityId, classId, written);
                return false;
            }
        }
        return true;
    }
    if (!written.canConvert<T>())
        return false;
    bool ok = false;
    if constexpr (std::is_enum_v<T>) {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        int number = written.toInt(&ok);
        if (!ok && written.userType() == QMetaType::QString)
            number = meta.keyToValue(written.toString().toLatin1().constData(), &ok);
        ok = ok && meta.valueToKey(number);
        if (ok)
            value = T(number);
    } else {
        const qlonglong number = written.toLongLong(&ok);
        ok = ok && number >= qlonglong(std::numeric_limits<T>::min())
             && number <= qlonglong(std::numeric_limits<T>::max());
        if (ok)
            value = T(number);
    }
    if (!ok)
        reportUnsent(entityId, classId, written);
    return ok;
}

// The payload of a set item carrying value.
template<typename T>
Zenkot::SynDataBase *payloadOf(T value)
{
    if constexpr (std::is_enum_v<T>)
        return new Zenkot::EnumData<T>(value, Zenkot::enumKeyPrefix<T>());
    else
        return new Zenkot::AtomData<T>(value);
}

} // namespace ShadingWrites

// The client side of shading equipment of the newer generation, over Base
// (an EngineryObjTemplate or a SubgineryObjTemplate): its units bound to
// their class ids, writes to their channels turned into set items, every
// commit turned into the unit's validity and a stateChanged, and the units'
// readers registered while the object is used.
//
// A command never changes the object's own channels: they change only with
// the states the device (in demo mode its couple) reports.
template<typename Base>
class ShadingUnits : public Base
{
public:
    using Base::Base;

    int subscribe() override
    {
        const int count = Base::subscribe();
        if (count == 1) {
            for (Zenkot::JIItemReader *unit : qAsConst(m_units))
                this->registerFUnit(unit);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = Base::unsubscribe();
        if (count == 0)
            this->unregisterReaders();
        return count;
    }

protected:
    // unit follows the states of classId; a value written to its channel is
    // sent to the unit as a set item of Sent (the command enumeration or the
    // unit's number type). Units are bound in member order.
    template<typename Sent, typename Unit>
    void bindUnit(Unit &unit, int classId)
    {
        unit.setClassId(classId);
        unit.setParent(this);
        unit.setSetter([this, &unit](const QVariant &written) {
            Sent value{};
            if (ShadingWrites::read(written, this->id(), unit.classId(), value))
                sendSet(unit.classId(), ShadingWrites::payloadOf(value));
        });
        QObject::connect(
            &unit, &IStoredChannel::permanent, this,
            [this, &unit] {
                this->setValid(unit.classId(), unit.storedValue()->isValid());
                emit this->stateChanged(this, QByteArray());
            },
            Qt::DirectConnection);
        m_units.append(&unit);
    }

    // A validity entry for classId, starting as valid says.
    void addValidity(int classId, bool valid)
    {
        this->insertValidity(classId);
        this->setValid(classId, valid);
    }

    // Whether the channel reports a valid motion or turn (either direction).
    static bool reportsMotion(const IStoredChannelProp &channel)
    {
        if (channel.state() != StoreType::IsValid)
            return false;
        const int value = channel.value().toInt();
        return value == 1 || value == 2;
    }

private:
    void sendSet(int classId, Zenkot::SynDataBase *payload)
    {
        QVector<Zenkot::SynItem *> items{
            Zenkot::detail::makeItem(Zenkot::Action::set, this->address(classId, true), payload)};
        this->send(items);
    }

    QVector<Zenkot::JIItemReader *> m_units;
};

} // namespace Quor::Ferlo::Logic::Entities
