#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/frlinstances.h"

#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// The base of the client-side air and water kinds, which speak items only:
// their units are registered under their class ids while the object has
// users, whatever the protocol settings, and a write leaves as a set item.
// A unit of class id 0 (a record of a type the kind does not serve) is
// never registered and never matches an item.
class ItemEquipmentObject : public EngineryObjTemplate<Bam::Attributes, void>
{
public:
    using Base = EngineryObjTemplate<Bam::Attributes, void>;

    ItemEquipmentObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                        Synchronizer::IKiroManager *manager);
    ~ItemEquipmentObject() override;

    int subscribe() override;
    int unsubscribe() override;

    const Registrations &registrations() const { return m_registered; }

    // 0 for the first type of a pair (inflow, heater, duct), 1 for the
    // second, -1 for any other.
    static int kindOf(Bam::EngineryType::Enum type, Bam::EngineryType::Enum first, Bam::EngineryType::Enum second);
    // The class id 1 09 EE FF of an air block unit.
    static constexpr int airClass(int kind, int function) { return 1090000 + kind * 100 + function; }

protected:
    // A unit of classId (none for 0), a child of the object, registered in
    // declaration order.
    template<typename U>
    void addUnit(U &unit, int classId)
    {
        if (classId == 0)
            return;
        unit.setClassId(classId);
        unit.setParent(this);
        m_readers.append({classId, &unit});
    }

    // The object is valid exactly while unit holds a valid value (stored
    // under key): invalid until the first one arrives.
    template<typename U>
    void followValidity(U &unit, int key)
    {
        insertValidity(key);
        QObject::connect(
            &unit, &IStoredChannel::permanent, this,
            [this, &unit, key] { setValid(key, unit.storedValue()->isValid()); }, Qt::DirectConnection);
    }

    // One set item of classId carrying payload, owner path included.
    void sendSet(int classId, Zenkot::SynDataBase *payload);

    // The constructor's acquire, under the session's lock: registered from birth.
    void acquireFirst();

private:
    struct Reader
    {
        int classId;
        Zenkot::JIItemReader *reader;
    };
    QVector<Reader> m_readers;
    Registrations m_registered;
};

} // namespace Quor::Ferlo::Logic::Entities
