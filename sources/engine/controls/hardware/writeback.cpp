/*
 * Supplies the non-template half of saving by difference: the warnings for an edit that is
 * dropped, and the making of a set item or the discarding of its address. The append templates end
 * in either makeSetItem() or releaseAddress(), so an address handed to them is not left without an
 * owner.
 */
#include "engine/controls/hardware/writeback.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::HardwareControls::WriteBack {

void reportUnreadable(const QObject *editor, const char *property, const char *typeName)
{
    qWarning().noquote() << QStringLiteral("Editor %1: property \"%2\" missing or not a %3, setting not saved")
                                .arg(editor ? editor->objectName() : QStringLiteral("(none)"),
                                     QString::fromLatin1(property), QString::fromLatin1(typeName));
}

void reportOutOfRange(const QObject *editor, const char *property, const char *typeName, const QVariant &value)
{
    // The multi-argument arg() fills the placeholders in one pass, so a percent sign in a name or
    // value is not expanded. An edit of 300 for a quint8 is logged as "holds 300, beyond a uchar".
    qWarning().noquote() << QStringLiteral("Editor %1: property \"%2\" holds %3, beyond a %4, setting not saved")
                                .arg(editor ? editor->objectName() : QStringLiteral("(none)"),
                                     QString::fromLatin1(property), value.toString(), QString::fromLatin1(typeName));
}

Zenkot::SynItem *makeSetItem(Zenkot::Address *address, Zenkot::SynDataBase *data)
{
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->setAddress(address);
    item->action = Zenkot::Action::set;
    item->setData(data);
    return item;
}

void releaseAddress(Zenkot::Address *address)
{
    // A fresh address has count 0: taking and dropping a share frees it.
    QSharedDataPointer<Zenkot::Address> drop(address);
}

} // namespace Quor::Ferlo::Logic::HardwareControls::WriteBack
