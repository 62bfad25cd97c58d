#pragma once

#include "bam/entitykinds.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"
#include "json/valueshell.h"

#include <QExplicitlySharedDataPointer>
#include <QJsonArray>
#include <QObject>
#include <QVector>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Logic::Entities {
class SubgineryShell;
}

namespace Quor::Ferlo::Engine {

// One control group of a subginery's engineries: the group number taken
// from the names (none for the kind's ungrouped engineries), the general
// enginery and the single ones, by device id. Written only: reading a
// group from JSON throws.
class ComposeControlGroup : public JsonItem, public JsonObject<ComposeControlGroup>
{
public:
    ComposeControlGroup() = default;
    explicit ComposeControlGroup(Bam::EngineryType::Enum kind);

    // {"index": n, "general": id, "singles": [id, ...]}, each key only when
    // it has a value ("singles" only when not empty).
    QJsonObject save() const override;

    Bam::EngineryType::Enum kind = Bam::EngineryType::Enum(-1);
    QExplicitlySharedDataPointer<QValueShell<unsigned int>> index;
    QExplicitlySharedDataPointer<QValueShell<int>> general;
    QVector<QExplicitlySharedDataPointer<QValueShell<int>>> singles;
};

// Groups the engineries of a subginery for the QML panels by their names:
// "<name>#<n>" belongs to group n of its kind, "<name>#<n>*" is that
// group's general enginery; any other name joins its kind's ungrouped
// group. Stateless; the QML singleton "SubgineryComposer".
class SubgineryComposer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SubgineryComposer")
    QML_SINGLETON

public:
    explicit SubgineryComposer(QObject *parent = nullptr);
    ~SubgineryComposer() override;

    // The groups of the subginery's engineries: numbered groups by (kind,
    // number), then the ungrouped ones by kind. Null: an empty array. Only
    // the subginery's engineries are read, so any subginery kind works.
    Q_INVOKABLE QJsonArray buildShadingGroupsIds(Quor::Ferlo::Logic::Entities::SubgineryShell *shading) const;
};

} // namespace Quor::Ferlo::Engine
