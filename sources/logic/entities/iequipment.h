#pragma once

#include "bam/auth/authenums.h"
#include "logic/entities/ientity.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// A piece of equipment (an enginery or a subginery): its group, its validity
// aggregate over the function units the kind declares, and the signals the
// interface follows.
//
// Invariants: the validity map gets its keys only from the kind's
// constructor; valid is true exactly when the map is not empty and every
// flag is set, and validChanged is emitted exactly when that changes.
class IEquipment : public IEntity
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::Bam::SubgineryType::Enum group READ group CONSTANT)
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)
    // What bindings read: the right the session weighs this equipment's
    // commands by, which follows the user's rights as they change.
    Q_PROPERTY(Quor::Ferlo::Auth::AccessRights::Enum commandRight READ commandRight NOTIFY accessRightsChanged)

public:
    IEquipment(int id, const QUuid &uuid, const QString &name, Synchronizer::IKiroManager *session);

    virtual Bam::SubgineryType::Enum group() const = 0;

    bool isValid() const { return !m_validity.isEmpty() && m_invalidCount == 0; }
    // Sets the flag of an existing key; unknown keys are ignored.
    void setValid(int key, bool valid);
    // Key -> flag.
    QMap<int, bool> validity() const;

    // The right the session's rights map holds for (scope, this entity's id);
    // scope is the location the asking page shows.
    Q_INVOKABLE Quor::Ferlo::Auth::AccessRights::Enum accessRight(int scope) const;
    // The best right over this equipment's locations, as the session checks
    // a command (Editor while no rights are held): commands go out at
    // Editor, queries (history) at Reviewer.
    Quor::Ferlo::Auth::AccessRights::Enum commandRight() const;

signals:
    // requestId: the request the change answers, empty for a received variable.
    void stateChanged(const QObject *equipment, const QByteArray &requestId);
    void validChanged(const QObject *equipment);
    // The session's rights were set or dropped. Relayed from the session's
    // notifier once something listens (a connection or a QML binding).
    void accessRightsChanged();

protected:
    // For the kinds' constructors: declares a unit key, not yet valid.
    void insertValidity(int key);
    // Follows the session's rights from the first listener of
    // accessRightsChanged on: a connection to every object of the model
    // would cost about 190 bytes each, and only the few objects a panel
    // shows are ever listened to.
    void connectNotify(const QMetaMethod &signal) override;

private:
    // Key and flag, in declaration order: a few per kind, so a list.
    QVector<QPair<int, bool>> m_validity;
    int m_invalidCount = 0;
};

} // namespace Quor::Ferlo::Logic::Entities

// The equipment signals carry their sender as const QObject *.
Q_DECLARE_METATYPE(const QObject *)
