#pragma once

#include "synchronizer/itopicreader.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace Quor::Ferlo::Bam {
class ProjectIndex;
class Root;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Logic::Entities {

class EngineryShell;
class SubgineryShell;
class FRLEntities;
class ILocation;

// The live root of a loaded project: its pin, id and root location, the
// home and user locations, the locations the user may see, the live model
// (FRLEntities) and the names of the project's button presets, received as
// a topic reader.
//
// Invariants: the locations are children of the project, keyed by id; only
// the user location and the locations below it are built. While presets
// are subscribed the project is registered with the session's topic
// manager; the destructor unregisters it at the latest.
class Project : public QObject, public Synchronizer::ITopicReader
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "Project")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::FRLEntities *entities READ entities CONSTANT)
    Q_PROPERTY(int homeLocId READ homeLocId WRITE setHomeLocId NOTIFY homeLocIdChanged)

public:
    Project(QObject *parent, const Bam::Root &root);
    ~Project() override;

    // Keeps the model and, when its session has a topic manager, reads
    // "Project/<id>/Local/Preset/ButtonPreset" and below.
    void subscribePresets(const QSharedPointer<FRLEntities> &entities);
    // Stops reading presets and lets the model go.
    void unsubscribePresets();

    void setForceInit(bool force) { m_forceInit = force; }
    int homeLocId() const { return m_homeLocId; }
    void setHomeLocId(int id);
    void setUserLocId(int id) { m_userLocId = id; }

    // Builds the locations of the user location's subtree; a home outside it
    // becomes the user location.
    void buildLocations(const Bam::Root &root, const Bam::ProjectIndex &index);

    Q_INVOKABLE bool forceInit() const { return m_forceInit; }
    Q_INVOKABLE std::vector<qint32> locationIds() const;
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ILocation *location(int id) const;
    // The first location (by id) with a model that has a clickable control
    // of the enginery; 0 when none.
    Q_INVOKABLE int locationIdWithActiveControl(int devId) const;
    Q_INVOKABLE QString locationName(int id) const;
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::EngineryShell *engineryById(int devId) const;
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::SubgineryShell *subgineryById(int devId) const;
    Q_INVOKABLE int id() const { return m_id; }
    Q_INVOKABLE int rootLocId() const { return m_rootLocId; }
    Q_INVOKABLE int userLocId() const { return m_userLocId; }
    // Exactly the project's pin (two empty texts are equal).
    Q_INVOKABLE bool checkPin(const QString &pin) const;

    // Preset number (decimal text) -> name.
    QVariantMap presets() const;
    const QMap<int, ILocation *> &locations() const { return m_locations; }
    FRLEntities *entities() const { return m_entities.data(); }
    QSharedPointer<FRLEntities> sharedEntities() const { return m_entities; }

    // A preset message: the last topic level is its number; an empty payload
    // removes it, a JSON object names it; anything else is ignored.
    void readTopic(const QString &topic, const QByteArray &payload, int) override;

signals:
    void presetsChanged();
    void homeLocIdChanged();

private:
    QString presetTopic() const;
    // Walks up from id: true when the user location comes before the root
    // location or a negative id.
    bool underUser(int id, const Bam::ProjectIndex &index, int steps) const;

    QString m_pin;
    int m_id;
    int m_rootLocId;
    int m_homeLocId = -1;
    int m_userLocId = -1;
    bool m_forceInit = false;
    QMap<int, ILocation *> m_locations;
    QSharedPointer<FRLEntities> m_entities;
    QMap<int, QString> m_presets;
    bool m_presetsSubscribed = false;
};

} // namespace Quor::Ferlo::Logic::Entities
