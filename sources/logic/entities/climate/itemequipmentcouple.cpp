/*
 * Keeps the list of units a couple has added and registers them only while it has users. Derived
 * constructors fill the list first and then call acquireFirst(); a unit added later would wait
 * until the user count had dropped to zero and risen again.
 */
#include "logic/entities/climate/itemequipmentcouple.h"

#include "logic/entities/loopback/loopbackresource.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/address.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

ItemEquipmentCouple::ItemEquipmentCouple(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                                         Synchronizer::IKiroManager *manager)
    : Base(record, providers, manager)
{
}

ItemEquipmentCouple::~ItemEquipmentCouple()
{
    dropUsers();
}

int ItemEquipmentCouple::subscribe()
{
    const int count = Base::subscribe();
    // Registering on the first user alone keeps a second subscription from adding the same readers
    // twice.
    if (count == 1) {
        for (const Reader &reader : qAsConst(m_readers))
            m_registered.addReader(*this, reader.classId, reader.reader);
    }
    return count;
}

int ItemEquipmentCouple::unsubscribe()
{
    const int count = Base::unsubscribe();
    if (count == 0)
        m_registered.removeAll(*this);
    return count;
}

void ItemEquipmentCouple::addUnit(Zenkot::LbkFUnitBase &unit, int classId, bool readOnly)
{
    // Filtered before the id check, so even a unit that is never registered refuses set and reset.
    if (readOnly)
        unit.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
    if (classId == 0)
        return;
    unit.setClassId(classId);
    unit.setWriter(session());
    unit.setParent(this);
    m_readers.append({classId, &unit});
}

void ItemEquipmentCouple::addChart(Zenkot::LbkDataSetFUnit &chart, int classId, LoopbackResource *resource)
{
    if (classId == 0)
        return;
    chart.setClassId(classId);
    m_readers.append({classId, &chart});
    // The lambda keeps a bare pointer, so the resource must outlive any feedback the chart can
    // still emit.
    QObject::connect(&chart, &Zenkot::LbkDataSetFUnit::feedback, this,
                     [resource](const QUuid &request, const QJsonObject &record) {
                         resource->answerRequest(request, record);
                     });
}

Zenkot::SynItem *ItemEquipmentCouple::stateItem(int classId, Zenkot::SynDataBase *payload) const
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::state;
    item->setAddress(address(classId, false));
    item->setData(payload);
    return item;
}

void ItemEquipmentCouple::acquireFirst()
{
    QMutexLocker lock(variableMutex());
    subscribe();
}

} // namespace Quor::Ferlo::Logic::Entities
