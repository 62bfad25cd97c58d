/*
 * Sorts a subginery's engineries into control groups by parsing their names, and writes the groups
 * as JSON. One pass fills two maps, one for numbered groups and one for ungrouped engineries;
 * their key order then gives the order of the result. Each group turns itself into an object with
 * save(), where a null shell means that the key is left out.
 */
#include "engine/subginerycomposer.h"

#include "logic/entities/engineryshell.h"
#include "logic/entities/subgineryshell.h"

#include <map>
#include <utility>

namespace Quor::Ferlo::Engine {

namespace {

// A plain unsigned decimal number (digits only, leading zeros allowed).
bool groupNumber(QString text, unsigned int *number)
{
    if (text.isEmpty())
        return false;
    // Checked by hand because toUInt alone ignores spaces around the number. A number too large
    // for unsigned int, such as 4294967296, passes here but fails in toUInt.
    for (const QChar c : qAsConst(text)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *number = text.toUInt(&ok, 10);
    return ok;
}

QExplicitlySharedDataPointer<QValueShell<int>> idShell(int id)
{
    return QExplicitlySharedDataPointer<QValueShell<int>>(new QValueShell<int>(id));
}

} // namespace

ComposeControlGroup::ComposeControlGroup(Bam::EngineryType::Enum kind)
    : kind(kind)
{
}

// The kind is not written, so groups of two kinds with the same number come out as separate
// objects with equal "index". An index or id of 0 is still written, since the test is on the
// pointer.
QJsonObject ComposeControlGroup::save() const
{
    QJsonObject object;
    if (index)
        object.insert(QStringLiteral("index"), qint64(index->value));
    if (general)
        object.insert(QStringLiteral("general"), general->value);
    if (!singles.isEmpty()) {
        QJsonArray ids;
        for (const auto &single : singles)
            ids.append(single->value);
        object.insert(QStringLiteral("singles"), ids);
    }
    return object;
}

SubgineryComposer::SubgineryComposer(QObject *parent)
    : QObject(parent)
{
}

SubgineryComposer::~SubgineryComposer() = default;

QJsonArray SubgineryComposer::buildShadingGroupsIds(Logic::Entities::SubgineryShell *shading) const
{
    QJsonArray result;
    if (!shading)
        return result;
    std::map<std::pair<int, unsigned int>, ComposeControlGroup> numbered;
    std::map<int, ComposeControlGroup> ungrouped;
    for (const QSharedPointer<Logic::Entities::EngineryShell> &enginery : shading->children()) {
        if (!enginery)
            continue;
        const Bam::EngineryType::Enum kind = enginery->type();
        const int id = enginery->id();
        // Empty parts are kept so that the count of two means exactly one '#': "Lamp#3#" gives
        // three parts and stays ungrouped, while "#3" gives two and joins group 3.
        const QStringList parts = enginery->name().split(QLatin1Char('#'), Qt::KeepEmptyParts);
        bool isGeneral = false;
        unsigned int number = 0;
        bool grouped = false;
        if (parts.size() == 2) {
            QString suffix = parts.at(1);
            // "Lamp#3*" gives number 3 and general; "Lamp#*" leaves an empty suffix, so it ends up
            // as an ungrouped single despite the star.
            if (suffix.endsWith(QLatin1Char('*'))) {
                suffix.chop(1);
                isGeneral = true;
            }
            grouped = groupNumber(suffix, &number);
        }
        if (grouped) {
            auto found = numbered.find({int(kind), number});
            if (found == numbered.end()) {
                found = numbered.emplace(std::make_pair(int(kind), number), ComposeControlGroup(kind)).first;
                found->second.index = new QValueShell<unsigned int>(number);
            }
            // The last general enginery in list order wins.
            if (isGeneral)
                found->second.general = idShell(id);
            else
                found->second.singles.append(idShell(id));
        } else {
            auto found = ungrouped.find(int(kind));
            if (found == ungrouped.end())
                found = ungrouped.emplace(int(kind), ComposeControlGroup(kind)).first;
            found->second.singles.append(idShell(id));
        }
    }
    // For one kind, "A#2" (id 5), "B#1*" (id 6) and "C" (id 7) give {"index":1,"general":6},
    // {"index":2,"singles":[5]}, {"singles":[7]}.
    for (const auto &group : numbered)
        result.append(group.second.save());
    for (const auto &group : ungrouped)
        result.append(group.second.save());
    return result;
}

} // namespace Quor::Ferlo::Engine
