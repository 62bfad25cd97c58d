#pragma once

#include "logic/entities/arrangement.h"
#include "logic/entities/subgineryshell.h"

#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <map>
#include <set>
#include <vector>

namespace Quor::Ferlo::Bam {
class Location;
}

namespace Quor::Ferlo::Logic::Entities {

class IModel;
class Project;
class SubgineryShell;

// One location of the building as QML and the scene navigate it: its place
// in the location tree, the locations on the same level, its models and
// camera arrangements, the subgineries placed in it and the controls of its
// status bar. Built once from its record; never changes afterwards.
class ILocation : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ILocation")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QString name READ objectName CONSTANT)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(int parentId READ parentId CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool sheduled READ sheduled CONSTANT)
    Q_PROPERTY(QSet<qint32> neighbours READ neighbours CONSTANT)
    Q_PROPERTY(std::vector<qint32> childrenLocations READ childrenLocations CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::Arrangement> arrangements READ arrangements CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::IModel *> iModels READ iModels CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::SubgineryShell *> subgineries READ subgineries CONSTANT)
    Q_PROPERTY(std::vector<QObject *> engineries READ engineries CONSTANT)

public:
    // A name ending in "*" marks the location as sheduled and loses the star.
    ILocation(Project *project, const Bam::Location &record, int parentId);
    ~ILocation() override;

    int id() const { return m_id; }
    int parentId() const { return m_parentId; }
    QString label() const { return m_label; }
    bool sheduled() const { return m_sheduled; }
    const QSet<qint32> &neighbours() const { return m_neighbours; }
    // Targets of the transitions that change level, model by model, repeats kept.
    const std::vector<qint32> &childrenLocations() const { return m_childrenLocations; }
    const std::vector<Arrangement> &arrangements() const { return m_arrangements; }
    const std::vector<IModel *> &iModels() const { return m_models; }
    const std::vector<SubgineryShell *> &subgineries() const { return m_subgineries; }
    // The status-bar controls, children of the location.
    const std::vector<QObject *> &engineries() const { return m_engineries; }

    bool isLeaf() const { return m_childrenLocations.empty(); }
    // The first model with that id, or null.
    IModel *model(int id) const;

    // The scene shows (activate) or stops showing (deactivate) the location:
    // every subginery placed here follows.
    void activate();
    void deactivate();

private:
    int m_id;
    QString m_label;
    int m_parentId;
    std::vector<Arrangement> m_arrangements;
    std::vector<IModel *> m_models;
    std::vector<qint32> m_childrenLocations;
    QSet<qint32> m_neighbours;
    std::vector<SubgineryShell *> m_subgineries;
    std::vector<QObject *> m_engineries;
    bool m_sheduled = false;
};

// One 3D model of a location: where its transitions lead and which
// engineries have controls on it.
class IModel : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IModel")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(int id READ id CONSTANT)

public:
    IModel(ILocation *location, int id);

    int id() const { return m_id; }
    const std::set<int> &neighbours() const { return m_neighbours; }
    const std::set<int> &childrenLocations() const { return m_childrenLocations; }
    // Enginery id -> clickable; a repeated enginery keeps its first control.
    const std::map<unsigned int, bool> &controls() const { return m_controls; }
    bool isClickable(int engineryId) const;

private:
    friend class ILocation;

    int m_id;
    std::set<int> m_neighbours;
    std::set<int> m_childrenLocations;
    std::map<unsigned int, bool> m_controls;
};

// Registers the container types the location properties carry, once.
void registerLocationMetaTypes();

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_METATYPE(std::vector<Quor::Ferlo::Logic::Entities::Arrangement>)
