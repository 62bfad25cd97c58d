/*
 * Reads and edits single entries of a JSON array that is stored as one value. A read searches the
 * array for a matching "idx"; an edit changes a copy of the array and hands the whole copy to
 * setValue(). The device's list from current() serves for comparison and is not modified.
 */
#include "engine/idxvalchannelview.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

namespace Quor::Ferlo::Engine {

namespace {

QJsonArray idxValEntries(const QVariant &list)
{
    // A variant that cannot be converted gives an empty array, so an unset value acts as a list
    // without entries.
    return list.toJsonArray();
}

// The "val" of the entry with idx index; undefined without one.
QJsonValue idxValAt(const QJsonArray &entries, int index)
{
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        // An entry without a numeric idx counts as -1 and so cannot pass for index 0. With
        // duplicates the first match wins, as in setEntry().
        if (object.value(QStringLiteral("idx")).toInt(-1) == index)
            return object.value(QStringLiteral("val"));
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

IdxValChannelView::IdxValChannelView(QQuickItem *parent) : StoredChannelView(parent) {}

IdxValChannelView::~IdxValChannelView() = default;

QVariant IdxValChannelView::info(const QVariant &index) const
{
    QVariantMap info;
    const int at = index.toInt();
    const QJsonValue current = idxValAt(idxValEntries(this->current()), at);
    const QJsonValue edited = idxValAt(idxValEntries(value()), at);
    if (!current.isUndefined())
        info.insert(QStringLiteral("cur"), current.toVariant());
    if (!edited.isUndefined())
        info.insert(QStringLiteral("val"), edited.toVariant());
    return info;
}

QVariant IdxValChannelView::entry(int index) const
{
    const QJsonValue edited = idxValAt(idxValEntries(value()), index);
    return edited.isUndefined() ? QVariant(0) : edited.toVariant();
}

void IdxValChannelView::setEntry(int index, const QVariant &entryValue)
{
    // With current [{idx 0, val 5}], setting index 0 to 7 stores [{idx 0, val 7}]; setting it back
    // to 5 makes the arrays equal again, and current() itself is stored. The comparison includes
    // the order of the entries.
    QJsonArray entries = idxValEntries(value());
    const QJsonValue edited = QJsonValue::fromVariant(entryValue);
    bool found = false;
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject object = entries.at(i).toObject();
        if (object.value(QStringLiteral("idx")).toInt(-1) == index) {
            object.insert(QStringLiteral("val"), edited);
            entries.replace(i, object);
            found = true;
            break;
        }
    }
    if (!found)
        entries.append(QJsonObject{{QStringLiteral("idx"), index}, {QStringLiteral("val"), edited}});
    // Back to the device's list when every entry agrees again.
    if (entries == idxValEntries(current()))
        setValue(current());
    else
        setValue(QVariant(entries));
}

} // namespace Quor::Ferlo::Engine
