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

// What the user is told of a failed booking operation (as the resource
// names it), with the network error's name.
QString coworkingFailureText(const QString &operation, const QString &error);

// A bookable resource's floor mark 'S' in the colour of its booking now,
// pulsing while invalid; shown only while coworking is shown alone. A tap
// opens the booking bar.
class CoworkingResControl : public MnemoControlTemplate<Logic::Entities::CoworkingResObject>
{
    Q_OBJECT

public:
    static constexpr const char *barName = "Classic/Subginery/Coworking/CoworkingResModalBar";
    // Tells the user of a failed booking.
    static constexpr const char *messageBarName = "Classic/Common/Bars/ModalBars/Centered/Requesting/ConfirmModalBar";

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
