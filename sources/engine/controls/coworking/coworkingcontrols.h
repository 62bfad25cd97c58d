#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/coworking/coworkingresobject.h"

#include <QColor>
#include <QDateTime>

namespace Quor::Ferlo::Logic {
class CoworkingSubgineryColors;
}

namespace Quor::Ferlo::Engine::Controls {

// The palette colour of a resource at now: the first event covering now
// (both ends included, cancelled ones skipped) decides by its resource
// status; none is free.
QColor coworkingStatusColor(const std::vector<Logic::Entities::CoworkingEvent *> &events, const QDateTime &now,
                            const Logic::CoworkingSubgineryColors &palette);

// A bookable resource's floor mark 'S' in the colour of its booking now,
// pulsing while invalid; shown only while coworking is shown alone. A tap
// opens the booking bar.
class CoworkingResControl : public MnemoControlTemplate<Logic::Entities::CoworkingResObject>
{
    Q_OBJECT

public:
    static constexpr const char *barName = "Classic/Subginery/Coworking/CoworkingResModalBar";

    using MnemoControlTemplate::MnemoControlTemplate;

    void updateOpacity() override;
    void tap(int part) override;
    void bindEquipment() override;
    void unbindEquipment() override;

public slots:
    void updateColors() override;

protected:
    void setupParts() override;

private:
    QList<QMetaObject::Connection> m_links;
};

class MeetingRoomControl : public CoworkingResControl
{
public:
    static constexpr const char *className = "MeetingRoomControl";
    using CoworkingResControl::CoworkingResControl;
};

class WorkplaceControl : public CoworkingResControl
{
public:
    static constexpr const char *className = "WorkplaceControl";
    using CoworkingResControl::CoworkingResControl;
};

} // namespace Quor::Ferlo::Engine::Controls
