#pragma once

#include "logic/entities/equshelltemplate.h"

#include <QMetaObject>
#include <QSharedPointer>
#include <QVector>

#include <type_traits>

namespace Quor::Ferlo::Logic::Entities {

class EngineryShell;

// A subginery: its record, its kind and its engineries. Every child's
// stateChanged reaches onItemStateChanged, unless the kind leaves that
// alone and says so (childStatesOf).
//
// Activation (by the location that shows it) counts a user; while used, the
// subginery follows its session's readiness and, on a Tolvex broker, asks
// for its state topics whenever the session is (or becomes) ready.
class SubgineryShell : public EquShellTemplate<Bam::Subginery>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SubgineryShell")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(Quor::Ferlo::Bam::SubgineryType::Enum type READ type CONSTANT)

public:
    using Children = QVector<QSharedPointer<EngineryShell>>;
    // Whether the children's stateChanged is connected to onItemStateChanged.
    enum class ChildStates { Followed, Unfollowed };

    SubgineryShell(const Bam::Subginery *record, const Children &children, Synchronizer::IKiroManager *session);
    SubgineryShell(const Bam::Subginery *record, const Children &children, Synchronizer::IKiroManager *session,
                   ChildStates childStates);
    ~SubgineryShell() override;

    // Unfollowed for a kind that does not override onItemStateChanged: a
    // connection per child would weigh more, on a large site, than the
    // child's own object, for a slot that does nothing. For the kind's own
    // constructor; a kind derived from it is judged by its base.
    template<typename Kind>
    static constexpr ChildStates childStatesOf()
    {
        using Own = decltype(&SubgineryShell::onItemStateChanged);
        return std::is_same_v<decltype(&Kind::onItemStateChanged), Own> ? ChildStates::Unfollowed
                                                                           : ChildStates::Followed;
    }

    // "<word>/State/<project>/Equipment/<Class>/<devId>" (Zenkot) or
    // ".../Location/<devId>/<Class>" (Tolvex), then "/#" or the suffixes.
    QStringList stateTopics(int projectNumber, const QStringList &suffixes) const override;
    // The location id when useTokenLocationID is set, else the record's id.
    int devId() const override;
    Bam::SubgineryType::Enum group() const override { return type(); }

    // The subginery's class group, e.g. 1050000 for climate.
    virtual int classId() const = 0;
    // Counts a user under the variable-manager lock; the first one starts
    // following the session's readiness. A page that shows the group holds
    // it with a pair of these, as the scene does for its location.
    Q_INVOKABLE virtual void activate();
    // The reverse: the last user stops following the readiness and gives
    // back the state topics it asked for.
    Q_INVOKABLE virtual void deactivate();

    Bam::SubgineryType::Enum type() const { return record().type; }
    int locationId() const { return record().locationID; }
    const Children &children() const { return m_children; }

public slots:
    void onIsReadyChanged(bool ready);
    // A child changed; nothing by default (the couples recompute their aggregates).
    virtual void onItemStateChanged(const QObject *item, QByteArray requestId);

private:
    Children m_children;
    QMetaObject::Connection m_readyConnection;
    // The state topics last asked for, given back by the last deactivate.
    QStringList m_subscribedTopics;
};

} // namespace Quor::Ferlo::Logic::Entities
