#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/media/cameraobject.h"
#include "logic/entities/media/doorphoneobject.h"

#include <QMetaObject>
#include <QPointer>
#include <QVector>

#include <vector>

namespace Quor::Ferlo::Engine {
class ModalBar;
}

namespace Quor::Ferlo::Logic::Entities {
class SubgineryShell;
}

namespace Quor::Ferlo::Engine::Controls {

// The operator's console of a door phone: it opens the door-phone bar
// (video, answer, open door, mute) when the door phone's event is opened in
// the events bar, or at once when bound to a ringing door phone whose event
// was opened before; it relays the call state to the bar and the bar's
// buttons to the door phone. It keeps no parts: the scene neither draws
// nor picks a door phone.
class DoorPhoneControl : public MnemoControlTemplate<Logic::Entities::DoorPhoneObject>
{
    Q_OBJECT

public:
    static constexpr const char *barName = "Classic/Subginery/Handling/DoorPhoneBar";

    explicit DoorPhoneControl(Logic::Entities::EngineryShell *equipment);

    void tap(int part) override;
    void bindEquipment() override;
    void unbindEquipment() override;

    // The open bar, or null.
    ModalBar *bar() const;

signals:
    // The door phone's call state, for the open bar.
    void sipState(int state);

public slots:
    // The bar finished closing: hangs up a call in progress, lets the bar
    // go and silences the ring.
    void closed();
    void updateColors() override;
    void acceptCall();
    void closeCall();
    void pass();
    void mute();
    // The door phone's call state changed: passes it to the bar.
    void callStateChanged();
    // Opens the bar, or refreshes and raises the one already open.
    void openBar();

protected:
    void setupParts() override {}

private:
    int callState() const;
    void dropBar();

    QPointer<ModalBar> m_bar;
    QVector<QMetaObject::Connection> m_barConnections;
    QVector<QMetaObject::Connection> m_phoneConnections;
};

// A camera: its frame and beam in the handling colours. A tap flies the
// scene to the view the project binds to the camera here and then opens the
// camera viewer over every camera of the location, starting at this one;
// closing the viewer flies back to the location's view.
class CameraControl : public MnemoControlTemplate<Logic::Entities::CameraObject>
{
    Q_OBJECT

public:
    static constexpr const char *viewerName = "Classic/Subginery/Handling/CameraViewerModalBar";

    explicit CameraControl(Logic::Entities::EngineryShell *equipment);

    void tap(int part) override;
    // A camera has nothing else to do on a hold: a press held past the tap's
    // time (a slow finger, or a busy scene handling the release late, as
    // while a kind fades in alone) opens the viewer as a tap does.
    void hold(int part, const QPoint &pos) override;

    // The cameras of the last handling group among a location's groups
    // (empty without one) and the index of camera in them (0 when it is
    // not there).
    static std::vector<Logic::Entities::CameraObject *>
    locationCameras(const std::vector<Logic::Entities::SubgineryShell *> &groups);
    static int cameraIndex(const std::vector<Logic::Entities::CameraObject *> &cameras,
                           const Logic::Entities::CameraObject *camera);

public slots:
    void updateColors() override;

protected:
    void setupParts() override;

private:
    // The flight to the camera's view ended (or none was needed).
    void openViewer();
    void dropPendingViewer();

    QMetaObject::Connection m_pendingViewer;
    QMetaObject::Connection m_pendingLocation;
};

} // namespace Quor::Ferlo::Engine::Controls
