#include "logic/entities/climate/itemequipmentobject.h"

#include "zenkot/address.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

ItemEquipmentObject::ItemEquipmentObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                                         Synchronizer::IKiroManager *manager)
    : Base(record, providers, manager)
{
}

ItemEquipmentObject::~ItemEquipmentObject()
{
    dropUsers();
}

int ItemEquipmentObject::subscribe()
{
    const int count = Base::subscribe();
    if (count == 1) {
        for (const Reader &reader : qAsConst(m_readers))
            m_registered.addReader(*this, reader.classId, reader.reader);
    }
    return count;
}

int ItemEquipmentObject::unsubscribe()
{
    const int count = Base::unsubscribe();
    if (count == 0)
        m_registered.removeAll(*this);
    return count;
}

int ItemEquipmentObject::kindOf(Bam::EngineryType::Enum type, Bam::EngineryType::Enum first,
                                Bam::EngineryType::Enum second)
{
    return type == first ? 0 : type == second ? 1 : -1;
}

void ItemEquipmentObject::sendSet(int classId, Zenkot::SynDataBase *payload)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::set;
    item->setAddress(address(classId, true));
    item->setData(payload);
    QVector<Zenkot::SynItem *> items{item};
    send(items);
}

void ItemEquipmentObject::acquireFirst()
{
    QMutexLocker lock(variableMutex());
    subscribe();
}

} // namespace Quor::Ferlo::Logic::Entities
